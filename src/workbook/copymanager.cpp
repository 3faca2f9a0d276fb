/*
 * Cleans clipboard text and pastes it once the clipboard holds the cleaned form. clean_pasted_text
 * maps the text character by character. cleaned_paste writes the result back through
 * ClipboardAccess and defers the widget's own paste by a timer. A flag blocks a second paste until
 * the deferred one has run.
 */
#include "workbook/copymanager.h"

#include <QTimer>

// For example, "a", U+2028, "b", U+200B, U+2013, "c" becomes "a\nb-c". Every character outside the
// listed ones is kept as it is.
QString clean_pasted_text(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x2028:
        case 0x2029:
            out += QChar(u'\n');
            break;
        case 0x000C:
        case 0x200B:
        case 0x200C:
        case 0x200D:
        case 0xFEFF:
            break;
        case 0x2013:
            out += QChar(u'-');
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace copymanager {

CopyManager::CopyManager(ClipboardAccess& clipboard) : clipboard_(clipboard) {}

bool CopyManager::cleaned_paste(std::function<void()> paste_event) {
    if (_is_pasting) return false;
    _is_pasting = true;
    const std::optional<QString> text = clipboard_.text();
    if (!text || text->isEmpty()) {
        _is_pasting = false;
        return false;
    }
    clipboard_.set_text(clean_pasted_text(*text));
    // timer_context_ is the timer's context, so the deferred paste never runs once the manager is
    // gone. Catching every exception makes sure _is_pasting is reset even when the paste throws.
    QTimer::singleShot(50, &timer_context_, [this, paste_event = std::move(paste_event)] {
        try {
            if (paste_event) paste_event();
        } catch (...) {
        }
        _is_pasting = false;
    });
    return true;
}

void CopyManager::update_clipboard() {
    const std::optional<QString> text = clipboard_.text();
    // A clipboard with no text leaves the remembered value unchanged.
    if (text && text != last_system_clipboard) last_system_clipboard = text;
}

}  // namespace copymanager
