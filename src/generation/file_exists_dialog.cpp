/*
 * Builds the modal "파일 이름 중복" dialog: a centred message naming the file, three fixed-width buttons
 * each bound to one ExistingChoice, and the "전체 적용" check box. A click stores that button's choice
 * and accepts the dialog; answer() then combines the stored choice with the box's state.
 * custom_file_exists_dialog creates, places, runs and reads the dialog in one call.
 */
#include "generation/file_exists_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/font_handler.h"
#include "widgets/window_placement_widget.h"

namespace tts {

FileExistsDialog::FileExistsDialog(const QString& final_file_name, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("파일 이름 중복"));
    setObjectName(QStringLiteral("fileExistsDialog"));
    setModal(true);
    setFixedSize(500, 170);
    const QString family = font_handler().default_font();
    // An empty default family keeps the font inherited from the parent.
    if (!family.isEmpty()) setFont(QFont(family));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 5, 15, 12);
    auto* label = new QLabel(QStringLiteral("\n파일명 '") + final_file_name + QStringLiteral("'이 이미 존재합니다.\n") +
                                 QStringLiteral("어떻게 하시겠습니까?"),
                             this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont label_font(family);
    label_font.setPixelSize(13);
    label->setFont(label_font);
    layout->addWidget(label);

    const QString style = QStringLiteral(
        "QPushButton { background: #FEF9E0; color: black; border: 1px solid #D8CFA8; "
        "border-radius: 5px; padding: 4px; }"
        "QPushButton:hover { background: #DDA15C; }");
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto make = [&](const QString& text, ExistingChoice c) {
        auto* b = new QPushButton(text, this);
        b->setFixedWidth(150);
        QFont bold(family);
        bold.setPixelSize(13);
        bold.setBold(true);
        b->setFont(bold);
        b->setStyleSheet(style);
        // With auto-default off, a focused button does not become the dialog's default, so
        // pressing Enter does not pick a choice.
        b->setAutoDefault(false);
        // c is captured by value, so each button keeps its own choice after make returns.
        connect(b, &QPushButton::clicked, this, [this, c] { dialog_choice(c); });
        row->addWidget(b);
        return b;
    };
    overwrite_ = make(QStringLiteral("덮어쓰기"), ExistingChoice::Overwrite);
    new_name_ = make(QStringLiteral("다른 이름으로 저장"), ExistingChoice::NewName);
    skip_ = make(QStringLiteral("건너뛰기"), ExistingChoice::Skip);
    layout->addLayout(row);

    all_ = new QCheckBox(QStringLiteral("전체 적용"), this);
    all_->setFont(label_font);
    all_->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #CA7900; border-radius: 3px; background: white; }"
        "QCheckBox::indicator:checked { background: #CA7900; }"
        "QCheckBox::indicator:hover { border-color: #DDA15C; }"));
    layout->addWidget(all_, 0, Qt::AlignHCenter);
}

QPushButton* FileExistsDialog::button(ExistingChoice c) const {
    switch (c) {
    case ExistingChoice::Overwrite: return overwrite_;
    case ExistingChoice::NewName: return new_name_;
    case ExistingChoice::Skip: return skip_;
    // Any other value, such as None, has no button and gives nullptr.
    default: return nullptr;
    }
}

void FileExistsDialog::dialog_choice(ExistingChoice c) {
    choice_ = c;
    accept();
}

FileExistsAnswer FileExistsDialog::answer() const {
    FileExistsAnswer a;
    a.choice = choice_;
    // The box counts only when a button was pressed. Closing the window leaves choice None and
    // apply_to_all false, even with the box ticked.
    a.apply_to_all = choice_ != ExistingChoice::None && all_->isChecked();
    return a;
}

FileExistsAnswer custom_file_exists_dialog(QWidget* parent, const QString& final_file_name) {
    FileExistsDialog dialog(final_file_name, parent);
    window_placement::place_over_owner(&dialog);
    // The exec result is not read: a closed window shows up through answer() as choice None.
    dialog.exec();
    return dialog.answer();
}

}  // namespace tts
