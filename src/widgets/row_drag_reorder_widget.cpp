/*
 * Connects row handles to a drag manager and scrolls the list while a drag nears its edges. A
 * bound handle's left press, its motion during a drag and its left release are consumed here and
 * passed to the subclass's _on_start, _on_motion and _on_drop. The subclass feeds
 * update_autoscroll the pointer's global row; a direction is picked from the edge band and a
 * repeating timer moves the vertical scroll bar until the direction is zero. A drop-bar frame is
 * made once on request and shown or hidden between drags.
 */
#include "widgets/row_drag_reorder_widget.h"

#include <QFrame>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

RowDragReorder::RowDragReorder(QScrollArea* area, QObject* parent) : QObject(parent), area_(area) {
    autoscroll_timer_.setInterval(kAutoscrollIntervalMs);
    connect(&autoscroll_timer_, &QTimer::timeout, this, [this] { autoscroll_step(); });
}

RowDragReorder::~RowDragReorder() { stop_autoscroll(); }

QScrollArea* RowDragReorder::scroll_area() const { return area_; }

void RowDragReorder::start_autoscroll(int direction) {
    // A repeated call with the running direction leaves the timer alone, so a pointer resting in
    // the band neither restarts the tick nor steps twice.
    if (direction == autoscroll_direction_ && autoscroll_timer_.isActive()) return;
    autoscroll_direction_ = direction;
    if (direction == 0) {
        stop_autoscroll();
        return;
    }
    // Unless the first step waits for the tick, the list moves at once when the pointer enters the
    // band.
    if (!first_step_on_tick_) autoscroll_step();
    autoscroll_timer_.start();
}

void RowDragReorder::stop_autoscroll() {
    autoscroll_direction_ = 0;
    autoscroll_timer_.stop();
}

void RowDragReorder::autoscroll_step() {
    if (autoscroll_direction_ == 0 || !area_) {
        autoscroll_timer_.stop();
        return;
    }
    QScrollBar* bar = area_->verticalScrollBar();
    // Each tick moves direction × 2 single steps: with a single step of 20, that is 40 pixels
    // every 20 ms. The scroll bar keeps the value within its range.
    bar->setValue(bar->value() + autoscroll_direction_ * kAutoscrollUnits * bar->singleStep());
}

int RowDragReorder::edge_direction(int y, int height) const {
    if (!area_) return 0;
    const QScrollBar* bar = area_->verticalScrollBar();
    // The band is strict: in a 300-pixel view, y 0..23 scrolls up and y 277..299 scrolls down,
    // each only while the bar has room that way; y 24 gives 0.
    if (y < kAutoscrollEdgePx) return bar->value() > bar->minimum() ? -1 : 0;
    if (y > height - kAutoscrollEdgePx) return bar->value() < bar->maximum() ? 1 : 0;
    return 0;
}

void RowDragReorder::update_autoscroll(int global_y) {
    if (!area_) return;
    const QWidget* view = area_->viewport();
    // Subtracting the viewport's global top turns the global row into a y inside the viewport.
    const int dir = edge_direction(global_y - view->mapToGlobal(QPoint(0, 0)).y(), view->height());
    if (dir == 0) stop_autoscroll();
    else start_autoscroll(dir);
}

QFrame* RowDragReorder::drop_bar() const { return drop_bar_; }

bool RowDragReorder::drop_bar_visible() const { return drop_bar_ && drop_bar_->isVisible(); }

QFrame* RowDragReorder::make_drop_bar(QWidget* parent, const QString& object_name, const QString& style) {
    // Made only once; later calls return the existing bar and ignore their arguments.
    if (!drop_bar_) {
        drop_bar_ = new QFrame(parent);
        drop_bar_->setObjectName(object_name);
        drop_bar_->setStyleSheet(style);
        drop_bar_->hide();
    }
    return drop_bar_;
}

void RowDragReorder::show_drop_bar(const QRect& geometry) {
    if (!drop_bar_) return;
    drop_bar_->setGeometry(geometry);
    drop_bar_->show();
    drop_bar_->raise();
}

void RowDragReorder::hide_drop_bar() {
    if (drop_bar_) drop_bar_->hide();
}

void RowDragReorder::bind_row_handle(QWidget* handle, int index) {
    if (!handle) return;
    handle->setCursor(Qt::SizeVerCursor);
    // Removing first keeps one installation when a handle is bound again; rebinding just updates
    // its index.
    handle->removeEventFilter(this);
    handle->installEventFilter(this);
    const bool known = handles_.count(handle) > 0;
    handles_[handle] = index;
    // The destroyed hook is connected only the first time a handle is seen.
    if (!known) connect(handle, &QObject::destroyed, this, [this](QObject* o) { handles_.erase(o); });
}

void RowDragReorder::unbind_row_handles() {
    for (const auto& [handle, index] : handles_) handle->removeEventFilter(this);
    handles_.clear();
}

bool RowDragReorder::eventFilter(QObject* watched, QEvent* event) {
    const auto it = handles_.find(watched);
    if (it == handles_.end()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) break;
            // Returning true consumes the event, so the handle itself never sees a drag's press,
            // motion or release.
            _on_start(it->second, e->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseMove: {
            if (!drag_active()) break;
            _on_motion(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            _on_drop();
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
