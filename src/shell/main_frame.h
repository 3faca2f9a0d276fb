// The hub of the program: the left panel (file and run buttons, sheet selector, log pane,
// progress, STOP, the signed-in user), the five-column table of one sheet, the file path
// label and the menu bar of the application window. The state the windows share lives in
// typed owners (account session, run, make-questions, review, export layout) that the
// program assembly creates and hands in; the frame reaches them through accessors. The
// windows of the subsystems above the shell open through FrameOpeners, filled by the
// assembly.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/json_store.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

class LogPaneWidget;
struct LiveSelection;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class TextHandler;
class ToolTip;
class ToolTip유형설명;
namespace testing_support {
struct FrameParts;
}

class MainFrame : public FrameHost {
    // no Q_OBJECT: no signals or slots; connections use lambdas
public:
    // `master` is the application window: the menu bar and the window-wide keys go there.
    explicit MainFrame(QWidget* master, bool edit_mode = false, FrameOwners owners = {});
    ~MainFrame() override;

    // Installs the menus on the application window's menu bar (once).
    void build_menu_bar(QMenuBar* bar);

    // ---- session (read from the account session) -----------------------------------------
    bool edit_mode() const override;
    bool is_logged_in() const override;  // signed in, or holding a token
    QString username() const override;
    // The account session changed (sign-in, roles, logout, a new token): the user label
    // and the run buttons follow it.
    void session_changed();
    // The user label: the name cut to 12 characters and "..." when longer; empty for none.
    static QString user_label_text(const QString& name);
    // Called by "logout" (button and menu) outside edit mode; the sign-in installs it.
    void set_logout_handler(std::function<void()> handler) { logout_handler = std::move(handler); }
    // The administrators' entry "대기열 제외 모두 삭제" in 편집 (position 8), present or not.
    void set_admin_entry(bool present);

    // ---- the table (its rows are the open workbook's) -------------------------------------
    // Rows selected in the table widget, ascending.
    std::vector<int> selected_rows() const override;
    void select_rows(const std::vector<int>& rows, int focus_row = -1) override;
    void scroll_to_row(int row) override;
    // The table shows `sheet_name` of the workbook at `path` (the document reads it).
    void load_excel_into_treeview(const QString& path, const QString& sheet_name);
    // "Open File": the shown sheet saved, then the workbook at `path` (asked for when
    // empty) opened and prepared; refused while a run is busy.
    void load_file(const QString& path = QString());

    // ---- tooltips ------------------------------------------------------------------
    void attach_tooltip(QWidget* widget, const QString& text, int delay_ms = 500) override;
    void rebind_all_menubutton_tooltips() override;

    // ---- what the windows read of the frame --------------------------------------------------
    QWidget* master_window() const override { return master; }  // the application window (none in some tests)
    const QString& font_family() const override { return default_font; }  // the UI font chosen at start
    // The program's folder (assets, hwp templates): the start-up base path.
    const QString& base_path() const override { return base_path_; }

    // ---- the run on the left panel (the run's view writes these) ------------------------------
    void set_progress_range(int maximum);
    void show_progress(int value, const QString& status, const QString& status_style);
    void reset_progress() override;  // the bar back to 0
    void set_stop_button(const QString& text, bool enabled, const QString& style);
    // STOP calls it; the run control installs it.
    void set_abort_handler(std::function<void()> handler) { abort_handler = std::move(handler); }
    void update_run_button_state() override;
    void update_filepath_label() override;
    void cleanup_system_resources();  // keep-awake ended (at exit)

    // Before the program closes: the rows the window holds that no file does are settled
    // (OpenWorkbook::settle_unsaved_rows); false when the teacher stays.
    bool may_close();

    // ---- roads of the frame the windows take ------------------------------------------------
    void new_새파일저장묻기() override;
    void edit_cell_main() override;       // double click: the review window

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // ---- what the panel buttons, the menus, the keys and the table's menus call ------------
    // (tests reach them as a teacher does, through testing_support::FrameParts)
    void perform_logout();
    ToolTip유형설명* menubutton_tooltip(int index) const;  // 0..5
    void on_treeview_motion(const QPoint& viewport_pos, const QPoint& global_pos);
    void save_settings();
    void abort_processing();              // STOP
    void on_treeview_change();
    void on_sheet_select(const QString& chosen);
    void on_excel_drop(const QString& dropped_text);
    void load_questions();                // Load from
    void newfile_clicked();               // New File
    void rename_current_file();
    void button_1_clicked();              // Editor
    void pre_open_question_checkbox();    // Make Questions
    void open_extract_checkbox();         // Export Questions
    void open_excel_merger();
    void open_excel_sheet_delete_app();
    void open_excel_sheet_create_app();
    void open_excel_sheet_rename_app();
    void open_excel_deleteapp_current();
    void open_combined_sorting_app();
    void open_excel_sheet_sorting_app();
    void delete_all_sheets_except_daegiyeol();
    // The mock-exam sheet's row menu: the sort by the teacher's type order and its dialog.
    void sort_by_question_type();
    void question_type_sort_settings();
    void open_find_replace_window();
    void open_number_edit_window();
    void open_options_dashboard();
    void open_copyquestion_preset_manager();
    void open_notice_window();
    // the table's row operations, each forwarded to the table's host
    void move_row_up();
    void move_row_down();
    void insert_row_above();
    void insert_row_below();
    void delete_row();
    void copy_row();
    void cut_row();
    void paste_row();
    void sort_ascend();
    void sort_descend();
    void undo();
    void redo();
    void on_right_click(const QPoint& viewport_pos);
    void select_next_item_in_sheet_selector();
    void select_first_item_in_sheet_selector();
    void select_last_item_in_sheet_selector();

    void set_user_label(const QString& name);
    void set_tooltip_enabled(bool enabled);
    // The six left-panel button tooltips (New File … Export Questions).
    void hide_all_menubutton_tooltips();
    void enable_tooltips_for_trees();
    void enable_global_mouse_tracker();
    void global_mouse_motion(QWidget* under_pointer);
    void load_settings();
    QString filepath_label_text() const;
    void open_folder(const QString& path);
    void help_menu_window();
    void help_menu_window_type();
    void load_excel_into_treeview_with_wb(const QString& path, const QString& sheet_name, xlsx::Workbook& wb);
    void update_scrollbars();
    void load_recent_file();
    // recent files menu
    void update_recent_files_menu();
    void clear_recent_files();
    void update_prompt();                 // the plain custom prompt editor
    void open_custom_options_from_menu();
    void open_backupfile_folder();
    void manual_window();  // 기본 사용법 보기
    void on_send_excelfile_email();
    void add_new_row();
    void on_backspace_key();
    void shift_select_up();
    void shift_select_down();
    void on_header_click(int column);
    void select_previous_item_in_sheet_selector();

    friend class MainTableHost;            // the table's host in shell reaches the table widget
    friend struct testing_support::FrameParts;  // window tests look at the widgets

    std::function<void()> logout_handler;
    std::optional<int> admin_menu_index;
    QMenu* edit_menu = nullptr;

    // ---- platform names --------------------------------------------------------------
    QString modifier, second_modifier, os_name;
    QString default_font;
    int default_font_size = 15;

    // ---- widgets -------------------------------------------------------------------
    QWidget* master = nullptr;
    QTreeWidget* treeview = nullptr;
    QComboBox* sheet_selector = nullptr;
    QLabel* filepath_label = nullptr;
    LogPaneWidget* log_pane = nullptr;
    QProgressBar* progressbar = nullptr;
    QLabel* progress_status_label = nullptr;
    QPushButton* abort_button = nullptr;
    QLabel* user_label = nullptr;
    QPushButton* logout_button = nullptr;
    QPushButton* newfile_button = nullptr;
    QPushButton* openfile_button = nullptr;
    QPushButton* loadfrom_button = nullptr;
    QPushButton* editor_button = nullptr;
    QPushButton* 출제유형_button = nullptr;  // Make Questions
    QPushButton* 추출유형_button = nullptr;  // Export Questions
    QLabel* edit_mode_label = nullptr;
    QWidget* left_panel = nullptr;
    QMenu* context_menu = nullptr;
    QMenu* empty_area_menu = nullptr;
    QMenu* recent_files_menu = nullptr;

    // ---- tooltips ------------------------------------------------------------------
    std::unique_ptr<ToolTip> tooltip;  // the table's cell tooltip
    std::vector<std::unique_ptr<ToolTip유형설명>> tooltips;
    bool tooltip_enabled_var = true;
    QString settings_file;
    QString base_path_;
    std::function<void()> abort_handler;  // STOP

    void build_layout();
    QWidget* build_left_panel();
    void add_panel_buttons(QVBoxLayout* lp);
    void add_sheet_selector(QVBoxLayout* lp);
    void add_run_display(QVBoxLayout* lp);
    void add_user_line(QVBoxLayout* lp);
    QWidget* build_table_side();
    void attach_left_panel_tooltips();
    void build_table(QWidget* parent);
    void build_context_menus();
    void setup_bindings();
    void refresh_table_widget();
    void show_first_rows();  // the table's view at its first row, no row selected
    void fit_columns_to_width();
    void show_sheet_names();
    bool refuse_while_processing(const QString& text);
    bool require_workbook();
    QString apply_rename(const QString& entered);
    QString rename_notice_;  // shown after the rename dialog has closed

    class GlobalMotionFilter;
    std::unique_ptr<GlobalMotionFilter> global_motion_;
    std::unique_ptr<TextHandler> log_handler_;
    std::vector<ToolTip유형설명*> menubutton_tooltips_;
    QPushButton* make_panel_button(const QString& text, const QString& bg, bool bold = true);
    QPointer<QWidget> basic_usage_window_;
    bool scrollbar_shown_ = false;
    QString shown_sheet_;  // the sheet the table widget shows the rows of (treeview_loaded_sheet)
    bool building_ = true;  // the table widget is filled once, when the frame is built
    bool menus_built_ = false;
    QAction* admin_action_ = nullptr;
    QAction* rename_sheet_action_ = nullptr;
    QMenuBar* menu_bar_ = nullptr;
};
