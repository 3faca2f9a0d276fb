/*
 * Builds the version, connection-error and social sign-in waiting dialogs and reports the user's
 * choice through std::function members that the caller sets. In the first two, handled_ is set by
 * whichever button fires, so a later window close calls the close callback only when no button was
 * used, and Escape is swallowed so it cannot close the dialog without a choice. The waiting dialog
 * calls on_cancel from its button and from a user close, while close_quietly closes it without
 * calling on_cancel.
 */
#include "shell/startup_dialog.h"

#include "widgets/notice_window_widget.h"
#include "widgets/window_placement_widget.h"

#include "core/ui_theme.h"
#include "account/version_policy.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using linked_text::bar_button;
using linked_text::text_box;
using linked_text::ui_font;

// ---- VersionDialog ------------------------------------------------------------------------

VersionDialog::VersionDialog(QWidget* parent, const QString& title, const QString& text, const QString& ok_text,
                             const QString& cancel_text)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    resize(500, 300);
    setMinimumSize(500, 300);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // The shown text comes from version_policy, built from the given text and the OK label.
    text_ = text_box(version_policy::version_dialog_text(text, ok_text));
    lay->addWidget(text_, 1);
    QWidget* b = linked_text::button_bar();
    auto* bl = new QHBoxLayout(b);
    auto* ok = bar_button(ok_text, 70, 30, QStringLiteral("#FEF9E0"), QStringLiteral("#DDA15C"));
    auto* cancel = bar_button(cancel_text, 70, 30, QStringLiteral("#FEF9E0"), QStringLiteral("#DDA15C"));
    bl->addStretch();
    bl->addWidget(ok);
    bl->addWidget(cancel);
    bl->addStretch();
    lay->addWidget(b);
    ok_ = ok;
    cancel_ = cancel;
    connect(ok, &QPushButton::clicked, this, [this] {
        // handled_ is set before the callback, so a close caused by the callback itself does not
        // also call on_close.
        handled_ = true;
        if (on_ok) on_ok();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        handled_ = true;
        if (on_cancel) on_cancel();
    });
    window_placement::place_over_owner(this);
}

QString VersionDialog::shown_text() const { return text_->toPlainText(); }

// A window close with no button pressed calls on_close once; the close is always accepted.
void VersionDialog::closeEvent(QCloseEvent* e) {
    if (!handled_ && on_close) {
        handled_ = true;
        on_close();
    }
    e->accept();
}

void VersionDialog::keyPressEvent(QKeyEvent* e) {
    // Escape would close without a decision; the buttons or the close button decide
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

// ---- ConnectionErrorDialog --------------------------------------------------------------

ConnectionErrorDialog::ConnectionErrorDialog(QWidget* parent, const QString& problem) : QDialog(parent) {
    setWindowTitle(QStringLiteral("연결 오류"));
    setModal(true);
    resize(500, 200);
    setMinimumSize(500, 200);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // An empty problem shows the default server message followed by version_policy's ending.
    label_ = new QLabel(!problem.isEmpty() ? problem
                                           : QStringLiteral("서버에 연결할 수 없습니다.\nOrlenfield 측에 문의하세요.") +
                                                 version_policy::connection_error_ending());
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(ui_font(14));
    // The padding is half a line height of the label's font, so it grows with the font.
    const int pad = QFontMetrics(label_->font()).height() / 2;
    label_->setContentsMargins(pad, pad, pad, pad);
    lay->addWidget(label_, 1);
    QWidget* b = linked_text::button_bar();
    auto* bl = new QHBoxLayout(b);
    retry_ = bar_button(QStringLiteral("재시도"), 70, 30, QStringLiteral("#81C784"), QStringLiteral("#66BB6A"),
                        QStringLiteral("#4CAF50"));
    edit_ = bar_button(QStringLiteral("편집모드 실행"), 100, 30, QStringLiteral("#F2CC8F"), QStringLiteral("#DDA15C"));
    exit_ = bar_button(QStringLiteral("종료"), 70, 30, QStringLiteral("#FEF9E0"), QStringLiteral("#DDA15C"));
    bl->addStretch();
    bl->addWidget(retry_);
    bl->addWidget(edit_);
    bl->addWidget(exit_);
    bl->addStretch();
    lay->addWidget(b);
    // The slot keeps a pointer to the member function object and reads it on each click, so
    // callbacks assigned after construction are still called.
    auto fire = [this](std::function<void()>* fn) {
        return [this, fn] {
            handled_ = true;
            if (*fn) (*fn)();
        };
    };
    // the text takes the height it needs when the font is larger than the window was drawn for
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
    connect(retry_, &QAbstractButton::clicked, this, fire(&on_retry));
    connect(edit_, &QAbstractButton::clicked, this, fire(&on_edit_mode));
    connect(exit_, &QAbstractButton::clicked, this, fire(&on_exit));
    // a longer text (the library's) takes the room its lines need
    resize(sizeHint().expandedTo(size()));
    window_placement::place_over_owner(this);
}

QString ConnectionErrorDialog::shown_text() const { return label_->text(); }

void ConnectionErrorDialog::closeEvent(QCloseEvent* e) {
    // Closing the window without a button counts as exit.
    if (!handled_ && on_exit) {
        handled_ = true;
        on_exit();
    }
    e->accept();
}

void ConnectionErrorDialog::keyPressEvent(QKeyEvent* e) {
    // Escape is ignored here too, so only a button or the close button ends the dialog.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

// ---- SocialWaitingDialog ----------------------------------------------------------------

SocialWaitingDialog::SocialWaitingDialog(QWidget* parent, const QString& provider) : QDialog(parent) {
    setWindowTitle(QStringLiteral("소셜 로그인"));
    setFixedSize(350, 180);
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    // Known providers get a display name; any other is shown as given.
    QString name = provider;
    if (provider == u"google") name = QStringLiteral("Google");
    if (provider == u"naver") name = QStringLiteral("네이버");
    if (provider == u"kakao") name = QStringLiteral("카카오");
    auto* title = new QLabel(name + QStringLiteral("로 로그인 중..."));
    title->setFont(ui_font(16, true));
    title->setStyleSheet(QStringLiteral("color:#333333;"));
    title->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(QStringLiteral("브라우저에서 로그인을 완료해주세요."));
    hint->setFont(ui_font(12));
    hint->setStyleSheet(QStringLiteral("color:#666666;"));
    hint->setAlignment(Qt::AlignCenter);
    auto* bar = new QProgressBar;
    // A 0..0 range makes the bar an indeterminate busy indicator.
    bar->setRange(0, 0);
    bar->setFixedSize(280, 6);
    bar->setTextVisible(false);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setFixedSize(100, 32);
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:#E5E7EB;color:#374151;border:none;border-radius:4px;}"
                                         "QPushButton:hover{background:#D1D5DB;}"));
    cancel_ = cancel;
    lay->addWidget(title);
    lay->addWidget(hint);
    lay->addWidget(bar, 0, Qt::AlignHCenter);
    lay->addWidget(cancel, 0, Qt::AlignHCenter);
    // The button only calls on_cancel; it neither closes the dialog nor sets closing_by_code_.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (on_cancel) on_cancel();
    });
    window_placement::place_on_screen(this);
}

void SocialWaitingDialog::close_quietly() {
    // The flag is set before close() so that closeEvent skips on_cancel.
    closing_by_code_ = true;
    close();
}

void SocialWaitingDialog::closeEvent(QCloseEvent* e) {
    // A close by the user calls on_cancel once, then marks the dialog so a second close does not
    // call it again.
    if (!closing_by_code_ && on_cancel) {
        closing_by_code_ = true;
        on_cancel();
    }
    e->accept();
}
