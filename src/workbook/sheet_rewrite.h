// Rewriting a sheet as values: its rows read from row 1 without a header, written back in
// a new order into the same sheet (name and place kept, formatting replaced) with the
// tools' layout: widths A-E 10, 80, 80, 20, 60 and wrapped cells. Used by the workbook
// tools and the mock-exam type sort.
#pragma once

#include <QString>
#include <vector>

#include "platform/xlsx/workbook.h"

namespace sheet_rewrite {

// One row's values, sparse: the cells holding a value, ascending by column, so a row with
// one cell in column XFD costs one entry. Read like the row's columns from A (index 0):
// an empty value where the row holds none. The cells are kept as stored (a text as the
// file's bytes), so a rewrite copies them without decoding; a value is decoded when read.
class Row {
public:
    Row() = default;
    explicit Row(std::vector<xlsx::StoredCell> cells);
    xlsx::CellValue operator[](size_t column) const;
    // One past the last column holding a value (the row's width); 0 for an empty row.
    size_t size() const { return cells_.empty() ? 0 : static_cast<size_t>(cells_.back().column); }
    bool empty() const { return cells_.empty(); }
    const std::vector<xlsx::StoredCell>& cells() const { return cells_; }

private:
    std::vector<xlsx::StoredCell> cells_;
};
using Rows = std::vector<Row>;

// Every row from row 1 to the last one holding a value, without a header; rows between
// without cells come back empty. Work and memory follow the cells the sheet holds.
Rows read_rows(const xlsx::Sheet& sheet);
// True when no cell of the sheet holds a value.
bool is_sheet_empty(const xlsx::Sheet& sheet);

// Column widths A-E of every sheet a tool writes.
inline constexpr double kToolWidths[5] = {10, 80, 80, 20, 60};
enum class Wrap {
    AllCells,      // in every row holding a cell, each cell of A to the last used column up to E,
                   // and every cell past E that exists (the row sorters, the deletion tool)
    NonEmptyAtoE,  // the non-empty cells of A-E (the sheet-order tool)
    AllAtoE,       // every cell of A-E up to the last row, empty ones included (the merger)
};
void apply_tool_layout(xlsx::Sheet& sheet, Wrap wrap);
// The sheet emptied in place (name and position kept, formatting gone), the rows written
// from row 1, the tool layout applied.
void rewrite_sheet(xlsx::Workbook& wb, const QString& sheet_name, const Rows& rows, Wrap wrap = Wrap::AllCells);

void write_rows(xlsx::Sheet& sheet, const Rows& rows);

}  // namespace sheet_rewrite
