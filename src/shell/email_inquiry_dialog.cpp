/*
 * Builds and runs the modal inquiry dialog and its entry point. The constructor lays out a
 * read-only file field, the inquiry box with a grey placeholder, and e-mail and phone fields, then
 * sizes the window to the screen. An event filter swaps the placeholder in and out as the box
 * gains or loses focus. Sending checks that all three fields are filled, hands the body to the
 * shared mailer and accepts; a thrown error is logged and shown, and the dialog stays open.
 * on_send_excelfile_email refuses an empty workbook path, otherwise runs the dialog to its end.
 */
#include "shell/email_inquiry_dialog.h"

#include "core/app_state.h"
#include "account/support_mail.h"
#include "core/prompts_dialog.h"
#include "widgets/window_placement_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The inquiry box with its text in `colour`: a border of its own, as the fields under it show,
// with a pixel's room inside it, so that on a scaled screen (125 %) the white text area, whose
// edges fall between pixels there, does not cover the right or bottom edge.
QString inquiry_style(const QString& colour) {
    return QStringLiteral("QPlainTextEdit{color:%1;background:white;border:1px solid #ABABAB;padding:1px;}").arg(colour);
}
}  // namespace

EmailInquiryDialog::EmailInquiryDialog(QWidget* parent, const QString& username, const QString& excel_file,
                                       std::shared_ptr<BackupMailer> mailer, const QString& default_font)
    : QDialog(parent),
      username_(username),
      excel_file_(excel_file),
      mailer_(std::move(mailer)),
      default_font_(default_font.isEmpty() ? QStringLiteral("Arial") : default_font) {
    setWindowTitle(QStringLiteral("문의하기"));
    // The 650 here is the height the inquiry box's shrink further down is measured against.
    setFixedSize(600, 650);
    setModal(true);
    setStyleSheet(QStringLiteral("EmailInquiryDialog{background:white;}"));
    QFont label_font(default_font_, 13);
    label_font.setBold(true);
    QFont field_font(default_font_, 13);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("panel"));
    panel->setStyleSheet(QStringLiteral("#panel{background:#eff3f0;border-radius:10px;}"));
    outer->addWidget(panel);
    auto* lay = new QVBoxLayout(panel);
    auto label = [&](const QString& t) {
        auto* l = new QLabel(t);
        l->setFont(label_font);
        lay->addWidget(l);
    };
    label(QStringLiteral("FILE:"));
    file_entry_ = new QLineEdit(support_mail::display_path(excel_file_));
    // Disabled: the file is shown for reference and cannot be edited.
    file_entry_->setEnabled(false);
    file_entry_->setFixedHeight(35);
    file_entry_->setFont(field_font);
    file_entry_->setStyleSheet(QStringLiteral("color:grey;"));
    lay->addWidget(file_entry_);
    label(QStringLiteral("문의 내용:"));
    inquiry_ = new QPlainTextEdit;
    inquiry_->setMinimumHeight(150);
    inquiry_->setFont(field_font);
    inquiry_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The box's focus events come to eventFilter first, which is where the placeholder is cleared
    // and restored.
    inquiry_->installEventFilter(this);
    lay->addWidget(inquiry_, 1);
    // The placeholder goes in before any focus is given, so it is what the dialog opens with.
    show_placeholder();
    label(QStringLiteral("이메일 주소:"));
    email_ = new QLineEdit;
    email_->setPlaceholderText(QStringLiteral("example@email.com"));
    email_->setFixedHeight(35);
    email_->setFont(field_font);
    lay->addWidget(email_);
    label(QStringLiteral("휴대폰 번호:"));
    phone_ = new QLineEdit;
    phone_->setPlaceholderText(QStringLiteral("010-1234-5678"));
    phone_->setFixedHeight(35);
    phone_->setFont(field_font);
    lay->addWidget(phone_);
    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(QStringLiteral("취소"));
    send_ = new QPushButton(QStringLiteral("보내기"));
    for (QPushButton* b : {cancel_, send_}) {
        b->setFixedSize(120, 40);
        b->setFont(label_font);
        // Return in a field must not press a button: "취소" would throw away what was typed
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    cancel_->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #DDA15C;border-radius:6px;}"
                                          "QPushButton:hover{background:#DDA15C;}"));
    send_->setStyleSheet(QStringLiteral("QPushButton{background:#FEF9E0;border:none;border-radius:6px;}"
                                        "QPushButton:hover{background:#DDA15C;}"));
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(send_);
    buttons->addStretch();
    lay->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &EmailInquiryDialog::on_cancel);
    connect(send_, &QPushButton::clicked, this, &EmailInquiryDialog::on_send);
    // On a short screen (1366x768 at 125 % leaves about 600 points) the window gets the height
    // there is, and the inquiry box gives up what is missing, so the buttons stay in sight.
    window_placement::fit_to_screen(this);
    // The box loses exactly what the window lost, but never goes below 60. A height of 600 gives
    // 150 - 50 = 100; a height of 540 would give 40, so 60 is used.
    inquiry_->setMinimumHeight(std::max(60, 150 - (650 - height())));
    window_placement::place_over(this, nullptr);  // in the middle of the screen
    // The window itself takes the first focus; otherwise the inquiry box would get it on
    // opening and clear its placeholder before the teacher ever saw it.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
}

// Sets grey placeholder text as real content of the box, which is why on_send has to compare
// against placeholder_text_.
void EmailInquiryDialog::show_placeholder() {
    showing_placeholder_ = true;
    inquiry_->setPlainText(placeholder_text_);
    inquiry_->setStyleSheet(inquiry_style(QStringLiteral("grey")));
}

// Placeholder text is cleared only when the trimmed content equals it, so text the teacher typed
// is never cleared on focus. It comes back on leaving only when the trimmed content is empty.
bool EmailInquiryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == inquiry_) {
        if (event->type() == QEvent::FocusIn && inquiry_->toPlainText().trimmed() == placeholder_text_) {
            showing_placeholder_ = false;
            inquiry_->clear();
            inquiry_->setStyleSheet(inquiry_style(QStringLiteral("black")));
        } else if (event->type() == QEvent::FocusOut && inquiry_->toPlainText().trimmed().isEmpty()) {
            show_placeholder();
        }
    }
    // The base filter still runs, so the box's events are observed here, never swallowed.
    return QDialog::eventFilter(watched, event);
}

// Escape goes through on_cancel rather than straight to QDialog's reject, so email_sent_ is reset
// on that path as well.
void EmailInquiryDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        on_cancel();
        return;
    }
    QDialog::keyPressEvent(e);
}

void EmailInquiryDialog::on_cancel() {
    email_sent_ = false;
    reject();
}

// Does nothing while a send is already running. Trimmed values are compared, so a field of spaces
// counts as empty, and so does the placeholder left in the box.
void EmailInquiryDialog::on_send() {
    if (sending_in_progress_) return;
    QString inquiry = inquiry_->toPlainText().trimmed();
    if (inquiry == placeholder_text_) inquiry.clear();
    const QString email = email_->text().trimmed();
    const QString phone = phone_->text().trimmed();
    if (inquiry.isEmpty() || email.isEmpty() || phone.isEmpty()) {
        prompts::warn(this, QStringLiteral("입력 필요"),
                      QStringLiteral("문의 내용, 이메일 주소, 휴대폰 번호를 모두 입력해주세요."));
        return;
    }
    const QString body = support_mail::inquiry_body(username_, email, phone, excel_file_, inquiry);
    // The flag is set before the mailer runs. It is cleared only on failure; a success goes on to
    // accept and closes the dialog.
    sending_in_progress_ = true;
    try {
        // A missing mailer is thrown, so it reaches the same log-and-message path as a failed
        // send.
        if (!mailer_) throw std::runtime_error("로그인 후 메일을 보낼 수 있습니다");
        mailer_->set_excel_file(excel_file_);
        mailer_->send_backup_email(body);
    } catch (const std::exception& e) {
        sending_in_progress_ = false;
        const QString error = QString::fromUtf8(e.what());
        state::app_logger().error(QStringLiteral("메일 전송 실패: ") + error);
        prompts::error(this, QStringLiteral("전송 실패"),
                       QStringLiteral("메일 전송 중 오류가 발생했습니다:\n") + error);
        return;
    }
    prompts::inform(this, QStringLiteral("전송 완료"),
                    QStringLiteral("문의 내용이 성공적으로 전송되었습니다. 확인 후 빠른 시일 내에 답변드리겠습니다."));
    email_sent_ = true;
    accept();
}

void on_send_excelfile_email(QWidget* parent, const QString& workbook, const QString& username,
                             std::shared_ptr<BackupMailer> mailer, const QString& default_font) {
    const QString& path = workbook;
    if (path.isEmpty()) {
        prompts::warn(parent, QStringLiteral("파일 없음"),
                      QStringLiteral("먼저 'Open File' 버튼을 클릭하여 엑셀 파일을 불러오세요."));
        return;
    }
    // This catch covers a failure in the constructor as well as in exec, so an error while
    // building the dialog shows a message instead of leaving the call.
    try {
        // Lives on the stack: exec blocks until the dialog closes, and it is destroyed when this
        // scope ends.
        EmailInquiryDialog dialog(parent, username, path, std::move(mailer), default_font);
        dialog.exec();
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        state::app_logger().error(QStringLiteral("문의 창 오류: ") + error);
        prompts::error(parent, QStringLiteral("오류"),
                       QStringLiteral("문의 창을 여는 중 오류가 발생했습니다:\n") + error);
    }
}
