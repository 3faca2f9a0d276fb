/*
 * Moves table rows between the table and the clipboard as tab-separated text, and runs the table's
 * copy, paste, cut, select-all, undo and redo. copy_selected writes the selected rows in the mac
 * or Windows text form and keeps them in clipboard_data, together with the text it wrote.
 * update_clipboard reparses the system clipboard only when its text differs from that record.
 * Paste and cut save an undo state before changing rows, then call on_treeview_change and save to
 * the workbook when get_excel_file_ yields a path. handle_table_action is the entry point from the
 * key filter.
 */
#include "workbook/table_clipboard.h"

#include "workbook/project_workbook.h"
#include "workbook/table_editing.h"

namespace functions {

namespace {

// Doubles every inner quote and wraps the field in quotes: a"b becomes "a""b".
QString quote(const QString& field) {
    QString f = field;
    f.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + f + QStringLiteral("\"");
}

// Tabs, quotes and line breaks would split or mislead a field when it is parsed back, so in the
// Windows form only fields containing them get quoted.
bool needs_quotes(const QString& field) {
    for (const QChar c : field)
        if (c == u'\t' || c == u'"' || c == u'\n' || c == u'\r') return true;
    return false;
}

// Selected indices outside the table are skipped, so the result can be shorter than the selection,
// or even empty.
ClipboardRows selected_rows_of(TableHost& owner) {
    ClipboardRows out;
    const auto& rows = owner.table().rows();
    for (int i : owner.selected_rows()) {
        if (i < 0 || i >= static_cast<int>(rows.size())) continue;
        QStringList fields;
        for (const QString& v : rows[static_cast<size_t>(i)]) fields << v;
        out.push_back(std::move(fields));
    }
    return out;
}

// Every field is kept: a row with more than five fills columns F onward at the next save
// (up to the sheet's last column).
TableRow table_row_from(const QStringList& fields) { return TableRow(fields.mid(0, project_workbook::kMaxSheetColumns)); }

}  // namespace

// Every field is quoted and rows are joined by \n with no trailing break: rows [a, b] and [c] give
// "a"\t"b"\n"c".
QString rows_to_clipboard_mac(const ClipboardRows& rows) {
    QStringList lines;
    for (const auto& r : rows) {
        QStringList fields;
        for (const QString& f : r) fields << quote(f);
        lines << fields.join(u'\t');
    }
    return lines.join(u'\n');
}

// Each row, the last one included, ends with \r\n, and fields are quoted only when needed.
QString rows_to_clipboard_windows(const ClipboardRows& rows) {
    QString out;
    for (const auto& r : rows) {
        QStringList fields;
        for (const QString& f : r) fields << (needs_quotes(f) ? quote(f) : f);
        // A row of one empty field is written as a quoted empty field, so it is not lost.
        if (fields.size() == 1 && fields.front().isEmpty()) fields.front() = QStringLiteral("\"\"");
        out += fields.join(u'\t');
        out += QStringLiteral("\r\n");
    }
    return out;
}

// A state machine over the text: tabs end fields, and \n, \r or \r\n end records. A field that
// begins with a quote runs until a quote that is not doubled. For example, a\t"b""c"\r\n gives one
// row [a, b"c]. Empty text gives no rows.
ClipboardRows parse_clipboard_rows(const QString& text) {
    enum class St { StartRecord, StartField, InField, InQuoted, QuoteInQuoted };
    ClipboardRows rows;
    QStringList fields;
    QString field;
    St st = St::StartRecord;
    const int n = static_cast<int>(text.size());
    auto end_field = [&] {
        fields << field;
        field.clear();
    };
    auto end_record = [&] {
        rows.push_back(fields);
        fields.clear();
        st = St::StartRecord;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        const bool newline = c == u'\n' || c == u'\r';
        // "\r\n" is one line break.
        auto skip_lf = [&] {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        };
        switch (st) {
        case St::StartRecord:
            if (newline) {
                skip_lf();
                // A blank line becomes a row with no fields.
                rows.push_back({});
                break;
            }
            st = St::StartField;
            // Any other first character of a record is handled as the start of a field.
            [[fallthrough]];
        case St::StartField:
            if (c == u'"') {
                st = St::InQuoted;
            } else if (c == u'\t') {
                end_field();
            } else if (newline) {
                skip_lf();
                end_field();
                end_record();
            } else {
                field += c;
                st = St::InField;
            }
            break;
        case St::InField:
            if (c == u'\t') {
                end_field();
                st = St::StartField;
            } else if (newline) {
                skip_lf();
                end_field();
                end_record();
            } else {
                field += c;
            }
            break;
        case St::InQuoted:
            if (c == u'"')
                st = St::QuoteInQuoted;
            else
                field += c;
            break;
        case St::QuoteInQuoted:
            // A doubled quote inside a quoted field stands for one literal quote.
            if (c == u'"') {
                field += c;
                st = St::InQuoted;
            } else if (c == u'\t') {
                end_field();
                st = St::StartField;
            } else if (newline) {
                skip_lf();
                end_field();
                end_record();
            } else {
                // Text after a closing quote stays in the same field, unquoted.
                field += c;
                st = St::InField;
            }
            break;
        }
    }
    // Text without a final line break still yields its last record, and a trailing tab counts as a
    // field: a\t gives [a, ""].
    if (st != St::StartRecord) {
        end_field();
        end_record();
    }
    return rows;
}

CopyManager::CopyManager(TableHost& owner, UndoManager& undo_manager, ClipboardAccess& clipboard,
                         std::function<QString()> get_excel_file, bool mac_form)
    : owner_(owner),
      undo_(undo_manager),
      clipboard_(clipboard),
      get_excel_file_(std::move(get_excel_file)),
      mac_form_(mac_form),
      text_(clipboard) {}

// An empty or unreadable clipboard drops the held rows. Unchanged text keeps them, so rows copied
// here are pasted from clipboard_data rather than reparsed.
void CopyManager::update_clipboard() {
    const std::optional<QString> text = clipboard_.text();
    if (!text || text->isEmpty()) {
        clipboard_data.reset();
        return;
    }
    if (text == last_system_clipboard) return;
    last_system_clipboard = text;
    clipboard_data = parse_clipboard_rows(*text);
}

bool CopyManager::copy_selected() {
    ClipboardRows rows = selected_rows_of(owner_);
    if (rows.empty()) {
        owner_.show_message(MessageKind::Warning, QStringLiteral("Warning"), QStringLiteral("No rows selected."));
        return false;
    }
    // Setting last_system_clipboard to the same text that was written makes the next
    // update_clipboard leave clipboard_data alone.
    const QString text = mac_form_ ? rows_to_clipboard_mac(rows) : rows_to_clipboard_windows(rows);
    clipboard_data = std::move(rows);
    clipboard_.set_text(text);
    last_system_clipboard = text;
    return true;
}

void CopyManager::copy_treeview() { copy_selected(); }

void CopyManager::paste_treeview() {
    const QString target = owner_.get_sheetname();
    update_clipboard();
    if (!clipboard_data || clipboard_data->empty()) {
        owner_.show_message(MessageKind::Warning, QStringLiteral("Warning"), QStringLiteral("No data to paste."));
        return;
    }
    const int focus = owner_.focus_row();
    if (focus < 0) {
        owner_.show_message(MessageKind::Warning, QStringLiteral("Warning"),
                            QStringLiteral("No row selected for pasting."));
        return;
    }
    // All checks run before anything changes, so a refused paste leaves both the table and the
    // undo history untouched.
    if (refuse_edit_while_processing(owner_)) return;
    TableRows rows = owner_.table().rows();
    for (size_t i = 0; i < clipboard_data->size(); ++i) {
        QStringList fields = (*clipboard_data)[i];
        // On the queue sheet only the first two fields of each row are kept.
        if (target == table_editing::kQueueSheet) fields = fields.mid(0, 2);
        const TableRow row = table_row_from(fields);
        // Rows are written from the focus row down, replacing existing rows and appending past the
        // end. Focus 3 with four clipboard rows on a five-row table replaces rows 3 and 4 and
        // appends two, giving seven rows.
        const size_t at = static_cast<size_t>(focus) + i;
        if (at < rows.size())
            rows[at] = row;
        else
            rows.push_back(row);
    }
    if (table_editing::refuse_over_long_cells(owner_, rows)) return;
    // The undo state is saved only after the long-cell check has passed, just before the rows are
    // replaced.
    undo_.save_state();
    owner_.table().set_rows(std::move(rows));
    owner_.on_treeview_change();
    const QString path = get_excel_file_ ? get_excel_file_() : QString();
    if (!path.isEmpty()) owner_.save_treeview_to_excel(path, target);
}

void CopyManager::cut_treeview() {
    const QString target = owner_.get_sheetname();
    const std::vector<int> selected = owner_.selected_rows();
    if (selected.empty()) {
        owner_.show_message(MessageKind::Warning, QStringLiteral("Warning"), QStringLiteral("No rows selected."));
        return;
    }
    if (refuse_edit_while_processing(owner_)) return;
    // The undo state is saved before the rows are copied and deleted, so an undo restores them.
    undo_.save_state();
    copy_selected();
    TableRows rows = owner_.table().rows();
    // The returned index becomes the only selected row and is also passed as the second argument
    // of select_rows.
    const int next = table_editing::delete_rows_by_rule(rows, selected);
    owner_.table().set_rows(std::move(rows));
    owner_.select_rows({next}, next);
    owner_.on_treeview_change();
    const QString path = get_excel_file_ ? get_excel_file_() : QString();
    if (!path.isEmpty()) owner_.save_treeview_to_excel(path, target);
}

void CopyManager::select_all_treeview() {
    // Every index from 0 to row_count − 1 is selected, with -1 as the second argument where cut
    // passes the next row.
    std::vector<int> all(static_cast<size_t>(owner_.table().row_count()));
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    owner_.select_rows(all, -1);
}

// Returns false for any action that is not a table action, such as the text actions.
bool CopyManager::handle_table_action(shortcut_keys::Action action) {
    using shortcut_keys::Action;
    switch (action) {
    case Action::CopyRows: copy_treeview(); return true;
    case Action::PasteRows: paste_treeview(); return true;
    case Action::CutRows: cut_treeview(); return true;
    case Action::SelectAllRows: select_all_treeview(); return true;
    case Action::Undo: undo_.undo(); return true;
    case Action::Redo: undo_.redo(); return true;
    default: return false;
    }
}

}  // namespace functions
