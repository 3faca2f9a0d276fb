// The mechanics every row-drag reorder of a scrolled list shares: the "≡" handles bound to
// their row index (the press starts a drag, the motion follows it, the release ends it), and
// the autoscroll while the pointer stands near the list's top or bottom edge. A window's own
// manager derives from it and keeps what is its own: which row is under the pointer, the
// highlight and drop mark, and the new order it hands to its owner.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <map>

class QFrame;
class QRect;
class QScrollArea;
class QString;
class QWidget;

class RowDragReorder : public QObject {
    Q_OBJECT
public:
    static constexpr int kAutoscrollEdgePx = 24;      // px from the view's edge that scroll
    static constexpr int kAutoscrollUnits = 2;        // single steps of the bar per tick
    static constexpr int kAutoscrollIntervalMs = 20;  // the tick

    explicit RowDragReorder(QScrollArea* area, QObject* parent = nullptr);
    ~RowDragReorder() override;

    // -1 up, +1 down, 0 none
    int autoscroll_direction() const { return autoscroll_direction_; }

    // A new direction starts the tick (and scrolls one step at once, unless the manager
    // asked for the first step on the tick); 0 stops.
    void start_autoscroll(int direction);
    void stop_autoscroll();
    void autoscroll_step();
    // The direction for a pointer at global row `global_y`, then started or stopped.
    void update_autoscroll(int global_y);

    // The steps of a drag, called by the bound handles' events (tests call them too); global
    // positions. The release ends the drag, the owner gets the new order.
    virtual void _on_start(int index, QPoint global) = 0;
    virtual void _on_motion(QPoint global) = 0;
    virtual void _on_drop() = 0;

    // The drop mark (null until the manager makes it).
    QFrame* drop_bar() const;
    bool drop_bar_visible() const;

protected:
    // The drop mark: a bar in `parent` (the list's inner widget) with the manager's object name
    // and style, made once and hidden; then placed and shown over the rows, hidden between drags.
    QFrame* make_drop_bar(QWidget* parent, const QString& object_name, const QString& style);
    void show_drop_bar(const QRect& geometry);
    void hide_drop_bar();

    // Between the press and the release: only then does a motion reach `_on_motion`.
    virtual bool drag_active() const = 0;

    // The edge rule for a pointer `y` px below the view's top in a view `height` px high:
    // within the edge band, and only where the list has room to scroll that way.
    virtual int edge_direction(int y, int height) const;

    // The handle's cursor and events; a handle forgets itself when it is destroyed.
    void bind_row_handle(QWidget* handle, int index);
    void unbind_row_handles();

    QScrollArea* scroll_area() const;
    // The type-order dialog's list takes its first step on the tick: its rows stay where the
    // pointer found them until the tick.
    void set_first_step_on_tick(bool on_tick) { first_step_on_tick_ = on_tick; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QScrollArea> area_;
    QPointer<QFrame> drop_bar_;
    std::map<QObject*, int> handles_;
    QTimer autoscroll_timer_;
    int autoscroll_direction_ = 0;
    bool first_step_on_tick_ = false;
};
