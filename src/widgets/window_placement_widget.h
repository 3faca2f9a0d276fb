// Where a top-level window opens: over the window it was opened from, not wherever the
// window system puts a new window (the screen's corner without a window manager).
#pragma once

class QWidget;

namespace window_placement {

// Moves `window` so that it stands centred over its parent's top-level window, kept inside
// that screen's free area. Nothing happens for a window without a parent.
void place_over_owner(QWidget* window);
// Places `window` over its owner, shows it and brings it to the front with the focus.
void show_over_owner(QWidget* window);

}  // namespace window_placement
