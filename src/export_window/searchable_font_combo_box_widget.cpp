/*
 * A text box with a drop-down button for picking one font family from a list that is filtered as
 * the user types. The value lives in a UiVar, either supplied or owned by the box, and is kept in
 * step with the entry by a watch plus the updating_ flag, which stops the two from echoing each
 * other. Opening the list builds a frameless tool window with one row per family and shows only
 * the rows named in filtered_. It also installs an application-wide event filter, so row clicks,
 * outside clicks, Escape, wheel and hover all pass through eventFilter. Closing hides the window,
 * schedules its deletion and drops the rows, so the next open builds them again; choose writes the
 * value, closes the list and then runs the command.
 */
#include "export_window/searchable_font_combo_box_widget.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "export_window/layout_record.h"

namespace {

// Each unit returned by layout_record::wheel_units moves the list's scroll bar by this many
// pixels.
constexpr int kWheelUnitPixels = 10;

// Chosen at compile time and passed to layout_record::wheel_units, which turns a wheel delta into
// scroll units.
layout_record::WheelPlatform this_platform() {
#if defined(Q_OS_MACOS)
    return layout_record::WheelPlatform::Mac;
#elif defined(Q_OS_WIN)
    return layout_record::WheelPlatform::Windows;
#else
    return layout_record::WheelPlatform::Other;
#endif
}

// Keys whose release must not refilter the list: caret moves, focus moves and lone modifiers, so
// pressing Shift or an arrow leaves the shown rows as they are.
bool filter_exempt(int key) {
    switch (key) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Tab: case Qt::Key_Backtab:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
        return true;
    default: return false;
    }
}

// Keys the entry handles itself in its KeyPress branch; they are claimed on ShortcutOverride so
// window shortcuts can't take them first, and their release never refilters.
bool is_taken_key(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Up ||
           key == Qt::Key_Down;
}

}  // namespace

SearchableFontComboBox::SearchableFontComboBox(QWidget* parent, Options options)
    : QFrame(parent), opt_(std::move(options)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("font_picker_outer"));
    text_color_ = opt_.text_color;
    // Without a supplied variable the box owns one, so var_ is never null after construction.
    if (opt_.variable) var_ = opt_.variable;
    else {
        own_var_ = std::make_unique<UiVar<QString>>();
        var_ = own_var_.get();
    }
    values_ = opt_.values;
    // The filter starts as the full list.
    filtered_ = values_;

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    inner_ = new QFrame(this);
    inner_->setObjectName(QStringLiteral("font_picker"));
    inner_->setFixedSize(opt_.width, opt_.height);
    outer->addWidget(inner_);
    // The outer frame has the same fixed size as the inner one and a translucent background, so
    // only the inner frame's rounded border is drawn.
    setFixedSize(opt_.width, opt_.height);

    auto* lay = new QHBoxLayout(inner_);
    lay->setContentsMargins(6, 1, 2, 1);  // the frame's border takes the other pixel
    lay->setSpacing(2);
    entry_ = new QLineEdit(inner_);
    entry_->setObjectName(QStringLiteral("font_picker_entry"));
    entry_->setFrame(false);
    // Four pixels shorter than the box: one pixel of layout margin and one of border at top and
    // bottom, e.g. height 30 gives an entry of 26.
    entry_->setFixedHeight(opt_.height - 4);
    QFont f(opt_.font_family);
    f.setPixelSize(opt_.font_size);
    entry_->setFont(f);
    button_ = new QPushButton(QStringLiteral("▼"), inner_);
    button_->setObjectName(QStringLiteral("font_picker_button"));
    button_->setFixedSize(opt_.height, opt_.height - 4);
    button_->setAutoDefault(false);
    // Without focus the button leaves focus in the entry, so arrow keys and typing still reach the
    // filter after a click.
    button_->setFocusPolicy(Qt::NoFocus);
    QFont bf(opt_.font_family);
    bf.setPixelSize(10);
    button_->setFont(bf);
    lay->addWidget(entry_, 1);
    lay->addWidget(button_);
    configure_text_color(text_color_);

    connect(button_, &QPushButton::clicked, this, &SearchableFontComboBox::toggle_dropdown);
    // This filter is how the entry's keys and clicks reach eventFilter.
    entry_->installEventFilter(this);
    if (!var_->get().isEmpty()) entry_->setText(var_->get());
    watch_variable();
}

// The destructor keeps a guarded pointer first because close_dropdown nulls list_window_ and only
// schedules deletion; deleting it here removes the list and its filters together with the box, and
// the guard turns an already-deleted window into a no-op.
SearchableFontComboBox::~SearchableFontComboBox() {
    QPointer<QWidget> list = list_window_;
    close_dropdown();
    delete list.data();
    unwatch_variable();
}

void SearchableFontComboBox::watch_variable() {
    // The entry follows outside changes to the variable, except while updating_ marks the box's
    // own write or when the text already matches.
    watch_id_ = var_->watch([this](const QString& v) {
        if (updating_ || entry_->text() == v) return;
        updating_ = true;
        entry_->setText(v);
        updating_ = false;
    });
}

void SearchableFontComboBox::unwatch_variable() {
    // A watch id of 0 means no watch is held.
    if (var_ && watch_id_) var_->unwatch(watch_id_);
    watch_id_ = 0;
}

QString SearchableFontComboBox::get() const { return var_->get(); }

// updating_ stays set across both writes, so the watcher called by var_->set does not write the
// entry a second time.
void SearchableFontComboBox::set(const QString& value) {
    updating_ = true;
    var_->set(value);
    entry_->setText(value);
    updating_ = false;
}

// The watch moves from the old variable to the new one; an owned variable stays allocated but is
// no longer read.
void SearchableFontComboBox::configure_variable(UiVar<QString>& var) {
    unwatch_variable();
    var_ = &var;
    watch_variable();
    updating_ = true;
    entry_->setText(var.get());
    updating_ = false;
}

void SearchableFontComboBox::configure_values(const QStringList& values) {
    values_ = values;
    filtered_ = values_;
    // The rows are per family, so new values force a rebuild on the next open.
    rows_built_ = false;
}

void SearchableFontComboBox::configure_command(std::function<void(const QString&)> command) {
    opt_.command = std::move(command);
}

void SearchableFontComboBox::configure_state(const QString& state) {
    state_ = state;
    // Any state other than "disabled" enables both the entry and the button.
    const bool on = state != u"disabled";
    entry_->setEnabled(on);
    button_->setEnabled(on);
}

void SearchableFontComboBox::configure_text_color(const QString& color) {
    text_color_ = color;
    // The entry's text takes the passed colour, while the button text keeps opt_.text_color.
    inner_->setStyleSheet(QStringLiteral(
        "QFrame#font_picker { background: %1; border: 1px solid %2; border-radius: 6px; }"
        "QLineEdit#font_picker_entry { background: %1; color: %3; border: none; }"
        "QPushButton#font_picker_button { background: %4; color: %5; border: none; border-radius: 4px; }"
        "QPushButton#font_picker_button:hover { background: %6; }")
                              .arg(opt_.fg_color, opt_.border_color, color, opt_.button_color, opt_.text_color,
                                   opt_.button_hover_color));
}

// ---- the list ------------------------------------------------------------------------------

void SearchableFontComboBox::toggle_dropdown() {
    if (open_) close_dropdown();
    else open_dropdown();
}

void SearchableFontComboBox::open_dropdown() {
    if (list_window_) return;
    // The list is a tool window shown without activation, so the modal widget active now is
    // remembered and reactivated when the list closes.
    grab_owner_ = QApplication::activeModalWidget();
    open_ = true;
    // Each open starts from the full list, not from the last filter.
    filtered_ = values_;

    auto* w = new QWidget(window(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w->setObjectName(QStringLiteral("font_picker_list"));
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(opt_.dropdown_fg_color));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    list_window_ = w;
    auto* wl = new QVBoxLayout(w);
    wl->setContentsMargins(1, 1, 1, 1);
    // No size constraint, so the layout doesn't fight the geometry that position_dropdown sets.
    wl->setSizeConstraint(QLayout::SetNoConstraint);
    scroll_ = new QScrollArea(w);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setMinimumSize(0, 0);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: %1; width: 10px; }"
        "QScrollBar::handle:vertical { background: #D1D5DB; border-radius: 4px; min-height: 20px; }"
        "QScrollBar::handle:vertical:hover { background: #9CA3AF; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }")
                                                   .arg(opt_.dropdown_fg_color));
    container_ = new QWidget;
    container_->setPalette(pal);
    container_->setAutoFillBackground(true);
    auto* cl = new QVBoxLayout(container_);
    cl->setContentsMargins(2, 1, 2, 1);
    cl->setSpacing(2);
    cl->setAlignment(Qt::AlignTop);
    scroll_->setWidget(container_);
    wl->addWidget(scroll_);
    // Filters on the window, viewport and container let a wheel over empty space between rows
    // scroll the list too.
    for (QObject* o : {static_cast<QObject*>(w), static_cast<QObject*>(scroll_->viewport()),
                       static_cast<QObject*>(container_)})
        o->installEventFilter(this);

    if (!rows_built_) build_rows();
    show_filtered_rows();
    select_current_value();
    position_dropdown();
    w->show();
    w->raise();
    // Clicks in this window or in the list decide whether the list closes; clicks in other windows
    // are ignored.
    top_watched_ = window();
    // The application-wide filter sees presses and keys in every widget while the list is open;
    // close_dropdown removes it.
    qApp->installEventFilter(this);
    // Focus returns to the entry so typing keeps filtering.
    entry_->setFocus();
}

// One hidden row per family in values_; show_filtered_rows decides which become visible.
void SearchableFontComboBox::build_rows() {
    rows_.clear();
    auto* cl = static_cast<QVBoxLayout*>(container_->layout());
    QFont name_font(opt_.font_family);
    name_font.setPixelSize(opt_.font_size);
    QPalette row_pal = container_->palette();
    rows_.reserve(values_.size());
    for (const QString& family : values_) {
        auto r = std::make_unique<Row>();
        r->font_name = family;
        r->frame = new QWidget(container_);
        r->frame->setFixedHeight(30);
        r->frame->setCursor(Qt::PointingHandCursor);
        r->frame->setPalette(row_pal);
        r->frame->setAutoFillBackground(true);
        auto* hl = new QHBoxLayout(r->frame);
        hl->setContentsMargins(8, 0, 8, 0);
        r->name_label = new QLabel(family, r->frame);
        r->name_label->setFont(name_font);
        QPalette np = r->name_label->palette();
        np.setColor(QPalette::WindowText, QColor(opt_.dropdown_text_color));
        r->name_label->setPalette(np);
        r->preview_label = new QLabel(r->frame);
        r->preview_label->setFixedWidth(80);
        r->preview_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette pp = r->preview_label->palette();
        // Installed families preview in their own face; others get a fallback label in the name
        // font, widened to fit when it needs more than 80 pixels.
        if (QFontDatabase::hasFamily(family)) {
            QFont pf(family);
            pf.setPixelSize(12);
            r->preview_label->setFont(pf);
            r->preview_label->setText(opt_.preview_text);
            pp.setColor(QPalette::WindowText, QColor("#666666"));
        } else {
            r->preview_label->setFont(name_font);
            r->preview_label->setText(QStringLiteral("(미리보기 불가)"));
            r->preview_label->setFixedWidth(std::max(80, r->preview_label->sizeHint().width()));
            pp.setColor(QPalette::WindowText, QColor("#999999"));
        }
        r->preview_label->setPalette(pp);
        hl->addWidget(r->name_label, 1);
        hl->addWidget(r->preview_label);
        // The family name goes on the frame and both labels, so row_at finds the row from
        // whichever child receives the event.
        for (QObject* o : {static_cast<QObject*>(r->frame), static_cast<QObject*>(r->name_label),
                           static_cast<QObject*>(r->preview_label)}) {
            o->setProperty("font_row", family);
            o->installEventFilter(this);
        }
        r->frame->hide();
        cl->addWidget(r->frame);
        rows_.push_back(std::move(r));
    }
    rows_built_ = true;
}

// Linear search by name; with duplicate names the first row wins.
SearchableFontComboBox::Row* SearchableFontComboBox::row_at(QObject* o) {
    const QVariant v = o->property("font_row");
    if (!v.isValid()) return nullptr;
    const QString name = v.toString();
    for (auto& r : rows_)
        if (r->font_name == name) return r.get();
    return nullptr;
}

// The row's position in the current filter, or -1 for a null row or one that is filtered out.
int SearchableFontComboBox::filtered_index_of(const Row* r) const { return r ? int(filtered_.indexOf(r->font_name)) : -1; }

QWidget* SearchableFontComboBox::row_for(const QString& family) const {
    for (const auto& r : rows_)
        if (r->font_name == family) return r->frame;
    return nullptr;
}

bool SearchableFontComboBox::row_highlighted(const QString& family) const {
    for (const auto& r : rows_)
        if (r->font_name == family) return r->highlighted;
    return false;
}

QLabel* SearchableFontComboBox::preview_label_for(const QString& family) const {
    for (const auto& r : rows_)
        if (r->font_name == family) return r->preview_label;
    return nullptr;
}

void SearchableFontComboBox::show_filtered_rows() {
    if (!container_) return;
    container_->setUpdatesEnabled(false);
    // A set gives quick lookups, and turning updates off avoids one repaint per row.
    QSet<QString> shown(filtered_.begin(), filtered_.end());
    for (auto& r : rows_) r->frame->setVisible(shown.contains(r->font_name));
    container_->setUpdatesEnabled(true);
    // The window is resized to the new row count.
    if (list_window_) position_dropdown();
}

void SearchableFontComboBox::paint_row(Row& r, bool on) {
    r.highlighted = on;
    QPalette p = r.frame->palette();
    p.setColor(QPalette::Window, QColor(on ? opt_.dropdown_hover_color : opt_.dropdown_fg_color));
    r.frame->setPalette(p);
}

// Only visible rows and rows still lit are painted, so a lit row that the filter just hid is
// cleared too; an out-of-range index lights nothing, but selected_ still keeps it.
void SearchableFontComboBox::highlight(int index) {
    selected_ = index;
    const QString want = index >= 0 && index < filtered_.size() ? filtered_[index] : QString();
    for (auto& r : rows_)
        if (r->frame->isVisibleTo(container_) || r->highlighted) paint_row(*r, !want.isEmpty() && r->font_name == want);
}

void SearchableFontComboBox::select_current_value() {
    const int i = int(filtered_.indexOf(var_->get()));
    if (i >= 0) {
        highlight(i);
        // The delay gives the newly shown rows time to be laid out before their position is read.
        QTimer::singleShot(50, this, &SearchableFontComboBox::scroll_to_selected);
    } else {
        // If the current value is filtered out, the first row is lit, or none if nothing matches.
        highlight(filtered_.isEmpty() ? -1 : 0);
    }
}

void SearchableFontComboBox::position_dropdown() {
    if (!list_window_) return;
    const QRect picker(mapToGlobal(QPoint(0, 0)), size());
    QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    // layout_record::list_geometry places the list from the picker's screen rectangle, the screen
    // and the row count.
    const QRect geo = layout_record::list_geometry(picker, screen->geometry(), int(filtered_.size()));
    list_window_->setGeometry(geo);
}

void SearchableFontComboBox::scroll_to_selected() {
    if (!open_ || !scroll_ || selected_ < 0 || selected_ >= filtered_.size()) return;
    QWidget* row = row_for(filtered_[selected_]);
    if (!row) return;
    // Activating the layout makes row->y() current after rows were shown or hidden.
    container_->layout()->activate();
    QScrollBar* bar = scroll_->verticalScrollBar();
    const double H = container_->height();
    const double visible = scroll_->viewport()->height();
    // a and b are the shown part of the container as fractions: H 600, scroll value 120, viewport
    // 150 give a = 0.2 and b = 0.45.
    const double a = H > 0 ? bar->value() / H : 0, b = H > 0 ? (bar->value() + visible) / H : 1;
    // scroll_into_view returns a new start fraction only when the row needs scrolling; it is
    // rounded to whole pixels.
    if (auto start = layout_record::scroll_into_view(row->y(), row->height(), visible, H, a, b))
        bar->setValue(int(*start * H + 0.5));
}

void SearchableFontComboBox::choose(const QString& family_ref) {
    const QString family = family_ref;  // the row that holds it goes with the list
    updating_ = true;
    entry_->setText(family);
    var_->set(family);
    updating_ = false;
    close_dropdown();
    // The command runs after the list is gone and receives the copied name.
    if (opt_.command) opt_.command(family);
}

// Every step works on a closed list too, so Escape and the destructor may call it at any time.
void SearchableFontComboBox::close_dropdown() {
    qApp->removeEventFilter(this);
    top_watched_ = nullptr;
    if (list_window_) {
        list_window_->hide();
        list_window_->deleteLater();
    }
    list_window_ = nullptr;
    scroll_ = nullptr;
    container_ = nullptr;
    rows_.clear();
    // The rows were children of the deleted window, so the next open has to build them again.
    rows_built_ = false;
    open_ = false;
    selected_ = -1;
    if (grab_owner_) {
        grab_owner_->raise();
        grab_owner_->activateWindow();
    }
    grab_owner_ = nullptr;
}

void SearchableFontComboBox::apply_filter() {
    // Opening resets filtered_ to the full list, and the text then filters it again; the first
    // match is lit.
    if (!open_) open_dropdown();
    filtered_ = layout_record::filter_families(values_, entry_->text());
    show_filtered_rows();
    highlight(filtered_.isEmpty() ? -1 : 0);
    scroll_to_selected();
}

void SearchableFontComboBox::on_wheel(QObject*, QWheelEvent* e) {
    if (!scroll_) return;
    const int delta = e->angleDelta().y();
    int units;
    // On other platforms a delta that is a whole number of 120 notches passes 4 for up or 5 for
    // down to wheel_units and multiplies by the notch count: -240 gives wheel_units(Other, -240,
    // 5) × 2.
    if (this_platform() == layout_record::WheelPlatform::Other && delta != 0 && delta % 120 == 0)
        units = layout_record::wheel_units(this_platform(), delta, delta > 0 ? 4 : 5) * (std::abs(delta) / 120);
    else
        units = layout_record::wheel_units(this_platform(), delta);
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setValue(bar->value() + units * kWheelUnitPixels);
}

bool SearchableFontComboBox::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    // Keys and clicks in the entry are handled first; each of them still goes on to
    // QFrame::eventFilter unless a branch returns true.
    if (watched == entry_) {
        if (t == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (is_taken_key(k->key())) {
                event->accept();
                return true;
            }
        } else if (t == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            switch (k->key()) {
            case Qt::Key_Down:
                if (!open_) open_dropdown();
                else if (!filtered_.isEmpty()) {
                    // Down opens a closed list; otherwise it moves down one row and stops at the
                    // last.
                    highlight(std::min(selected_ + 1, int(filtered_.size()) - 1));
                    scroll_to_selected();
                }
                return true;
            case Qt::Key_Up:
                // Up never opens the list and stops at the first row.
                if (open_ && !filtered_.isEmpty()) {
                    highlight(std::max(selected_ - 1, 0));
                    scroll_to_selected();
                }
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Return picks only a valid selection, and it is swallowed either way.
                if (open_ && selected_ >= 0 && selected_ < filtered_.size()) choose(filtered_[selected_]);
                return true;
            case Qt::Key_Escape:
                close_dropdown();
                return true;
            default: break;
            }
        } else if (t == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Auto-repeats are skipped, so a held key refilters only once, on its release.
            if (!is_taken_key(k->key()) && !filter_exempt(k->key()) && !k->isAutoRepeat() && entry_->isEnabled())
                apply_filter();
        } else if (t == QEvent::MouseButtonPress) {
            if (!open_ && entry_->isEnabled()) open_dropdown();
        }
        return QFrame::eventFilter(watched, event);
    }
    // While the list is open, a press in any widget first checks for a row, which is chosen at
    // once.
    if (open_ && t == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(event);
        Row* r = row_at(watched);
        if (r) {
            choose(r->font_name);
            return true;
        }
        if (w->window() == top_watched_ || w->window() == list_window_) {
            const QPoint g = me->globalPosition().toPoint();
            const QRect picker(mapToGlobal(QPoint(0, 0)), size());
            const QRect list = list_window_ ? list_window_->frameGeometry() : QRect();
            // The edges count as inside, with right and bottom widened by one pixel; a press
            // outside both the picker and the list closes it.
            const auto inside = [&g](const QRect& rc) {
                return g.x() >= rc.left() && g.x() <= rc.right() + 1 && g.y() >= rc.top() && g.y() <= rc.bottom() + 1;
            };
            if (!inside(picker) && !inside(list)) close_dropdown();
        }
        // Returning false lets the press still reach the widget that was clicked.
        return false;
    }
    if (open_ && t == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* w = static_cast<QWidget*>(watched);
        // Escape in the list or anywhere else in the window closes it; the entry's own Escape was
        // handled above.
        if (w->window() == list_window_ || (w->window() == top_watched_ && w != entry_)) close_dropdown();
        return false;
    }
    if (t == QEvent::Wheel) {
        // Wheels over rows, the list window, viewport or container scroll the list and are
        // consumed; all other wheels pass through.
        if (row_at(watched) || watched == list_window_ || (scroll_ && watched == scroll_->viewport()) ||
            watched == container_) {
            on_wheel(watched, static_cast<QWheelEvent*>(event));
            return true;
        }
        return false;
    }
    if (t == QEvent::Enter) {
        // Hovering a row selects it, just as the arrow keys do.
        if (Row* r = row_at(watched)) highlight(filtered_index_of(r));
    } else if (t == QEvent::Leave) {
        if (Row* r = row_at(watched)) {
            const int i = filtered_index_of(r);
            // On leaving, the row is cleared only if it is not the selection, so a row chosen with
            // the keys stays lit.
            if (i != selected_ && r->highlighted) paint_row(*r, false);
        }
    }
    return QFrame::eventFilter(watched, event);
}
