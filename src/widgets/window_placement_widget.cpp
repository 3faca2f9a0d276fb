#include "widgets/window_placement_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

namespace window_placement {

namespace {
// nothing to destroy: kept as it is at exit()
static_assert(std::is_trivially_destructible_v<QRect>);

QRect& free_area_for_tests() {
    static QRect area;
    return area;
}

// The screen `window` stands on (the primary screen when it has none); none without a screen.
const QScreen* screen_of(const QWidget* window) {
    const QScreen* screen = window ? window->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The free area of the screen `window` stands on, or the one a test stands in for it; empty
// when there is no screen.
QRect free_area(const QWidget* window) {
    if (!free_area_for_tests().isEmpty()) return free_area_for_tests();
    const QScreen* screen = screen_of(window);
    return screen ? screen->availableGeometry() : QRect();
}

// The whole screen `window` stands on, or the area a test stands in for it.
QRect screen_area(const QWidget* window) {
    if (!free_area_for_tests().isEmpty()) return free_area_for_tests();
    const QScreen* screen = screen_of(window);
    return screen ? screen->geometry() : QRect();
}

// The window `window` was opened from, if any.
const QWidget* owner_of(const QWidget* window) {
    return window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

// The frame the window system has given `window`, as the window system reports it now (the
// widget's own frame geometry may lag behind); none before it has framed it (not shown yet, or
// shown and not framed yet by the window manager), and none on the offscreen platform, which
// draws no frames (the margins it reports are no window manager's; the allowance stands in).
// None either while the window manager is still building the frame: on X11 a window reparented
// into a frame not yet grown around it (openbox makes it 1x1 first) and not yet told its frame's
// extents is reported with margins below zero (0,0,-499,-299 for a 500x300 dialog), and a window
// placed by that frame stood off its owner's centre, partly off the screen.
std::optional<QMargins> own_frame(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (!handle || QGuiApplication::platformName() == u"offscreen") return std::nullopt;
    const QMargins frame = handle->frameMargins();
    if (frame.isNull() || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return std::nullopt;
    return frame;
}

// Whether `window` stands where the window system shows it: exposed, and framed where the
// platform draws frames.
bool shown_framed(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->isExposed()) return false;
    return QGuiApplication::platformName() == u"offscreen" || own_frame(window).has_value();
}

// How long a placement waits for the window manager to frame a window (a window system that
// draws no frames, or never tells, leaves the placement as it is then).
constexpr int kWaitForFrameMs = 3000;

// What the frame adds to `window`: its own, or, until it has one, that of the nearest window it
// was opened from that has one (framed by the same window manager), else the allowance.
QSize frame_extra(const QWidget* window) {
    for (const QWidget* w = window; w; w = owner_of(w))
        if (const std::optional<QMargins> m = own_frame(w)) return {m->left() + m->right(), m->top() + m->bottom()};
    return kFrameExtra;
}

// Where a window is to stand: centred over its owner's frame, or, in the screen form, with its
// frame's top-left at the middle of the screen less half the window's size.
enum class Form { OverOwner, Screen };
struct Spot {
    QPointer<const QWidget> owner;  // the window to centre over; in the screen form, whose screen
    Form form = Form::OverOwner;
    QPointer<const QWidget> clear_of = {};  // a part at the owner's left to leave in sight
};

void put(QWidget* window, const Spot& spot);

// A window placed before it is shown is placed once more as it is shown, before the window
// system draws it: its layout has settled by then (a scroll_when_short area that scrolls widens
// it), and its frame, title bar included, is set where it is to stand. Until the window system
// has framed a window, a window resized after it was created has its position taken for its
// client area's (on X11 the title bar then stands above the point, above the free area at its
// top). Until the window manager has framed it, the frame counted is borrowed (its owner's, or
// the allowance), and its owner, shown a moment before, may not be framed yet either: once the
// window manager has framed it, it is placed a last time with the frames as they are, so a
// window centred over its owner stands at the true centre. Until the window manager has moved
// it there, the window stands, for the windows placed over it, where it was asked to go (what
// the window system reports of it before then is where it stood before).
class PlaceOnShow : public QObject {
public:
    explicit PlaceOnShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    void set(const Spot& spot) { spot_ = spot; }
    // where its frame's top-left was last asked to go, while the window system has not put it there
    std::optional<QPoint> asked() const { return asked_; }
    void asked_to(QPoint at) { asked_ = at; }
    bool done() const { return stage_ == Stage::Done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(parent());
        switch (stage_) {
        case Stage::NotShown:
            if (watched == window && event->type() == QEvent::Show) on_show(window);
            return false;
        case Stage::Putting:  // the events of its own move
        case Stage::Done:
            return false;
        case Stage::Unframed:
        case Stage::Framed:
            break;
        }
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            if (stage_ == Stage::Unframed) on_maybe_framed(window);
            else if (handle_ && asked_ && handle_->framePosition() == *asked_) finish();  // moved there
            break;
        default:
            break;
        }
        return false;
    }

private:
    enum class Stage {
        NotShown,  // placed again as it is shown
        Unframed,  // shown: placed again once the window manager has framed it
        Framed,    // placed with its frame: done once the window system has put it there
        Putting,   // being moved by put(): the events of that move are not followed
        Done,
    };

    void on_show(QWidget* window) {
        stage_ = Stage::Unframed;
        if (QLayout* layout = window->layout()) layout->activate();  // a change of size still pending
        put_again(window);
        handle_ = window->windowHandle();
        if (handle_) handle_->installEventFilter(this);
        QTimer::singleShot(kWaitForFrameMs, this, [this] { finish(); });
        on_maybe_framed(window);
    }
    void on_maybe_framed(QWidget* window) {
        if (!handle_ || handle_->frameMargins().isNull()) return;
        stage_ = Stage::Framed;
        put_again(window);
        if (!asked_ || handle_->framePosition() == *asked_) finish();
    }
    void put_again(QWidget* window) {
        const Stage stage = std::exchange(stage_, Stage::Putting);
        put(window, spot_);
        stage_ = stage;
    }
    void finish() {
        if (stage_ == Stage::Done) return;
        stage_ = Stage::Done;
        asked_.reset();
        parent()->removeEventFilter(this);
        if (handle_) handle_->removeEventFilter(this);
        deleteLater();
    }

    Spot spot_;
    QPointer<QWindow> handle_;
    std::optional<QPoint> asked_;
    Stage stage_ = Stage::NotShown;
};

// Calls its function once its window is shown framed (when_shown_framed).
class WhenShownFramed : public QObject {
public:
    WhenShownFramed(QWidget* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
        window->installEventFilter(this);
        QTimer::singleShot(kWaitForFrameMs, this, [this] { fire(); });
        watch_handle();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            watch_handle();
            if (shown_framed(static_cast<QWidget*>(parent()))) fire();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watch_handle() {
        QWindow* handle = static_cast<QWidget*>(parent())->windowHandle();
        if (handle && handle != handle_) {
            handle_ = handle;
            handle->installEventFilter(this);
        }
    }
    void fire() {
        if (!then_) return;
        const std::function<void()> then = std::exchange(then_, {});
        parent()->removeEventFilter(this);
        if (handle_) handle_->removeEventFilter(this);
        deleteLater();
        then();
    }
    std::function<void()> then_;
    QPointer<QWindow> handle_;
};

// The placement of `window` that is still settling, if any.
PlaceOnShow* settling(const QWidget* window) {
    for (QObject* child : window->children())
        if (auto* p = dynamic_cast<PlaceOnShow*>(child); p && !p->done()) return p;
    return nullptr;
}

// What `window` covers, its frame counted: while its placement settles, where it was asked to
// go; before it is framed, its position (where its frame goes) and its size with the frame it
// will have.
QRect framed_rect(const QWidget* window) {
    const QSize framed = window->size() + frame_extra(window);
    if (const PlaceOnShow* p = settling(window); p && p->asked()) return QRect(*p->asked(), framed);
    if (own_frame(window)) return window->windowHandle()->frameGeometry();
    return QRect(window->pos(), framed);
}

// Moves `window` to `spot`, kept inside the free area with its frame counted, and sets its frame's
// top-left there, so the window system puts the frame, title bar included, there. The owner is
// measured as it stands now. Nothing happens when the owner to centre over is gone.
void put(QWidget* window, const Spot& spot) {
    if (spot.form == Form::OverOwner && !spot.owner) return;
    const QWidget* on = spot.owner ? spot.owner.data() : window;
    const QRect free = free_area(on);
    QSize size = window->size();
    QSize framed = size + frame_extra(window);
    QPoint at;
    if (spot.form == Form::Screen) {
        const QRect screen = screen_area(on);
        at = QPoint(screen.x() + screen.width() / 2 - size.width() / 2, screen.y() + screen.height() / 2 - size.height() / 2);
    } else {
        const QRect over = framed_rect(on);
        at = QPoint(over.center().x() - framed.width() / 2, over.center().y() - framed.height() / 2);
    }
    // right of the part to leave in sight, a few pixels apart (a scaled screen rounds), where
    // centred it would cover it; narrowed to the free area right of it, down to its least width
    if (const QWidget* keep = spot.clear_of; keep && keep->isVisible() && !free.isEmpty()) {
        const QRect part(keep->mapToGlobal(QPoint(0, 0)), keep->size());
        if (QRect(at, framed).intersects(part)) {
            at.setX(part.right() + 1 + 4);
            const int room = free.right() + 1 - at.x() - (framed.width() - size.width());
            if (room < size.width()) {
                window->resize(std::max(room, window->minimumWidth()), size.height());
                size = window->size();
                framed = size + frame_extra(window);
            }
        }
    }
    if (!free.isEmpty()) {
        at.setX(qBound(free.left(), at.x(), std::max(free.left(), free.right() - framed.width() + 1)));
        at.setY(qBound(free.top(), at.y(), std::max(free.top(), free.bottom() - framed.height() + 1)));
    }
    // A window its window manager has framed is moved by its frame alone: moved by its client area
    // as well, it was shown a title bar's height lower for a few milliseconds, until the frame's
    // move put it back (a start-up dialog's last placement, in some starts).
    QWindow* handle = window->windowHandle();
    if (!handle || !own_frame(window)) window->move(at);
    if (handle) handle->setFramePosition(at);
    if (PlaceOnShow* p = settling(window)) p->asked_to(at);
}

// Moves `window` to `spot`; a window not shown yet is placed again as it is shown (and one still
// settling goes on to the new spot).
void place_at(QWidget* window, const Spot& spot) {
    PlaceOnShow* again = settling(window);
    if (!again && !window->isVisible()) again = new PlaceOnShow(window);
    if (again) again->set(spot);
    put(window, spot);
}

// Scrolls up and down: as wide as its content needs, and a scroll bar's width more while it is
// shorter than the content (so a window tall enough keeps the width it was drawn with, and a
// window that scrolls up and down does not scroll sideways by the scroll bar's width). When it
// scrolls sideways too, it asks that width only as far as the screen has the room for its window.
class ShortWindowScrollArea : public QScrollArea {
public:
    ShortWindowScrollArea(Sideways sideways, QWidget* parent) : QScrollArea(parent), sideways_(sideways) {}
    QSize minimumSizeHint() const override {
        const QSize hint = QScrollArea::minimumSizeHint();
        if (!widget()) return hint;
        int w = widget()->minimumSizeHint().width();
        if (scrolls()) w += verticalScrollBar()->sizeHint().width();
        if (sideways_ == Sideways::WhenNarrow) w = std::min(w, widest());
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
    // The widest it can stand with its window inside the screen's free area (fit_to_screen's room):
    // less what stands beside it in the window (once laid out; before, its window layout's margins).
    int widest() const {
        const QWidget* w = window();
        const QRect free = free_area(w);
        if (free.isEmpty() || w == this) return QWIDGETSIZE_MAX;
        int beside = 0;
        if (isVisible()) {
            beside = w->width() - width();
        } else if (const QLayout* l = parentWidget() ? parentWidget()->layout() : nullptr) {
            beside = l->contentsMargins().left() + l->contentsMargins().right();
        }
        return std::max(0, free.width() - kFrameExtra.width() - beside);
    }
    Sideways sideways_;
    bool scrolled_ = false;
};
// Holds a row: as wide as the row wants, no narrower than nothing, and as high as the row plus,
// while the row does not fit across, the scroll bar under it.
class NarrowWindowScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        const int bar = scrolls_ ? horizontalScrollBar()->sizeHint().height() : 0;
        return {widget()->sizeHint().width(), widget()->minimumSizeHint().height() + bar};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        follow_row();
    }
    // the row changed (a control added, a text longer): the area asks for its new size
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget() && e->type() == QEvent::LayoutRequest) {
            follow_row();
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, e);
    }

private:
    void follow_row() {
        if (const bool scrolls = widget() && width() < widget()->minimumSizeHint().width(); scrolls != scrolls_) {
            scrolls_ = scrolls;
            updateGeometry();
        }
    }
    bool scrolls_ = false;
};

// Scrolls sideways with its leader: its view as wide as the leader's, its scroll bars hidden.
class FollowingScrollArea : public QScrollArea {
public:
    FollowingScrollArea(QScrollArea* leader, QWidget* parent) : QScrollArea(parent), leader_(leader) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        leader->viewport()->installEventFilter(this);
        // either way: a control of the headings that takes the focus scrolls the columns with it
        connect(leader->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(), &QScrollBar::setValue);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, leader->horizontalScrollBar(), &QScrollBar::setValue);
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            if (leader_) horizontalScrollBar()->setValue(leader_->horizontalScrollBar()->value());
        });
    }
    QSize sizeHint() const override { return {widget() ? widget()->sizeHint().width() : 0, minimumSizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, widget() ? widget()->minimumSizeHint().height() : 0}; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        follow();
    }
    // a wheel turned over the headings scrolls the leader, as over its columns
    void wheelEvent(QWheelEvent* e) override {
        if (leader_) QCoreApplication::sendEvent(leader_->viewport(), e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (leader_ && watched == leader_->viewport() && e->type() == QEvent::Resize) follow();
        return QScrollArea::eventFilter(watched, e);
    }

private:
    // the view as wide as the leader's: what the leader's scroll bar takes beside its view is left free
    void follow() {
        if (!leader_) return;
        setViewportMargins(0, 0, std::max(0, width() - leader_->viewport()->width()), 0);
    }
    QPointer<QScrollArea> leader_;
};

// Closes up its column in a widget lower than the column needs (close_up_when_short): its
// spacing first, then its margins at the top and the foot.
class CloseUp : public QObject {
public:
    CloseUp(QBoxLayout* layout, int least)
        : QObject(layout->parentWidget()), layout_(layout), spacing_(layout->spacing()),
          margins_(layout->contentsMargins()), least_(least) {
        layout->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (layout_ && e->type() == QEvent::Resize) fit(static_cast<QWidget*>(watched)->height());
        return false;
    }

private:
    void fit(int height) {
        int gaps = -1;  // between the controls shown
        for (int i = 0; i < layout_->count(); ++i) gaps += !layout_->itemAt(i)->isEmpty();
        gaps = std::max(gaps, 0);
        const QMargins now = layout_->contentsMargins();
        // what the column needs with its own spacing and margins
        const int need = layout_->minimumSize().height() + (spacing_ - layout_->spacing()) * gaps +
                         (margins_.top() - now.top()) + (margins_.bottom() - now.bottom());
        int short_by = std::max(0, need - height);
        const int spacing = gaps ? std::max(least_, spacing_ - (short_by + gaps - 1) / gaps) : spacing_;
        short_by = std::max(0, short_by - (spacing_ - spacing) * gaps);
        const int top = std::max(std::min(least_, margins_.top()), margins_.top() - (short_by + 1) / 2);
        short_by = std::max(0, short_by - (margins_.top() - top));
        const int bottom = std::max(std::min(least_, margins_.bottom()), margins_.bottom() - short_by);
        if (spacing != layout_->spacing()) layout_->setSpacing(spacing);
        if (top != now.top() || bottom != now.bottom())
            layout_->setContentsMargins(now.left(), top, now.right(), bottom);
    }
    QPointer<QBoxLayout> layout_;
    int spacing_;       // its own
    QMargins margins_;  // its own
    int least_;
};

// The box layout under `top` that holds `w` (in `top` itself or in one nested in it), if any.
QBoxLayout* holding(QLayout* top, const QWidget* w) {
    if (!top) return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(top); box && box->indexOf(w) >= 0) return box;
    for (int i = 0; i < top->count(); ++i)
        if (QBoxLayout* box = holding(top->itemAt(i)->layout(), w)) return box;
    return nullptr;
}

// What follows a scroll area's size and its content's least size: `follow` runs once the
// layouts have settled after `sized` (the area, or its view) is shown or resized or the content
// asks for a new layout, and not while the layouts move what it moved.
class FollowsArea : public QObject {
public:
    FollowsArea(QScrollArea* area, QWidget* sized) : QObject(area), area_(area) {
        sized->installEventFilter(this);
        if (area->widget()) area->widget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool content = area_ && watched == area_->widget();
        if (e->type() == QEvent::Show || e->type() == QEvent::Resize || (content && e->type() == QEvent::LayoutRequest))
            if (!pending_) {
                pending_ = true;
                QMetaObject::invokeMethod(this, [this] {
                    pending_ = false;
                    follow();
                }, Qt::QueuedConnection);
            }
        return false;
    }
    virtual void follow() = 0;
    QPointer<QScrollArea> area_;

private:
    bool pending_ = false;
};

// Moves its parts between their places in the content and the bar under the area
// (lift_when_small), as the area's size and the content's least size change.
class LiftWhenSmall : public FollowsArea {
public:
    LiftWhenSmall(QScrollArea* area, QWidget* bar, const std::vector<QWidget*>& parts) : FollowsArea(area, area), bar_(bar) {
        for (QWidget* part : parts)
            if (QBoxLayout* layout = part->parentWidget() ? holding(part->parentWidget()->layout(), part) : nullptr)
                places_.push_back({part, layout, layout->indexOf(part)});
        bar_->hide();
    }

private:
    struct Place {
        QPointer<QWidget> part;
        QPointer<QBoxLayout> layout;
        int index;
    };
    void follow() override {
        QWidget* content = area_ ? area_->widget() : nullptr;
        if (!content || !bar_ || !area_->isVisible()) return;
        const QSize need = content->minimumSizeHint();
        if (!lifted_) {
            if (need.width() <= area_->width() && need.height() <= area_->height()) return;
            for (const Place& p : places_)
                if (p.part) bar_->layout()->addWidget(p.part);
            bar_->show();
            lifted_ = true;
            // what the parts add to the content's least size in their places
            content->layout()->activate();
            adds_ = need - content->minimumSizeHint();
            return;
        }
        // the room the area would have without the bar under it
        const QSize room(area_->width(), bar_->geometry().bottom() - area_->geometry().top() + 1);
        const QSize whole = need + adds_;
        if (whole.width() > room.width() || whole.height() > room.height()) return;
        for (const Place& p : places_)
            if (p.part && p.layout) p.layout->insertWidget(p.index, p.part);
        bar_->hide();
        lifted_ = false;
    }
    QPointer<QWidget> bar_;
    std::vector<Place> places_;
    QSize adds_;
    bool lifted_ = false;
};

// See keep_column_feet_in_sight: a spacer of its own at each column's end takes the height by
// which the content stands past the view's foot (what another column needs), so the column's
// list gives it up and what stands under the list ends that much higher, at the view's foot.
class ColumnFeetInSight : public FollowsArea {
public:
    ColumnFeetInSight(QScrollArea* area, const std::vector<QWidget*>& columns) : FollowsArea(area, area->viewport()) {
        for (QWidget* column : columns)
            if (auto* layout = column ? qobject_cast<QBoxLayout*>(column->layout()) : nullptr) {
                auto* spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
                layout->addSpacerItem(spacer);  // an empty item: no spacing before it
                feet_.push_back({column, layout, spacer});
            }
    }

private:
    struct Foot {
        QPointer<QWidget> column;
        QPointer<QBoxLayout> layout;
        QSpacerItem* spacer;  // the layout's
    };
    void follow() override {
        const QWidget* content = area_ ? area_->widget() : nullptr;
        if (!content) return;
        const int past = std::max(0, content->height() - area_->viewport()->height());
        for (const Foot& f : feet_) {
            if (!f.column || !f.layout) continue;
            const int now = f.spacer->sizeHint().height();
            // no more than the column has beyond its least height, so that it never asks the
            // content for more height (which would stand the content further past the foot)
            const int spare = f.column->height() - (f.column->minimumSizeHint().height() - now);
            const int want = std::clamp(past, 0, std::max(0, spare));
            if (want == now) continue;
            f.spacer->changeSize(0, want, QSizePolicy::Minimum, QSizePolicy::Fixed);
            f.layout->invalidate();
        }
    }
    std::vector<Foot> feet_;
};

// See keep_columns_whole_at_edge: follows the width of the area's view.
class ColumnsWholeAtEdge : public QObject {
public:
    ColumnsWholeAtEdge(QScrollArea* area, std::function<std::vector<std::pair<int, int>>()> spans,
                       std::function<void(int, int)> give_room)
        : QObject(area), view_(area->viewport()), spans_(std::move(spans)), give_room_(std::move(give_room)) {
        view_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == view_ && e->type() == QEvent::Resize) follow(static_cast<QResizeEvent*>(e)->size().width());
        return false;
    }

private:
    void follow(int edge) {
        std::pair<int, int> given(-1, 0);
        const std::vector<std::pair<int, int>> spans = spans_();
        for (size_t i = 0; i < spans.size(); ++i)
            if (spans[i].first < edge && spans[i].second > edge) {
                given = {static_cast<int>(i), edge - spans[i].first};
                break;
            }
        if (given == given_) return;
        given_ = given;
        give_room_(given.first, given.second);
    }
    QWidget* view_;
    std::function<std::vector<std::pair<int, int>>()> spans_;
    std::function<void(int, int)> give_room_;
    std::pair<int, int> given_{-1, 0};
};

// The area's look for both forms: no frame, the window's own background through it.
void show_through(QScrollArea* area, QWidget* content) {
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    // setWidget fills the content's background: what it did before is kept, so the window's own
    // background shows through as it did without the area
    const bool fills = content->autoFillBackground();
    area->setWidget(content);
    content->setAutoFillBackground(fills);
}
}  // namespace

void place_over(QWidget* window, const QWidget* owner) {
    if (!window) return;
    const QWidget* top = owner ? owner->window() : nullptr;
    if (!top || !top->isVisible()) return place_on_screen(window);
    place_at(window, {top, Form::OverOwner});
}

void place_over_owner(QWidget* window) {
    // an owner not shown yet stands where it will be shown
    if (window && window->parentWidget()) place_at(window, {owner_of(window), Form::OverOwner});
}

void place_over_owner_clear_of(QWidget* window, const QWidget* keep) {
    if (window && window->parentWidget()) place_at(window, {owner_of(window), Form::OverOwner, keep});
}

void place_on_screen(QWidget* window) {
    if (window) place_at(window, {owner_of(window), Form::Screen});
}

void when_shown_framed(QWidget* window, std::function<void()> then) {
    if (!window || !then) return;
    if (shown_framed(window)) return then();
    new WhenShownFramed(window, std::move(then));
}

void show_over_owner(QWidget* window) {
    place_over_owner(window);
    window->show();
    window->raise();
    window->activateWindow();
}

QScrollArea* scroll_when_short(QWidget* content, QWidget* parent, Sideways sideways) {
    auto* area = new ShortWindowScrollArea(sideways, parent);
    if (sideways == Sideways::Never) area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    show_through(area, content);
    return area;
}

QScrollArea* scroll_when_narrow(QWidget* row, QWidget* parent) {
    auto* area = new NarrowWindowScrollArea(parent);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    show_through(area, row);
    return area;
}

QScrollArea* scroll_with(QWidget* heading, QScrollArea* leader, QWidget* parent) {
    auto* area = new FollowingScrollArea(leader, parent);
    show_through(area, heading);
    return area;
}

void lift_when_small(QScrollArea* area, QWidget* bar, const std::vector<QWidget*>& parts) {
    if (area && bar && bar->layout()) new LiftWhenSmall(area, bar, parts);
}

void keep_column_feet_in_sight(QScrollArea* area, const std::vector<QWidget*>& columns) {
    if (area && area->widget()) new ColumnFeetInSight(area, columns);
}

void keep_columns_whole_at_edge(QScrollArea* area, std::function<std::vector<std::pair<int, int>>()> spans,
                                std::function<void(int column, int room)> give_room) {
    if (area && spans && give_room) new ColumnsWholeAtEdge(area, std::move(spans), std::move(give_room));
}

void close_up_when_short(QBoxLayout* layout, int least) {
    if (layout && layout->parentWidget()) new CloseUp(layout, least);
}

void set_free_area_for_tests(const QRect& area) { free_area_for_tests() = area; }

QRect free_area_at(const QPoint& at) {
    if (!free_area_for_tests().isEmpty()) return free_area_for_tests();
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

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
