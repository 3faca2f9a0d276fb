// Where a top-level window opens: over the window it was opened from, not wherever the
// window system puts a new window (the screen's corner without a window manager).
#pragma once

class QRect;
class QWidget;

namespace window_placement {

// Moves `window` so that it stands centred over its parent's top-level window, kept inside
// that screen's free area. Nothing happens for a window without a parent.
void place_over_owner(QWidget* window);
// Places `window` over its owner, shows it and brings it to the front with the focus.
void show_over_owner(QWidget* window);
// Caps the window's size, and its minimum and maximum sizes, to the free area of its screen (or
// the primary screen), so that a window drawn for a large screen stays whole on a small or
// scaled one (1366x768 at 125 %). A screen large enough changes nothing.
void fit_to_screen(QWidget* window);
// Tests stand a smaller screen in for the real one's free area in fit_to_screen; an empty
// rectangle gives the real one back.
void set_free_area_for_tests(const QRect& area);

}  // namespace window_placement
