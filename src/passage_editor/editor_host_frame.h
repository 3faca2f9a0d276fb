// The passage editor on the main frame: the frame's side of EditorHost, and the opener of
// "Editor" that keeps the open editor (`editor_app`) and raises it instead of a second one.
#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "passage_editor/editor_host.h"

class FrameHost;

namespace passage_editor {

class EditorApp;

// The main frame's services as the editor uses them.
class MainFrameEditorHost final : public EditorHost {
public:
    MainFrameEditorHost(FrameHost& frame, QString workbook_path_at_opening, std::function<void()> on_closed);

    QWidget* main_frame() const override;
    std::vector<QStringList> main_table_rows() const override;
    void set_main_table_rows(const std::vector<QStringList>& rows) override;
    void restripe_main_table() override;
    void new_새파일저장묻기() override;
    void update_sheet_selector(const QString& path) override;
    void load_excel_into_treeview(const QString& path, const QString& sheet_name) override;
    SaveResult save_treeview_to_excel(const QString& path, const QString& sheet_name) override;
    void note_saved(const QString& path, const file_version::Written& written) override;
    QString workbook_path_at_opening() const override { return path_at_opening_; }
    QString get_current_excel_file() const override;
    bool get_current_file_saved() const override;
    QString username() const override;
    void add_to_recent_files(const QString& path) override;
    void update_run_button_state() override;
    void rebind_all_menubutton_tooltips() override;
    void update_filepath_label() override;
    void clear_editor_slot() override;
    void show_box(const QString& kind, const QString& title, const QString& text) override;

private:
    QPointer<FrameHost> frame_;
    QString path_at_opening_;
    std::function<void()> on_closed_;
};

// Fills the frame's "Editor" openers: raise the open editor, or build one (the frame has
// made its checks and loaded 대기열 before).
void install_frame_openers(FrameHost& frame);

// The editor open on this frame, if any (editor_app).
EditorApp* open_editor(const FrameHost& frame);

}  // namespace passage_editor
