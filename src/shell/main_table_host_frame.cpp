/*
 * Adapts MainFrame to the table host interface that table editing calls: each host call reads or
 * writes the frame's open workbook document, its table widget or its windows. There is one host
 * per frame, created on first use by `of` as a direct QObject child of the frame, so the frame
 * owns it. The copy manager and the table's shortcut filter both route their actions through this
 * host, and message boxes open over the frame's window through prompts.
 */
#include "shell/main_table_host_frame.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include "core/prompts_dialog.h"
#include "workbook/daegiyeol_delete_warning_dialog.h"
#include "workbook/find_replace_window.h"
#include "shell/main_frame.h"
#include "widgets/window_placement_widget.h"
#include "workbook/passage_id_tool_window.h"
#include "workbook/shortcut_keys_widget.h"

// Looks for an existing direct child first, so repeated calls share one host and one shortcut
// filter; otherwise the new host is parented to the frame, which deletes it.
MainTableHost& MainTableHost::of(MainFrame& frame) {
    if (auto* existing = frame.findChild<MainTableHost*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    auto* host = new MainTableHost(frame);
    return *host;
}

// The copy manager's path function calls path() on the workbook owner each time, so it follows
// later opens. The shortcut filter is installed only when the table widget already exists.
MainTableHost::MainTableHost(MainFrame& frame)
    : QObject(&frame),
      copy_manager(*this, frame.document().undo_manager(), system_clipboard(),
                   [doc = frame.owners().workbook] { return doc->path(); }),
      frame_(frame) {
    if (frame_.treeview)
        ShortcutKeyFilter::install_on_table(frame_.treeview, [this](shortcut_keys::Action a) {
            return copy_manager.handle_table_action(a);
        });
}

UndoManager& MainTableHost::undo_manager() { return frame_.document().undo_manager(); }

// Passes the heading of the last header click and a confirmation callback that asks over the
// frame's window.
void MainTableHost::on_backspace_key() {
    table_editing::on_backspace_key(*this, undo_manager(), last_clicked_header,
                                    [this] { return confirm_daegiyeol_delete(frame_.window()); });
}

void MainTableHost::on_header_click(int column) {
    // value() gives an empty heading for a column outside the heading list.
    last_clicked_header = table_editing::column_headings().value(column);
    if (frame_.treeview) frame_.treeview->clearSelection();
}

void MainTableHost::open_find_replace_window() {
    // The window gets the copy manager's text manager; confirming runs the find/replace on this
    // host.
    auto* w = new FindReplaceWindow(
        [this](const table_editing::FindReplaceRequest& r) { table_editing::on_find_replace_confirm(*this, r); },
        frame_.window(), &copy_manager.text_manager());
    window_placement::show_over_owner(w);
}

void MainTableHost::open_number_edit_window() {
    auto* w = new PassageIdToolWindow(
        [this](const table_editing::NumberEditRequest& r) { table_editing::on_number_edit_confirm(*this, r); },
        frame_.window());
    window_placement::show_over_owner(w);
}

// Called on each menu preparation: old sort entries are removed first so they never pile up, then
// added back only for sheets that show them. They go before the action that follows "내림차순 정렬";
// when that entry is absent or last, `before` stays null and insertAction appends them. Example:
// [오름차순 정렬, 내림차순 정렬, 삭제] becomes [오름차순 정렬, 내림차순 정렬, 유형별 정렬, 유형별 정렬 세팅, 삭제].
void MainTableHost::prepare_context_menu(QMenu* menu) {
    if (!menu) return;
    const QString sort_entry = QStringLiteral("유형별 정렬");
    const QString settings_entry = QStringLiteral("유형별 정렬 세팅");
    for (QAction* a : menu->actions())
        if (a->text() == sort_entry || a->text() == settings_entry) {
            menu->removeAction(a);
            a->deleteLater();
        }
    if (!table_editing::shows_question_type_sort_entries(get_sheetname())) return;
    const QList<QAction*> actions = menu->actions();
    QAction* before = nullptr;
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->text() == QStringLiteral("내림차순 정렬")) before = actions.value(i + 1);
    auto* sort = new QAction(sort_entry, menu);
    connect(sort, &QAction::triggered, this, [this] { frame_.sort_by_question_type(); });
    auto* settings = new QAction(settings_entry, menu);
    connect(settings, &QAction::triggered, this, [this] { frame_.question_type_sort_settings(); });
    menu->insertAction(before, sort);
    menu->insertAction(before, settings);
}

SheetTable& MainTableHost::table() { return frame_.document().table(); }

std::vector<int> MainTableHost::selected_rows() const { return frame_.selected_rows(); }

// Index of the current item among top-level items; -1 with no table widget or no current item.
int MainTableHost::focus_row() const {
    if (!frame_.treeview) return -1;
    QTreeWidgetItem* it = frame_.treeview->currentItem();
    return it ? frame_.treeview->indexOfTopLevelItem(it) : -1;
}

void MainTableHost::select_rows(const std::vector<int>& rows, int focus) {
    frame_.select_rows(rows, focus);
    // Scrolls only when a focus row is given.
    if (focus >= 0) frame_.scroll_to_row(focus);
}

QString MainTableHost::get_sheetname() const { return frame_.document().get_sheetname(); }

QStringList MainTableHost::sheet_selector_values() const { return frame_.document().sheet_selector_values(); }

void MainTableHost::set_sheet_selector(const QString& name) { frame_.document().set_sheet_selector(name); }

QString MainTableHost::get_current_excel_file() const { return frame_.document().path(); }

void MainTableHost::on_treeview_change() { frame_.on_treeview_change(); }

void MainTableHost::save_treeview_to_excel(const QString& path, const QString& sheet) {
    frame_.document().save_sheet(path, sheet);
}

void MainTableHost::load_excel_into_treeview(const QString& path, const QString& sheet) {
    frame_.load_excel_into_treeview(path, sheet);  // the document drops the undo of another workbook
}

void MainTableHost::choose_sheet(const QString& name) {
    frame_.document().choose_sheet(name);
    frame_.update_scrollbars();
}

Settled MainTableHost::settle_unsaved_rows(SaveBy road) { return frame_.document().settle_unsaved_rows(road); }

void MainTableHost::note_saved(const QString& path, const file_version::Written& written) {
    frame_.document().note_saved(path, written);
}

void MainTableHost::update_filepath_label() { frame_.update_filepath_label(); }

void MainTableHost::show_message(MessageKind kind, const QString& title, const QString& text) {
    // Any kind other than Error or Warning shows as an info box.
    const QString k = kind == MessageKind::Error     ? QStringLiteral("error")
                      : kind == MessageKind::Warning ? QStringLiteral("warning")
                                                     : QStringLiteral("info");
    prompts::show_box(frame_.window(), k, title, text);
}

bool MainTableHost::ask_yes_no(const QString& title, const QString& text) {
    // The question box's result is the answer.
    return prompts::show_box(frame_.window(), QStringLiteral("question"), title, text);
}
