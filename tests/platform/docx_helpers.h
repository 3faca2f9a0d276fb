// Shared pieces of the .docx tests: the python-docx oracle, LibreOffice conversions, PDF
// reading with poppler-qt6, and the document with every feature of the layer.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/docx/document.h"

namespace docx_test {

// Runs tests/fixtures/docx_oracle.py (python-docx) and parses its JSON output.
nlohmann::json oracle(const QStringList& args);
QByteArray file_bytes(const QString& path);
// A PNG of that size (pixels).
QByteArray make_png(int width, int height);

// Converts `input` with LibreOffice headless into `out_dir` ("pdf" or "docx"), with a user
// profile folder of its own; returns the converted file's path. Fails the test when soffice
// is missing or the conversion fails.
QString soffice_convert(const QString& input, const QString& out_dir, const QString& format);

struct PdfWord {
    QString text;
    QRectF box;  // points, origin at the top left
};
struct PdfPage {
    QString text;
    double width = 0, height = 0;
    std::vector<PdfWord> words;
};
std::vector<PdfPage> read_pdf(const QString& path);

// Texts of the feature document.
inline const QString kTitle = QStringLiteral("문제지 제목 Title");
inline const QString kSecondPage = QStringLiteral("SECONDPAGE 둘째 쪽");
inline const QString kLeftColumn = QStringLiteral("ALPHA");
inline const QString kRightColumn = QStringLiteral("OMEGA");
inline const QString kOddStart = QStringLiteral("ODDSTART 홀수 쪽");

// Fills a document with every feature of the layer: changed and added styles, runs with
// all their properties, tab stops, borders, a line break inside a run, a fixed-layout table,
// a 2-inch picture, a page break, a two-column section, an odd-page section, a page-number
// footer, mirror margins asked for three times.
void build_feature_document(docx::Document& doc);

}  // namespace docx_test
