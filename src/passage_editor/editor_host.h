// What the passage editor needs of the main window: the ten things it is given when it
// opens (the main frame, its table, the new-workbook prompt, the sheet-selector refresh,
// the sheet load and save, the workbook path at opening, the workbook and prompt-result
// getters, the user name) and the few calls it makes on the main frame besides. The
// editor reaches the main window only through this class; the shell implements it over
// the main frame, tests fake it.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "workbook/sheet_table.h"

class QWidget;

namespace passage_editor {

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // 1. The main frame: the editor is a top-level window over its application window.
    virtual QWidget* main_frame() const = 0;
    // 2. The main table: its rows (columns A-E as texts), replaced whole, and its restripe
    //    after a change (even rows #F5F5F5, odd rows #FAFAFA).
    virtual std::vector<QStringList> main_table_rows() const = 0;
    virtual void set_main_table_rows(const std::vector<QStringList>& rows) = 0;
    virtual void restripe_main_table() = 0;
    // 3. The new-workbook prompt (does nothing while a workbook is open).
    virtual void new_새파일저장묻기() = 0;
    // 4.-6. The sheet-selector refresh and the main table's sheet load and save. The save is
    //    the open workbook's road for the editor's rows (SaveBy::PassageEditorSave: asked
    //    about before writing over another program's change; a failure it has told in a box
    //    comes back `told`).
    virtual void update_sheet_selector(const QString& path) = 0;
    virtual void load_excel_into_treeview(const QString& path, const QString& sheet_name) = 0;
    virtual SaveResult save_treeview_to_excel(const QString& path, const QString& sheet_name) = 0;
    // What a save of the editor's own into the workbook wrote (OpenWorkbook::note_saved).
    virtual void note_saved(const QString& path, const file_version::Written& written) = 0;
    // 7. The workbook path when the editor opened (empty: none was open).
    virtual QString workbook_path_at_opening() const = 0;
    // 8.-9. The main window's current workbook path, and whether the last new-workbook
    //    prompt created a file.
    virtual QString get_current_excel_file() const = 0;
    virtual bool get_current_file_saved() const = 0;
    // 10. The signed-in user name.
    virtual QString username() const = 0;

    // ---- calls on the main frame besides ---------------------------------------------------
    virtual void add_to_recent_files(const QString& path) = 0;
    virtual void update_run_button_state() = 0;
    virtual void rebind_all_menubutton_tooltips() = 0;
    // The main window's path label made again ("[총 N행] ...", the row count and the path).
    virtual void update_filepath_label() = 0;
    // Clears the main frame's slot of the open editor (the editor is closing).
    virtual void clear_editor_slot() = 0;
    // The main window's message boxes: kind is "info", "warning" or "error".
    virtual void show_box(const QString& kind, const QString& title, const QString& text) = 0;
};

}  // namespace passage_editor
