/*
 * Connects the shortcut decisions to real widgets and to the system clipboard. install_on_table or
 * install_on_text creates a ShortcutKeyFilter that is parented to its widget and installed on it.
 * For each key press, eventFilter builds a KeyPress with key_press_of, then either hands a table
 * action to the stored handler or runs a text action on the widget. SystemClipboard wraps the
 * application clipboard and is shared through system_clipboard, which install_on_text also uses
 * when no CopyManager is given.
 */
#include "workbook/shortcut_keys_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>

#include "workbook/clipboard_roads.h"

SystemClipboard& system_clipboard() {
    // Created on the first call and never deleted, so every caller gets the same object for the
    // rest of the process.
    static auto& clipboard = *new SystemClipboard();
    return clipboard;
}

// A missing clipboard, missing text and empty text all give nullopt, so callers test a single
// case.
std::optional<QString> SystemClipboard::text() const {
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) return std::nullopt;
    const QMimeData* data = cb->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    const QString t = data->text();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

void SystemClipboard::set_text(const QString& text) {
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(text);
}

void SystemClipboard::clear() {
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->clear();
}

bool SystemClipboard::set_formatted(const FormattedText& text) {
#if defined(Q_OS_WIN)
    QClipboard* cb = QGuiApplication::clipboard();
    // Without the prepared HTML bytes nothing is written and false is returned, leaving the
    // clipboard as it was.
    if (!cb || text.html_format.isEmpty()) return false;
    // Qt's raw Windows format: the bytes go to the registered format "HTML Format" as they are.
    auto* data = new QMimeData;
    // The plain text goes into the same mime data, so programs that cannot read the HTML still get
    // text.
    data->setText(text.plain);
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"HTML Format\""), text.html_format);
    // The clipboard takes ownership of the mime data.
    cb->setMimeData(data);
    return true;
#elif defined(Q_OS_MACOS)
    return clipboard_roads::mac_copy_rtf(text.html_document);
#else
    Q_UNUSED(text);
    return false;
#endif
}

// Parenting the filter to the target deletes the filter together with the widget.
ShortcutKeyFilter::ShortcutKeyFilter(QWidget* target) : QObject(target) { target->installEventFilter(this); }

ShortcutKeyFilter* ShortcutKeyFilter::install_on_table(QWidget* table, TableHandler handler) {
    auto* f = new ShortcutKeyFilter(table);
    f->table_handler_ = std::move(handler);
    return f;
}

ShortcutKeyFilter* ShortcutKeyFilter::install_on_text(QWidget* text_widget, copymanager::CopyManager* manager) {
    auto* f = new ShortcutKeyFilter(text_widget);
    if (!manager) {
        // This manager is created only when none was passed. The filter owns it, and text_manager_
        // points to whichever manager is in use.
        f->own_text_manager_ = std::make_unique<copymanager::CopyManager>(system_clipboard());
        manager = f->own_text_manager_.get();
    }
    f->text_manager_ = manager;
    return f;
}

shortcut_keys::KeyPress ShortcutKeyFilter::key_press_of(const QKeyEvent& event) {
    shortcut_keys::KeyPress k;
    const shortcut_keys::Platform platform = shortcut_keys::current_platform();
    k.physical = shortcut_keys::physical_key(platform, event.nativeVirtualKey(), event.nativeScanCode(), event.key());
    // Qt reports Command as ControlModifier on macOS, so this is the program's modifier
    // everywhere.
    k.command = event.modifiers().testFlag(Qt::ControlModifier);
    k.shift = event.modifiers().testFlag(Qt::ShiftModifier);
    const int key = event.key();
    // Relies on Qt::Key_A through Key_Z being consecutive, so Key_C gives 'a' + 2 = 'c'. Any other
    // key leaves symbol at 0.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) k.symbol = static_cast<char>('a' + (key - Qt::Key_A));
    return k;
}

bool ShortcutKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    const shortcut_keys::KeyPress k = key_press_of(*static_cast<QKeyEvent*>(event));
    // A filter with a table handler never reaches the text path. Returning false lets unrecognised
    // keys go on to the table.
    if (table_handler_) {
        const shortcut_keys::Action a = shortcut_keys::table_action(k);
        if (a == shortcut_keys::Action::None) return false;
        table_handler_(a);
        return true;  // the table's own copy and select-all would act a second time
    }
    return run_text_action(widget, shortcut_keys::text_action(k));
}

bool ShortcutKeyFilter::run_text_action(QWidget* widget, shortcut_keys::Action action) {
    using shortcut_keys::Action;
    const char* method = nullptr;
    switch (action) {
    case Action::TextCopy: method = "copy"; break;
    case Action::TextCut: method = "cut"; break;
    case Action::TextSelectAll: method = "selectAll"; break;
    case Action::TextUndo: method = "undo"; break;
    case Action::TextRedo: method = "redo"; break;
    case Action::TextCleanPaste: {
        // The paste runs later, from the callback. The QPointer becomes null if the widget is
        // destroyed before then, and nothing is pasted.
        QPointer<QWidget> target(widget);
        text_manager_->cleaned_paste([target] {
            if (target) QMetaObject::invokeMethod(target, "paste");
        });
        return true;
    }
    // Non-text actions, None included, return false so the event goes on to the widget.
    default: return false;
    }
    // Text boxes and entries offer these as slots; other widgets simply ignore them.
    QMetaObject::invokeMethod(widget, method);
    return true;
}
