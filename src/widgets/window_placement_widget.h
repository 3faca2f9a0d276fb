// Where a top-level window opens and how it fits the screen: over the window it was opened
// from (or, for a window that asks for it, in the middle of the screen), not wherever the window
// system puts a new window (the screen's corner without a window manager), and whole on a small
// or scaled screen.
#pragma once

#include <QSize>
#include <functional>
#include <utility>
#include <vector>

class QBoxLayout;
class QPoint;
class QRect;
class QScrollArea;
class QWidget;

namespace window_placement {

// What the window system's title bar and borders add to a window, as long as neither the window
// nor its owner has a frame to measure (and what fit_to_screen leaves of the free area for them).
inline constexpr QSize kFrameExtra(16, 48);

// Moves `window` so that it stands centred over its parent's top-level window, kept inside
// that screen's free area (its frame counted). A window not shown yet is placed again as it is
// shown, at the size it is shown with, by its frame's position, and a last time once the window
// manager has framed it, with the frames as they then are (until then it counts the frame of the
// nearest window it was opened from that has one, else kFrameExtra). Nothing happens for a
// window without a parent.
void place_over_owner(QWidget* window);
// The same, clear of `keep` (a part at the left of the owner's window the teacher is to reach
// while the window is open, as the main window's panel of buttons its text names): where the
// centred window would cover it, it stands right of it, narrowed to the free area there (down to
// its least width).
void place_over_owner_clear_of(QWidget* window, const QWidget* keep);
// The same over `owner`'s window; place_on_screen when there is no owner or it is hidden.
void place_over(QWidget* window, const QWidget* owner);
// The screen form: the frame's top-left at the middle of the screen (its owner's, else the
// primary one) less half the window's size (left = half the screen's width less half the
// window's width, top likewise), kept inside the free area (its frame counted); placed again as
// it is shown as place_over_owner is.
void place_on_screen(QWidget* window);
// Places `window` over its owner, shows it and brings it to the front with the focus.
void show_over_owner(QWidget* window);
// Calls `then` once the window system shows `window` where it stands: exposed and, under a window
// manager, framed by it, so that a window placed over it is placed over its true frame from its
// first showing (one shown sooner is shown where the window was still to go, and jumps). At once
// for a window shown so already; on a platform that draws no frames once it is exposed; at the
// latest after three seconds. Nothing is called for a window gone before then.
void when_shown_framed(QWidget* window, std::function<void()> then);
// Caps the window's size, and its minimum and maximum sizes, to the free area of its screen (or
// the primary screen), so that a window drawn for a large screen stays whole on a small or
// scaled one (1366x768 at 125 %). A screen large enough changes nothing.
void fit_to_screen(QWidget* window);
// Whether a scroll_when_short area scrolls sideways too: never (the area is as wide as its
// content needs, so the window is), or in a window narrower than the content needs (the area
// asks that width only as far as the screen's free area has the room for its window, as
// fit_to_screen caps it: on a screen too narrow the window is as wide as the screen lets it be).
enum class Sideways { Never, WhenNarrow };
// A frameless scroll area over the window's own background, holding `content` (built whole
// before): in a window shorter than the content needs, the content scrolls up and down; in one
// large enough it stands as it would without the area. While it scrolls up and down, the area is
// as wide as the content needs beside the scroll bar (where the screen has the room), so it never
// scrolls sideways by the scroll bar's width. Put a window's action buttons outside it, so they
// stay in sight.
QScrollArea* scroll_when_short(QWidget* content, QWidget* parent = nullptr, Sideways sideways = Sideways::Never);
// Moves `parts` (widgets of `area`'s content, each in a box layout: the action strips at the foot of
// a window's columns) into `bar` (a widget with a box layout standing under `area`, outside it) in a
// window too small to show the content whole (a 1024x768 screen at 150 %), so that they stand whole
// in sight there as the window opens and however far the content scrolls; and back to their places
// once the window is large enough. `bar` is shown only while it holds them; where the content fits,
// the window looks as it would without it.
void lift_when_small(QScrollArea* area, QWidget* bar, const std::vector<QWidget*>& parts);
// Keeps the foot of each of `columns` (widgets of `area`'s content standing side by side and as
// tall as the content, each laid out by a box layout whose list, its stretching item, may give up
// height) in the view as the window opens: in a view lower than the content (a 1024x768 screen at
// 150 %, where another column needs the height), the column ends at the view's foot, its list
// the shorter, so that the controls under the list stand whole in sight, none cut by the view's
// foot; in a view high enough, nothing changes. A list never gets less than its least height.
void keep_column_feet_in_sight(QScrollArea* area, const std::vector<QWidget*>& columns);
// A frameless area over the window's own background holding `row` (a row of controls, built
// whole before): as wide as the row wants where the window has the room, as if the area were not
// there; in a narrower window (a 1024x768 screen at 150 %) the row scrolls sideways, each control
// whole, and the scroll bar then takes its room below the row. Put the buttons that must stay in
// sight beside it.
QScrollArea* scroll_when_narrow(QWidget* row, QWidget* parent = nullptr);
// A frameless area over the window's own background holding `heading` (a row of column headings
// built whole before, standing over `leader`'s content and as wide): it shows no scroll bar of its
// own and scrolls sideways with `leader`, so that each heading stays over its column in a window
// narrower than the columns; its view is as wide as `leader`'s (beside `leader`'s scroll bar).
QScrollArea* scroll_with(QWidget* heading, QScrollArea* leader, QWidget* parent = nullptr);
// Keeps the columns of `area`'s content (side by side, left to right) whole or wholly out of its
// view as the window opens: in a view narrower than the columns (a 1024x768 screen at 150 %), the
// column its right edge would cut, its start in sight and its end past the edge (a heading read in
// part: "출제" for "출제방식"), stands just past that edge, reached by scrolling as the columns after
// it are. `spans` gives each column's left and right edge across the content (its right edge one
// past its last pixel) as the columns stand with no room given; `give_room` puts `room` pixels
// before column `column` and takes back any room given before another (column -1: none). Asked
// whenever the view's width changes.
void keep_columns_whole_at_edge(QScrollArea* area, std::function<std::vector<std::pair<int, int>>()> spans,
                                std::function<void(int column, int room)> give_room);
// Lets `layout` (a column of controls of fixed heights, its spacing and margins set) close up in a
// widget lower than it needs (a 1024x768 screen at 150 %): its spacing, then its margins at the top
// and the foot, shrink, down to `least`, so that every control stays whole; in a widget high enough
// it keeps them.
void close_up_when_short(QBoxLayout* layout, int least);
// The free area of the screen at the global point `at` (the primary screen's where no screen
// holds it), or the area a test stands in for the screen; empty when there is no screen.
QRect free_area_at(const QPoint& at);
// Tests stand a smaller screen in for the real one in fit_to_screen and the placements (the
// area is then both the screen and its free area); an empty rectangle gives the real one back.
void set_free_area_for_tests(const QRect& area);

}  // namespace window_placement
