/*
 * Asks for one line of text in a modal dialog styled from the given palette. get_input first
 * offers the request to prompts::scripted; when that gives an answer, it is returned and the
 * dialog is never shown. Otherwise the dialog runs. Only confirm, reached from 확인 or Return in the
 * entry, fills result_, so 취소 or closing the window gives none.
 */
#include "samples/styled_input_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "samples/preset_look_widget.h"
#include "core/prompts_dialog.h"

namespace samples {

StyledInputDialog::StyledInputDialog(QWidget* parent, const QString& title, const QString& prompt,
                                     const PresetColors& colors, const QString& prefill, const QString& default_font)
    : QDialog(parent), title_(title), prompt_(prompt) {
    setWindowTitle(title);
    resize(360, 150);
    setMinimumSize(320, 140);
    setModal(true);
    // A blank default font falls back to the default family.
    const QString family = font_family_or_default(default_font);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("inputFrame"));
    frame->setStyleSheet(QStringLiteral("#inputFrame { background: %1; }").arg(colors.bg_window));
    outer->addWidget(frame);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(8);

    auto* label = new QLabel(prompt, frame);
    label->setFont(preset_font(family, 12));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colors.text_primary));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    box->addWidget(label);

    entry_ = new QLineEdit(frame);
    entry_->setFont(preset_font(family, 12));
    entry_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; color: black; padding: 3px; }")
                              .arg(colors.bg_card, colors.border_light));
    // The prefill is selected, so typing replaces it.
    if (!prefill.isEmpty()) {
        entry_->setText(prefill);
        entry_->selectAll();
    }
    box->addWidget(entry_);
    box->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    QPushButton* cancel = palette_button(QStringLiteral("취소"), colors.bg_card, QStringLiteral("#F0F0F0"),
                                         colors.text_primary, 90, 30, frame, false, colors.border_light);
    QPushButton* ok = palette_button(QStringLiteral("확인"), colors.accent, colors.accent_hover, colors.text_inverse, 90, 30, frame);
    // Neither button becomes the dialog's default, so Return in the entry is handled only through
    // returnPressed below.
    cancel->setAutoDefault(false);
    ok->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    box->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(entry_, &QLineEdit::returnPressed, this, [this] { confirm(); });  // Return and keypad Enter
    entry_->setFocus();
}

void StyledInputDialog::confirm() {
    // Trimmed, so an entry of spaces gives an empty string rather than none.
    result_ = entry_->text().trimmed();
    accept();
}

std::optional<QString> StyledInputDialog::get_input() {
    // The scripted request carries the title, the prompt and the entry's current text, which is
    // the prefill at this point.
    if (auto answer = prompts::scripted({prompts::Kind::Text, title_, prompt_, entry_->text(), {}})) return answer->chosen();
    // Cleared before exec, so a cancelled second run does not return the previous answer.
    result_.reset();
    exec();
    return result_;
}

}  // namespace samples
