#include "workbook/sheet_rewrite.h"

namespace sheet_rewrite {

// ---- rows -----------------------------------------------------------------------------------

Rows read_rows(const xlsx::Sheet& sheet) {
    Rows out;
    const std::vector<int> used = sheet.used_rows();
    const int columns = sheet.max_column();
    int last = 0;
    std::vector<std::pair<int, Row>> read;
    for (int r : used) {
        Row row = sheet.row(r, columns);
        while (!row.empty() && row.back().is_empty()) row.pop_back();
        if (row.empty()) continue;
        last = r;
        read.emplace_back(r, std::move(row));
    }
    out.resize(static_cast<size_t>(last));
    for (auto& [r, row] : read) out[static_cast<size_t>(r - 1)] = std::move(row);
    return out;
}

bool is_sheet_empty(const xlsx::Sheet& sheet) {
    for (int r : sheet.used_rows())
        for (const xlsx::CellValue& v : sheet.row(r))
            if (!v.is_empty() && !v.to_text().isEmpty()) return false;
    return true;
}

void apply_tool_layout(xlsx::Sheet& sheet, Wrap wrap) {
    for (int c = 0; c < 5; ++c) sheet.set_column_width(c + 1, kToolWidths[c]);
    switch (wrap) {
    case Wrap::AllCells:
        for (int r : sheet.used_rows()) {
            const std::vector<xlsx::CellValue> row = sheet.row(r);
            for (size_t c = 0; c < row.size(); ++c) sheet.set_wrap_text(r, static_cast<int>(c) + 1);
        }
        break;
    case Wrap::NonEmptyAtoE:
        for (int r : sheet.used_rows()) {
            const std::vector<bool> filled = sheet.filled_columns(r, 5);
            for (size_t c = 0; c < filled.size(); ++c)
                if (filled[c]) sheet.set_wrap_text(r, static_cast<int>(c) + 1);
        }
        break;
    case Wrap::AllAtoE: {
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
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].is_empty()) sheet.set_value(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
}

void rewrite_sheet(xlsx::Workbook& wb, const QString& sheet_name, const Rows& rows, Wrap wrap) {
    xlsx::Sheet& sheet = wb.replace_sheet(sheet_name);
    write_rows(sheet, rows);
    apply_tool_layout(sheet, wrap);
}

}  // namespace sheet_rewrite
