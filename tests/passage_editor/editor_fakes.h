// Test helpers of the passage editor: passages of a given length and a fake main window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <tuple>
#include <vector>

#include "passage_editor/editor_host.h"
#include "passage_editor/queue_save.h"
#include "platform/xlsx/workbook.h"

namespace passage_editor {
inline void PrintTo(const PreviewRow& r, std::ostream* os) {
    *os << "(" << r.id.toStdString() << ", " << r.text.left(40).toStdString() << ")";
}
}  // namespace passage_editor

namespace editor_test {

// "w1 w2 … wn." (a line ending with a full stop, never a title); prefix marks the words.
inline QString words(int n, const QString& prefix = QStringLiteral("w")) {
    QStringList w;
    for (int i = 1; i <= n; ++i) w << prefix + QString::number(i);
    return w.join(u' ') + u'.';
}

struct Box {
    QString kind, title, text;
};

// The main window as the editor sees it: a table of rows, the workbook file read and
// written through the package layer, and every call recorded.
class FakeHost : public passage_editor::EditorHost {
public:
    QWidget* frame = nullptr;
    std::vector<QStringList> table;
    QString path_at_opening;
    QString current_file;
    bool file_saved = true;
    QString user = QStringLiteral("teacher");
    // The new-workbook prompt: what it does (e.g. set current_file); nothing by default.
    std::function<void()> prompt;
    // Runs after the main window's own sheet save (e.g. to spoil the file).
    std::function<void()> after_main_save;
    // What the main window's save answers without writing (none: it writes the table).
    std::optional<SaveResult> main_save;
    std::vector<Box> boxes;
    QStringList calls;
    int path_label_updates = 0;  // the main window's own path label ("[총 N행] ...") made again
    QStringList recent;
    int slot_cleared = 0, rebinds = 0, restripes = 0, run_button_refreshes = 0;
    int notes = 0;  // saves of the editor's own told to the main window

    QWidget* main_frame() const override { return frame; }
    std::vector<QStringList> main_table_rows() const override { return table; }
    void set_main_table_rows(const std::vector<QStringList>& rows) override { table = rows; }
    void restripe_main_table() override { ++restripes; }
    void new_새파일저장묻기() override {
        calls << QStringLiteral("prompt");
        if (prompt) prompt();
    }
    void update_sheet_selector(const QString& path) override { calls << QStringLiteral("selector ") + path; }
    void load_excel_into_treeview(const QString& path, const QString& sheet) override {
        calls << QStringLiteral("load ") + sheet;
        table.clear();
        auto wb = xlsx::Workbook::open(path, xlsx::OpenOptions{.read_only = true});
        const auto rows = wb->sheet(sheet).rows(5);
        for (const auto& r : rows) {
            QStringList cells;
            for (const auto& c : r) cells << c.to_text();
            table.push_back(cells);
        }
        while (table.size() < 30) table.push_back(QStringList(5, QString()));
    }
    SaveResult save_treeview_to_excel(const QString& path, const QString& sheet) override {
        calls << QStringLiteral("save ") + sheet;
        if (main_save) return *main_save;
        passage_editor::write_rows_into_sheet(path, sheet, table, SavedInto::not_open());
        if (after_main_save) after_main_save();
        return {SaveOutcome::Wrote, {}};
    }
    void note_saved(const QString&, const file_version::Written&) override { ++notes; }
    QString workbook_path_at_opening() const override { return path_at_opening; }
    QString get_current_excel_file() const override { return current_file; }
    bool get_current_file_saved() const override { return file_saved; }
    QString username() const override { return user; }
    void add_to_recent_files(const QString& path) override { recent.prepend(path); }
    void update_run_button_state() override { ++run_button_refreshes; }
    void rebind_all_menubutton_tooltips() override { ++rebinds; }
    void update_filepath_label() override { ++path_label_updates; }
    void clear_editor_slot() override { ++slot_cleared; }
    void show_box(const QString& kind, const QString& title, const QString& text) override {
        boxes.push_back({kind, title, text});
    }
};

}  // namespace editor_test
