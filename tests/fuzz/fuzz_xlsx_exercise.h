// Opens a workbook and touches what a teacher's session would: every sheet's corner of
// cells, a write, a save elsewhere and a second open of what was saved.
// The XML targets start from the tests' small workbook (template_copy).
#pragma once

#include <algorithm>

#include "fuzz_common.h"
#include "platform/xlsx/workbook.h"

namespace fuzz {

inline void read_corner(xlsx::Workbook& book) {
    for (int i = 0; i < book.sheet_count(); ++i) {
        xlsx::Sheet& sheet = book.sheet_at(i);
        const int rows = std::min(sheet.max_row(), 40);
        const int cols = std::min(sheet.max_column(), 12);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) (void)sheet.cell(r, c).to_text();
        (void)sheet.column_width(1);
    }
}

inline void exercise_workbook(const QString& path) {
    try {
        xlsx::OpenOptions options;
        options.verify_sheets = true;
        auto book = xlsx::Workbook::open(path, options);
        (void)book->sheet_names();
        read_corner(*book);
        if (book->sheet_count() > 0) {
            xlsx::Sheet& first = book->sheet_at(0);
            first.set_text(2, 3, QStringLiteral("문제 text"));
            first.set_wrap_text(2, 3);
        }
        const QString out = scratch_file("out.xlsx");
        book->save_as(out);
        auto again = xlsx::Workbook::open(out);
        read_corner(*again);
    } catch (const xlsx::Error&) {
    }
}

#ifdef TOLVEX_FUZZ_TEMPLATE
// The tests' small workbook (corpus/template.xlsx), copied once into the scratch folder.
inline const QString& template_copy() {
    static const QString path = [] {
        const QString copy = scratch_file("template.xlsx");
        QFile::remove(copy);
        if (!QFile::copy(QStringLiteral(TOLVEX_FUZZ_TEMPLATE), copy)) std::abort();
        return copy;
    }();
    return path;
}
#endif

}  // namespace fuzz
