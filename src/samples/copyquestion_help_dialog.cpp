/*
 * Builds a modal help window that shows preset_help_text() read-only in a bordered card, with a
 * sample button and an OK button under it. OK only closes the dialog with accept(). The sample
 * button goes through load_sample(), which hands builtin_sample() to the callback given at
 * construction and then closes the dialog the same way.
 */
#include "samples/copyquestion_help_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/numbers.h"
#include "samples/preset_editing.h"
#include "samples/preset_look_widget.h"
#include "widgets/window_placement_widget.h"

namespace samples {

HelpDialog::HelpDialog(QWidget* parent, const QString& font_family, int font_size,
                       std::function<void(const PaneTexts&)> on_sample)
    : QDialog(parent), on_sample_(std::move(on_sample)) {
    const PresetColors& c = preset_colors();
    const QString family = font_family_or_default(font_family);
    setWindowTitle(QStringLiteral("동형문제 프리셋 도움말"));
    resize(700, 520);
    setMinimumSize(700, 520);
    setModal(true);
    fill_window(this, c.bg_window);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(12);
    auto* header = new QLabel(QStringLiteral("동형문제 프리셋 사용 방법"), this);
    // saturating_add keeps the header four points larger without overflowing when font_size is
    // near the int limit.
    header->setFont(preset_font(family, numbers::saturating_add(font_size, 4), true));
    header->setStyleSheet(QStringLiteral("color: %1;").arg(c.text_primary));
    box->addWidget(header);

    auto* card = new QFrame(this);
    // The object name lets the #helpCard selector style only this frame, so its border and radius
    // do not spread to the text box inside.
    card->setObjectName(QStringLiteral("helpCard"));
    card->setStyleSheet(QStringLiteral("#helpCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(c.bg_card, c.border_light));
    auto* card_box = new QVBoxLayout(card);
    card_box->setContentsMargins(10, 10, 10, 10);
    text_ = new QPlainTextEdit(card);
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setFont(preset_font(family, 13));
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setPlainText(preset_help_text());
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; }").arg(c.bg_card, c.text_primary));
    card_box->addWidget(text_);
    // Stretch 1 gives the card all the extra height, so the button row keeps its size when the
    // window grows.
    box->addWidget(card, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    sample_ = white_button(QStringLiteral("샘플 사용해보기"), 120, 36, this, true);
    sample_->setFont(preset_font(family, 12, true));
    QPushButton* ok = accent_button(QStringLiteral("확인"), 100, 36, this, true);
    ok->setFont(preset_font(family, 12, true));
    // Neither button becomes the default when it takes focus, so pressing Enter does not fire the
    // sample load by accident.
    sample_->setAutoDefault(false);
    ok->setAutoDefault(false);
    buttons->addWidget(sample_);
    buttons->addWidget(ok);
    box->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(sample_, &QPushButton::clicked, this, [this] { this->load_sample(); });
    window_placement::fit_to_screen(this);  // its text scrolls in a smaller window
}

void HelpDialog::load_sample() {
    // The callback runs while the dialog is still open; with no callback the dialog just closes.
    if (on_sample_) on_sample_(builtin_sample());
    accept();
}

}  // namespace samples
