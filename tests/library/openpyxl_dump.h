// Reads a workbook back with openpyxl: per sheet a line "#<name>", then one line per row,
// its values joined by "|" (None as ""; line feeds inside a cell as "¶" when asked).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "support/test_support.h"

namespace library_test {

inline QString openpyxl_dump(const QString& path, const QString& only_sheet = {}, bool mark_line_feeds = false) {
    const auto r = testing_support::run_python(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
only, mark = sys.argv[2], sys.argv[3] == "1"
if only:
    print(wb.sheetnames)
for ws in wb.worksheets:
    if only and ws.title != only:
        continue
    if not only:
        print("#" + ws.title)
    for row in ws.iter_rows(values_only=True):
        cells = ["" if v is None else str(v) for v in row]
        print("|".join(c.replace("\n", "¶") if mark else c for c in cells))
)"),
                                               {path, only_sheet, mark_line_feeds ? "1" : "0"});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
}

// The cells a sheet holds, read sparsely by openpyxl (tests/fixtures/xlsx_make_fixture.py
// "cells"): count, wrapped, past_e (ref -> value), column_a.
inline QJsonObject openpyxl_cells(const QString& path, const QString& sheet) {
    const auto r = testing_support::run_process(
        QStringLiteral("/usr/bin/python3"),
        {QDir(testing_support::fixtures_dir()).filePath(QStringLiteral("xlsx_make_fixture.py")), QStringLiteral("cells"),
         path, sheet});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

}  // namespace library_test
