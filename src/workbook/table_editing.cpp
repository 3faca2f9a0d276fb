/*
 * Implements the main table's editing actions against a TableHost, plus the file-level sort, find
 * and replace, and passage-id edits on the workbook. Row edits go through row_operation: refusal
 * check, then the sheet name, an undo snapshot, a copy of the rows, the edit, set_rows,
 * reselection, re-striping and a write into the captured sheet. Tools that rewrite the workbook
 * file first settle edits held only in the window, then open, change and save the file through
 * xlsx::Workbook, report each save through told_to, and refill the table from the file. Pure
 * helpers (delete_rows_by_rule, move_rows, step_sheet, the shift-select rules, replace_in_text)
 * work on plain values, and the host-facing functions wire them up. The queue-delete warning's
 * "don't show again" flag lives in a JSON object that is read and rewritten whole.
 */
#include "workbook/table_editing.h"

#include <algorithm>
#include <numeric>

#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "workbook/project_workbook.h"
#include "workbook/sheet_rewrite.h"

namespace table_editing {

namespace {

// Named logger for this unit; sort_data sends the file sort's detail text to it at info level.
logging::Logger& diag() { return logging::get(QStringLiteral("table_editing")); }

// What a write of the host's workbook file tells the open workbook.
SavedInto told_to(TableDocument& host, const QString& path) {
    // The callback holds host by reference and its own copy of path, so host must outlive the
    // returned SavedInto; each save that calls it passes what it wrote to note_saved.
    return SavedInto([&host, path](const file_version::Written& w) { host.note_saved(path, w); });
}

// Steps 4 and 5 of every row operation: re-stripe, then write the table into the sheet
// that the selector showed when the operation began.
void restripe_and_save(TableHost& host, const QString& sheet) {
    host.on_treeview_change();
    // With no workbook path the change stays in the table only and nothing is written.
    const QString path = host.get_current_excel_file();
    if (!path.isEmpty()) host.save_treeview_to_excel(path, sheet);
}

// Runs one row operation by the shared pattern. `change` edits the rows and returns the
// rows to select afterwards and the focus (-1: unchanged), or none to keep the selection.
using Selection = std::pair<std::vector<int>, int>;
// Order matters: the sheet name is read before the snapshot and the change, so the write targets
// the sheet shown when the operation began. The snapshot comes before the edit, so it holds the
// rows as they were. A refused edit returns before the snapshot and leaves the undo history
// untouched.
void row_operation(TableHost& host, UndoManager& undo_manager,
                   const std::function<std::optional<Selection>(TableRows&)>& change) {
    if (refuse_edit_while_processing(host)) return;
    const QString sheet = host.get_sheetname();
    undo_manager.save_state();
    TableRows rows = host.table().rows();
    // The rows are edited on a copy and put back whole with set_rows.
    const std::optional<Selection> selection = change(rows);
    host.table().set_rows(std::move(rows));
    if (selection) host.select_rows(selection->first, selection->second);
    restripe_and_save(host, sheet);
}

void insert_row(TableHost& host, UndoManager& undo_manager, bool below) {
    // Selection and focus are read before row_operation runs; the lambda captures them by
    // reference.
    const std::vector<int> selected = host.selected_rows();
    const int focus = host.focus_row();
    row_operation(host, undo_manager, [&](TableRows& rows) -> std::optional<Selection> {
        // With no selection the empty row goes at the end and the selection is kept.
        if (selected.empty()) {
            rows.push_back(TableRow{});
            return std::nullopt;
        }
        // Example: with selection {2,5}, above gives at = 2 and below gives at = 3; the min clamps
        // at to the row count, so an index past the end appends.
        const int at = std::min<int>(selected.front() + (below ? 1 : 0), static_cast<int>(rows.size()));
        rows.insert(rows.begin() + at, TableRow{});
        // The selection stays on the rows it was on.
        std::vector<int> shifted;
        // Rows at or after at shift down one. Above with at = 2, {2,5} becomes {3,6} with focus 5
        // becoming 6; below with at = 3, {2,5} becomes {2,6}. A focus of -1 stays -1.
        for (int s : selected) shifted.push_back(s >= at ? s + 1 : s);
        return Selection{shifted, focus >= at ? focus + 1 : focus};
    });
}

bool is_blank(const xlsx::CellValue& v) {
    // A string cell holding an empty text counts as blank, like an empty cell, for sort keys and
    // passage ids.
    return v.is_empty() || (v.type == xlsx::CellValue::Type::String && v.text.isEmpty());
}

enum class KeyKind { Empty, Number, Date, Text };
// Booleans group with numbers, so a column of numbers and booleans is not mixed; dates are a kind
// of their own.
KeyKind key_kind(const xlsx::CellValue& v) {
    if (is_blank(v)) return KeyKind::Empty;
    switch (v.type) {
    case xlsx::CellValue::Type::Number:
    case xlsx::CellValue::Type::Boolean: return KeyKind::Number;
    case xlsx::CellValue::Type::Date: return KeyKind::Date;
    default: return KeyKind::Text;
    }
}

}  // namespace

const QStringList& column_headings() {
    // The order fixes the column indices 0 to 4 (columns A to E) used by column_of_heading,
    // section_columns and clear_column.
    static const QStringList h = {QStringLiteral("지문번호"), QStringLiteral("지문"), QStringLiteral("문제"),
                                  QStringLiteral("정답"), QStringLiteral("해설")};
    return h;
}

// QStringList::indexOf gives -1 for an unknown heading, the empty one included.
int column_of_heading(const QString& heading) { return column_headings().indexOf(heading); }

// ---- pure row rules ----------------------------------------------------------------------

int delete_rows_by_rule(TableRows& rows, const std::vector<int>& selected_in) {
    // Out-of-range indices are dropped and duplicates removed; for example, {3,1,3,9} on five rows
    // becomes {1,3}.
    std::vector<int> selected;
    for (int s : selected_in)
        if (s >= 0 && s < static_cast<int>(rows.size())) selected.push_back(s);
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    if (selected.empty()) return -1;
    // Selecting every row leaves one empty row and returns row 0, so the table does not end up
    // empty.
    if (selected.size() == rows.size()) {
        TableRows kept{TableRow{}};
        rows = std::move(kept);
        return 0;
    }
    const int last = selected.back();
    // Erasing from the highest index down keeps the lower indices valid. Example: five rows with
    // {1,3}: row 3 goes, then row 1; three rows remain, and the result is min(3, 2) = 2.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) rows.erase(rows.begin() + *it);
    if (rows.empty()) {
        rows.push_back(TableRow{});
        return 0;
    }
    // The returned row is the one now standing at the last deleted index, or the new last row when
    // the deletion reached the end.
    return std::min(last, static_cast<int>(rows.size()) - 1);
}

std::vector<int> move_rows(TableRows& rows, const std::vector<int>& selected_in, bool up) {
    const int n = static_cast<int>(rows.size());
    // ids[p] holds the original index of the row now at position p, so a selected row can be found
    // again after earlier swaps.
    std::vector<int> ids(n);
    std::iota(ids.begin(), ids.end(), 0);
    std::vector<int> selected;
    for (int s : selected_in)
        if (s >= 0 && s < n) selected.push_back(s);
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    // Each selected row moves on its own, found by identity (an earlier move may have
    // shifted it).
    auto position_of = [&](int id) { return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin()); };
    if (up) {
        // Moving up starts from the topmost selected row, and a row at position 0 stays put.
        // Example: rows a,b,c,d with {1,2}: b swaps with a, then c swaps with a, giving b,c,a,d
        // and returning {0,1}.
        for (int id : selected) {
            const int p = position_of(id);
            if (p > 0) {
                std::swap(rows[p - 1], rows[p]);
                std::swap(ids[p - 1], ids[p]);
            }
        }
    } else {
        // Moving down starts from the lowest selected row, so an adjacent block moves together; a
        // row already last stays put.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            const int p = position_of(*it);
            if (p < n - 1) {
                std::swap(rows[p + 1], rows[p]);
                std::swap(ids[p + 1], ids[p]);
            }
        }
    }
    std::vector<int> now;
    for (int id : selected) now.push_back(position_of(id));
    std::sort(now.begin(), now.end());
    return now;
}

// ---- row operations --------------------------------------------------------------------

void insert_row_above(TableHost& host, UndoManager& undo_manager) { insert_row(host, undo_manager, false); }
void insert_row_below(TableHost& host, UndoManager& undo_manager) { insert_row(host, undo_manager, true); }

void delete_row(TableHost& host, UndoManager& undo_manager) {
    if (refuse_edit_while_processing(host)) return;
    const QString sheet = host.get_sheetname();
    undo_manager.save_state();  // also when nothing is selected
    // The selection is read after the snapshot; with none selected the rows are unchanged and
    // nothing is written.
    const std::vector<int> selected = host.selected_rows();
    if (selected.empty()) return;
    TableRows rows = host.table().rows();
    const int next = delete_rows_by_rule(rows, selected);
    host.table().set_rows(std::move(rows));
    // The row from delete_rows_by_rule becomes both the single selected row and the focus.
    host.select_rows({next}, next);
    restripe_and_save(host, sheet);
    // After the save, the file-path label is refreshed as well.
    host.update_filepath_label();
}

void move_row_up(TableHost& host, UndoManager& undo_manager) {
    // The selected rows are read before row_operation's refusal check and snapshot, and the lambda
    // captures them.
    const std::vector<int> selected = host.selected_rows();
    row_operation(host, undo_manager, [&](TableRows& rows) -> std::optional<Selection> {
        return Selection{move_rows(rows, selected, true), -1};
    });
}

void move_row_down(TableHost& host, UndoManager& undo_manager) {
    const std::vector<int> selected = host.selected_rows();
    row_operation(host, undo_manager, [&](TableRows& rows) -> std::optional<Selection> {
        return Selection{move_rows(rows, selected, false), -1};
    });
}

void add_new_row(TableHost& host) {
    // No refusal check, no undo snapshot and no file write; only re-striping follows the append.
    host.table().append_row(TableRow{});
    const int last = host.table().row_count() - 1;
    host.select_rows({last}, last);
    host.on_treeview_change();
}

// ---- sort --------------------------------------------------------------------------------

namespace {
// The sort rewrites the file's sheet and fills the table from it: an edit held only in the
// window is settled first, before the snapshot.
SortOutcome sort_with_undo(TableHost& host, UndoManager& undo_manager, bool ascending) {
    if (refuse_edit_while_processing(host)) return SortOutcome::Refused;
    // Settling comes before the snapshot. If the teacher keeps the held edit (Settled::Kept), the
    // sort is refused without taking a snapshot.
    if (host.settle_unsaved_rows(SaveBy::Tool) == Settled::Kept) return SortOutcome::Refused;
    undo_manager.save_state();
    // sort_data runs its own refusal check again.
    return sort_data(host, ascending);
}
}  // namespace

SortOutcome sort_ascend(TableHost& host, UndoManager& undo_manager) { return sort_with_undo(host, undo_manager, true); }

SortOutcome sort_descend(TableHost& host, UndoManager& undo_manager) { return sort_with_undo(host, undo_manager, false); }

SortOutcome sort_data(TableHost& host, bool ascending) {
    if (refuse_edit_while_processing(host)) return SortOutcome::Refused;
    const QString sheet = host.get_sheetname();
    // The selector's sheet is stored in the app-wide sheet_name state before the file is touched.
    state::sheet_name.set(sheet);
    const QString path = host.get_current_excel_file();
    QString detail;
    // The detail text is logged whatever the outcome; the table is refilled from the file only
    // when the sort wrote it.
    const SortOutcome outcome = sort_sheet_in_file(path, sheet, ascending, told_to(host, path), &detail);
    if (!detail.isEmpty()) diag().info(detail);
    if (outcome == SortOutcome::Sorted) host.load_excel_into_treeview(path, sheet);
    return outcome;
}

SortOutcome sort_sheet_in_file(const QString& path, const QString& sheet_name, bool ascending, const SavedInto& saved,
                               QString* detail) {
    auto say = [&](const QString& text) {
        if (detail) *detail = text;
    };
    if (path.isEmpty()) {
        say(QStringLiteral("No workbook is open; nothing to sort."));
        return SortOutcome::NoWorkbook;
    }
    try {
        // Any exception from opening, reading, writing or saving lands in the catch below and
        // gives Failed, with its message in detail.
        auto workbook = xlsx::Workbook::open(path);
        // the rows as their cells (sparse: one far cell does not widen every row)
        sheet_rewrite::Rows rows = sheet_rewrite::read_rows(workbook->sheet(sheet_name));
        auto row_blank = [](const sheet_rewrite::Row& r) {
            return std::all_of(r.cells().begin(), r.cells().end(), [](const xlsx::StoredCell& c) { return is_blank(c.value.value()); });
        };
        while (!rows.empty() && row_blank(rows.back())) rows.pop_back();
        if (rows.empty()) {
            say(QStringLiteral("Sheet '%1' has no rows to sort.").arg(sheet_name));
            return SortOutcome::NoRows;
        }
        // kind becomes the kind of the non-empty keys in column A. Empty keys are skipped, and any
        // two different kinds (a number and a text, or a number and a date) stop the sort before
        // anything is written.
        std::optional<KeyKind> kind;
        for (const auto& r : rows) {
            const KeyKind k = key_kind(r[0]);
            if (k == KeyKind::Empty) continue;
            if (kind && *kind != k) {
                say(QStringLiteral("Sort of '%1' stopped: column A mixes numbers and texts.").arg(sheet_name));
                return SortOutcome::MixedTypes;
            }
            kind = k;
        }
        // stable_sort keeps rows with equal keys in their old order.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            const xlsx::CellValue x = a[0];
            const xlsx::CellValue y = b[0];
            const bool ex = is_blank(x), ey = is_blank(y);
            if (ex || ey) return !ex && ey;  // empty ids last in both directions
            int c = 0;
            // Texts compare case-sensitively with QString::compare; numbers, booleans and dates
            // compare by their number field.
            if (kind == KeyKind::Text) {
                c = QString::compare(x.to_text(), y.to_text(), Qt::CaseSensitive);
            } else {
                c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
            }
            // Example, descending: keys 3, empty, 7 end as 7, 3, empty.
            return ascending ? c < 0 : c > 0;
        });
        // written back as texts, then the tool layout (widths of A-E, wrapped cells)
        xlsx::Sheet& fresh = workbook->replace_sheet(sheet_name);
        for (size_t r = 0; r < rows.size(); ++r)
            for (const xlsx::StoredCell& c : rows[r].cells())
                if (const QString text = c.value.to_text(); !text.isEmpty())
                    fresh.set_text(static_cast<int>(r) + 1, c.column, text);
        sheet_rewrite::apply_tool_layout(fresh, sheet_rewrite::Wrap::AllCells);
        // The workbook is saved to the path it was opened from, and saved is told what was written
        // before Sorted is returned.
        saved(workbook->save({.durable = true}));
        say(QStringLiteral("Sheet '%1' sorted (%2 rows).").arg(sheet_name).arg(rows.size()));
        return SortOutcome::Sorted;
    } catch (const std::exception& e) {
        say(QStringLiteral("Sort of '%1' failed: %2").arg(sheet_name, QString::fromUtf8(e.what())));
        return SortOutcome::Failed;
    }
}

// ---- heading, Backspace, clearing a column ---------------------------------------------

void clear_column(TableHost& host, UndoManager& undo_manager, const QString& heading) {
    const int column = column_of_heading(heading);
    // An empty or unknown heading returns before any refusal check or question.
    if (heading.isEmpty() || column < 0) return;
    if (refuse_edit_while_processing(host)) return;
    // The sheet is read before the question, so the write goes to the sheet shown when the action
    // began.
    const QString sheet = host.get_sheetname();
    if (!host.ask_yes_no(QStringLiteral("Clear Column"),
                         QStringLiteral("Are you sure you want to clear the '") + heading +
                             QStringLiteral("' column?")))
        return;
    if (refuse_edit_while_processing(host)) return;  // a run may have started meanwhile
    undo_manager.save_state();
    TableRows rows = host.table().rows();
    // Each row's cell in that column is cleared; the other columns are untouched.
    for (auto& r : rows) r[static_cast<size_t>(column)].clear();
    host.table().set_rows(std::move(rows));
    restripe_and_save(host, sheet);
}

QString queue_delete_warning_text() {
    return QStringLiteral(
        "[주의사항 (필독))]\n\n"
        "현재 '대기열'에서 지문을 삭제하려고 시도중입니다. '대기열'에서 지문을 삭제하더라도 각 유형별로 이미 제작되어 "
        "있는 문제는 삭제되지 않습니다. 제작된 문제를 전부 삭제하려면 상단 메뉴의 '편집' → '특정 지문 전체 삭제 "
        "툴'을 클릭하세요.\n\n"
        "또한, '대기열'에서 지문을 삭제하면 'Make Questions' 혹은 'Export Questions'에서 해당 지문의 지문번호를 "
        "불러올 수 없습니다.\n\n"
        "처음부터 새로 작업을 시작하려면 '대기열'에서 지문을 삭제하지 말고 왼쪽의 버튼 중 'New File'을 "
        "클릭하세요.\n\n"
        "선택하신 지문을 정말로 '대기열'에서 삭제하시겠습니까?");
}

void on_backspace_key(TableHost& host, UndoManager& undo_manager, const QString& last_clicked_header,
                      const std::function<bool()>& confirm_queue_delete) {
    // With no selected row, the key clears the last clicked heading's column instead; nothing
    // happens when that heading is empty or unknown.
    if (host.selected_rows().empty()) {
        clear_column(host, undo_manager, last_clicked_header);
        return;
    }
    if (refuse_edit_while_processing(host)) return;
    // On the queue sheet, a row is deleted only when the warning is turned off, or when
    // confirm_queue_delete is set and returns true; a missing callback cancels.
    if (host.get_sheetname() == kQueueSheet && !dont_show_queue_delete_warning()) {
        if (!confirm_queue_delete || !confirm_queue_delete()) return;
    }
    // delete_row checks for a refusal again and takes its own snapshot.
    delete_row(host, undo_manager);
}

ojson load_warning_data() {
    ojson data = JsonStore(state::notice_data_file()).read(ojson::object());
    // read is given an empty object as its default; any content that is not a JSON object is
    // replaced by an empty object, so callers can look keys up.
    return data.is_object() ? data : ojson::object();
}

void save_warning_data(const ojson& data) {
    JsonWriteOptions opts;
    // The file is written with two-space indentation; a failed write is logged with the store's
    // error text and not reported otherwise.
    opts.indent = 2;
    QString error;
    if (!JsonStore(state::notice_data_file()).write(data, opts, &error))
        state::app_logger().error(QStringLiteral("notice_data.json 저장 실패: ") + error);
}

bool dont_show_queue_delete_warning() {
    const ojson data = load_warning_data();
    const auto it = data.find(kDontShowQueueDeleteKey);
    // Only a JSON boolean true counts; a missing key, a string "true" or a number all give false.
    return it != data.end() && it->is_boolean() && it->get<bool>();
}

void set_dont_show_queue_delete_warning(bool value) {
    ojson data = load_warning_data();
    // The whole object is read and rewritten, so the file's other keys are kept.
    data[kDontShowQueueDeleteKey] = value;
    save_warning_data(data);
}

// ---- selection by keyboard ------------------------------------------------------------

std::optional<int> shift_select_up(const std::vector<int>& selected) {
    if (selected.empty()) return std::nullopt;
    // The selection extends from the topmost selected row, not from the focus. Example: {3,4}
    // gives 2; {0,4} gives none.
    const int first = *std::min_element(selected.begin(), selected.end());
    if (first <= 0) return std::nullopt;
    return first - 1;
}

std::optional<int> shift_select_down(const std::vector<int>& selected, int row_count) {
    if (selected.empty()) return std::nullopt;
    const int last = *std::max_element(selected.begin(), selected.end());
    // Example with row_count 5: {1,2} gives 3, and {2,4} gives none.
    if (last >= row_count - 1) return std::nullopt;
    return last + 1;
}

void shift_select_up(TableHost& host) {
    std::vector<int> selected = host.selected_rows();
    if (const auto add = shift_select_up(selected)) {
        // The added row also becomes the focus.
        selected.insert(selected.begin(), *add);
        host.select_rows(selected, *add);
    }
}

void shift_select_down(TableHost& host) {
    std::vector<int> selected = host.selected_rows();
    if (const auto add = shift_select_down(selected, host.table().row_count())) {
        selected.push_back(*add);
        host.select_rows(selected, *add);
    }
}

// ---- mock-exam entries ------------------------------------------------------------------

bool shows_question_type_sort_entries(const QString& sheet_name) {
    // Only the start of the sheet name is matched.
    return sheet_name.startsWith(QStringLiteral("실전모의고사"));
}

// ---- find and replace -------------------------------------------------------------------

std::vector<int> section_columns(const QString& section) {
    const int c = column_of_heading(section);
    if (c >= 0) return {c};
    // Any section that is not one of the five headings, 전체 among them, gives all five columns.
    return {0, 1, 2, 3, 4};
}

QString unescape_find_text(const QString& text) {
    QString out = text;
    // Only the two-character sequences backslash-n and backslash-t are converted, so a typed a\nb
    // becomes a, a line feed, then b; other backslashes stay.
    out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    out.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return out;
}

bool replace_in_text(QString& text, const QString& find, const QString& replace, bool case_sensitive) {
    // An empty find text returns false before any replace is attempted.
    if (find.isEmpty()) return false;
    const QString before = text;
    text.replace(find, replace, case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // A replacement equal to what it replaces leaves the text as it was, so it counts as no
    // change.
    return text != before;
}

int find_replace_in_rows(TableRows& rows, const QString& find, const QString& replace,
                         const std::vector<int>& columns, bool case_sensitive) {
    int count = 0;
    for (auto& r : rows)
        for (int c : columns)
            if (replace_in_text(r[static_cast<size_t>(c)], find, replace, case_sensitive)) ++count;
    return count;
}

int find_replace_in_workbook(const QString& path, const QString& find, const QString& replace,
                             const std::vector<int>& columns, bool case_sensitive, const SavedInto& saved) {
    auto workbook = xlsx::Workbook::open(path);
    int count = 0;
    for (int i = 0; i < workbook->sheet_count(); ++i) {
        xlsx::Sheet& sheet = workbook->sheet_at(i);
        // Columns run outer and rows inner; the column indices are 0-based, and the sheet's column
        // is c + 1.
        const std::vector<int> rows = project_workbook::used_rows(sheet);
        for (int c : columns) {
            for (const int r : rows) {
                const xlsx::CellValue v = sheet.cell(r, c + 1);
                // Text cells only; a formula stays a formula.
                if (v.type != xlsx::CellValue::Type::String || !v.formula.isEmpty()) continue;
                QString text = v.text;
                if (replace_in_text(text, find, replace, case_sensitive)) {
                    // nothing is saved when one cell would become too long
                    if (text.size() > kMaxCellChars)
                        throw std::runtime_error(QStringLiteral("엑셀 한 칸에는 32,767자까지만 넣을 수 있습니다 ('%1' 시트 %2%3, %4자).")
                                                     .arg(sheet.name(), xlsx::column_letter(c + 1))
                                                     .arg(r)
                                                     .arg(text.size())
                                                     .toStdString());
                    sheet.set_text(r, c + 1, text);
                    ++count;
                }
            }
        }
    }
    // The file is saved once, after every sheet, and only when a cell changed.
    if (count > 0) saved(workbook->save({.durable = true}));
    return count;
}

std::optional<QString> over_long_cell_text(const TableRows& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
        std::optional<size_t> over;  // the row's first column holding more than a cell can
        rows[r].for_each_column([&](size_t c, const QString& text) {
            if (!over && text.size() > kMaxCellChars) over = c;
        });
        if (!over) continue;
        // Row and column are passed 1-based: row index 0 with column 2 becomes row 1, column 3.
        return sheet_rewrite::over_long_cell_start(static_cast<int>(r) + 1, static_cast<int>(*over) + 1, rows[r][*over].size());
    }
    return std::nullopt;
}

bool refuse_over_long_cells(TableHost& host, const TableRows& rows) {
    const std::optional<QString> over = over_long_cell_text(rows);
    if (!over) return false;
    // The warning box appends the closing sentence to the text from over_long_cell_text.
    host.show_message(MessageKind::Warning, QStringLiteral("경고"), *over + QStringLiteral("이 편집을 적용하지 않았습니다."));
    return true;
}

int find_replace_current_type(TableHost& host, const QString& find, const QString& replace, const QString& section,
                              bool case_sensitive) {
    TableRows rows = host.table().rows();
    const int count = find_replace_in_rows(rows, find, replace, section_columns(section), case_sensitive);
    // The check runs on the edited copy before set_rows, so a refusal leaves the table as it was.
    if (count > 0 && refuse_over_long_cells(host, rows)) return -1;
    if (count > 0) host.table().set_rows(std::move(rows));
    const QString path = host.get_current_excel_file();
    // Whenever a workbook is open, the table is written into the shown sheet, even when nothing
    // was replaced.
    if (!path.isEmpty()) host.save_treeview_to_excel(path, host.get_sheetname());
    return count;
}

int find_replace_all_types(TableHost& host, const QString& find, const QString& replace, const QString& section,
                           bool case_sensitive) {
    const QString sheet = host.get_sheetname();
    const QString path = host.get_current_excel_file();
    // With no workbook, the file step is skipped and -1 is returned.
    if (path.isEmpty()) return -1;
    const int count = find_replace_in_workbook(path, find, replace, section_columns(section), case_sensitive,
                                               told_to(host, path));
    // The table is refilled for the sheet shown before the replace; an exception from
    // find_replace_in_workbook propagates before this reload.
    host.load_excel_into_treeview(path, sheet);
    return count;
}

std::optional<int> on_find_replace_confirm(TableHost& host, const FindReplaceRequest& request) {
    // The empty-text check runs on the typed text, before unescaping, so a find text typed as
    // backslash-n passes as non-empty and is then searched as a line feed.
    if (request.find.isEmpty()) {
        host.show_message(MessageKind::Warning, QStringLiteral("경고"), QStringLiteral("찾을 텍스트를 입력하세요."));
        return std::nullopt;
    }
    if (refuse_edit_while_processing(host)) return std::nullopt;
    const QString find = unescape_find_text(request.find);
    const QString replace = unescape_find_text(request.replace);
    int count = 0;
    if (request.all_types) {
        // every sheet is rewritten in the file and the table filled from it
        if (host.settle_unsaved_rows(SaveBy::Tool) == Settled::Kept) return std::nullopt;
        try {
            count = find_replace_all_types(host, find, replace, request.section, request.case_sensitive);
        } catch (const std::exception& e) {
            const QString text = QStringLiteral("찾아 바꾸기 중 오류가 발생했습니다: ") + QString::fromUtf8(e.what());
            state::app_logger().error(text);
            host.show_message(MessageKind::Error, QStringLiteral("Error"), text);
            return std::nullopt;
        }
        if (count < 0) return std::nullopt;  // no workbook open
    } else {
        count = find_replace_current_type(host, find, replace, request.section, request.case_sensitive);
        if (count < 0) return std::nullopt;  // refused: a cell would be too long
    }
    // The count box is shown even when the count is 0.
    host.show_message(MessageKind::Info, QStringLiteral("완료"),
                      QStringLiteral("총 %1개의 항목이 교체되었습니다.").arg(count));
    return count;
}

// ---- passage-id tool -----------------------------------------------------------------------

int add_to_passage_ids(const QString& path, const QStringList& sheets, const QString& text, bool in_front,
                       const SavedInto& saved) {
    auto workbook = xlsx::Workbook::open(path);
    int count = 0;
    for (const QString& name : sheets) {
        xlsx::Sheet& sheet = workbook->sheet(name);
        for (const int r : project_workbook::used_rows(sheet)) {
            // Only column A (column 1) of each used row is touched, and blank ids are skipped.
            const xlsx::CellValue v = sheet.cell(r, 1);
            if (is_blank(v)) continue;
            const QString id = v.to_text();
            // Example: the id 12 with the text A- in front becomes A-12, and behind becomes 12A-;
            // a numeric id is written back as text.
            sheet.set_text(r, 1, in_front ? text + id : id + text);
            ++count;
        }
    }
    // The file is saved once, after every listed sheet, and only when an id changed.
    if (count > 0) saved(workbook->save({.durable = true}));
    return count;
}

std::optional<int> on_number_edit_confirm(TableHost& host, const NumberEditRequest& request) {
    if (request.text.isEmpty()) {
        host.show_message(MessageKind::Warning, QStringLiteral("경고"), QStringLiteral("추가할 문자열을 입력하세요."));
        return std::nullopt;
    }
    if (refuse_edit_while_processing(host)) return std::nullopt;
    const QString path = host.get_current_excel_file();
    if (path.isEmpty()) return std::nullopt;
    // the file is rewritten and the table filled from it
    if (host.settle_unsaved_rows(SaveBy::Tool) == Settled::Kept) return std::nullopt;
    const QString shown = host.get_sheetname();
    int count = 0;
    try {
        QStringList sheets;
        if (request.all_types) {
            // The sheet names come from a separate open of the file; add_to_passage_ids opens it
            // again to make the edit.
            sheets = xlsx::Workbook::open(path, xlsx::OpenOptions{true, false})->sheet_names();
        } else {
            sheets << shown;
        }
        count = add_to_passage_ids(path, sheets, request.text, request.in_front, told_to(host, path));
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("지문번호 수정 중 오류가 발생했습니다: ") + QString::fromUtf8(e.what());
        state::app_logger().error(text);
        host.show_message(MessageKind::Error, QStringLiteral("Error"), text);
        return std::nullopt;
    }
    // The table is refilled for the sheet shown before the edit, even when no id changed.
    host.load_excel_into_treeview(path, shown);
    host.show_message(MessageKind::Info, QStringLiteral("완료"),
                      QStringLiteral("총 %1개의 항목이 수정되었습니다.").arg(count));
    return count;
}

// ---- sheet selector ------------------------------------------------------------------------

std::optional<SheetStepResult> step_sheet(const QStringList& values, const QString& current, SheetStep step) {
    if (values.isEmpty()) return std::nullopt;
    const int n = static_cast<int>(values.size());
    switch (step) {
    case SheetStep::First: return SheetStepResult{values.first(), true};
    case SheetStep::Last: return SheetStepResult{values.last(), true};
    case SheetStep::Previous:
    case SheetStep::Next: {
        const int i = static_cast<int>(values.indexOf(current));
        // A current name that is not in the list gives the first value, without loading.
        if (i < 0) return SheetStepResult{values.first(), false};
        // Steps wrap around. With values A,B,C, Next from C gives (2+1)%3 = 0, which is A;
        // Previous from A gives (0-1+3)%3 = 2, which is C.
        const int j = step == SheetStep::Next ? (i + 1) % n : (i - 1 + n) % n;
        return SheetStepResult{values.at(j), true};
    }
    }
    // Reached only for a SheetStep value outside the four named ones.
    return std::nullopt;
}

void select_sheet(TableHost& host, SheetStep step) {
    const auto result = step_sheet(host.sheet_selector_values(), host.get_sheetname(), step);
    if (!result) return;
    // the sheet from the file, also where the step lands on the sheet shown (the first sheet's
    // "first", a workbook of one sheet); an edit held in the window settled first
    if (result->load)
        host.choose_sheet(result->name);
    else
        host.set_sheet_selector(result->name);
}

}  // namespace table_editing
