#include "widgets/window_placement_widget.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace window_placement {

namespace {
QRect& free_area_for_tests() {
    static QRect area;
    return area;
}

// The free area of the screen `window` stands on (the primary screen's when it has none), or
// the one a test stands in for it; empty when there is no screen.
QRect free_area(const QWidget* window) {
    if (!free_area_for_tests().isEmpty()) return free_area_for_tests();
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The size of `window` with its frame.
QSize framed_size(const QWidget* window) {
    const QSize framed = window->frameGeometry().size();
    if (window->testAttribute(Qt::WA_WState_Created) && framed != window->size()) return framed;
    return window->size() + kFrameExtra;
}

// Where the frame's top-left goes for a window of `framed` size (its frame counted) to stand
// centred over `over`, kept inside `free`.
QPoint frame_top_left(const QSize& framed, const QRect& over, const QRect& free) {
    QPoint top_left(over.center().x() - framed.width() / 2, over.center().y() - framed.height() / 2);
    if (!free.isEmpty()) {
        top_left.setX(qBound(free.left(), top_left.x(), std::max(free.left(), free.right() - framed.width() + 1)));
        top_left.setY(qBound(free.top(), top_left.y(), std::max(free.top(), free.bottom() - framed.height() + 1)));
    }
    return top_left;
}

// A window placed before it is shown is placed once more as it is shown, before the window
// system draws it: its layout has settled by then (a scroll_when_short area that scrolls widens
// it), and its frame, title bar included, is set where it is to stand, with the frame counted as
// it was when placed. Until the window system has framed a window, a window resized after it
// was created has its position taken for its client area's (on X11 the title bar then stands
// above the point, above the free area at its top).
class PlaceOnShow : public QObject {
public:
    explicit PlaceOnShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    void set(const QRect& over, const QRect& free, const QSize& frame) {
        over_ = over;
        free_ = free;
        frame_ = frame;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::Show) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (QLayout* layout = window->layout()) layout->activate();  // a change of size still pending
        const QPoint at = frame_top_left(window->size() + frame_, over_, free_);
        window->move(at);
        if (QWindow* handle = window->windowHandle()) handle->setFramePosition(at);
        window->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QRect over_, free_;
    QSize frame_;
};

// Moves `window` (its frame counted) to stand centred over `over`, kept inside `free`; a window
// not shown yet is placed again as it is shown.
void move_centred(QWidget* window, const QRect& over, const QRect& free) {
    const QSize framed = framed_size(window);
    window->move(frame_top_left(framed, over, free));
    if (window->isVisible()) return;
    PlaceOnShow* again = nullptr;
    for (QObject* child : window->children())
        if (!again) again = dynamic_cast<PlaceOnShow*>(child);
    if (!again) again = new PlaceOnShow(window);
    again->set(over, free, framed - window->size());
}

// Scrolls up and down only: as wide as its content needs, and a scroll bar's width more while
// it is shorter than the content (so a window tall enough keeps the width it was drawn with).
class ShortWindowScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize minimumSizeHint() const override {
        const QSize hint = QScrollArea::minimumSizeHint();
        if (!widget()) return hint;
        int w = widget()->minimumSizeHint().width();
        if (scrolls()) w += verticalScrollBar()->sizeHint().width();
        return {std::max(hint.width(), w), hint.height()};
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        if (scrolls() != scrolled_) {
            scrolled_ = !scrolled_;
            updateGeometry();
        }
    }

private:
    // before it is shown its height means nothing yet: the window opens with its own width
    bool scrolls() const { return isVisible() && widget() && widget()->minimumSizeHint().height() > height(); }
    bool scrolled_ = false;
};
}  // namespace

void place_over(QWidget* window, const QWidget* owner) {
    if (!window) return;
    const QWidget* top = owner ? owner->window() : nullptr;
    if (top && !top->isVisible()) top = nullptr;
    const QRect free = free_area(top ? top : window);
    move_centred(window, top ? top->frameGeometry() : free, free);
}

void place_over_owner(QWidget* window) {
    if (!window || !window->parentWidget()) return;
    // an owner not shown yet stands where it will be shown
    const QWidget* owner = window->parentWidget()->window();
    move_centred(window, owner->frameGeometry(), free_area(owner));
}

void show_over_owner(QWidget* window) {
    place_over_owner(window);
    window->show();
    window->raise();
    window->activateWindow();
}

QScrollArea* scroll_when_short(QWidget* content, QWidget* parent) {
    auto* area = new ShortWindowScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setWidget fills the content's background: what it did before is kept, so the window's own
    // background shows through as it did without the area
    const bool fills = content->autoFillBackground();
    area->setWidget(content);
    content->setAutoFillBackground(fills);
    return area;
}

void set_free_area_for_tests(const QRect& area) { free_area_for_tests() = area; }

void fit_to_screen(QWidget* window) {
    if (!window) return;
    const QRect free = free_area(window);
    // the window frame's title bar and borders take their share of the free area too
    const QSize room = free.size() - kFrameExtra;
    if (room.isEmpty()) return;
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    // a fixed size (maximum = minimum) shrinks with the minimum; an open maximum stays open
    if (window->maximumSize().width() > room.width() && window->maximumSize().width() < QWIDGETSIZE_MAX)
        window->setMaximumWidth(room.width());
    if (window->maximumSize().height() > room.height() && window->maximumSize().height() < QWIDGETSIZE_MAX)
        window->setMaximumHeight(room.height());
    window->resize(window->size().boundedTo(room));
}

}  // namespace window_placement
