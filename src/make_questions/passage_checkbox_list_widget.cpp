/*
 * Shows the passages of a PassageListModel in a scroll area, one fixed-height row per passage id
 * with a checkbox and, when dragging is enabled, a handle. The model owns the order and the
 * checked states; a listener set in the constructor rebuilds every row when the model reports a
 * rebuild and otherwise only re-reads the check states. Mouse events on boxes and handles go
 * through eventFilter: a press records a Press, movement past the click slop (or a press on the
 * handle) starts dragging the model's drag group with a drop line and autoscroll, and a release
 * either drops the group through the model or lets the model decide the click. With rows_later the
 * rows are made on the first show. detach clears the listener so the model never calls a destroyed
 * list.
 */
#include "make_questions/passage_checkbox_list_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/literal_label_widget.h"

namespace make_questions {

PassageCheckboxList::PassageCheckboxList(PassageListModel& model, Settings settings, QWidget* parent)
    : QScrollArea(parent), model_(&model), settings_(std::move(settings)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // At most 120 px, so a taller configured height is a starting size and not a floor.
    setMinimumHeight(std::min(settings_.height, 120));
    resize(width(), settings_.height);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("passageListContent"));
    apply_styles();
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(2, 1, 2, 1);
    layout_->setSpacing(2);
    layout_->addStretch(1);
    setWidget(content_);
    // 20 ms between autoscroll steps while a drag sits near an edge.
    autoscroll_timer_.setInterval(20);
    connect(&autoscroll_timer_, &QTimer::timeout, this, [this] { autoscroll_step(); });
    model_->set_listener([this](bool rebuilt) { rebuilt ? rebuild() : refresh_states(); });
    // While rows_waiting_ is set, rebuild returns at once; build_rows makes the rows on the first
    // show.
    rows_waiting_ = settings_.rows_later;
    rebuild();
}

PassageCheckboxList::~PassageCheckboxList() { detach(); }

// After this model_ is null and every handler returns early.
void PassageCheckboxList::detach() {
    if (model_) model_->set_listener({});
    model_ = nullptr;
    autoscroll_timer_.stop();
    press_.reset();
    dragging_ = false;
}

void PassageCheckboxList::build_rows() {
    // Runs only once; later shows return here.
    if (!rows_waiting_) return;
    rows_waiting_ = false;
    rebuild();
    // the keyboard's Tab goes from the list through its rows, as in a list made with its rows
    QWidget* before = this;
    for (Row& r : rows_) {
        QWidget::setTabOrder(before, r.box);
        before = r.box;
    }
    // made while the list is shown (its tab shown before they were made): they are shown at
    // once, not a turn later, so they are painted and counted in the list's size now
    if (content_->isVisible()) {
        for (Row& r : rows_) r.frame->show();
        layout_->activate();
    }
    // Drops a cached size so sizeHint takes the size with the rows.
    content_hint_.reset();  // a size asked while the rows were being made
    updateGeometry();       // the layouts around took the list's size while it was empty
}

QCheckBox* PassageCheckboxList::checkbox_at(int row) const {
    // Out-of-range rows give null, e.g. a decided value for a row that a rebuild has removed
    // since.
    return row >= 0 && row < row_count() ? rows_[static_cast<size_t>(row)].box : nullptr;
}

QSize PassageCheckboxList::sizeHint() const {
    // A list made with its rows keeps QScrollArea's own hint.
    if (!settings_.rows_later) return QScrollArea::sizeHint();
    // QScrollArea keeps the size its content first asked for; a list that makes its rows later
    // keeps the size asked once they are made (build_rows has the layouts ask again), so it
    // stands as wide as a list made with its rows
    QSize content = content_->sizeHint();
    // Once rows exist, the first hint asked for is cached and reused; before that the live,
    // empty-content hint is used.
    if (!rows_waiting_) {
        if (!content_hint_) content_hint_ = content;
        content = *content_hint_;
    }
    const int f = 2 * frameWidth();
    const int h = fontMetrics().height();
    QSize size = QSize(f, f) + content;
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) size.rwidth() += verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) size.rheight() += horizontalScrollBar()->sizeHint().height();
    // Capped at 36 by 24 text lines, e.g. with a 16 px line at most 576 by 384.
    return size.boundedTo(QSize(36 * h, 24 * h));
}

void PassageCheckboxList::showEvent(QShowEvent* event) {
    build_rows();
    QScrollArea::showEvent(event);
}

bool PassageCheckboxList::drop_indicator_visible() const { return indicator_ != nullptr; }

void PassageCheckboxList::rebuild() {
    // No model, or rows not made yet: nothing to build.
    if (!model_ || rows_waiting_) return;
    // The drop line belongs to rows about to go.
    remove_indicator();
    for (Row& r : rows_) {
        r.frame->hide();
        // Hidden at once so they stop showing, and deleted later so a row whose event is still
        // being handled is not destroyed under it.
        r.frame->deleteLater();
    }
    rows_.clear();
    const QStringList& ids = model_->passage_ids();
    for (int i = 0; i < ids.size(); ++i) {
        Row r;
        r.frame = new QFrame(content_);
        r.frame->setObjectName(QStringLiteral("passageRow"));
        r.frame->setFixedHeight(25);
        auto* h = new QHBoxLayout(r.frame);
        h->setContentsMargins(2, 1, 2, 1);
        h->setSpacing(0);
        if (settings_.enable_drag) {
            r.handle = new QLabel(QStringLiteral("≡"), r.frame);
            r.handle->setObjectName(QStringLiteral("passageHandle"));
            QFont f(settings_.default_font.family(), 14);
            f.setBold(true);
            r.handle->setFont(f);
            r.handle->setFixedSize(20, 20);
            r.handle->setCursor(Qt::SizeVerCursor);
            r.handle->installEventFilter(this);
            h->addSpacing(2);
            h->addWidget(r.handle);
            h->addSpacing(5);
        }
        r.box = new QCheckBox(literal_label(ids[i]), r.frame);
        r.box->setObjectName(QStringLiteral("passageBox"));
        r.box->setFont(settings_.default_font);
        r.box->setMinimumSize(75, 15);
        r.box->setChecked(model_->is_checked(i));
        r.box->installEventFilter(this);
        // Keyboard activation (Space) arrives as a click without the pointer handlers.
        connect(r.box, &QCheckBox::clicked, this, [this, box = r.box](bool now) {
            const int row = row_of(box);
            if (row < 0 || !model_) return;
            // The state before the click is the opposite of the new one; Shift is not read for
            // keyboard clicks.
            model_->on_checkbox_click(row, false, !now);
            if (after_click) after_click(row);
            if (settings_.on_checkbox_clicked) settings_.on_checkbox_clicked();
        });
        h->addWidget(r.box, 1);
        // Inserted before the trailing stretch, which stays last and keeps the rows packed at the
        // top.
        layout_->insertWidget(layout_->count() - 1, r.frame);
        rows_.push_back(r);
    }
}

void PassageCheckboxList::refresh_states() {
    if (!model_) return;
    for (int i = 0; i < row_count(); ++i) {
        QCheckBox* b = rows_[static_cast<size_t>(i)].box;
        const QSignalBlocker block(b);
        // Signals held so the clicked handler does not call the model back.
        b->setChecked(model_->is_checked(i));
    }
}

// One style sheet for every row, on the rows' parent: a row's look follows the list's
// state (dimmed) and its own "dragged" mark, and a list of many rows parses and matches one
// sheet instead of one per row.
void PassageCheckboxList::apply_styles() {
    // Dimming swaps the accent colours for greys.
    const QString fill = dimmed_ ? QStringLiteral("#D1D5DB") : QStringLiteral("#CA7900");
    const QString hover = dimmed_ ? QStringLiteral("#E5E7EB") : QStringLiteral("#DDA15C");
    // White text marks a dark background, which gets a darker grey when dimmed.
    const bool dark = settings_.text_color == QStringLiteral("white");
    const QString text = dimmed_ ? (dark ? QStringLiteral("#6B7280") : QStringLiteral("#9CA3AF")) : settings_.text_color;
    // %1 list background, %2 text, %3 box fill and border, %4 hover border, %5 handle colour.
    content_->setStyleSheet(
        QStringLiteral("#passageListContent { background: %1; }"
                       "QFrame#passageRow { background: transparent; }"
                       "QFrame#passageRow[dragged=\"true\"] { background: #DDA15C; border-radius: 4px; }"
                       "QCheckBox#passageBox { color: %2; background: transparent; }"
                       "QCheckBox#passageBox::indicator { width: 17px; height: 17px; border: 2px solid %3;"
                       " border-radius: 4px; background: white; }"
                       "QCheckBox#passageBox::indicator:hover { border-color: %4; }"
                       "QCheckBox#passageBox::indicator:checked { background: %3; image: none; }"
                       "QLabel#passageHandle { color: %5; background: transparent; }")
            .arg(settings_.background, text, fill, hover, dimmed_ ? QStringLiteral("#D1D5DB") : QStringLiteral("#666666")));
}

void PassageCheckboxList::mark_dragged(Row& row, bool dragged) {
    // A style sheet does not re-read the dragged property by itself, so the row is unpolished and
    // polished to apply the [dragged="true"] rule.
    row.frame->setProperty("dragged", dragged);
    row.frame->style()->unpolish(row.frame);
    row.frame->style()->polish(row.frame);
    row.frame->update();
}

void PassageCheckboxList::set_dimmed(bool dimmed) {
    dimmed_ = dimmed;
    apply_styles();
}

// Linear search over boxes and handles; any other object gives -1.
int PassageCheckboxList::row_of(QObject* o) const {
    for (int i = 0; i < row_count(); ++i) {
        const Row& r = rows_[static_cast<size_t>(i)];
        if (r.box == o || r.handle == o) return i;
    }
    return -1;
}

bool PassageCheckboxList::eventFilter(QObject* watched, QEvent* event) {
    const int row = row_of(watched);
    // Objects other than row boxes and handles get the default handling.
    if (row < 0) return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Non-left presses are consumed too, so they neither toggle nor start a press.
            if (me->button() != Qt::LeftButton) return true;
            const bool handle = rows_[static_cast<size_t>(row)].handle == watched;
            // A double click counts as a second press.
            press_row(row, me->globalPosition().toPoint(), handle);
            // The event is consumed, so focus is given by hand.
            if (auto* w = qobject_cast<QWidget*>(watched)) w->setFocus(Qt::MouseFocusReason);
            return true;  // the box does not toggle itself
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->buttons() & Qt::LeftButton) move_pointer(me->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton) return true;
            release_pointer(me->modifiers());
            return true;
        }
        default:
            return QScrollArea::eventFilter(watched, event);
    }
}

void PassageCheckboxList::press_row(int row, QPoint global, bool from_handle) {
    if (!model_) return;
    if (row < 0 || row >= row_count()) return;
    // state_before is the model's value at the press, used for the click decision on release.
    press_ = Press{row, global, model_->is_checked(row), model_->passage_ids().value(row)};
    dragging_ = false;
    // A press on the handle starts dragging at once; a press on the box waits for movement.
    if (from_handle && settings_.enable_drag) begin_drag(row, global);
}

void PassageCheckboxList::move_pointer(QPoint global) {
    if (!press_ || !model_) return;
    if (dragging_) {
        drag_motion(global);
        return;
    }
    const QPoint d = global - press_->global;
    // Drag starts from a box only after the pointer passes the model's click slop.
    if (settings_.enable_drag && PassageListModel::beyond_click_slop(d.x(), d.y())) {
        begin_drag(press_->row, global);
        drag_motion(global);
    }
}

void PassageCheckboxList::release_pointer(Qt::KeyboardModifiers modifiers) {
    if (!press_ || !model_) return;
    if (dragging_) {
        drop();
    } else {
        const int row = press_->row;
        // The model decides the new states (Shift passed as a range modifier) and returns the
        // row/value pairs it set.
        const auto decided = model_->on_checkbox_click(row, modifiers & Qt::ShiftModifier, press_->state_before);
        // Apply the decided values once more on the next turn of the event loop.
        QPointer<PassageCheckboxList> self(this);
        // Re-applied on the next loop turn with signals held; self guards against the list being
        // deleted before then.
        QTimer::singleShot(0, this, [self, decided] {
            if (!self) return;
            for (const auto& [i, v] : decided) {
                if (QCheckBox* b = self->checkbox_at(i)) {
                    const QSignalBlocker block(b);
                    b->setChecked(v);
                }
            }
        });
        if (after_click) after_click(row);
    }
    // Called after both a drop and a click.
    if (settings_.on_checkbox_clicked) settings_.on_checkbox_clicked();
    press_.reset();
    dragging_ = false;
}

void PassageCheckboxList::begin_drag(int row, QPoint global) {
    dragging_ = true;
    // The model chooses which rows move together with the pressed one.
    drag_group_ = model_->drag_group(row);
    // A drop without any movement goes back to the pressed row.
    drag_position_ = row;
    for (int i : drag_group_) mark_dragged(rows_[static_cast<size_t>(i)], true);
    update_autoscroll(global);
    remove_indicator();
}

void PassageCheckboxList::drag_motion(QPoint global) {
    update_autoscroll(global);
    std::vector<RowSpan> spans;
    // Row positions in global coordinates, matching the pointer's y.
    for (const Row& r : rows_) spans.push_back({r.frame->mapToGlobal(QPoint(0, 0)).y(), r.frame->height()});
    auto target = PassageListModel::drop_target(spans, global.y());
    // Off every row: the line disappears and the last position is kept for the drop.
    if (!target) {
        remove_indicator();
        return;
    }
    drag_position_ = target->position;
    show_indicator(target->indicator_row, target->bottom_edge);
}

void PassageCheckboxList::show_indicator(int row, bool bottom) {
    if (row < 0 || row >= row_count()) return;
    QFrame* f = rows_[static_cast<size_t>(row)].frame;
    if (!indicator_) {
        indicator_ = new QFrame(content_);
        indicator_->setStyleSheet(QStringLiteral("background: #BB6C25; border-radius: 2px;"));
    }
    // A row not laid out yet has width 0; its hint, or 200 px, is used instead.
    const int w = f->width() > 0 ? f->width() : (f->sizeHint().width() > 0 ? f->sizeHint().width() : 200);
    // A bottom-edge line sits just under the row; a top one is clamped to y 0.
    const int y = bottom ? f->y() + f->height() : std::max(0, f->y());
    indicator_->setGeometry(f->x(), y, w, 3);
    // Raised so the 3 px line is drawn over the rows.
    indicator_->raise();
    indicator_->show();
}

void PassageCheckboxList::remove_indicator() {
    if (indicator_) {
        indicator_->deleteLater();
        indicator_ = nullptr;
    }
}

void PassageCheckboxList::drop() {
    autoscroll_timer_.stop();
    autoscroll_dir_ = 0;
    remove_indicator();
    // Copied because drag_group_ is cleared before the model is told.
    const auto group = drag_group_;
    for (int i : group)
        if (i < row_count()) mark_dragged(rows_[static_cast<size_t>(i)], false);
    drag_group_.clear();
    // Last, because the model may rebuild the rows in answer.
    if (!group.empty() && model_) model_->drop_group(group, drag_position_);
}

void PassageCheckboxList::update_autoscroll(QPoint global) {
    QWidget* vp = viewport();
    const int y = vp->mapFromGlobal(global).y();
    QScrollBar* sb = verticalScrollBar();
    // The visible fraction of the content: with minimum 0, maximum 300, page step 100 and value
    // 150, total is 400, first 0.375 and last 0.625.
    const double total = sb->maximum() - sb->minimum() + sb->pageStep();
    const double first = total > 0 ? (sb->value() - sb->minimum()) / total : 0.0;
    const double last = total > 0 ? (sb->value() - sb->minimum() + sb->pageStep()) / total : 1.0;
    const int dir = PassageListModel::autoscroll_direction(y, vp->height(), first, last);
    autoscroll_dir_ = dir;
    // The timer runs only while the model reports a direction.
    if (dir == 0)
        autoscroll_timer_.stop();
    else if (!autoscroll_timer_.isActive())
        autoscroll_timer_.start();
}

void PassageCheckboxList::autoscroll_step() {
    if (autoscroll_dir_ == 0) {
        autoscroll_timer_.stop();
        return;
    }
    QScrollBar* sb = verticalScrollBar();
    // Scrolls one single step every tick in the stored direction (-1 or 1).
    sb->setValue(sb->value() + autoscroll_dir_ * sb->singleStep());
}

}  // namespace make_questions
