// Shortcuts recognised by physical key: Command (macOS) or Control (elsewhere) with the
// keys A, C, V, X and Z act also when those keys produce other characters (another keyboard
// layout, or an input method such as Korean). Where the toolkit's own binding already
// matches the produced character, the manager stands aside, so each press acts once.
// Widget-free: the windows side (shortcut_keys_widget.h) turns key events into KeyPress.
#pragma once

#include <QtGlobal>

namespace shortcut_keys {

enum class Platform { MacOS, Windows, X11, Other };
Platform current_platform();
inline bool is_macos() { return current_platform() == Platform::MacOS; }

enum class PhysicalKey { Other, A, C, V, X, Z };

// The physical key from the platform's native codes: the virtual key number on macOS
// (A 0, C 8, V 9, X 7, Z 6), the virtual-key code on Windows (65, 67, 86, 88, 90), the
// X keycode on X11 (38, 54, 55, 53, 52). Without native codes (0), the toolkit's key code
// (`qt_key`, Qt::Key_A ...) decides.
PhysicalKey physical_key(Platform platform, quint32 native_virtual_key, quint32 native_scan_code, int qt_key);

struct KeyPress {
    PhysicalKey physical = PhysicalKey::Other;
    // The Latin letter the toolkit saw ('a'..'z', lower case), or 0 when the key produced
    // something else; the toolkit's own bindings match on this.
    char symbol = 0;
    bool command = false;  // the program's modifier: Command on macOS, Control elsewhere
    bool shift = false;
};

enum class Action {
    None,
    // table
    CopyRows,
    PasteRows,
    CutRows,
    SelectAllRows,
    Undo,
    Redo,
    // text boxes: the widget's own operations, or the cleaned paste
    TextCopy,
    TextCleanPaste,
    TextSelectAll,
    TextCut,
    TextUndo,
    TextRedo,
};

// A key press on the main table.
Action table_action(const KeyPress& key);
// A key press on a text box or entry.
Action text_action(const KeyPress& key);

}  // namespace shortcut_keys
