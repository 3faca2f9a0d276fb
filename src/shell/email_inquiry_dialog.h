// The inquiry dialog "문의하기": the inquiry, an e-mail address and a phone number, sent
// by the support mailer with the open workbook attached.
#pragma once

#include <QDialog>
#include <memory>

class BackupMailer;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class EmailInquiryDialog : public QDialog {
    Q_OBJECT
public:
    EmailInquiryDialog(QWidget* parent, const QString& username, const QString& excel_file,
                       std::shared_ptr<BackupMailer> mailer, const QString& default_font = QString());

    void on_cancel();
    void on_send();

    bool email_sent() const { return email_sent_; }
    bool sending_in_progress() const { return sending_in_progress_; }
    const QString& placeholder_text() const { return placeholder_text_; }

    QLineEdit* file_entry() const { return file_entry_; }
    QPlainTextEdit* inquiry_box() const { return inquiry_; }
    QLineEdit* email_entry() const { return email_; }
    QLineEdit* phone_entry() const { return phone_; }
    QPushButton* send_button() const { return send_; }
    QPushButton* cancel_button() const { return cancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void show_placeholder();
    QString username_;
    QString excel_file_;
    std::shared_ptr<BackupMailer> mailer_;
    QString default_font_;
    bool email_sent_ = false;
    bool sending_in_progress_ = false;
    const QString placeholder_text_ = QStringLiteral("문의사항 혹은 오류 내용을 적어주세요");
    bool showing_placeholder_ = false;
    QLineEdit* file_entry_;
    QPlainTextEdit* inquiry_;
    QLineEdit* email_;
    QLineEdit* phone_;
    QPushButton* send_;
    QPushButton* cancel_;
};

// The help menu's "관리자에게 현재 파일 보내기" for the open workbook's path: refuses
// without a workbook, else opens the dialog and waits until it closes.
void on_send_excelfile_email(QWidget* parent, const QString& workbook, const QString& username,
                             std::shared_ptr<BackupMailer> mailer, const QString& default_font);
