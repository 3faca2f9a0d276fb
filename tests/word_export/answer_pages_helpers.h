// Shared pieces of the answer-page tests: a recorder of the converter's prompts, a reader of
// the written document (tests/fixtures/answer_pages_oracle.py, python-docx) and a fixture
// that writes the answer pages of a hand-built section map.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "converter_helpers.h"
#include "word_export/converter.h"

namespace answer_test {

struct Prompt {
    QString title, text;
};

class PromptRecorder : public word_export::ExportPromptSink {
public:
    std::vector<Prompt> errors;
    std::vector<QString> nothing_to_export;
    std::function<void()> ok;
    void show_error(const QString& title, const QString& text) override { errors.push_back({title, text}); }
    void show_nothing_to_export(const QString& text, std::function<void()> on_ok) override {
        nothing_to_export.push_back(text);
        ok = std::move(on_ok);
    }
};

nlohmann::json oracle(const QStringList& args);
inline nlohmann::json read(const QString& path) { return oracle({QStringLiteral("read"), path}); }

// The tables of a read document, in order.
std::vector<nlohmann::json> tables(const nlohmann::json& doc);
// Texts of a table: rows of cell texts.
std::vector<std::vector<std::string>> texts(const nlohmann::json& table);

class AnswerPages : public ::testing::Test {
protected:
    QTemporaryDir dir;
    converter_test::ConverterOptions options;
    PromptRecorder prompts;

    AnswerPages();
    std::unique_ptr<word_export::ExcelToWordConverter> converter();
    // A new styled document; `write` fills it; saved and read back.
    nlohmann::json write(const std::function<void(word_export::ExcelToWordConverter&, docx::Document&)>& write,
                         const QString& name = QStringLiteral("answers.docx"));
    nlohmann::json sections(const word_export::SectionsDict& dict);
    nlohmann::json grids(const word_export::SectionsDict& dict);
    QString last_path;
};

}  // namespace answer_test
