/*
 * Implements a dropdown made of a frame: a label face shows the current value, shortened to the
 * configured width and marked when edited, next to an optional edit icon and an arrow. A left
 * click opens a popup frame holding a scroll area with one label per value. Releasing on a label
 * sets the value, closes the popup and calls the command callback if the value changed. Ids from
 * `get_selected_items_func` are painted in the duplicate colour on the face and in the list.
 * `list_`, `area_` and `items_` hold the popup's parts only while it is open. One `eventFilter`
 * handles the clicks, wheel and Escape for the face, icon, popup and items.
 */
#include "mocktest/custom_dropdown_widget.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "mocktest/passage_picker.h"

namespace mocktest {

CustomDropdown::CustomDropdown(Settings settings, QWidget* parent) : QFrame(parent), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("custom_dropdown"));
    setFixedSize(settings_.width, settings_.height);
    setCursor(Qt::PointingHandCursor);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(8, 0, 8, 0);
    lay->setSpacing(2);
    text_ = new QLabel(this);
    text_->setFont(settings_.font);
    text_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    lay->addWidget(text_, 1);
    if (settings_.enable_edit_button) {
        // The icon exists only when enabled; otherwise `edit_` stays null and every use checks it.
        edit_ = new QLabel(QStringLiteral("✏️"), this);
        QFont f = settings_.font;
        // The icon font is two points smaller. A pixel-sized font reports a point size of -1 and
        // takes the Arial 9 fallback.
        if (f.pointSize() > 2)
            f.setPointSize(f.pointSize() - 2);
        else
            f = QFont(QStringLiteral("Arial"), 9);
        edit_->setFont(f);
        edit_->setObjectName(QStringLiteral("edit_icon"));
        // Filtered so that clicks on the icon go to the edit callback instead of opening the list.
        edit_->installEventFilter(this);
        lay->addWidget(edit_);
    }
    arrow_ = new QLabel(QStringLiteral("▼"), this);
    arrow_->setFont(settings_.font);
    lay->addWidget(arrow_);
    // The frame, text and arrow are all filtered, so a click anywhere on the face opens the list.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(text_), static_cast<QWidget*>(arrow_)})
        w->installEventFilter(this);
    apply_face_style(false);
    set(QString());
}

// Closes an open popup when the dropdown is destroyed.
CustomDropdown::~CustomDropdown() { close_list(); }

void CustomDropdown::apply_face_style(bool hover) {
    setStyleSheet(QStringLiteral("QFrame#custom_dropdown { background-color: %1; border: 1px solid #D1D5DB; }")
                      .arg(hover ? settings_.button_hover_color : settings_.button_color));
}

QStringList CustomDropdown::marked() const {
    QStringList out;
    if (!settings_.get_selected_items_func) return out;
    // An exception from the callback yields no marks at all. Empty ids and the placeholder are
    // never marked.
    try {
        for (const QString& id : settings_.get_selected_items_func())
            if (!id.isEmpty() && id != settings_.placeholder_text) out << id;
    } catch (...) {
        return {};
    }
    return out;
}

// Sets the shown value without checking it against the values list and without calling the command
// callback.
void CustomDropdown::set(const QString& value) {
    value_ = value;
    refresh_face();
    if (edit_) edit_->setVisible(!value_.isEmpty() && value_ != settings_.placeholder_text);
    refresh_duplicates();
}

void CustomDropdown::set_values(const QStringList& values) {
    settings_.values = values;
    // A current value missing from the new list is cleared. An open popup is closed because its
    // labels show the old values.
    if (!value_.isEmpty() && !values.contains(value_) && value_ != settings_.placeholder_text) set(QString());
    close_list();
}

void CustomDropdown::refresh_face() {
    const bool edited = !value_.isEmpty() && settings_.get_edited_status_func && settings_.get_edited_status_func(value_);
    const QString full = picker_display_text(value_, settings_.placeholder_text, edited);
    const QFontMetrics fm(text_->font());
    // Shortened to the configured width rather than the widget's current width.
    text_->setText(shorten_to_width(full, settings_.width, [&fm](const QString& t) { return fm.horizontalAdvance(t); }));
    text_->setToolTip(QString());
}

QString CustomDropdown::face_text() const { return text_->text(); }

void CustomDropdown::refresh_duplicates() {
    const QStringList ids = marked();
    // The face is painted as a duplicate when its own value appears among the marked ids.
    const bool dup = !value_.isEmpty() && ids.contains(value_);
    face_color_ = dup ? settings_.duplicate_text_color : settings_.text_color;
    text_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(face_color_));
    arrow_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(face_color_));
    for (auto& [id, label] : items_) {
        const QString c = ids.contains(id) ? settings_.duplicate_text_color : settings_.text_color;
        // The colour is stored as a property so `item_color` can report it.
        label->setProperty("text_color", c);
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; padding-left: 4px; padding-right: 4px; }"
                                            "QLabel:hover { background-color: %3; }")
                                 .arg(c, settings_.dropdown_bg_color, settings_.dropdown_hover_color));
    }
}

QString CustomDropdown::item_color(int index) const {
    // Returns empty for any index while the list is closed, because `items_` is empty then.
    if (index < 0 || index >= static_cast<int>(items_.size())) return {};
    return items_[static_cast<size_t>(index)].second->property("text_color").toString();
}

void CustomDropdown::open_list() {
    // A click while the popup is open closes it, so the face toggles. An empty values list opens
    // nothing.
    if (list_) {
        close_list();
        return;
    }
    if (settings_.values.isEmpty()) return;
    // A `Qt::Popup` window closes on an outside click, and `WA_DeleteOnClose` then deletes it.
    auto* list = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->setObjectName(QStringLiteral("dropdown_list"));
    list->setStyleSheet(QStringLiteral("QFrame#dropdown_list { background-color: %1; border: 1px solid #D1D5DB; }")
                            .arg(settings_.dropdown_bg_color));
    auto* lay = new QVBoxLayout(list);
    lay->setContentsMargins(2, 2, 2, 2);
    area_ = new QScrollArea(list);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 10px; background: white; }"
                       "QScrollBar::handle:vertical { background: #D1D5DB; border-radius: 4px; min-height: 20px; }"
                       "QScrollBar::handle:vertical:hover { background: #9CA3AF; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    items_.clear();
    const QFontMetrics fm(settings_.font);
    int widest = 0;
    for (const QString& v : settings_.values) {
        auto* item = new QLabel(v, inner);
        item->setFont(settings_.font);
        item->setFixedHeight(settings_.height);
        item->setCursor(Qt::PointingHandCursor);
        item->setAttribute(Qt::WA_Hover);
        item->installEventFilter(this);
        col->addWidget(item);
        items_.emplace_back(v, item);
        widest = std::max(widest, fm.horizontalAdvance(v) + 24);
    }
    col->addStretch(1);
    area_->setWidget(inner);
    const int h = picker_list_height(static_cast<int>(settings_.values.size()), settings_.height);
    area_->setFixedHeight(h);
    lay->addWidget(area_);
    for (QObject* o : {static_cast<QObject*>(list), static_cast<QObject*>(area_), static_cast<QObject*>(area_->viewport()),
                       static_cast<QObject*>(inner)})
        o->installEventFilter(this);
    // At least as wide as the face, the configured width and the widest text plus 24 px.
    const int w = std::max({width(), settings_.width, widest});
    list->resize(w, h + 4);
    // Placed directly below the face, in global coordinates.
    list->move(mapToGlobal(QPoint(0, height())));
    list_ = list;
    // An outside click closes the popup without `close_list`, so its destruction also clears the
    // label pointers and the scroll area.
    connect(list, &QObject::destroyed, this, [this] {
        items_.clear();
        area_ = nullptr;
    });
    refresh_duplicates();
    list->show();
    // Focus goes to the popup so its key presses, such as Escape, reach the filter.
    list->setFocus();
}

void CustomDropdown::close_list() {
    if (!list_) return;
    QFrame* l = list_;
    // The members are cleared before `close()`, so nothing uses the labels while the popup closes
    // and is deleted.
    list_ = nullptr;
    items_.clear();
    area_ = nullptr;
    l->close();
}

void CustomDropdown::select_value(const QString& value) {
    // Choosing the current value only closes the list. The command runs only on a change, after
    // the face is updated and the list is closed.
    const bool changed = value != value_;
    if (changed) set(value);
    close_list();
    if (changed && settings_.command) settings_.command(value);
    // Recolours once more after the callback has run.
    refresh_duplicates();
}

void CustomDropdown::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // `text_` is null until the constructor creates it.
    if (text_) refresh_face();
}

bool CustomDropdown::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == edit_ && edit_) {
        // Releasing on the icon calls the edit callback only for a real value. Both press and
        // release are swallowed so the list never opens from the icon.
        if (type == QEvent::MouseButtonRelease) {
            if (!value_.isEmpty() && value_ != settings_.placeholder_text && settings_.on_edit_callback)
                settings_.on_edit_callback(value_);
            return true;
        }
        if (type == QEvent::MouseButtonPress) return true;
        return false;
    }
    if (watched == this || watched == text_ || watched == arrow_) {
        if (type == QEvent::Enter) apply_face_style(true);
        // Moving between the text, arrow and frame sends Leave while the mouse is still over the
        // frame, so hover is removed only once it has left.
        if (type == QEvent::Leave && !underMouse()) apply_face_style(false);
        if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            open_list();
            return true;
        }
        return false;
    }
    if (list_ && type == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(event);
        if (area_) {
            // Scrolls by whole rows: 1 unit with a row height of 30 moves the bar 30 px.
            const int units = picker_wheel_units(we->angleDelta().y());
            QScrollBar* bar = area_->verticalScrollBar();
            bar->setValue(bar->value() + units * settings_.height);
        }
        return true;  // the rows behind stay where they are
    }
    if (list_ && type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close_list();
        return true;
    }
    // Releasing on an item label selects its value.
    if (type == QEvent::MouseButtonRelease) {
        for (const auto& [v, label] : items_)
            if (label == watched) {
                // The value is copied first because `select_value` calls `close_list`, which
                // clears `items_` and the pair this loop refers to.
                const QString chosen = v;
                select_value(chosen);
                return true;
            }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace mocktest
