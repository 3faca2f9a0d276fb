// What the teacher does to the shown sheet in the main table: insert, delete, move and
// sort rows, empty a column, extend the selection, find and replace, prefix or suffix
// every passage id, and step through the sheet selector. Widget-free: the main frame's
// methods call these with itself as the TableHost; the windows (find_replace_window,
// passage_id_tool_window, daegiyeol_delete_warning_dialog) only collect input.
//
// Every row operation reads the selector's sheet, takes an undo snapshot, changes the
// table, re-stripes it and writes the whole table into that sheet. While a run is busy
// every operation that changes the table or the file is refused ("출제중엔 내용을 수정할 수
// 없습니다."), because the run's next save would overwrite it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/json_store.h"
#include "workbook/project_workbook.h"
#include "workbook/sheet_rewrite.h"
#include "workbook/undo_manager.h"

namespace table_editing {

inline const QString kQueueSheet = QStringLiteral("대기열");
// The headings of the five columns, in order.
const QStringList& column_headings();
int column_of_heading(const QString& heading);  // -1 when unknown

// ---- pure row rules ------------------------------------------------------------------
// Deletes the selected rows (ascending indices) and returns the row to select next
// (-1 when nothing was selected). When every row is selected, all but the last selected
// go and that one is emptied; when no row is left, an empty row is appended.
int delete_rows_by_rule(TableRows& rows, const std::vector<int>& selected);
// Moves each selected row one place up (in table order) or down (from the last), each on
// its own; returns where the selected rows now stand (ascending).
std::vector<int> move_rows(TableRows& rows, const std::vector<int>& selected, bool up);

using sheet_rewrite::kMaxCellChars;
// A teacher's edit that would put a longer text into a cell is refused with a warning box
// naming the cell; the table and the file keep what they had. True when refused.
bool refuse_over_long_cells(TableHost& host, const TableRows& rows);
// The first cell of the rows holding more than a cell can, as "엑셀 한 칸에는 32,767자까지만
// 넣을 수 있습니다.\n{row}행 {column}열의 내용이 {n}자여서 " (the caller ends the sentence), or none.
std::optional<QString> over_long_cell_text(const TableRows& rows);

// ---- row operations (MainFrame methods) ------------------------------------------------
void insert_row_above(TableHost& host, UndoManager& undo_manager);
void insert_row_below(TableHost& host, UndoManager& undo_manager);
void delete_row(TableHost& host, UndoManager& undo_manager);
void move_row_up(TableHost& host, UndoManager& undo_manager);
void move_row_down(TableHost& host, UndoManager& undo_manager);
// Appends an empty row, selects and focuses it (no snapshot, no save: it adds nothing).
void add_new_row(TableHost& host);

// ---- sort by passage id ------------------------------------------------------------------
enum class SortOutcome { Sorted, NoWorkbook, NoRows, MixedTypes, Failed, Refused };
// sort_ascend / sort_descend: snapshot, then sort_data.
SortOutcome sort_ascend(TableHost& host, UndoManager& undo_manager);
SortOutcome sort_descend(TableHost& host, UndoManager& undo_manager);
// Sorts the selector's sheet in the workbook file by column A (texts character by
// character, numbers by value, empty ids last in both directions), sets the widths of A-E
// to 10, 80, 80, 20, 60 and wrapping in every cell, saves, and refills the table. A column
// A that mixes numbers and texts is not sorted and nothing is written.
SortOutcome sort_data(TableHost& host, bool ascending = true);
// The file-level sort on its own (no table): used by sort_data and tests.
// `saved` is told what the save wrote.
SortOutcome sort_sheet_in_file(const QString& path, const QString& sheet, bool ascending, const SavedInto& saved,
                               QString* detail = nullptr);

// ---- heading click, Backspace/Delete, clearing a column --------------------------------
// Empties the column of `heading` in every row after the "Clear Column" question; nothing
// when no heading has been clicked (empty).
void clear_column(TableHost& host, UndoManager& undo_manager, const QString& heading);
// Backspace and Delete on the table. `confirm_queue_delete` shows the 대기열 warning window
// (warning_window with the OK label "삭제") and returns whether to delete.
void on_backspace_key(TableHost& host, UndoManager& undo_manager, const QString& last_clicked_header,
                      const std::function<bool()>& confirm_queue_delete);
// The text of the 대기열 delete warning.
QString queue_delete_warning_text();

// notice_data.json (shared with the server notice): read and write the whole object.
ojson load_warning_data();
void save_warning_data(const ojson& data);
inline const char* const kDontShowQueueDeleteKey = "dont_show_again_대기열삭제";
bool dont_show_queue_delete_warning();
void set_dont_show_queue_delete_warning(bool value);

// ---- selection by keyboard -------------------------------------------------------------
// Shift+Up / Shift+Down: the row to add to the selection, or none.
std::optional<int> shift_select_up(const std::vector<int>& selected);
std::optional<int> shift_select_down(const std::vector<int>& selected, int row_count);
void shift_select_up(TableHost& host);
void shift_select_down(TableHost& host);

// ---- mock-exam entries of the row menu ---------------------------------------------------
// Whether the row menu offers "유형별 정렬" and "유형별 정렬 세팅" on this sheet.
bool shows_question_type_sort_entries(const QString& sheet_name);

// ---- find and replace ------------------------------------------------------------------
inline const QStringList kSections = {QStringLiteral("전체"), QStringLiteral("지문번호"), QStringLiteral("지문"),
                                      QStringLiteral("문제"), QStringLiteral("정답"), QStringLiteral("해설")};
// Column indices (0 = A) of a section; 전체 gives all five.
std::vector<int> section_columns(const QString& section);
// "\n" and "\t" (backslash sequences) become a line feed and a tab.
QString unescape_find_text(const QString& text);
// Replaces every occurrence, literally; returns whether the text changed.
bool replace_in_text(QString& text, const QString& find, const QString& replace, bool case_sensitive);
// Replaces in the given columns of every row; returns the number of cells changed.
int find_replace_in_rows(TableRows& rows, const QString& find, const QString& replace,
                         const std::vector<int>& columns, bool case_sensitive);
// 전체유형 on the file: every sheet, every column of the section, every text cell down to
// the sheet's last row; saves when anything changed. Returns the number of cells changed;
// throws xlsx::Error.
int find_replace_in_workbook(const QString& path, const QString& find, const QString& replace,
                             const std::vector<int>& columns, bool case_sensitive, const SavedInto& saved);

struct FindReplaceRequest {
    QString find;     // as typed (unescaped here)
    QString replace;
    QString section = QStringLiteral("전체");
    bool all_types = false;  // 전체유형 (else 현재유형)
    bool case_sensitive = true;  // 구분 있음
};
// on_find_replace_confirm: checks, dispatches and reports (box "완료"). Returns the number
// of cells changed, or none when it stopped (empty find text, refused, failed).
std::optional<int> on_find_replace_confirm(TableHost& host, const FindReplaceRequest& request);
// -1 when refused because a cell would become too long (refuse_over_long_cells).
int find_replace_current_type(TableHost& host, const QString& find, const QString& replace,
                              const QString& section, bool case_sensitive);
// -1 when no workbook is open.
int find_replace_all_types(TableHost& host, const QString& find, const QString& replace,
                           const QString& section, bool case_sensitive);

// ---- passage-id tool ---------------------------------------------------------------------
struct NumberEditRequest {
    QString text;            // used unchanged
    bool in_front = true;    // 모든 지문번호 앞 (else 뒤)
    bool all_types = true;   // 전체유형 (else 현재유형)
};
// Adds the text in front of or behind every non-empty column-A cell of the sheets; saves
// when anything changed. Returns the number of cells changed; throws xlsx::Error.
int add_to_passage_ids(const QString& path, const QStringList& sheets, const QString& text, bool in_front,
                       const SavedInto& saved);
// on_number_edit_confirm: checks, edits the file, refills the table, reports (box "완료").
std::optional<int> on_number_edit_confirm(TableHost& host, const NumberEditRequest& request);

// ---- stepping through the sheet selector ----------------------------------------------------
enum class SheetStep { Previous, Next, First, Last };
struct SheetStepResult {
    QString name;       // the name to select
    bool load = false;  // fill the table from it
};
// None when the selector has no values.
std::optional<SheetStepResult> step_sheet(const QStringList& values, const QString& current, SheetStep step);
// The sheet-step keys: the sheet stepped onto is shown from the file, the sheet shown now
// included (TableDocument::choose_sheet: an edit held in the window settled first).
void select_sheet(TableHost& host, SheetStep step);

}  // namespace table_editing
