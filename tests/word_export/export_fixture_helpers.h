// Shared pieces of the export-section tests: fixture workbooks written with
// openpyxl, and a runner that writes sections into a styled document, saves it and reads it
// back with python-docx (textbook_test::read_blocks).
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/log.h"
#include "support/log_capture.h"
#include "converter_helpers.h"
#include "word_export/converter.h"

namespace xlsx {
class Workbook;
}

namespace export_test {

// {sheet: [[A, B, C, D, E], ...]} written with openpyxl after a first sheet "대기열".
void make_workbook(const QString& path, const nlohmann::json& sheets);

// Body texts of a read document: a page-break paragraph as "<PB>", tables as
// "[tbl] cell | cell |" lines.
std::vector<std::string> body_texts(const nlohmann::json& body);

class SectionPages {
public:
    SectionPages();
    QTemporaryDir dir;
    logging::Logger& log;  // the converter's logger
    testing_support::LogCapture cap;
    converter_test::ConverterOptions options;
    std::unique_ptr<word_export::ExcelToWordConverter> converter;  // made by make_converter()
    word_export::SectionsDict sections;
    QString docx_path;

    word_export::ExcelToWordConverter& make_converter();
    // Writes the workbook, runs `write` on a fresh styled document and returns the body as
    // read back.
    nlohmann::json run(const nlohmann::json& sheets,
                       const std::function<void(word_export::ExcelToWordConverter&, docx::Document&, xlsx::Workbook&)>& write);
};

}  // namespace export_test
