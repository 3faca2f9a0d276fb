// Installs the physical-key shortcuts (shortcut_keys.h) on a widget: on the main table the
// row shortcuts and the key-code undo and redo go to the table's CopyManager; on a text
// box or entry the cleaned paste and the widget's own copy, cut, select-all, undo and redo.
// Also the system clipboard as ClipboardAccess.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "workbook/copymanager.h"
#include "workbook/shortcut_keys.h"

class QKeyEvent;
class QWidget;

// The system clipboard through the toolkit.
class SystemClipboard final : public ClipboardAccess {
public:
    std::optional<QString> text() const override;
    void set_text(const QString& text) override;
    // Windows: "HTML Format" beside the Unicode text; macOS: RTF through the system's
    // converter; elsewhere none (false).
    bool set_formatted(const FormattedText& text) override;
    void clear() override;
};
// The process's one SystemClipboard.
SystemClipboard& system_clipboard();

class ShortcutKeyFilter : public QObject {
    Q_OBJECT
public:
    using TableHandler = std::function<bool(shortcut_keys::Action)>;

    // The main table: a recognised row shortcut goes to `handler` (functions::CopyManager::
    // handle_table_action) and goes no further. The filter belongs to the table.
    static ShortcutKeyFilter* install_on_table(QWidget* table, TableHandler handler);
    // A text box or entry: the shortcuts its own bindings miss. `manager` does the cleaned
    // paste (it must outlive the widget); without one the filter keeps its own.
    static ShortcutKeyFilter* install_on_text(QWidget* text_widget, copymanager::CopyManager* manager = nullptr);

    // What the filter reads from a key event (also for tests).
    static shortcut_keys::KeyPress key_press_of(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ShortcutKeyFilter(QWidget* target);
    bool run_text_action(QWidget* widget, shortcut_keys::Action action);

    TableHandler table_handler_;
    copymanager::CopyManager* text_manager_ = nullptr;
    std::unique_ptr<copymanager::CopyManager> own_text_manager_;
};
