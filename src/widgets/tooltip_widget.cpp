/*
 * Builds and places small top-level tip windows, and drives two kinds of tooltip with them.
 * make_tip_window creates a self-deleting plain-text label; place_tip fits it into the free screen
 * area around the pointer, wrapping or cutting its text as needed. open_tip combines the two and
 * attaches a watcher that closes the tip when another program window is shown. ToolTip opens on
 * request, while ToolTip유형설명 watches a widget's enter, leave and wheel events and opens after a
 * single-shot delay. Each holds its tip in a QPointer and hides it with a 15-second single-shot
 * timer.
 */
#include "widgets/tooltip_widget.h"

#include "widgets/appearance_widget.h"
#include "widgets/window_placement_widget.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace tooltip_look {

namespace {
// Closes a tip window when another window of the program opens over it (a window, a dialog, a
// box): kept above every window, the tip would stay drawn over the new one until it hid itself.
// Menus, drop-down lists and other tips open beside it and leave it.
class CloseWhenCovered : public QObject {
public:
    // Parented to the tip, so it is deleted with it; installed on the whole application so it sees
    // every widget's Show event.
    explicit CloseWhenCovered(QLabel* tip) : QObject(tip) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false here and below means no event is ever blocked.
        if (event->type() != QEvent::Show || !watched->isWidgetType() || watched == parent()) return false;
        const auto* w = static_cast<const QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && type != Qt::ToolTip && type != Qt::Popup) {
            // The filter is removed before closing, so it reacts at most once.
            qApp->removeEventFilter(this);
            static_cast<QWidget*>(parent())->close();
        }
        return false;
    }
};
}  // namespace

QLabel* make_tip_window(const QString& text, const QString& font_family, int side_padding) {
    auto* label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Deletes itself when closed; holders keep it in a QPointer, which then turns null.
    label->setAttribute(Qt::WA_DeleteOnClose);
    // Shows without taking focus from the window under the pointer.
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    // Plain text, so markup characters show as typed and cut_to_height can cut it character by
    // character.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f(font_family);
#if defined(__APPLE__) || defined(_WIN32)
    f.setPointSize(13);
#else
    f.setPointSize(12);
#endif
    f.setBold(false);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("QLabel { color: black; background-color: #ffffe0; border: 1px solid black;"
                                        " padding: 1px %1px 1px %1px; }")
                             .arg(1 + side_padding));
    label->setText(text);
    // wrap at 650 pixels: as wide as the longest line, at most 650
    const QFontMetrics fm(f);
    int widest = 0;
    for (const QString& line : text.split(u'\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    // With side_padding 0, extra is 6 and a wrapped tip is fixed at 656 pixels; with 5, extra is
    // 16 and the width 666.
    const int extra = 2 * (2 + side_padding) + 2;
    // A tip whose widest line fits stays unwrapped, and adjustSize sizes it to the text.
    if (widest > 650) {
        label->setWordWrap(true);
        label->setFixedWidth(650 + extra);
    }
    label->adjustSize();
    return label;
}

namespace {
// The height `label` takes at its width for its text.
int height_of(const QLabel* label) {
    // A wrapped label's height follows its current width; an unwrapped one takes its size hint.
    return label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
}

// Cuts the plain text of `label` to what fits in `height`, ending it in "…".
void cut_to_height(QLabel* label, int height) {
    const QString whole = label->text();
    const QString ellipsis = QStringLiteral("…");
    // Binary search over prefix lengths. For a 100-character text, a fitting 50 makes fits 50,
    // then a too-high 75 makes over 75, and so on until the two differ by 1. The empty prefix is
    // taken to fit without being measured.
    qsizetype fits = 0, over = whole.size();  // the longest start that fits lies in [fits, over)
    while (over - fits > 1) {
        const qsizetype mid = (fits + over) / 2;
        label->setText(whole.left(mid) + ellipsis);
        (height_of(label) <= height ? fits : over) = mid;
    }
    label->setText(whole.left(fits) + ellipsis);
}
}  // namespace

QPoint tip_position(const QSize& size, const QPoint& pointer, const QPoint& offset, const QRect& area) {
    int x = pointer.x() + offset.x();
    // Flipped to the pointer's other side when the right edge would be crossed: pointer x 1900,
    // offset 20, width 200 and an area ending at 1920 give x 1680 instead of 1920.
    if (x + size.width() > area.x() + area.width()) x = pointer.x() - offset.x() - size.width();
    int y = pointer.y() + offset.y();
    if (y + size.height() > area.y() + area.height()) y = pointer.y() - offset.y() - size.height();
    // The upper bound never falls below the area's left or top edge, so a tip larger than the area
    // is pinned to that edge and the clamp range is never inverted.
    x = std::clamp(x, area.x(), std::max(area.x(), area.x() + area.width() - size.width()));
    y = std::clamp(y, area.y(), std::max(area.y(), area.y() + area.height() - size.height()));
    return {x, y};
}

void place_tip(QWidget* tip, const QPoint& pointer, const QPoint& offset) {
    const QRect area = window_placement::free_area_at(pointer);
    // With no free area known, the tip simply goes to the offset point.
    if (area.isEmpty()) {
        tip->move(pointer + offset);
        return;
    }
    auto* label = qobject_cast<QLabel*>(tip);
    if (tip->width() > area.width()) {
        // wrapped at the area's width, as high as the text then needs
        if (label) label->setWordWrap(true);
        // Inner labels of a composite tip wrap too, and lose their minimum width so they can
        // shrink to the area.
        for (QLabel* inner : tip->findChildren<QLabel*>()) {
            inner->setWordWrap(true);
            inner->setMinimumWidth(0);
        }
        tip->setFixedWidth(area.width());
        tip->resize(area.width(), tip->hasHeightForWidth() ? tip->heightForWidth(area.width()) : tip->sizeHint().height());
    }
    if (tip->height() > area.height()) {
        // Only plain-text labels are cut at a character; other tips are just given the area's
        // height.
        if (label && label->textFormat() == Qt::PlainText) cut_to_height(label, area.height());
        tip->resize(tip->width(), std::min(area.height(), label ? height_of(label) : tip->height()));
    }
    tip->move(tip_position(tip->size(), pointer, offset, area));
}

bool open_tip(QPointer<QLabel>& tip, const QString& text, const QString& font_family, int side_padding,
              const QPoint& pointer, const QPoint& offset) {
    // While a tip shows, or when the text is empty, repeated calls open nothing.
    if ((tip && tip->isVisible()) || text.isEmpty()) return false;
    QLabel* win = nullptr;
    // A failure while building, placing or showing deletes the half-made window and returns false,
    // leaving tip unchanged.
    try {
        win = make_tip_window(text, font_family, side_padding);
        place_tip(win, pointer, offset);
        win->show();
        // Attached only after show, so the tip's own Show event has already passed.
        new CloseWhenCovered(win);
    } catch (...) {
        delete win;
        return false;
    }
    tip = win;
    return true;
}

void close_tip(QPointer<QLabel>& tip) {
    if (tip) {
        tip->close();
        // close deletes the window; clearing the pointer records that no tip is open.
        tip = nullptr;
    }
}

}  // namespace tooltip_look

// ---- ToolTip ---------------------------------------------------------------------------

ToolTip::ToolTip() : auto_hide_(std::make_unique<QTimer>()) {
    default_font = appearance::ui_font_family();
    auto_hide_->setSingleShot(true);
    QObject::connect(auto_hide_.get(), &QTimer::timeout, [this] { hide_tip(); });
}

ToolTip::~ToolTip() { hide_tip(); }

void ToolTip::show_tip(const QString& text, int x, int y) {
    // Auto-hide starts only when a tip actually opened, so a refused call leaves the running timer
    // as it was.
    if (tooltip_look::open_tip(tip_window, text, default_font, 0, QPoint(x, y), QPoint(20, 20)))
        auto_hide_->start(tooltip_look::kAutoHideMs);
}

bool ToolTip::is_shown() const { return tip_window && tip_window->isVisible(); }

void ToolTip::hide_tip() {
    auto_hide_->stop();
    tooltip_look::close_tip(tip_window);
}

// ---- ToolTip유형설명 ----------------------------------------------------------------------

class ToolTip유형설명::HoverFilter : public QObject {
public:
    explicit HoverFilter(ToolTip유형설명* owner) : owner_(owner) {}
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Enter) {
            auto* e = static_cast<QEnterEvent*>(ev);
            // Every enter restarts the delay from the new entry point.
            owner_->schedule(e->globalPosition().toPoint());
        } else if (ev->type() == QEvent::Leave || ev->type() == QEvent::Wheel) {
            // a wheel scrolls the widget away from under the pointer without a leave
            owner_->cancel();
        }
        // The base filter returns false, so the widget still receives all these events.
        return QObject::eventFilter(obj, ev);
    }

private:
    ToolTip유형설명* owner_;
};

// An empty font name falls back to Arial, the same as the default argument.
ToolTip유형설명::ToolTip유형설명(QWidget* w, QString text, QString font, int delay_ms)
    : widget(w),
      tip_text(std::move(text)),
      default_font(font.isEmpty() ? QStringLiteral("Arial") : std::move(font)),
      delay(delay_ms),
      schedule_timer_(std::make_unique<QTimer>()),
      auto_hide_(std::make_unique<QTimer>()),
      filter_(std::make_unique<HoverFilter>(this)) {
    schedule_timer_->setSingleShot(true);
    auto_hide_->setSingleShot(true);
    QObject::connect(schedule_timer_.get(), &QTimer::timeout, [this] { enter(); });
    QObject::connect(auto_hide_.get(), &QTimer::timeout, [this] { hide_tip(); });
    // Binds at once, so hovering works without any further call.
    rebind();
}

ToolTip유형설명::~ToolTip유형설명() {
    schedule_timer_->stop();
    hide_tip();
    // The QPointer is null if the widget was destroyed first, so the filter is removed only from a
    // live widget.
    if (widget && bound_) widget->removeEventFilter(filter_.get());
}

void ToolTip유형설명::rebind() {
    // bound_ keeps the filter from being installed twice.
    if (!widget || bound_) return;
    widget->installEventFilter(filter_.get());
    bound_ = true;
}

bool ToolTip유형설명::is_shown() const { return tip_window && tip_window->isVisible(); }

bool ToolTip유형설명::is_pending() const { return schedule_timer_->isActive(); }

void ToolTip유형설명::schedule(const QPoint& global_pos) {
    entry_pos_ = global_pos;
    schedule_timer_->stop();
    schedule_timer_->start(delay);
}

void ToolTip유형설명::cancel() {
    schedule_timer_->stop();
    hide_tip();
}

void ToolTip유형설명::enter() {
    // Nothing opens until schedule has recorded an entry point.
    if (entry_pos_) open_at(tip_text, *entry_pos_, QPoint(20, 20));
}

// No offset here: the tip's corner goes at the given point, with the wider side padding of 5.
void ToolTip유형설명::show_tip(const QString& text, int x, int y) { open_at(text, QPoint(x, y), QPoint(0, 0)); }

void ToolTip유형설명::open_at(const QString& text, const QPoint& pointer, const QPoint& offset) {
    if (tooltip_look::open_tip(tip_window, text, default_font, 5, pointer, offset))
        auto_hide_->start(tooltip_look::kAutoHideMs);
}

void ToolTip유형설명::hide_tip() {
    auto_hide_->stop();
    tooltip_look::close_tip(tip_window);
}

void ToolTip유형설명::cleanup() {
    schedule_timer_->stop();
    hide_tip();
    if (widget && bound_) widget->removeEventFilter(filter_.get());
    // Clearing bound_ lets rebind install the filter again.
    bound_ = false;
}
