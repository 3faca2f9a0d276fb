/*
 * Shows a read-only help text with two buttons. "확인" simply accepts. "샘플 사용해보기" passes the
 * built-in sample to the owner's callback and then accepts. The dialog keeps no state beyond that
 * callback and its two widgets.
 */
#include "samples/help_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

HelpDialog::HelpDialog(QWidget* parent, const QString& font_family, int font_size,
                       std::function<void(const CopyQuestionFields&)> load_sample)
    : QDialog(parent), load_sample_(std::move(load_sample)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("동형문제 프리셋 도움말"));
    setWindowModality(Qt::ApplicationModal);
    resize(700, 520);
    setMinimumSize(700, 520);
    // The object name scopes the background rule to the dialog itself, so child widgets keep their
    // own backgrounds.
    setObjectName(QStringLiteral("help_dialog"));
    setStyleSheet(QStringLiteral("QDialog#help_dialog { background-color: #F7F8FA; } QLabel { color: #2C3E50; }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(12);
    auto* header = new QLabel(QStringLiteral("동형문제 프리셋 사용 방법"));
    // The header grows with the given size (+4), while the help text stays at 13 points whatever
    // size is passed.
    header->setFont(QFont(font_family, font_size + 4, QFont::Bold));
    root->addWidget(header);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setStyleSheet(QStringLiteral("QFrame#card { background: #FFFFFF; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(8, 8, 8, 8);
    text_ = new QPlainTextEdit;
    text_->setReadOnly(true);
    text_->setFont(QFont(font_family, 13));
    text_->setFrameShape(QFrame::NoFrame);
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: #2C3E50; }"));
    text_->setPlainText(copy_question_help_text());
    cl->addWidget(text_);
    root->addWidget(card, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    sample_ = new QPushButton(QStringLiteral("샘플 사용해보기"));
    sample_->setFixedSize(120, 36);
    sample_->setFont(QFont(font_family, 12, QFont::Bold));
    sample_->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #2C3E50; border: 1px solid #D0D0D0; border-radius: 6px; }"
                                          "QPushButton:hover { background: #F0F0F0; }"));
    auto* ok = new QPushButton(QStringLiteral("확인"));
    ok->setFixedSize(100, 36);
    ok->setFont(QFont(font_family, 12, QFont::Bold));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #DDA15C; color: white; border: none; border-radius: 6px; }"
                                     "QPushButton:hover { background: #BB6C25; }"));
    for (QPushButton* b : {sample_, ok}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(sample_, &QPushButton::clicked, this, [this] { this->load_sample(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void HelpDialog::load_sample() {
    // With no callback, the button just closes the dialog, the same as "확인".
    if (load_sample_) load_sample_(copy_question_builtin_sample());
    accept();
}
