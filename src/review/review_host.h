// What saving and stepping in the review window need of the main window: its table (the
// selected row, the rows, the undo snapshot), the sheet selector, the workbook roads (the
// whole-sheet save, loading a sheet into the table, the sheet names of the file), the
// session's word-limit exemption and the message boxes. The window half implements it
// over FrameHost (review_host_frame); tests give a small fake workbook view.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "workbook/sheet_table.h"

namespace review {

class ReviewView;

enum class Direction { Previous, Next };

// The result of one sheet step of the selector (update_sheet_selector_to_previous/next).
enum class SheetStep {
    Moved,           // the selector, the current sheet, the type field and the table moved on
    AtEnd,           // the selector's sheet is the first (previous) or last (next) sheet
    SheetNotFound,   // the selector's sheet is not among the workbook's sheets
};

enum class Answer3 { Yes, No, Cancel };

// The part of the main window one sheet step uses.
class SheetStepHost {
public:
    virtual ~SheetStepHost() = default;
    // The workbook's sheet names, read from the file (throws on a failure).
    virtual QStringList read_sheet_names() = 0;
    // The selector's list of names; its value stays as it was.
    virtual void set_selector_names(const QStringList& names) = 0;
    virtual QString selector_sheet() const = 0;
    // The selector shows the sheet, the process-wide current sheet name is set to it, the
    // review window's type field shows it and it is loaded into the main table.
    virtual void show_sheet(const QString& sheet) = 0;
    // The review window's id field (for the end messages).
    virtual QString id_text() const = 0;
    virtual void error(const QString& title, const QString& text) = 0;
};

// One sheet step in a direction (the main window's update_sheet_selector_to_previous and
// update_sheet_selector_to_next).
SheetStep step_sheet_selector(SheetStepHost& host, Direction direction);

class ReviewHost : public SheetStepHost {
public:
    // ---- the main table
    virtual std::optional<int> selected_row() const = 0;  // the first selected row
    virtual int row_count() const = 0;
    virtual TableRow row(int index) const = 0;
    virtual void set_cell(int row, int column, const QString& text) = 0;
    virtual void select_row(int row) = 0;  // selected, focused and scrolled to
    virtual void save_undo_state() = 0;    // undo_manager.save_state

    // ---- the workbook
    virtual QString workbook_path() const = 0;
    // save_treeview_to_excel into the sheet by the review window's step or closing (a
    // refusal has shown its box already).
    virtual SaveResult save_sheet(const QString& sheet, SaveBy by) = 0;
    // The main table holds an edit the file lacks (OpenWorkbook::has_held_edit).
    virtual bool has_held_edit() const = 0;
    virtual void update_filepath_label() = 0;
    // load_excel_into_treeview from the workbook (no selector change).
    virtual void load_sheet(const QString& sheet) = 0;
    // One sheet step (the main window's methods).
    virtual SheetStep step_sheet(Direction direction) = 0;

    // ---- the session and the other parts of the window
    virtual bool word_limits_apply() const = 0;
    // Hooks of the server actions: a save or step is refused while an action is busy; the
    // explanation written (and compared when closing) is explanation_to_save(box text);
    // every row load forgets a kept explanation.
    virtual bool busy() const = 0;
    virtual QString explanation_to_save(const QString& box_text) const = 0;
    virtual void forget_kept_explanation() = 0;
    // "문제 재출제" for the shown row (the type-changed question answered Yes).
    virtual void regenerate(ReviewView& view) = 0;

    // ---- boxes
    virtual void info(const QString& title, const QString& text) = 0;
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    virtual Answer3 ask_yes_no_cancel(const QString& title, const QString& text) = 0;
    // After a box over the window: the window takes the input and the focus back.
    virtual void refocus(ReviewView& view) = 0;
};

}  // namespace review
