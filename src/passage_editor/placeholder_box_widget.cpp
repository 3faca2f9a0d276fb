/*
 * Attaches placeholder behaviour to an existing QPlainTextEdit. The constructor fills the box with
 * the placeholder in grey and installs an event filter, which clears the placeholder on focus-in
 * and puts it back on focus-out when the box is left blank. The showing flag records whichever
 * look apply_look last set, not what the box holds.
 */
#include "passage_editor/placeholder_box_widget.h"

#include <QEvent>
#include <QPlainTextEdit>

namespace passage_editor {

PlaceholderBox::PlaceholderBox(QPlainTextEdit* box, QString placeholder, Look look)
    : QObject(box), box_(box), placeholder_(std::move(placeholder)), look_(std::move(look)) {
    box_->setPlainText(placeholder_);
    apply_look(true);
    box_->installEventFilter(this);
}

void PlaceholderBox::apply_look(bool placeholder) {
    showing_ = placeholder;
    // Only the colour and the size switch between the two looks; the base style, the family and
    // the disabled colours stay the same.
    box_->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 color: %2; font-family: '%3'; font-size: %4px; }"
                                           " QPlainTextEdit:disabled { background-color: #C8C8C8; color: #6E6E6E; }")
                            .arg(look_.base_style, placeholder ? QStringLiteral("grey") : QStringLiteral("black"),
                                 look_.family, QString::number(placeholder ? look_.placeholder_px : look_.typed_px)));
}

void PlaceholderBox::on_focus_in() {
    if (box_->toPlainText().trimmed() == placeholder_) {
        box_->clear();
        apply_look(false);
    }
}

void PlaceholderBox::on_focus_out() {
    if (box_->toPlainText().trimmed().isEmpty()) {
        box_->setPlainText(placeholder_);
        apply_look(true);
    }
}

void PlaceholderBox::show_typed_look() { apply_look(false); }

bool PlaceholderBox::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == box_) {
        if (ev->type() == QEvent::FocusIn) on_focus_in();
        else if (ev->type() == QEvent::FocusOut) on_focus_out();
    }
    // The event is never consumed, so the box still runs its own focus handling.
    return QObject::eventFilter(obj, ev);
}

}  // namespace passage_editor
