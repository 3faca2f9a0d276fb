// The checks before the make-questions window opens: edit mode, a workbook without a file,
// a busy run, the 대기열 table check (id and text paired, word limits, unique ids), the save
// of 대기열 and the id normalisation. 대기열 is written only when the table holds edits the
// file lacks; without them the table first shows 대기열 as the file holds it now (another
// program may have added passages), so the checks and the window see the file's passages
// and nothing of another program's is written over; when it cannot be read (the file gone
// or damaged) an "오류" box says so, nothing opens and the table keeps what it showed.
// The id cleaning's read of column A is what the window's lists are filled from; when the
// cleaning cannot read the workbook (a sheet damaged or cut, another program writing it),
// an "오류" box names the file and the reason in the teacher's words (the sheet, what is
// wrong, what to do; the reader's own words go to the log), the workbook is read once
// more, and the window opens on that read, or, when it fails too, does not open (its lists
// would be empty, and closing it would store them over the remembered choices).
// Widget-free: the main frame supplies PreOpenHost.
#pragma once

#include <QString>

#include "core/word_count.h"
#include "make_questions/passage_list_model.h"
#include <optional>
#include <vector>

namespace make_questions {

inline const QString kQueueSheet = QStringLiteral("대기열");
inline constexpr int kMinPassageWords = 50;   // fewer is too short
inline constexpr int kMaxPassageWords = 800;  // more is too long

// The number of pieces of the text separated by runs of white space.
using wordcount::count_words;

// One row of the main table: column A (passage id) and column B (passage text).
struct QueueRow {
    QString id;
    QString text;
};

// The first failing row of the table check: its index (0-based, display order) and the
// text of the "오류" box.
struct QueueRowFault {
    int row = 0;
    QString message;
};

// check_treeview_for_empty_cells without its boxes: none when every row passes. The word
// limits apply unless the signed-in account is exempt.
std::optional<QueueRowFault> check_queue_rows(const std::vector<QueueRow>& rows, bool word_limits_apply);

// A row whose trimmed id and trimmed text are both non-empty.
bool has_passage(const std::vector<QueueRow>& rows);

// Column A of every sheet as one read of the workbook found it; none, and why, when it could
// not be read: in the teacher's words (project_workbook::workbook_failure_text: the sheet
// by its name, what is wrong, what to do), the reader's own words being in the log.
struct ColumnARead {
    std::optional<WorkbookColumnA> column_a;
    QString failure;
};

// What pre_open_question_checkbox needs of the main frame.
class PreOpenHost {
public:
    virtual ~PreOpenHost() = default;
    virtual bool edit_mode() const = 0;
    virtual void reset_completion_count() = 0;
    virtual QString workbook_path() const = 0;  // empty: none
    // kind "info", "error" or "warning".
    virtual void box(const QString& kind, const QString& title, const QString& text) = 0;
    // new_새파일저장묻기: the saved workbook's path, or empty when the teacher cancelled.
    virtual QString save_new_workbook() = 0;
    // After a new workbook was saved: the path becomes current, the path label and the
    // recent files follow.
    virtual void adopt_new_workbook(const QString& path) = 0;
    virtual void log(const QString& line) = 0;
    virtual bool processing() const = 0;
    virtual QString shown_sheet() const = 0;
    virtual std::vector<QueueRow> table_rows() const = 0;
    virtual bool word_limits_apply() const = 0;
    // _open_review_window_for_item: selects the row alone and opens the review window on it.
    virtual void open_review_window_for_row(int row) = 0;
    // The table shows 대기열 as the file holds it, unless it holds edits the file lacks.
    // When 대기열 cannot be read the table keeps what it showed and the failure's text
    // comes back (empty: read, or the edit kept).
    virtual QString refresh_queue_sheet(const QString& path) = 0;
    // save_treeview_to_excel(path, 대기열), writing only edits the file lacks and asking
    // before writing over another program's change. False when the window must not open:
    // the teacher kept the other program's change, or the write failed (the log says why).
    virtual bool save_queue_sheet(const QString& path) = 0;
    // normalize_passage_ids_in_excel: column A of every sheet cleaned, as the file holds it
    // afterwards (from the read the cleaning made).
    virtual ColumnARead normalize_passage_ids(const QString& path) = 0;
    // Column A of every sheet read once more, read-only.
    virtual ColumnARead read_column_a(const QString& path) = 0;
    // open_question_checkbox: the window, its passage lists filled from `column_a`.
    virtual void open_question_checkbox(WorkbookColumnA column_a) = 0;
};

// check_treeview_for_empty_cells: true when every row passes; else the "오류" box for the
// first failing row, then the review window on it.
bool check_treeview_for_empty_cells(PreOpenHost& host);

// pre_open_question_checkbox: true when the window was asked to open.
bool pre_open_question_checkbox(PreOpenHost& host);

}  // namespace make_questions
