// Rewriting a sheet as values: its rows read from row 1 without a header, written back in
// a new order into the same sheet (name and place kept, formatting replaced) with the
// tools' layout: widths A-E 10, 80, 80, 20, 60 and wrapped cells. Used by the workbook
// tools and the mock-exam type sort.
#pragma once

#include <QString>
#include <stdexcept>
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
    // `source_row`: the row's number in the sheet it was read from (0 for none).
    explicit Row(std::vector<xlsx::StoredCell> cells, int source_row = 0);
    xlsx::CellValue operator[](size_t column) const;
    // One past the last column holding a value (the row's width); 0 for an empty row.
    size_t size() const { return cells_.empty() ? 0 : static_cast<size_t>(cells_.back().column); }
    bool empty() const { return cells_.empty(); }
    const std::vector<xlsx::StoredCell>& cells() const { return cells_; }
    int source_row() const { return source_row_; }

private:
    std::vector<xlsx::StoredCell> cells_;
    int source_row_ = 0;
};
using Rows = std::vector<Row>;

// A workbook cell holds at most this many characters (UTF-16 code units, as Excel counts).
inline constexpr qsizetype kMaxCellChars = 32767;
// The start of every refusal of a text too long for a cell: "엑셀 한 칸에는 32,767자까지만 넣을
// 수 있습니다.\n{row}행 {column}열의 내용이 {n}자여서 " (the caller ends the sentence).
QString over_long_cell_start(int row, int column, qsizetype length);
// A rewrite refuses a text longer than a cell holds before it writes anything (such a
// text, a shared string many cells use, would be written once for each of them). The
// message is the table save's: the cell where the text stands in the sheet as read, and
// the sheet.
class CellTooLong : public std::runtime_error {
public:
    explicit CellTooLong(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};
// Throws CellTooLong for the first cell of the rows (of the sheet of that name) holding
// more than a cell can.
void check_cell_lengths(const Rows& rows, const QString& sheet_name);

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
// from row 1, the tool layout applied. Throws CellTooLong, before anything changes, for a
// text longer than a cell holds.
void rewrite_sheet(xlsx::Workbook& wb, const QString& sheet_name, const Rows& rows, Wrap wrap = Wrap::AllCells);

void write_rows(xlsx::Sheet& sheet, const Rows& rows);

}  // namespace sheet_rewrite
