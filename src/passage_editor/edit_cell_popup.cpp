/*
 * A separate application-modal window shows one text in a wrapping plain-text box, with Save and
 * Cancel centred beneath it, and places itself over its owner. Saving, by the button or by Control
 * with Return or Enter inside the box, reads the box's text, closes the window and only then
 * passes the text to the callback given at construction. Cancel and Escape only close it.
 * WA_DeleteOnClose makes Qt delete the window after it closes, so a caller must not use it after
 * that.
 */
#include "passage_editor/edit_cell_popup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "passage_editor/editor_look_widget.h"
#include "widgets/window_placement_widget.h"

namespace passage_editor {

EditCellPopup::EditCellPopup(QWidget* owner, const QString& text, const QString& font_family,
                             std::function<void(const QString&)> on_save)
    : QWidget(owner, Qt::Window), on_save_(std::move(on_save)) {
    setWindowTitle(QStringLiteral("Edit Cell"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    resize(600, 400);
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(font_family);
    f.setPixelSize(16);
    text_->setFont(f);
    text_->document()->setDocumentMargin(10);
    text_->setPlainText(text);
    // The filter sees the box's key presses before the box handles them, so Control+Return can
    // save instead of inserting a newline and Escape can close while the box has focus.
    text_->installEventFilter(this);
    layout->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    save_ = look::cream_button(QStringLiteral("Save"), font_family, 127, 30, 14);
    cancel_ = look::cream_button(QStringLiteral("Cancel"), font_family, 127, 30, 14);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addSpacing(20);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    window_placement::place_over(this, owner);
}

void EditCellPopup::save() {
    const QString text = text_->toPlainText();
    // The text and the callback are copied into locals before close(), so the call after it
    // touches nothing of the popup once WA_DeleteOnClose has scheduled its deletion.
    auto cb = on_save_;
    close();
    if (cb) cb(text);
}

bool EditCellPopup::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == text_ && ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Return on the main keyboard and Enter on the keypad both count, but only with Control
        // held; a plain Return falls through and the box inserts a newline.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            save();
            // Returning true consumes the key, so the box never sees the Return that triggered the
            // save.
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

// Covers Escape when focus is on a button rather than the box, since the filter above only watches
// the text box.
void EditCellPopup::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace passage_editor
