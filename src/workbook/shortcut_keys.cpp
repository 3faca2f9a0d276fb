/*
 * Decides which shortcut a key press means by the physical key, not by the character it produced.
 * physical_key reads the platform's native code first and falls back to the toolkit key code
 * through from_qt_key. The caller puts the result into a KeyPress, and table_action or text_action
 * then picks an Action. Both return None without the command modifier. text_action also returns
 * None whenever the toolkit's own binding would already fire on the produced letter, so one press
 * acts once.
 */
#include "workbook/shortcut_keys.h"

#include <Qt>

namespace shortcut_keys {

// Chosen at compile time; any Unix other than macOS counts as X11.
Platform current_platform() {
#if defined(Q_OS_MACOS)
    return Platform::MacOS;
#elif defined(Q_OS_WIN)
    return Platform::Windows;
#elif defined(Q_OS_UNIX)
    return Platform::X11;
#else
    return Platform::Other;
#endif
}

namespace {

// Reached only when no native code arrived; any key outside the five letters maps to Other.
PhysicalKey from_qt_key(int qt_key) {
    switch (qt_key) {
    case Qt::Key_A: return PhysicalKey::A;
    case Qt::Key_C: return PhysicalKey::C;
    case Qt::Key_V: return PhysicalKey::V;
    case Qt::Key_X: return PhysicalKey::X;
    case Qt::Key_Z: return PhysicalKey::Z;
    default: return PhysicalKey::Other;
    }
}

}  // namespace

PhysicalKey physical_key(Platform platform, quint32 native_virtual_key, quint32 native_scan_code, int qt_key) {
    switch (platform) {
    case Platform::MacOS:
        // The virtual key number is the physical key (kVK_ANSI_*); 0 is the A key itself,
        // so the scan code (0 without native events) tells whether native codes came.
        if (native_virtual_key != 0 || native_scan_code != 0) {
            switch (native_virtual_key) {
            case 0: return PhysicalKey::A;
            case 8: return PhysicalKey::C;
            case 9: return PhysicalKey::V;
            case 7: return PhysicalKey::X;
            case 6: return PhysicalKey::Z;
            default: return PhysicalKey::Other;
            }
        }
        // Leaving the switch without a native code lets the toolkit key code decide at the end.
        break;
    case Platform::Windows:
        // A zero virtual-key code means none was delivered, so the toolkit key code decides
        // instead.
        if (native_virtual_key != 0) {
            switch (native_virtual_key) {
            case 65: return PhysicalKey::A;
            case 67: return PhysicalKey::C;
            case 86: return PhysicalKey::V;
            case 88: return PhysicalKey::X;
            case 90: return PhysicalKey::Z;
            default: return PhysicalKey::Other;
            }
        }
        break;
    case Platform::X11:
        // On X11 only the scan code is read; the virtual key argument plays no part here.
        if (native_scan_code != 0) {
            switch (native_scan_code) {
            case 38: return PhysicalKey::A;
            case 54: return PhysicalKey::C;
            case 55: return PhysicalKey::V;
            case 53: return PhysicalKey::X;
            case 52: return PhysicalKey::Z;
            default: return PhysicalKey::Other;
            }
        }
        break;
    case Platform::Other:
        break;
    }
    return from_qt_key(qt_key);
}

// Unlike text_action, copy, paste, cut and select-all fire even when the key produced its own
// letter: Control with physical C and symbol 'c' still gives CopyRows. The table filter then
// consumes the event, so the table's own binding does not act a second time.
Action table_action(const KeyPress& key) {
    if (!key.command) return Action::None;
    switch (key.physical) {
    case PhysicalKey::C: return Action::CopyRows;
    case PhysicalKey::V: return Action::PasteRows;
    case PhysicalKey::X: return Action::CutRows;
    case PhysicalKey::A: return Action::SelectAllRows;
    case PhysicalKey::Z:
        // With the letter z the window's own undo/redo binding acts.
        if (key.symbol == 'z') return Action::None;
        // Shift picks redo: the Z key with command and shift held and symbol 0 gives Redo.
        return key.shift ? Action::Redo : Action::Undo;
    case PhysicalKey::Other: break;
    }
    return Action::None;
}

Action text_action(const KeyPress& key) {
    if (!key.command) return Action::None;
    // The toolkit's own binding acts when the key produced its letter.
    switch (key.physical) {
    // A physical C with symbol 0, as under another layout, gives TextCopy; with symbol 'c' the
    // widget's own copy acts and this returns None.
    case PhysicalKey::C: return key.symbol == 'c' ? Action::None : Action::TextCopy;
    case PhysicalKey::V: return key.symbol == 'v' ? Action::None : Action::TextCleanPaste;
    case PhysicalKey::A: return key.symbol == 'a' ? Action::None : Action::TextSelectAll;
    case PhysicalKey::X: return key.symbol == 'x' ? Action::None : Action::TextCut;
    case PhysicalKey::Z:
        if (key.symbol == 'z') return Action::None;
        return key.shift ? Action::TextRedo : Action::TextUndo;
    case PhysicalKey::Other: break;
    }
    return Action::None;
}

}  // namespace shortcut_keys
