/*
 * Asks whether imported presets replace the existing ones or are merged with them. Each action
 * button records "overwrite" or "merge" in choice_ and accepts, while cancel rejects. get_choice
 * returns that string, or nothing on cancel. When prompts::scripted supplies an answer, that
 * answer is returned without the dialog ever opening.
 */
#include "samples/import_choice_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "samples/preset_look_widget.h"
#include "core/prompts_dialog.h"

namespace samples {

ImportChoiceDialog::ImportChoiceDialog(QWidget* parent, const PresetColors& colors, const QString& default_font)
    : QDialog(parent) {
    const QString family = font_family_or_default(default_font);
    setWindowTitle(QStringLiteral("가져오기 방식 선택"));
    resize(420, 180);
    setMinimumSize(400, 160);
    setModal(true);
    fill_window(this, QStringLiteral("#FFFFFF"));

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    auto* text = new QLabel(QStringLiteral("기존 프리셋을 어떻게 처리하시겠습니까?\n\n"
                                           "• 덮어쓰기: 기존 프리셋 삭제 후 새 파일로 교체\n"
                                           "• 합치기: 기존 프리셋 유지하며 새 프리셋 추가"),
                            this);
    text->setFont(preset_font(family, 12));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(colors.text_primary));
    box->addWidget(text, 1);

    auto* bar = new QHBoxLayout;
    cancel_ = palette_button(QStringLiteral("취소"), colors.bg_card, QStringLiteral("#F0F0F0"), colors.text_primary, 100, 32,
                             this, false, colors.border_light);
    overwrite_ = palette_button(QStringLiteral("덮어쓰기"), QStringLiteral("#D9534F"), QStringLiteral("#C9302C"),
                                QStringLiteral("#FFFFFF"), 100, 32, this, true);
    merge_ = palette_button(QStringLiteral("합치기"), colors.accent, colors.accent_hover, colors.text_inverse, 100, 32, this, true);
    for (QPushButton* b : {cancel_, overwrite_, merge_}) b->setAutoDefault(false);
    bar->addWidget(cancel_);
    bar->addStretch(1);
    bar->addWidget(overwrite_);
    // Subtracts the layout's own spacing from 10 px for the gap before the merge button.
    bar->addSpacing(10 - bar->spacing());
    bar->addWidget(merge_);
    box->addLayout(bar);

    connect(overwrite_, &QPushButton::clicked, this, [this] {
        // These strings are the same as the options offered to the scripted prompt, so callers
        // handle one set of values either way.
        choice_ = QStringLiteral("overwrite");
        accept();
    });
    connect(merge_, &QPushButton::clicked, this, [this] {
        choice_ = QStringLiteral("merge");
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

std::optional<QString> ImportChoiceDialog::get_choice() {
    if (auto answer = prompts::scripted({prompts::Kind::Choice, windowTitle(), QString(), QString(),
                                         {QStringLiteral("overwrite"), QStringLiteral("merge")}}))
        return answer->chosen();
    // choice_ is cleared before each run so an earlier pick cannot leak in; cancel or closing the
    // window leaves it empty, which returns nullopt.
    choice_.reset();
    exec();
    return choice_;
}

}  // namespace samples
