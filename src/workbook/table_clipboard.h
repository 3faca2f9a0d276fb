// The main table's clipboard manager: copies, cuts and pastes whole rows as tab-separated
// text, selects all rows and routes the undo and redo keys. The key events themselves are
// recognised by physical key in shortcut_keys.h; the windows side installs them.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "workbook/copymanager.h"
#include "workbook/shortcut_keys.h"
#include "workbook/undo_manager.h"

namespace functions {

using ClipboardRows = std::vector<QStringList>;

// macOS form: every field quoted (inner quotes doubled), fields joined by tabs, rows by
// line feeds, no final line break.
QString rows_to_clipboard_mac(const ClipboardRows& rows);
// Spreadsheet form: a field is quoted only when it holds a tab, a quote, a line feed or a
// carriage return; every row, the last included, ends with CR LF.
QString rows_to_clipboard_windows(const ClipboardRows& rows);
// Tab-delimited text into rows: rows end at a line break, a field that begins with a quote
// runs to its closing quote (and may hold tabs and line breaks; "" is one quote). An empty
// text gives no rows; a text without a line break gives one row.
ClipboardRows parse_clipboard_rows(const QString& text);

class CopyManager {
public:
    // `get_excel_file` gives the current workbook path (empty: none); without it, pastes
    // and cuts change the table only. `mac_form` chooses the macOS copy form.
    CopyManager(TableHost& owner, UndoManager& undo_manager, ClipboardAccess& clipboard,
                std::function<QString()> get_excel_file = {}, bool mac_form = shortcut_keys::is_macos());

    void copy_treeview();
    void paste_treeview();
    void cut_treeview();
    void select_all_treeview();

    // Refreshes the row buffer from the clipboard: unchanged when the clipboard still holds
    // the text last written or read here, else the parsed clipboard text (none when the
    // clipboard cannot be read or holds no text).
    void update_clipboard();
    void update_clipboard_mac() { update_clipboard(); }

    // Runs a table shortcut (from shortcut_keys::table_action). Returns whether it acted.
    bool handle_table_action(shortcut_keys::Action action);

    std::optional<ClipboardRows> clipboard_data;
    std::optional<QString> last_system_clipboard;

    // The text-box half (cleaned paste) shares the clipboard.
    copymanager::CopyManager& text_manager() { return text_; }

private:
    bool copy_selected();

    TableHost& owner_;
    UndoManager& undo_;
    ClipboardAccess& clipboard_;
    std::function<QString()> get_excel_file_;
    bool mac_form_;
    copymanager::CopyManager text_;
};

}  // namespace functions
