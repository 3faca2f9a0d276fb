// The support mail: an inquiry with the open workbook attached, sent over SMTP
// (STARTTLS on port 587 in production).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class BackupMailer {
public:
    BackupMailer(QString smtp_server, int smtp_port, QString auth_user, QString auth_password, QString sender_addr,
                 QStringList recipient_addrs, QString username, QString excel_file, QString version = QString());

    // Made from the build settings; the password from support_mail::smtp_password().
    static std::shared_ptr<BackupMailer> from_settings(const QString& username, const QString& excel_file,
                                                       const QString& version);

    const QString& smtp_server() const { return smtp_server_; }
    int smtp_port() const { return smtp_port_; }
    const QString& username() const { return username_; }
    const QString& excel_file() const { return excel_file_; }
    void set_excel_file(const QString& path) { excel_file_ = path; }
    const QString& version() const { return version_; }

    // "Tolvex (<version>) 사용자 '<username>'가 보낸 파일"
    QString subject() const;
    // The mail text: version, OS, blank line, the text or "첨부 파일을 확인해주세요.".
    QString body_text(const std::optional<QString>& text) const;
    // The whole MIME message with the workbook attached; throws std::runtime_error when
    // the file cannot be read.
    QByteArray build_message(const std::optional<QString>& text) const;

    // Builds and sends one message; throws std::runtime_error on any failure.
    void send_backup_email(const std::optional<QString>& text = std::nullopt);

    // Test only: talk plain SMTP (no STARTTLS) to a local listener.
    void set_plain_for_tests(bool on) { plain_for_tests_ = on; }

private:
    QString smtp_server_;
    int smtp_port_;
    QString auth_user_;
    QString auth_password_;
    QString sender_addr_;
    QStringList recipient_addrs_;
    QString username_;
    QString excel_file_;
    QString version_;
    bool plain_for_tests_ = false;
};

namespace support_mail {

// The support mail's password, read when it is needed and never built into the program:
// TOLVEX_SMTP_PASSWORD when set, else "smtp_password" of the first of local_settings_files()
// that gives one ("" when none does). A file that is no JSON object is skipped with a
// WARNING line.
QString smtp_password();
QString smtp_password(const QStringList& settings_files);
// settings.local.json beside the program, then the one in the source folder it was built from.
QStringList local_settings_files();
// The attachment's MIME type from the name's extension; octet-stream for none or for a
// compression suffix.
QString attachment_mime_type(const QString& file_name);
// The inquiry's body as the dialog builds it.
QString inquiry_body(const QString& username, const QString& email, const QString& phone, const QString& excel_file,
                     const QString& inquiry);
// The path as the dialog's FILE field shows it: "..." and the last 57 characters when it
// is longer than 60.
QString display_path(const QString& path);
// Opens the backups folder in the file manager; failures are not reported.
void open_backupfile_folder();

}  // namespace support_mail
