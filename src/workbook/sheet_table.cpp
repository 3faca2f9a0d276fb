#include "workbook/sheet_table.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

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

namespace {
// A text as a save writes it: trimmed. Whether it writes anything, and whether two texts
// write the same, without a copy.
bool writes_text(const QString& t) { return !QStringView(t).trimmed().isEmpty(); }
bool write_the_same(const QString& a, const QString& b) { return QStringView(a).trimmed() == QStringView(b).trimmed(); }

bool row_writes_text(const TableRow& row) {
    bool text = false;
    row.for_each_column([&](size_t, const QString& t) { text = text || writes_text(t); });
    return text;
}

// Whether a save writes the two rows alike: rows a fill or a save left alone share their
// texts with the sheet's, and compare equal at once.
bool rows_write_the_same(const TableRow& a, const TableRow& b) {
    if (a == b) return true;
    bool same = true;
    a.for_each_column([&](size_t c, const QString& t) { same = same && write_the_same(t, b[c]); });
    b.for_each_column([&](size_t c, const QString& t) { same = same && write_the_same(t, a[c]); });
    return same;
}

// The rows up to the last one a save writes text of.
size_t up_to_last_text(const std::vector<TableRow>& rows) {
    size_t n = rows.size();
    while (n > 0 && !row_writes_text(rows[n - 1])) --n;
    return n;
}
}  // namespace

bool SheetTable::differs_from_its_sheet(const std::vector<TableRow>& rows) const {
    if (loaded_sheet_.isEmpty()) return false;
    const size_t n = up_to_last_text(rows);
    if (n != up_to_last_text(sheet_rows_)) return true;
    return !std::equal(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), sheet_rows_.begin(), rows_write_the_same);
}

QString SheetTable::row_tag(int index) { return index % 2 == 0 ? QStringLiteral("evenrow") : QStringLiteral("oddrow"); }

void SheetTable::reset_for_new_file() {
    batch([&] {
        rows_.assign(kQueueMinRows, TableRow{});
        loaded_sheet_ = project_workbook::kQueueSheet;
        sheet_rows_.clear();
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

// The sheet's rows as the table shows them, or the failure's text (logged as an ERROR).
struct ReadRows {
    std::optional<std::vector<TableRow>> rows;
    QString failure;
};

ReadRows read_rows(xlsx::Workbook& wb, const QString& sheet_name) {
    if (!wb.has_sheet(sheet_name)) {
        state::app_logger().error(QStringLiteral("Sheet %1 not found in the workbook.").arg(sheet_name));
        return {std::nullopt, no_such_sheet_text(sheet_name)};
    }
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
        return {std::move(rows), {}};
    } catch (const xlsx::Error& e) {
        // the reader's own words go to the log; the teacher is told which sheet and what to do
        state::app_logger().error(QStringLiteral("Error loading Excel file into treeview: ") + QString::fromUtf8(e.what()));
        return {std::nullopt, project_workbook::workbook_failure_text(project_workbook::UnreadableSheet(e, sheet_name))};
    } catch (const std::exception& e) {
        state::app_logger().error(QStringLiteral("Error loading Excel file into treeview: ") + QString::fromUtf8(e.what()));
        return {std::nullopt, project_workbook::workbook_failure_text(e)};
    }
}

// The table shows the rows read from the sheet.
void show_rows(SheetTable& table, const QString& sheet_name, std::vector<TableRow> rows) {
    table.set_loaded_sheet(sheet_name);
    table.set_rows(std::move(rows));
    table.mark_as_in_its_sheet();
    table.stripe_after_load();
}

// A read of the sheet into the (emptied) table; the table is the sheet's only when it was
// read whole.
bool fill(SheetTable& table, xlsx::Workbook& wb, const QString& sheet_name) {
    ReadRows read = read_rows(wb, sheet_name);
    if (!read.rows) return false;
    show_rows(table, sheet_name, std::move(*read.rows));
    return true;
}

// A load that emptied the table and did not read its sheet leaves a table of no sheet: what
// it shows is no sheet's rows, and no save writes it anywhere until a load succeeds.
void belong_to_no_sheet(SheetTable& table) { table.set_loaded_sheet(QString()); }

// The version of the file a workbook was read from.
ReadVersion version_read(const xlsx::Workbook& wb) {
    const file_version::Held held = wb.held_version();
    return held ? ReadVersion(held.version()) : std::nullopt;
}

}  // namespace

QString no_such_sheet_text(const QString& sheet_name) { return QStringLiteral("파일에 '%1' 시트가 없습니다.").arg(sheet_name); }

bool load_excel_into_table_with_wb(SheetTable& table, xlsx::Workbook& workbook, const QString& sheet_name) {
    if (sheet_name.isEmpty()) {
        state::app_logger().error(QStringLiteral("excel_file이 없습니다."));
        return false;
    }
    bool ok = false;
    table.batch([&] {
        table.clear();
        ok = fill(table, workbook, sheet_name);
        if (!ok) belong_to_no_sheet(table);
    });
    return ok;
}

bool load_excel_into_table(SheetTable& table, const QString& path, const QString& sheet_name, ReadVersion* read,
                           QStringList* sheets_when_missing) {
    if (read) read->reset();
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
            if (ok && read) *read = version_read(*wb);
            if (!ok && sheets_when_missing && !wb->has_sheet(sheet_name)) *sheets_when_missing = wb->sheet_names();
        } catch (const std::exception& e) {
            state::app_logger().error(QStringLiteral("Error loading Excel file into treeview: ") + QString::fromUtf8(e.what()));
        }
        if (!ok) belong_to_no_sheet(table);
    });
    return ok;
}

QString reread_into_table(SheetTable& table, const QString& path, const QString& sheet_name, ReadVersion* read) {
    if (read) read->reset();
    if (path.isEmpty() || sheet_name.isEmpty()) {
        state::app_logger().error(QStringLiteral("excel_file이 없습니다."));
        return QStringLiteral("excel_file이 없습니다.");
    }
    ReadRows rows;
    ReadVersion version;
    try {
        auto wb = project_workbook::load_workbook_with_retry(path, 3, {.read_only = true});
        rows = read_rows(*wb, sheet_name);
        version = version_read(*wb);
    } catch (const std::exception& e) {
        // the opening's own guidance (project_workbook::WorkbookLoadError)
        const QString what = QString::fromUtf8(e.what());
        state::app_logger().error(QStringLiteral("Error loading Excel file into treeview: ") + what);
        return what;
    }
    if (!rows.rows) return rows.failure;
    // the rows it shows already (the usual case): the window is not filled and painted again,
    // but they are the sheet's as the file holds them now, as after a fill
    if (table.holds_as_loaded(sheet_name, *rows.rows))
        table.mark_as_in_its_sheet();
    else
        table.batch([&] { show_rows(table, sheet_name, std::move(*rows.rows)); });
    if (read) *read = version;
    return QString();
}

// ---------------------------------------------------------------------------------
// save
// ---------------------------------------------------------------------------------

namespace {

// The dates, date-times, times of day and durations of the sheet to be saved, as stored.
// The table holds only their texts; a cell the teacher did not edit goes back as the value
// and number format it had, not as its text.
class StoredDates {
public:
    StoredDates(const xlsx::Sheet& sheet, const std::vector<int>& used) {
        for (const int r : used) {
            std::vector<xlsx::RowCell> cells = sheet.row_cells(r);
            if (std::none_of(cells.begin(), cells.end(),
                             [](const xlsx::RowCell& c) { return c.value.type == xlsx::CellValue::Type::Date; }))
                continue;
            Row& row = rows_[r];
            TableRow texts;
            for (xlsx::RowCell& c : cells) {
                texts.set(static_cast<size_t>(c.column - 1), c.value.to_text());
                if (c.value.type == xlsx::CellValue::Type::Date)
                    row.dates.emplace(static_cast<size_t>(c.column - 1), std::move(c.value));
            }
            row.key = key_of(texts);
            by_key_.emplace(row.key, r);
        }
    }
    bool empty() const { return rows_.empty(); }

    // The stored dates for the table row at `index` (sheet row index + 1): those of the sheet
    // row it came from (the row at its place when their texts are the same, else the first
    // other row with the same texts not taken yet, as after rows were inserted or removed
    // above it), else none.
    const std::map<size_t, xlsx::CellValue>* row_for(int index, const TableRow& row) {
        const QString key = key_of(row);
        auto here = rows_.find(index + 1);
        if (here != rows_.end() && here->second.key == key && !here->second.taken) return take(here->second);
        auto [from, to] = by_key_.equal_range(key);
        for (auto it = from; it != to; ++it)
            if (Row& r = rows_.at(it->second); !r.taken) return take(r);
        return nullptr;
    }
    // The stored date at that place whose text the table still shows: an edited row keeps
    // the dates of its cells the teacher left alone.
    const xlsx::CellValue* in_place(int index, size_t column, const QString& text) const {
        auto here = rows_.find(index + 1);
        if (here == rows_.end()) return nullptr;
        auto it = here->second.dates.find(column);
        return it != here->second.dates.end() && it->second.to_text() == text ? &it->second : nullptr;
    }

private:
    struct Row {
        std::map<size_t, xlsx::CellValue> dates;  // by column, from 0
        QString key;
        bool taken = false;
    };
    static const std::map<size_t, xlsx::CellValue>* take(Row& row) {
        row.taken = true;
        return &row.dates;
    }
    // A row's texts as one key: each column holding text, with its column.
    static QString key_of(const TableRow& row) {
        QString key;
        row.for_each_column([&](size_t c, const QString& text) {
            if (text.isEmpty()) return;
            key += QString::number(c) + QChar(0x1f) + text + QChar(0x1e);
        });
        return key;
    }

    std::map<int, Row> rows_;             // sheet rows holding a date, by number
    std::multimap<QString, int> by_key_;  // their texts -> their numbers, ascending
};

}  // namespace

namespace {

// Why a save into `sheet_name` of a table filled from `loaded` (empty: no sheet) is refused.
QString refusal_text(const QString& loaded, const QString& sheet_name) {
    if (loaded.isEmpty())
        return (sheet_name.isEmpty() ? QStringLiteral("표가 시트를 불러오지 못한 채로 있어 저장하지 않았습니다.")
                                     : QStringLiteral("표가 시트를 불러오지 못한 채로 있어 '%1' 시트에 저장하지 않았습니다.")
                                           .arg(sheet_name)) +
               QStringLiteral(" 시트 목록에서 시트를 다시 골라 불러온 뒤 다시 하세요.");
    if (sheet_name.isEmpty())
        return QStringLiteral("저장할 시트가 정해지지 않아 표를 저장하지 않았습니다. 수정한 내용은 창에만 남아 있고, 다른 "
                              "시트나 다른 파일로 넘어갈 때 표를 불러온 '%1' 시트에 저장합니다.")
            .arg(loaded);
    return QStringLiteral("WARNING: Attempting to save sheet '") + sheet_name +
           QStringLiteral("' but treeview contains data from '") + loaded + QStringLiteral("'");
}

// The rows into `sheet` (whose used rows and stored dates were read before): every text as
// the table holds it, trimmed, a date the teacher left alone as it was stored.
void write_rows(const std::vector<TableRow>& rows, xlsx::Sheet& sheet, const std::vector<int>& used,
                StoredDates& dates) {
    // A sheet the table showed without its empty rows (far too many of them) is written
    // anew, so its far rows go and the rows stand in the table's order; any other sheet
    // keeps its cells' looks and only loses their values.
    if (!used.empty() && used.back() > static_cast<long long>(rows.size()) + SheetTable::kMaxShownEmptyRows)
        sheet.remove_all_rows();
    else
        sheet.clear_used_range();
    // every text as the table holds it, trimmed: a character XML cannot hold (a control
    // character read from the file, say) is written as the format escapes it; a date the
    // teacher left alone as it was stored
    for (size_t r = 0; r < rows.size(); ++r) {
        const int index = static_cast<int>(r);
        const std::map<size_t, xlsx::CellValue>* row_dates = dates.empty() ? nullptr : dates.row_for(index, rows[r]);
        rows[r].for_each_column([&](size_t c, const QString& value) {
            const QString text = value.trimmed();
            if (text.isEmpty()) return;
            const xlsx::CellValue* date = nullptr;
            if (row_dates) {
                auto it = row_dates->find(c);
                if (it != row_dates->end()) date = &it->second;
            } else if (!dates.empty()) {
                date = dates.in_place(index, c, text);
            }
            if (date)
                sheet.set_value(index + 1, static_cast<int>(c) + 1, *date);
            else
                sheet.set_text(index + 1, static_cast<int>(c) + 1, text);
        });
    }
}

// One attempt of the save: the file opened, the caller's step, the sheet written and saved.
// Throws what the reader and writer throw; a result of the caller's step comes back as it is.
std::optional<SaveResult> write_table_once(const SheetTable& table, const QString& path, const QString& sheet_name,
                                           const SaveSteps& steps, std::unique_ptr<xlsx::Workbook>& wb,
                                           SaveResult& result) {
    if (steps.before_open) steps.before_open();
    wb = xlsx::Workbook::open(path);
    // everything the write needs of the file is read before the caller's step, which may
    // wait on the teacher: nothing is read afterwards from a file another program may be
    // writing meanwhile (the package's own check refuses the save then)
    xlsx::Sheet* sheet = wb->has_sheet(sheet_name) ? &wb->sheet(sheet_name) : nullptr;
    const std::vector<int> used = sheet ? project_workbook::used_rows(*sheet) : std::vector<int>();
    std::optional<StoredDates> stored;
    if (sheet) stored.emplace(*sheet, used);
    if (steps.before_write) {
        // (a file whose version cannot be held is taken for an unknown one: asked about)
        const file_version::Held opened = wb->held_version();
        if (std::optional<SaveResult> stop = steps.before_write(opened ? opened.version() : file_version::Version{}))
            return stop;
    }
    if (!sheet) throw xlsx::Error(xlsx::ErrorKind::NoSuchSheet, no_such_sheet_text(sheet_name));
    write_rows(table.rows(), *sheet, used, *stored);
    result.written = wb->save({.durable = true}).to;
    return std::nullopt;
}

}  // namespace

void write_rows_into_sheet(const std::vector<TableRow>& rows, xlsx::Sheet& sheet) {
    const std::vector<int> used = project_workbook::used_rows(sheet);
    StoredDates dates(sheet, used);
    write_rows(rows, sheet, used, dates);
}

SaveResult save_table_to_excel(SheetTable& table, const QString& path, const QString& sheet_name,
                               const SaveSteps& steps) {
    SaveResult result;
    // the rows of one sheet never go into another, nor into no sheet, nor the rows of a
    // table that a failed load left belonging to no sheet
    if (!path.isEmpty() && (sheet_name.isEmpty() || sheet_name != table.loaded_sheet())) {
        result.outcome = SaveOutcome::Refused;
        result.message = refusal_text(table.loaded_sheet(), sheet_name);
        return result;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        std::printf("save_treeview_to_excel: no workbook file to save into (%s)\n", path.toUtf8().constData());
        result.outcome = SaveOutcome::NoFile;
        return result;
    }
    // a text longer than a cell holds makes a file Excel cannot open whole: nothing is written
    if (const std::optional<QString> over = table_editing::over_long_cell_text(table.rows())) {
        result.outcome = SaveOutcome::Failed;
        result.cause = *over;
        result.message = *over + QStringLiteral("'%1' 시트를 저장하지 않았습니다.").arg(sheet_name);
        state::app_logger().error(result.message);
        return result;
    }
    constexpr int kAttempts = 3;
    std::unique_ptr<xlsx::Workbook> wb;
    for (int attempt = 1;; ++attempt) {
        try {
            if (std::optional<SaveResult> stop = write_table_once(table, path, sheet_name, steps, wb, result)) return *stop;
            break;
        } catch (const xlsx::Error& e) {
            // another program's save took the file's place after it was opened: the file it
            // put there is opened and asked about again
            if (e.kind() == xlsx::ErrorKind::ChangedOnDisk && attempt < kAttempts) continue;
            result.outcome = SaveOutcome::Failed;
            result.cause = e.message();
        } catch (const std::exception& e) {
            // the box shows this line too: the reader's or writer's own text alone ("파일에 쓸
            // 권한이 없습니다: …") does not tell the teacher that nothing was saved
            result.outcome = SaveOutcome::Failed;
            result.cause = QString::fromUtf8(e.what());
        }
        result.message = QStringLiteral("'%1' 시트를 저장하지 못했습니다: %2").arg(sheet_name, result.cause);
        state::app_logger().error(result.message);
        return result;
    }
    table.mark_as_in_its_sheet();  // (the rows stood still from the write to here)
    project_workbook::write_last_saved_file(path);
    // of what this save wrote, whatever stands at the path by then, made off this thread
    workbook_backups::create_backup_in_background(*wb);
    result.outcome = SaveOutcome::Wrote;
    return result;
}
