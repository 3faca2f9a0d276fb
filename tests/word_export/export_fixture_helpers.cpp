/*
 * Writes fixture workbooks by piping a sheet map as JSON to an openpyxl script, turns a read-back
 * document body into comparable text lines, and drives the SectionPages fixture. run writes the
 * workbook and makes a converter only when none exists yet. It then opens the workbook read-only,
 * styles a fresh document and passes converter, document and workbook to the caller's callback.
 * Last, it saves the document and returns the body as python-docx reads it back.
 */
#include "export_fixture_helpers.h"

#include <gtest/gtest.h>

#include "converter_helpers.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"
#include "textbook_helpers.h"

namespace export_test {

void make_workbook(const QString& path, const nlohmann::json& sheets) {
    // nlohmann::json objects keep their keys sorted, so the sheets follow the first sheet in key
    // order, not in the order the caller listed them.
    auto r = testing_support::run_python(QStringLiteral(R"PY(
import json, sys, openpyxl
wb = openpyxl.Workbook(); wb.active.title = '대기열'
for name, rows in json.loads(sys.stdin.read()).items():
    ws = wb.create_sheet(name)
    for row in rows: ws.append(row)
wb.save(sys.argv[1])
)PY"),
                                         {path}, QByteArray::fromStdString(sheets.dump()));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

std::vector<std::string> body_texts(const nlohmann::json& body) {
    std::vector<std::string> out;
    for (const auto& b : body) {
        if (b["kind"] == "p") {
            const std::string text = b["text"].get<std::string>();
            // Whitespace-only text with a page break becomes "<PB>"; text "Q1" with a break stays
            // "Q1".
            out.push_back(b["page_breaks"].get<int>() > 0 && QString::fromStdString(text).trimmed().isEmpty() ? "<PB>" : text);
            continue;
        }
        // Every block that is not a paragraph is read as a table: rows [["a","b"]] give "[tbl] a |
        // b |".
        std::string line = "[tbl]";
        for (const auto& row : b["rows"])
            for (const auto& cell : row) line += " " + cell["text"].get<std::string>() + " |";
        out.push_back(line);
    }
    return out;
}

SectionPages::SectionPages()
    : log(logging::get(QStringLiteral("word_export_test"))),
      cap(QStringLiteral("word_export_test"), logging::Level::Debug) {
    options = converter_test::required_options(dir.filePath(QStringLiteral("base")));
    options.app_logger = &log;
}

word_export::ExcelToWordConverter& SectionPages::make_converter() {
    // Replaces any earlier converter, building a new one from the options as they are now.
    converter = std::make_unique<word_export::ExcelToWordConverter>(options, options);
    return *converter;
}

nlohmann::json SectionPages::run(
    const nlohmann::json& sheets,
    const std::function<void(word_export::ExcelToWordConverter&, docx::Document&, xlsx::Workbook&)>& write) {
    const QString book = dir.filePath(QStringLiteral("book.xlsx"));
    make_workbook(book, sheets);
    if (!converter) make_converter();
    auto wb = xlsx::Workbook::open(book, {.read_only = true});
    auto doc = docx::Document::create();
    converter->define_styles(*doc);
    doc->body().last_paragraph().remove();
    write(*converter, *doc, *wb);
    docx_path = dir.filePath(QStringLiteral("pages.docx"));
    doc->save(docx_path);
    return textbook_test::read_blocks(docx_path)["body"];
}

}  // namespace export_test
