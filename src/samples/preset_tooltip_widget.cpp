/*
 * Shows a dark, word-wrapped hover box for one watched widget. The event filter opens it when the
 * pointer enters the widget and closes it when the pointer leaves or the widget hides. The box is
 * a parentless, frameless tool-tip window that deletes itself on close. box_ tracks it, so a
 * repeated show never opens a second box and a hide with no box open does nothing.
 */
#include "samples/preset_tooltip_widget.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "samples/preset_look_widget.h"
#include "widgets/tooltip_widget.h"

namespace samples {

PresetTooltip::PresetTooltip(QWidget* widget, const QString& text, const QString& font_family, int font_size)
    : QObject(widget), widget_(widget), text_(text), family_(font_family), size_(font_size) {
    // The QObject parent is the watched widget, so this watcher is deleted with it.
    widget->installEventFilter(this);
}

// The box has no parent, so it is closed here rather than left behind after the widget goes.
PresetTooltip::~PresetTooltip() { hide_tooltip(); }

bool PresetTooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_) {
        if (event->type() == QEvent::Enter) show_tooltip();
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) hide_tooltip();
    }
    // The base filter returns false, so the widget still receives every event.
    return QObject::eventFilter(watched, event);
}

void PresetTooltip::show_tooltip() {
    if (box_ || text_.isEmpty()) return;
    auto* frame = new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setAttribute(Qt::WA_ShowWithoutActivating);
    // The outer frame stays transparent so that only the inner frame's rounded, bordered shape is
    // drawn.
    frame->setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QFrame(frame);
    inner->setObjectName(QStringLiteral("tipBox"));
    inner->setStyleSheet(QStringLiteral("#tipBox { background: #2C3E50; border: 1px solid #DDA15C; border-radius: 6px; }"));
    outer->addWidget(inner);
    auto* box = new QVBoxLayout(inner);
    box->setContentsMargins(8, 6, 8, 6);
    auto* label = new QLabel(text_, inner);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setFont(preset_font(family_, size_ - 1));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // wrapped at 300 pixels: one line as wide as it needs up to that
    label->setMaximumWidth(300);
    // The first line's width plus 2, capped at 300, keeps a short first line from being wrapped. A
    // 120-pixel first line gives a minimum of 122; a 400-pixel line gives 300 and wraps.
    label->setMinimumWidth(std::min(300, label->fontMetrics().horizontalAdvance(text_.section(u'\n', 0, 0)) + 2));
    box->addWidget(label);
    frame->adjustSize();
    tooltip_look::place_tip(frame, widget_->mapToGlobal(QPoint(0, 0)), QPoint(20, 20));
    frame->show();
    // box_ is a QPointer, so it reads null once WA_DeleteOnClose has deleted the frame.
    box_ = frame;
}

void PresetTooltip::hide_tooltip() {
    if (box_) box_->close();
    box_ = nullptr;
}

}  // namespace samples
