// Tooltips: `ToolTip`, shown on demand at a screen point (the table's cell tooltip), and
// `ToolTip유형설명`, shown after the pointer rests on a widget. Both close by themselves
// after 15 seconds.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace testing_support {
struct ToolTip유형설명Parts;
}

class QLabel;
class QObject;
class QTimer;
class QWidget;

namespace tooltip_look {
// The tooltip window: black on #ffffe0, 1-pixel border, UI font at 13 (macOS, Windows) or
// 12, lines wrapped at 650 pixels. `side_padding` adds room left and right of the text.
QLabel* make_tip_window(const QString& text, const QString& font_family, int side_padding);
// Where a tip window of `size` stands for the pointer at `pointer` (a screen point) in the free
// area `area`: `offset` right of and below the pointer; where the area has no room for it there,
// as far left of the pointer (or above it) as a standard tooltip moves; then kept inside the area.
QPoint tip_position(const QSize& size, const QPoint& pointer, const QPoint& offset, const QRect& area);
// Every tip window of the program is placed here, as it is shown: sized to the free area of the
// screen the pointer is on (a tip wider than the area wraps its text at the area's width; one
// taller shows the text that fits, ending in "…") and moved to tip_position.
void place_tip(QWidget* tip, const QPoint& pointer, const QPoint& offset);
// Opens a tip window into `tip` at `offset` from the pointer at `pointer` (place_tip), unless one
// is open there already or the text is empty; false when none was opened. The tip window closes
// when another window of the program (not a menu, drop-down list or tip) opens while it shows.
bool open_tip(QPointer<QLabel>& tip, const QString& text, const QString& font_family, int side_padding,
              const QPoint& pointer, const QPoint& offset);
// Closes the tip window of `tip`, if any.
void close_tip(QPointer<QLabel>& tip);
inline constexpr int kAutoHideMs = 15000;
}  // namespace tooltip_look

class ToolTip {
public:
    ToolTip();
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    // Opens 20 pixels right of and below the pointer at (x, y) (left of it or above it where the
    // screen has no room there) unless one is open or the text is empty.
    void show_tip(const QString& text, int x, int y);
    void hide_tip();
    void cleanup() { hide_tip(); }

    bool is_shown() const;
    QLabel* window() const { return tip_window.data(); }
    // the tip's font family (the appearance's UI family until set)
    void set_default_font(const QString& family) { default_font = family; }

private:
    QPointer<QLabel> tip_window;
    QString default_font;
    std::unique_ptr<QTimer> auto_hide_;
};

class ToolTip유형설명 {
public:
    // Binds the widget's pointer enter to schedule, and leave and a wheel turned over it (which
    // scrolls it away from the pointer) to cancel.
    ToolTip유형설명(QWidget* widget, QString text, QString default_font = QStringLiteral("Arial"), int delay_ms = 500);
    ~ToolTip유형설명();
    ToolTip유형설명(const ToolTip유형설명&) = delete;
    ToolTip유형설명& operator=(const ToolTip유형설명&) = delete;

    void schedule(const QPoint& global_pos);  // pointer entered at this screen point
    void cancel();                            // pointer left
    void enter();                             // the delay has passed: 20 pixels from the entry point
    // Its corner at (x, y), as far as the screen has the room.
    void show_tip(const QString& text, int x, int y);
    void hide_tip();
    // Cancels the show timer, hides, and unbinds enter and leave.
    void cleanup();
    // Binds enter and leave again (after cleanup).
    void rebind();

    bool is_shown() const;
    bool is_pending() const;
    bool is_bound() const { return bound_; }
    QLabel* window() const { return tip_window.data(); }

private:
    friend struct testing_support::ToolTip유형설명Parts;  // tests look at the bound widget and the text
    void open_at(const QString& text, const QPoint& pointer, const QPoint& offset);

    QPointer<QWidget> widget;
    QString tip_text;
    QString default_font;
    int delay;
    QPointer<QLabel> tip_window;
    class HoverFilter;
    std::unique_ptr<QTimer> schedule_timer_;
    std::unique_ptr<QTimer> auto_hide_;
    std::unique_ptr<HoverFilter> filter_;
    std::optional<QPoint> entry_pos_;
    bool bound_ = false;
};
