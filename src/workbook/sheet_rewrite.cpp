/*
 * Rewrites a sheet from rows read out of it. read_rows() keeps each row's non-empty stored cells
 * at their original row index; the caller may then reorder the Rows. rewrite_sheet() checks cell
 * lengths, replaces the sheet by name, writes the rows from row 1 down, and sets the five tool
 * column widths and a wrapping mode. Each Row remembers its source row, so the length error names
 * the cell where it stood when read.
 */
#include "workbook/sheet_rewrite.h"

#include <algorithm>

namespace sheet_rewrite {

// ---- rows -----------------------------------------------------------------------------------

Row::Row(std::vector<xlsx::StoredCell> cells, int source_row) : cells_(std::move(cells)), source_row_(source_row) {
    // Dropping empty cells lets a row of only empty values count as empty, so read_rows() skips
    // it.
    std::erase_if(cells_, [](const xlsx::StoredCell& c) { return c.value.is_empty(); });
}

xlsx::CellValue Row::operator[](size_t column) const {
    // A binary search on the 1-based column, which needs the cells in column order; index 0 asks
    // for column A.
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), column + 1,
                                     [](const xlsx::StoredCell& c, size_t col) { return static_cast<size_t>(c.column) < col; });
    return it != cells_.end() && static_cast<size_t>(it->column) == column + 1 ? it->value.value() : xlsx::CellValue();
}

Rows read_rows(const xlsx::Sheet& sheet) {
    Rows out;
    for (int r : sheet.used_rows()) {
        Row row(sheet.stored_cells(r), r);
        if (row.empty()) continue;
        // Resizing to r puts row r at index r-1, and the rows between stay empty. For example,
        // rows 2 and 5 give five entries, with entries 1, 3 and 4 empty.
        out.resize(static_cast<size_t>(r));
        out.back() = std::move(row);
    }
    return out;
}

QString over_long_cell_start(int row, int column, qsizetype length) {
    return QStringLiteral("엑셀 한 칸에는 32,767자까지만 넣을 수 있습니다.\n%1행 %2열의 내용이 %3자여서 ")
        .arg(row)
        .arg(xlsx::column_letter(column))
        .arg(length);
}

void check_cell_lengths(const Rows& rows, const QString& sheet_name) {
    // the first such cell as the sheet was read, whatever order the rows are in now
    const Row* first_row = nullptr;
    const xlsx::StoredCell* first = nullptr;
    qsizetype length = 0;
    for (const Row& row : rows)
        for (const xlsx::StoredCell& c : row.cells()) {
            // A cell later than the earliest found so far, by source row then column, is skipped.
            // The first over-long cell in reading order wins however the rows were reordered.
            if (first && std::pair(row.source_row(), c.column) > std::pair(first_row->source_row(), first->column)) continue;
            if (c.value.text_longer_than(kMaxCellChars)) {
                first_row = &row;
                first = &c;
                length = c.value.text_length();
            }
        }
    if (first)
        throw CellTooLong(over_long_cell_start(first_row->source_row(), first->column, length) +
                          QStringLiteral("'%1' 시트를 저장하지 않았습니다.").arg(sheet_name));
}

bool is_sheet_empty(const xlsx::Sheet& sheet) {
    for (int r : sheet.used_rows())
        for (const xlsx::RowCell& c : sheet.row_cells(r))
            if (!c.value.is_empty() && !c.value.to_text().isEmpty()) return false;
    return true;
}

void apply_tool_layout(xlsx::Sheet& sheet, Wrap wrap) {
    // Columns A-E take kToolWidths' five widths in turn.
    for (int c = 0; c < 5; ++c) sheet.set_column_width(c + 1, kToolWidths[c]);
    switch (wrap) {
    case Wrap::AllCells: {
        // the rows' width as far as the tool columns go; past them only the cells that exist,
        // so one far cell does not fill every row out to its column
        const int dense = std::min(sheet.max_column(), 5);
        for (int r : sheet.used_rows()) {
            for (int c = 1; c <= dense; ++c) sheet.set_wrap_text(r, c);
            for (int c : sheet.used_columns(r))
                if (c > dense) sheet.set_wrap_text(r, c);
        }
        break;
    }
    case Wrap::NonEmptyAtoE:
        for (int r : sheet.used_rows()) {
            // Only the filled cells among A-E wrap.
            const std::vector<bool> filled = sheet.filled_columns(r, 5);
            for (size_t c = 0; c < filled.size(); ++c)
                if (filled[c]) sheet.set_wrap_text(r, static_cast<int>(c) + 1);
        }
        break;
    case Wrap::AllAtoE: {
        // Every cell from row 1 to the last used row in A-E wraps, blank ones included.
        const std::vector<int> used = sheet.used_rows();
        const int last = used.empty() ? 0 : used.back();
        for (int r = 1; r <= last; ++r)
            for (int c = 1; c <= 5; ++c) sheet.set_wrap_text(r, c);
        break;
    }
    }
}

void write_rows(xlsx::Sheet& sheet, const Rows& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (const xlsx::StoredCell& c : rows[r].cells()) sheet.set_stored(static_cast<int>(r) + 1, c.column, c.value);
}

void rewrite_sheet(xlsx::Workbook& wb, const QString& sheet_name, const Rows& rows, Wrap wrap) {
    // Checked before replace_sheet(), so an over-long cell throws while the old sheet is still in
    // place.
    check_cell_lengths(rows, sheet_name);
    xlsx::Sheet& sheet = wb.replace_sheet(sheet_name);
    write_rows(sheet, rows);
    apply_tool_layout(sheet, wrap);
}

}  // namespace sheet_rewrite
