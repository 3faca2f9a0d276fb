/*
 * Adapts the main frame to EditorHost: each override forwards to the frame or to its document,
 * through a QPointer that turns null once the frame is destroyed. After that, actions do nothing
 * and getters return an empty string, false or a default SaveResult. install_frame_openers fills
 * the frame's two opener callbacks, which share one slot holding the open EditorApp. One raises
 * the editor in that slot; the other builds a new editor whose host clears the slot when it
 * closes. open_editor finds an open editor by searching the frame window's children instead of the
 * slot.
 */
#include "passage_editor/editor_host_frame.h"

#include <QApplication>
#include <QLabel>

#include "core/prompts_dialog.h"
#include "passage_editor/editor_window.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

namespace passage_editor {

MainFrameEditorHost::MainFrameEditorHost(FrameHost& frame, QString workbook_path_at_opening,
                                         std::function<void()> on_closed)
    : frame_(&frame), path_at_opening_(std::move(workbook_path_at_opening)), on_closed_(std::move(on_closed)) {}

// Returns null once the frame is gone, and the editor then has no owner window.
QWidget* MainFrameEditorHost::main_frame() const { return frame_.data(); }

std::vector<QStringList> MainFrameEditorHost::main_table_rows() const {
    std::vector<QStringList> rows;
    if (!frame_) return rows;
    rows.reserve(frame_->document().table().rows().size());
    // Each table row is copied cell by cell into a QStringList, with no limit on its column count.
    for (const TableRow& r : frame_->document().table().rows()) rows.push_back(QStringList(r.begin(), r.end()));
    return rows;
}

void MainFrameEditorHost::set_main_table_rows(const std::vector<QStringList>& rows) {
    if (!frame_) return;
    std::vector<TableRow> out;
    out.reserve(rows.size());
    // every column a row holds: a teacher's notes past E go back into the sheet with it
    for (const QStringList& r : rows) out.emplace_back(r);
    // The table's rows are replaced as a whole, not merged with the ones already there.
    frame_->document().table().set_rows(std::move(out));
}

void MainFrameEditorHost::restripe_main_table() {
    if (frame_) frame_->document().on_treeview_change();
}
void MainFrameEditorHost::new_새파일저장묻기() {
    if (frame_) frame_->new_새파일저장묻기();
}
void MainFrameEditorHost::update_sheet_selector(const QString& path) {
    if (frame_) frame_->document().update_sheet_selector(path);
}
void MainFrameEditorHost::load_excel_into_treeview(const QString& path, const QString& sheet_name) {
    if (frame_) frame_->document().load_sheet(path, sheet_name);
}
SaveResult MainFrameEditorHost::save_treeview_to_excel(const QString& path, const QString& sheet_name) {
    // A destroyed frame yields a default SaveResult and writes nothing.
    return frame_ ? frame_->document().save_sheet(path, sheet_name, SaveBy::PassageEditorSave) : SaveResult{};
}
void MainFrameEditorHost::note_saved(const QString& path, const file_version::Written& written) {
    if (frame_) frame_->document().note_saved(path, written);
}
QString MainFrameEditorHost::get_current_excel_file() const { return frame_ ? frame_->document().path() : QString(); }
// False both when no frame remains and when the last prompt created no file.
bool MainFrameEditorHost::get_current_file_saved() const { return frame_ && frame_->document().get_current_file_saved(); }
QString MainFrameEditorHost::username() const { return frame_ ? frame_->username() : QString(); }
void MainFrameEditorHost::add_to_recent_files(const QString& path) {
    if (frame_) frame_->document().add_to_recent_files(path);
}
void MainFrameEditorHost::update_run_button_state() {
    if (frame_) frame_->update_run_button_state();
}
void MainFrameEditorHost::rebind_all_menubutton_tooltips() {
    if (frame_) frame_->rebind_all_menubutton_tooltips();
}
void MainFrameEditorHost::update_filepath_label() {
    if (frame_) frame_->update_filepath_label();
}
void MainFrameEditorHost::clear_editor_slot() {
    // Runs the callback given at construction; the opener below passes one that empties its shared
    // slot.
    if (on_closed_) on_closed_();
}
void MainFrameEditorHost::show_box(const QString& kind, const QString& title, const QString& text) {
    // over the editor (the modal window on top), not behind it over the main frame
    QWidget* over = QApplication::activeModalWidget();
    // The active modal widget is normally the editor itself, so the box stacks above it; with no
    // modal window open, the frame becomes the parent.
    prompts::show_box(over ? over : frame_.data(), kind, title, text);
}

void install_frame_openers(FrameHost& frame) {
    FrameOpeners& o = frame.openers();
    FrameHost* f = &frame;
    // The slot is held by shared pointer so both lambdas see the same one, and QPointer empties it
    // on its own if the editor is destroyed without closing.
    auto editor_app = std::make_shared<QPointer<EditorApp>>();  // the slot of the open editor
    o.raise_passage_editor = [editor_app] {
        EditorApp* e = editor_app->data();
        // False means no editor was raised: none is open, or the open one has already started
        // closing.
        if (!e || e->is_closing()) return false;
        e->show();
        e->raise();
        e->activateWindow();
        return true;
    };
    o.passage_editor = [f, editor_app] {
        // The workbook path at opening is the document's path at this moment, so it is empty if no
        // workbook is open.
        auto host = std::make_unique<MainFrameEditorHost>(*f, f->document().path(),
                                                          [editor_app] { *editor_app = nullptr; });
        // The editor takes ownership of the host, and through it the callback that resets this
        // slot when the editor closes.
        auto* e = new EditorApp(std::move(host));
        *editor_app = e;
        e->show();
        e->raise();
        e->activateWindow();
    };
}

EditorApp* open_editor(const FrameHost& frame) {
    // Searches the frame's window because the editor is parented to that window; editors that have
    // started closing are skipped, so one still being torn down is not reported as open.
    for (EditorApp* e : frame.window()->findChildren<EditorApp*>())
        if (!e->is_closing()) return e;
    return nullptr;
}

}  // namespace passage_editor
