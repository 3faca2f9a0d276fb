// The main frame's side of the table operations: a TableHost over the open workbook (its
// rows, undo and roads) and the frame's table widget (selection, focus, path label), with
// the main table's CopyManager. Made on first use as a child of the frame
// (MainTableHost::of), so every MainFrame editing method forwards in one line.
#pragma once

#include <QObject>
#include <QPointer>

#include "workbook/table_clipboard.h"
#include "workbook/table_editing.h"
#include "workbook/undo_manager.h"

class MainFrame;
class QMenu;

class MainTableHost : public QObject, public TableHost {
    Q_OBJECT
public:
    // The frame's host, made (and the table's physical-key shortcuts installed) on first use.
    static MainTableHost& of(MainFrame& frame);

    // ---- what MainFrame's methods forward to ----
    UndoManager& undo_manager();  // the open workbook's
    void move_row_up() { table_editing::move_row_up(*this, undo_manager()); }
    void move_row_down() { table_editing::move_row_down(*this, undo_manager()); }
    void insert_row_above() { table_editing::insert_row_above(*this, undo_manager()); }
    void insert_row_below() { table_editing::insert_row_below(*this, undo_manager()); }
    void delete_row() { table_editing::delete_row(*this, undo_manager()); }
    void copy_row() { copy_manager.copy_treeview(); }
    void cut_row() { copy_manager.cut_treeview(); }
    void paste_row() { copy_manager.paste_treeview(); }
    void sort_ascend() { table_editing::sort_ascend(*this, undo_manager()); }
    void sort_descend() { table_editing::sort_descend(*this, undo_manager()); }
    void add_new_row() { table_editing::add_new_row(*this); }
    void undo() { undo_manager().undo(); }
    void redo() { undo_manager().redo(); }
    void on_backspace_key();
    void shift_select_up() { table_editing::shift_select_up(*this); }
    void shift_select_down() { table_editing::shift_select_down(*this); }
    void on_header_click(int column);
    void select_sheet(table_editing::SheetStep step) { table_editing::select_sheet(*this, step); }
    void open_find_replace_window();
    void open_number_edit_window();
    // Before the row menu shows: "유형별 정렬" and "유형별 정렬 세팅" after "내림차순 정렬"
    // on mock-exam sheets, gone elsewhere.
    void prepare_context_menu(QMenu* menu);

    // ---- TableHost ----
    SheetTable& table() override;
    std::vector<int> selected_rows() const override;
    int focus_row() const override;
    void select_rows(const std::vector<int>& rows, int focus) override;
    QString get_sheetname() const override;
    QStringList sheet_selector_values() const override;
    void set_sheet_selector(const QString& name) override;
    QString get_current_excel_file() const override;
    void on_treeview_change() override;
    void save_treeview_to_excel(const QString& path, const QString& sheet) override;
    void load_excel_into_treeview(const QString& path, const QString& sheet) override;
    void choose_sheet(const QString& name) override;
    Settled settle_unsaved_rows(SaveBy road) override;
    void note_saved(const QString& path, const file_version::Written& written) override;
    void update_filepath_label() override;
    void show_message(MessageKind kind, const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;

private:
    explicit MainTableHost(MainFrame& frame);

    functions::CopyManager copy_manager;
    QString last_clicked_header;  // empty until the first heading click
    MainFrame& frame_;
};
