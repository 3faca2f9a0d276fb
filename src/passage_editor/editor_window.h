// The passage editor "지문 편집기" (EditorApp): the edit box on the left, the preview table
// "대기열 미리보기" in the middle, and the tabs "출제용 편집기" and "고급 편집기" on the right.
// A modal top-level window over the main window, reaching it only through EditorHost.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "passage_editor/advanced_tools.h"
#include "passage_editor/editor_host.h"
#include "passage_editor/preview_table.h"

class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ToolTip;
namespace copymanager {
class CopyManager;
}
namespace testing_support {
struct EditorAppParts;
}

namespace passage_editor {

class AdvancedTabWidget;
class ClassifyTabWidget;
class EditCellPopup;
class PlaceholderBox;
struct ToolResult;

class EditorApp : public QWidget {
    Q_OBJECT
public:
    explicit EditorApp(EditorHost& host);
    // The same, keeping the host for as long as the window lives.
    explicit EditorApp(std::unique_ptr<EditorHost> host);
    ~EditorApp() override;

    // ---- the save and closing ---------------------------------------------------------
    void append_content_to_main_treeview();
    void on_popup_close();
    bool is_closing() const { return closing_; }

    // ---- the classification ------------------------------------------------------------
    void process_and_update_tree_view();

    // ---- the edit box ------------------------------------------------------------------
    void copy_text();
    void cut_text();
    void paste_text();
    void undo_text();
    void redo_text();
    void on_entry_click();
    void on_entry_focusout();

    // ---- the text tools of "고급 편집기" ----------------------------------------------------
    void pre_execute_delete();  // "삭제 실행"
    void pre_execute_edit();    // "편집 실행"
    void execute_sorting();     // "알림" / "준비중입니다." (no control calls it yet)
    // Option popups by index of the tab's "옵션" buttons; `modal` false leaves the popup
    // open and returns it (tests and pictures).
    QDialog* open_options_popup(int index, bool modal = true);
    // Replaces the edit box's text as one step of its own undo history.
    void replace_edit_text(const QString& text);

    // ---- the preview table -------------------------------------------------------------
    void on_treeview_change();  // redraw with stripes and marks
    void insert_row_above();
    void insert_row_below();
    void delete_row();
    // A double-click on `column` (0 id, 1 text); `now_seconds` for the 0.3 s guard.
    void edit_cell(int column, double now_seconds);
    void undo();
    void redo();
    std::vector<int> selected_rows() const;
    void select_rows(const std::vector<int>& rows);
    void on_treeview_motion(const QPoint& viewport_pos, const QPoint& global_pos);
    void on_treeview_leave();
    // The shared key manager (installed on macOS at construction).
    void install_copy_manager();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void build_layout();
    void build_menus();
    void setup_key_bindings();
    void install_text_undo_filters();
    void on_interleave_chosen();
    void show_tool_result(const ToolResult& r);

    friend struct testing_support::EditorAppParts;  // window tests look at the widgets

    // ---- widgets and state ---------------------------------------------------------------
    EditorHost& host;
    QString current_excel_file;
    QString username;
    QPlainTextEdit* edit_box = nullptr;
    PlaceholderBox* edit_placeholder = nullptr;
    QTreeWidget* tree_view = nullptr;
    QTabWidget* tabs = nullptr;
    ClassifyTabWidget* classify_tab = nullptr;
    AdvancedTabWidget* advanced_tab = nullptr;
    QMenu* edit_box_menu = nullptr;
    QMenu* table_menu = nullptr;
    QMenuBar* menu_bar = nullptr;
    QMenu* window_edit_menu = nullptr;
    PreviewTable preview;
    UndoManager1 undo_manager1;
    DoubleClickGuard double_click_guard;
    ToolPopupSettings popup_settings;
    std::unique_ptr<ToolTip> tooltip;
    QPointer<EditCellPopup> cell_popup;
    QString family_;
    bool closing_ = false;
    std::unique_ptr<copymanager::CopyManager> text_manager_;
    std::unique_ptr<EditorHost> owned_host_;
};

}  // namespace passage_editor
