/*
 * Supports the answer-page tests. oracle runs the python-docx fixture script and parses its JSON
 * output. tables and texts pull table blocks and cell text out of that JSON. AnswerPages builds
 * converters wired to its recording prompts, then writes documents into its directory and reads
 * them back. write is the path that sections and grids share: styles defined, the filler run, the
 * file saved and read.
 */
#include "answer_pages_helpers.h"

#include <QFile>

#include "converter_helpers.h"
#include "support/test_support.h"

namespace answer_test {

nlohmann::json oracle(const QStringList& args) {
    QFile f(testing_support::fixtures_dir() + QStringLiteral("/answer_pages_oracle.py"));
    // A missing script fails the test but returns null JSON, so the caller goes on to its own
    // checks.
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "oracle script missing";
        return {};
    }
    const auto r = testing_support::run_python(QString::fromUtf8(f.readAll()), args);
    if (r.exit_code != 0) {
        ADD_FAILURE() << "python-docx failed: " << r.err.toStdString();
        return {};
    }
    // Empty output yields null JSON rather than a parse exception.
    return r.out.isEmpty() ? nlohmann::json() : nlohmann::json::parse(r.out.toStdString());
}

std::vector<nlohmann::json> tables(const nlohmann::json& doc) {
    std::vector<nlohmann::json> out;
    for (const auto& b : doc["body"])
        if (b["k"] == "t") out.push_back(b);
    return out;
}

std::vector<std::vector<std::string>> texts(const nlohmann::json& table) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : table["rows"]) {
        out.emplace_back();
        // get<std::string> throws if a cell's text is not a string.
        for (const auto& c : row) out.back().push_back(c["text"].get<std::string>());
    }
    return out;
}

AnswerPages::AnswerPages() : options(converter_test::required_options(testing_support::source_dir())) {
    options.selected_font_for_exp = QStringLiteral("해설체");
    options.selected_font_for_num = QStringLiteral("번호체");
}

std::unique_ptr<word_export::ExcelToWordConverter> AnswerPages::converter() {
    // c->prompts points at the fixture's recorder, so the fixture must outlive every converter
    // made here.
    auto c = std::make_unique<word_export::ExcelToWordConverter>(options, options);
    c->prompts = &prompts;
    return c;
}

nlohmann::json AnswerPages::write(
    const std::function<void(word_export::ExcelToWordConverter&, docx::Document&)>& fill, const QString& name) {
    auto c = converter();
    auto doc = docx::Document::create();
    // Styles are defined before fill runs, so the filler can use the converter's style names.
    // last_path keeps the file for tests that convert it afterwards.
    c->define_styles(*doc);
    fill(*c, *doc);
    last_path = dir.filePath(name);
    doc->save(last_path);
    return read(last_path);
}

nlohmann::json AnswerPages::sections(const word_export::SectionsDict& dict) {
    return write([&](auto& c, auto& doc) { c.process_sections_dict_해설지(doc, dict); });
}

nlohmann::json AnswerPages::grids(const word_export::SectionsDict& dict) {
    return write([&](auto& c, auto& doc) { c.빠른정답찾기용(doc, dict); });
}

}  // namespace answer_test
