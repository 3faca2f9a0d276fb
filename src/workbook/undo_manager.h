// Whole-table undo and redo of the main table, and the interfaces through which the table
// operations reach the open workbook (TableDocument) and the window that shows it (TableHost).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "workbook/sheet_table.h"

using TableRows = std::vector<TableRow>;

enum class MessageKind { Info, Warning, Error };

// What the undo manager and the row operations need of the open workbook: the rows, the
// sheet the sheet selector shows, the workbook's path, the one road to the file and the
// teacher. The open workbook (`OpenWorkbook`) is one; tests give a fake.
class TableDocument {
public:
    virtual ~TableDocument() = default;

    // ---- the rows (and the sheet they were filled from: loaded_sheet()) ----
    virtual SheetTable& table() = 0;

    // ---- sheet and workbook ----
    virtual QString get_sheetname() const = 0;          // the sheet selector's value
    virtual QStringList sheet_selector_values() const = 0;
    virtual void set_sheet_selector(const QString& name) = 0;  // no table reload
    virtual QString get_current_excel_file() const = 0; // empty: no workbook open

    // ---- table upkeep and the one road to the file ----
    virtual void on_treeview_change() = 0;  // re-stripe (stripe_after_change), scroll bar
    virtual void save_treeview_to_excel(const QString& path, const QString& sheet) = 0;
    // Fills the table (and must tell the undo manager: on_table_filled).
    virtual void load_excel_into_treeview(const QString& path, const QString& sheet) = 0;
    // The sheet shown from the file (the sheet-step keys, an undo into another sheet): the
    // selector shows it and the table is filled from it, the sheet shown now included, an
    // edit held only in the window settled first (the table stays when it is kept).
    virtual void choose_sheet(const QString& name) = 0;
    // Before a road that empties or refills the table from the file or leaves the workbook:
    // the rows the window holds that no file does are written, dropped or kept as the
    // teacher answers (OpenWorkbook::settle_unsaved_rows). The road stays when they are kept.
    virtual Settled settle_unsaved_rows(SaveBy road) = 0;
    // A save of ours wrote the workbook outside the table (OpenWorkbook::note_saved).
    virtual void note_saved(const QString& path, const file_version::Written& written) = 0;

    // ---- messages ----
    virtual void show_message(MessageKind kind, const QString& title, const QString& text) = 0;
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
};

// The document with the window that shows its table: the selection and the path label.
// The main frame implements it over its table widget and the open workbook; tests over a
// SheetTable.
class TableHost : public TableDocument {
public:
    // ---- selection and focus (row indices in table order) ----
    virtual std::vector<int> selected_rows() const = 0;  // ascending
    virtual int focus_row() const = 0;                   // -1: none
    // Selects exactly these rows; focus < 0 leaves the focus alone; scrolls to the focus.
    virtual void select_rows(const std::vector<int>& rows, int focus) = 0;

    virtual void update_filepath_label() = 0;
};

// While a run is busy its next save would overwrite the file, so edits are refused.
// Returns true (after the "Error" box) when the edit must not go on.
bool refuse_edit_while_processing(TableDocument& host);

class UndoManager {
public:
    struct Snapshot {
        QString workbook;  // the workbook the rows came from (empty: none open)
        QString sheet;     // the sheet the table showed
        TableRows rows;    // every row's texts exactly
    };

    explicit UndoManager(TableDocument& owner);

    // Pushes a snapshot of the table, empties the redo stack and remembers the sheet; on a
    // table of no sheet (a failed load emptied it) nothing: no step taken on it is restored.
    void save_state();
    // Undo and redo: nothing when the stack is empty. A snapshot is restored only into the
    // workbook it was taken from; when the table now shows another sheet of that workbook,
    // that sheet is shown first, so rows never land in another sheet.
    void undo();
    void redo();

    // The table has just been filled from `workbook`: snapshots of any other workbook are
    // dropped, so an undo can never write into a workbook they did not come from.
    void on_table_filled(const QString& workbook);
    void clear();

    const std::vector<Snapshot>& undo_stack() const { return undo_stack_; }
    const std::vector<Snapshot>& redo_stack() const { return redo_stack_; }
    const QString& 기억할시트이름() const { return remembered_sheet_; }

private:
    Snapshot take_snapshot() const;
    bool step(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    void _restore_state(const Snapshot& snapshot);

    TableDocument& owner_;
    std::vector<Snapshot> undo_stack_;
    std::vector<Snapshot> redo_stack_;
    QString remembered_sheet_;
    QString workbook_;  // workbook the snapshots belong to
};
