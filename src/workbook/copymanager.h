// The text-box-only clipboard manager: recognises the modifier shortcuts of a text box by
// physical key (see shortcut_keys.h) and pastes cleaned text where the toolkit's own
// binding did not match (another keyboard layout or an input method). Used by the sample
// question dialogs and the manual-marking popup; the table's manager is functions::CopyManager.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// A formatted copy: the plain text and what each system's formatted flavour is made from.
struct FormattedText {
    QString plain;
    QByteArray html_format;  // Windows: the "HTML Format" bytes, stored as they are
    QString html_document;   // macOS: a whole HTML document, converted to RTF
};

// The clipboard as text. The windows side gives the system clipboard; tests give a fake.
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    // The clipboard's text; none when it cannot be read, is empty or holds no text.
    virtual std::optional<QString> text() const = 0;
    virtual void set_text(const QString& text) = 0;
    // Puts the formatted flavour beside the plain text; false when that failed or this
    // system has no formatted way (the caller then clears and puts the plain text).
    virtual bool set_formatted(const FormattedText&) { return false; }
    virtual void clear() {}
};

// Pasted text without the characters that break passages: line and paragraph separators
// become line feeds, the en dash a hyphen, form feeds and zero-width characters go.
QString clean_pasted_text(const QString& text);

namespace copymanager {

inline constexpr int COMMAND_KEY_MASK = 8;
inline constexpr int SHIFT_KEY_MASK = 1;
inline constexpr int WINDOWS_CONTROL = 4;
inline constexpr int WINDOWS_SHIFT = 1;

class CopyManager {
public:
    explicit CopyManager(ClipboardAccess& clipboard);

    // Cleaned paste: replaces the clipboard's text by its cleaned form and, 50 ms later,
    // runs `paste_event` (the widget's own paste). A second call within that time is
    // ignored. Returns false when nothing was pasted (busy, or no text on the clipboard).
    bool cleaned_paste(std::function<void()> paste_event);

    bool is_pasting() const { return _is_pasting; }

    // Reads the clipboard into the remembered text (kept for parity with the table's
    // manager; no road needs its result).
    void update_clipboard();

    std::optional<QString> last_system_clipboard;

private:
    ClipboardAccess& clipboard_;
    bool _is_pasting = false;
    QObject timer_context_;  // cancels a pending paste when the manager goes
};

}  // namespace copymanager
