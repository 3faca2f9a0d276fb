#include "workbook/sheet_table.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "workbook/project_workbook.h"
#include "workbook/table_editing.h"
#include "workbook/workbook_backups.h"

// ---------------------------------------------------------------------------------
// SheetTable
// ---------------------------------------------------------------------------------

SheetTable::SheetTable() : rows_(kQueueMinRows), loaded_sheet_(project_workbook::kQueueSheet) {}

QString SheetTable::cell(int row, int column) const {
    if (row < 0 || row >= row_count() || column < 0) return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void SheetTable::set_cell(int row, int column, const QString& text) {
    if (row < 0 || row >= row_count() || column < 0 || column >= project_workbook::kMaxSheetColumns) return;
    rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
    changed();
}

void SheetTable::set_row(int index, const TableRow& row) {
    if (index < 0 || index >= row_count()) return;
    rows_[static_cast<size_t>(index)] = row;
    changed();
}

void SheetTable::append_row(const TableRow& row) {
    rows_.push_back(row);
    changed();
}

void SheetTable::insert_row(int index, const TableRow& row) {
    index = std::clamp(index, 0, row_count());
    rows_.insert(rows_.begin() + index, row);
    changed();
}

void SheetTable::remove_row(int index) {
    if (index < 0 || index >= row_count()) return;
    rows_.erase(rows_.begin() + index);
    changed();
}

void SheetTable::set_rows(std::vector<TableRow> rows) {
    rows_ = std::move(rows);
    changed();
}

void SheetTable::clear() {
    rows_.clear();
    changed();
}

QString SheetTable::row_tag(int index) { return index % 2 == 0 ? QStringLiteral("evenrow") : QStringLiteral("oddrow"); }

void SheetTable::reset_for_new_file() {
    batch([&] {
        rows_.assign(kQueueMinRows, TableRow{});
        loaded_sheet_ = project_workbook::kQueueSheet;
        stripe_after_change();
        changed();
    });
}

void SheetTable::batch(const std::function<void()>& changes) {
    ++batch_depth_;
    try {
        changes();
    } catch (...) {
        --batch_depth_;
        throw;
    }
    if (--batch_depth_ == 0 && pending_) {
        pending_ = false;
        if (listener_) listener_();
    }
}

void SheetTable::changed() {
    if (batch_depth_ > 0) {
        pending_ = true;
        return;
    }
    if (listener_) listener_();
}

// ---------------------------------------------------------------------------------
// fill
// ---------------------------------------------------------------------------------

TableRow table_row_from_sheet(const xlsx::Sheet& sheet, int row) {
    // only the cells the row holds are read and kept (a far cell is one entry)
    TableRow out;
    for (const xlsx::RowCell& c : sheet.row_cells(row)) out.set(static_cast<size_t>(c.column - 1), c.value.to_text());
    return out;
}

namespace {

bool fill(SheetTable& table, xlsx::Workbook& wb, const QString& sheet_name) {
    if (!wb.has_sheet(sheet_name)) {
        state::app_logger().error(QStringLiteral("Sheet %1 not found in the workbook.").arg(sheet_name));
        return false;
    }
    table.set_loaded_sheet(sheet_name);
    try {
        const xlsx::Sheet& sheet = wb.sheet(sheet_name);
        // only the rows that hold a cell are read; the empty rows between are shown unless
        // there are so many that the table would be mostly empty rows
        const std::vector<int> used = project_workbook::used_rows(sheet);
        const long long last = used.empty() ? 0 : used.back();
        const bool with_gaps = last <= static_cast<long long>(used.size()) + SheetTable::kMaxShownEmptyRows;
        std::vector<TableRow> rows;
        rows.reserve(std::max<size_t>(with_gaps ? static_cast<size_t>(last) : used.size(), SheetTable::kQueueMinRows));
        for (const int r : used) {
            if (with_gaps) rows.resize(static_cast<size_t>(r - 1));
            rows.push_back(table_row_from_sheet(sheet, r));
        }
        if (!with_gaps)
            state::app_logger().warning(
                QStringLiteral("'%1' 시트는 행 사이에 빈 행이 너무 많아(마지막 행 %2) 내용이 있는 %3개 행만 표에 보입니다. "
                               "표를 저장하면 빈 행 없이 차례대로 저장됩니다.")
                    .arg(sheet_name)
                    .arg(last)
                    .arg(used.size()));
        if (sheet_name == project_workbook::kQueueSheet)
            while (static_cast<int>(rows.size()) < SheetTable::kQueueMinRows) rows.emplace_back();
        table.set_rows(std::move(rows));
        table.stripe_after_load();
        return true;
    } catch (const std::exception& e) {
        state::app_logger().error(QStringLiteral("Error loading Excel file into treeview: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace

bool load_excel_into_table_with_wb(SheetTable& table, xlsx::Workbook& workbook, const QString& sheet_name) {
    if (sheet_name.isEmpty()) {
        state::app_logger().error(QStringLiteral("excel_file이 없습니다."));
        return false;
    }
    bool ok = false;
    table.batch([&] {
        table.clear();
        ok = fill(table, workbook, sheet_name);
    });
    return ok;
}

bool load_excel_into_table(SheetTable& table, const QString& path, const QString& sheet_name) {
    if (path.isEmpty() || sheet_name.isEmpty()) {
        state::app_logger().error(QStringLiteral("excel_file이 없습니다."));
        return false;
    }
    bool ok = false;
    table.batch([&] {
        table.clear();
        try {
            auto wb = project_workbook::load_workbook_with_retry(path, 3, {.read_only = true});
            ok = fill(table, *wb, sheet_name);
        } catch (const std::exception& e) {
            state::app_logger().error(QStringLiteral("Error loading Excel file into treeview: ") + QString::fromUtf8(e.what()));
        }
    });
    return ok;
}

// ---------------------------------------------------------------------------------
// save
// ---------------------------------------------------------------------------------

SaveResult save_table_to_excel(const SheetTable& table, const QString& path, const QString& sheet_name) {
    SaveResult result;
    if (path.isEmpty() || sheet_name.isEmpty() || !QFileInfo(path).isFile()) {
        std::printf("save_treeview_to_excel: no workbook file to save into (%s)\n", path.toUtf8().constData());
        result.outcome = SaveOutcome::NoFile;
        return result;
    }
    if (sheet_name != table.loaded_sheet()) {
        result.outcome = SaveOutcome::Refused;
        result.message = QStringLiteral("WARNING: Attempting to save sheet '") + sheet_name +
                         QStringLiteral("' but treeview contains data from '") + table.loaded_sheet() + QStringLiteral("'");
        return result;
    }
    // a text longer than a cell holds makes a file Excel cannot open whole: nothing is written
    if (const std::optional<QString> over = table_editing::over_long_cell_text(table.rows())) {
        result.outcome = SaveOutcome::Failed;
        result.message = *over + QStringLiteral("'%1' 시트를 저장하지 않았습니다.").arg(sheet_name);
        state::app_logger().error(result.message);
        return result;
    }
    try {
        auto wb = xlsx::Workbook::open(path);
        if (!wb->has_sheet(sheet_name))
            throw xlsx::Error(xlsx::ErrorKind::NoSuchSheet, QStringLiteral("Worksheet %1 does not exist.").arg(sheet_name));
        xlsx::Sheet& sheet = wb->sheet(sheet_name);
        const auto& rows = table.rows();
        // A sheet the table showed without its empty rows (far too many of them) is written
        // anew, so its far rows go and the rows stand in the table's order; any other sheet
        // keeps its cells' looks and only loses their values.
        const std::vector<int> used = project_workbook::used_rows(sheet);
        if (!used.empty() && used.back() > static_cast<long long>(rows.size()) + SheetTable::kMaxShownEmptyRows)
            sheet.remove_all_rows();
        else
            sheet.clear_used_range();
        // every text as the table holds it, trimmed: a character XML cannot hold (a control
        // character read from the file, say) is written as the format escapes it
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r].for_each_column([&](size_t c, const QString& value) {
                const QString text = value.trimmed();
                if (!text.isEmpty()) sheet.set_text(static_cast<int>(r) + 1, static_cast<int>(c) + 1, text);
            });
        wb->save({.durable = true});
    } catch (const std::exception& e) {
        // the box shows this line too: the reader's or writer's own text alone ("파일에 쓸
        // 권한이 없습니다: … (임시 파일)") does not tell the teacher that nothing was saved
        result.outcome = SaveOutcome::Failed;
        result.message = QStringLiteral("'%1' 시트를 저장하지 못했습니다: %2").arg(sheet_name, QString::fromUtf8(e.what()));
        state::app_logger().error(result.message);
        return result;
    }
    project_workbook::write_last_saved_file(path);
    workbook_backups::create_backup(path);
    result.outcome = SaveOutcome::Wrote;
    return result;
}
