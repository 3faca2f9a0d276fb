#include "workbook/sheet_table.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "workbook/project_workbook.h"
#include "workbook/workbook_backups.h"

// ---------------------------------------------------------------------------------
// SheetTable
// ---------------------------------------------------------------------------------

SheetTable::SheetTable() : rows_(kQueueMinRows), loaded_sheet_(project_workbook::kQueueSheet) {}

QString SheetTable::cell(int row, int column) const {
    if (row < 0 || row >= row_count() || column < 0 || column >= kColumns) return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void SheetTable::set_cell(int row, int column, const QString& text) {
    if (row < 0 || row >= row_count() || column < 0 || column >= kColumns) return;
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
    TableRow r;
    for (int c = 0; c < SheetTable::kColumns; ++c) r[static_cast<size_t>(c)] = sheet.text(row, c + 1);
    return r;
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
        const auto cells = sheet.rows(SheetTable::kColumns);
        std::vector<TableRow> rows;
        rows.reserve(std::max<size_t>(cells.size(), SheetTable::kQueueMinRows));
        for (const auto& cr : cells) {
            TableRow r;
            for (int c = 0; c < SheetTable::kColumns; ++c) r[static_cast<size_t>(c)] = cr[static_cast<size_t>(c)].to_text();
            rows.push_back(std::move(r));
        }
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
    try {
        auto wb = xlsx::Workbook::open(path);
        if (!wb->has_sheet(sheet_name))
            throw xlsx::Error(xlsx::ErrorKind::NoSuchSheet, QStringLiteral("Worksheet %1 does not exist.").arg(sheet_name));
        xlsx::Sheet& sheet = wb->sheet(sheet_name);
        sheet.clear_used_range();
        const auto& rows = table.rows();
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < SheetTable::kColumns; ++c) {
                const QString text = state::remove_illegal_characters(rows[r][static_cast<size_t>(c)]).trimmed();
                if (!text.isEmpty()) sheet.set_text(static_cast<int>(r) + 1, c + 1, text);
            }
        wb->save({.durable = true});
    } catch (const std::exception& e) {
        result.outcome = SaveOutcome::Failed;
        result.message = QString::fromUtf8(e.what());
        state::app_logger().error(QStringLiteral("'%1' 시트를 저장하지 못했습니다: %2").arg(sheet_name, result.message));
        return result;
    }
    project_workbook::write_last_saved_file(path);
    workbook_backups::create_backup(path);
    result.outcome = SaveOutcome::Wrote;
    return result;
}
