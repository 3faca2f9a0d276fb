/*
 * Builds and sends a support mail that carries one workbook file as an attachment, and provides
 * the helpers the support dialog uses. A BackupMailer holds the SMTP settings, the sender and
 * recipients, and the user name, file path and version that go into the text. send_backup_email
 * first assembles the whole message with build_message, which reads the file and calls subject and
 * body_text, then hands the bytes to smtp::send. from_settings fills a mailer from the build
 * settings and from the password lookup in support_mail, which tries the environment before the
 * local settings files.
 */
#include "account/support_mail.h"

#include "build_settings.h"
#include "platform/json_store.h"
#include "platform/log.h"
#include "platform/smtp_client.h"
#include "core/app_state.h"
#include "core/platform_names.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>
#include <QUuid>
#include <cstdio>
#include <stdexcept>

BackupMailer::BackupMailer(QString smtp_server, int smtp_port, QString auth_user, QString auth_password,
                           QString sender_addr, QStringList recipient_addrs, QString username, QString excel_file,
                           QString version)
    : smtp_server_(std::move(smtp_server)),
      smtp_port_(smtp_port),
      auth_user_(std::move(auth_user)),
      auth_password_(std::move(auth_password)),
      sender_addr_(std::move(sender_addr)),
      recipient_addrs_(std::move(recipient_addrs)),
      username_(std::move(username)),
      excel_file_(std::move(excel_file)),
      version_(std::move(version)) {}

std::shared_ptr<BackupMailer> BackupMailer::from_settings(const QString& username, const QString& excel_file,
                                                          const QString& version) {
    // The same account logs in and appears as the From address, and the port is fixed at 587. The
    // password is looked up anew for each mailer, so it comes back empty when neither the variable
    // nor a settings file gives one.
    const QString user = QString::fromUtf8(build_settings::smtp_user);
    return std::make_shared<BackupMailer>(QString::fromUtf8(build_settings::smtp_host), 587, user,
                                          support_mail::smtp_password(), user,
                                          QStringList{QString::fromUtf8(build_settings::smtp_recipient)}, username,
                                          excel_file, version);
}

QString BackupMailer::subject() const {
    return QStringLiteral("Tolvex (") + version_ + QStringLiteral(") 사용자 '") + username_ +
           QStringLiteral("'가 보낸 파일");
}

QString BackupMailer::body_text(const std::optional<QString>& text) const {
    return QStringLiteral("Tolvex 버전: ") + version_ + QStringLiteral("\nOS: ") + platform_names::mail_system_name() +
           QStringLiteral("\n\n") + (text ? *text : QStringLiteral("첨부 파일을 확인해주세요."));
}

namespace {

// RFC 2047 encoded word for a header text that is not plain ASCII.
QByteArray header_text(const QString& text) {
    // Any character outside printable ASCII 32 to 126, control characters and DEL included,
    // switches the whole text to one base64 encoded word in UTF-8. The Korean subject always takes
    // that path.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 126 || c.unicode() < 32) ascii = false;
    if (ascii) return text.toLatin1();
    return "=?utf-8?b?" + text.toUtf8().toBase64() + "?=";
}

// Splits the base64 of the data into lines of at most 76 characters, each ending in CRLF. The
// reserve counts two bytes per full line plus room for a partial one. Example: 100 input bytes
// give 136 base64 characters, written as a 76-character line and a 60-character line; empty data
// gives an empty result.
QByteArray wrapped_base64(const QByteArray& data) {
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + "\r\n";
    return out;
}

// The attachment's file name parameter: quoted ASCII, or RFC 2231 UTF-8 for other names.
QByteArray filename_param(const QString& name) {
    // Quotes and backslashes also force the percent-encoded filename* form, so the quoted form
    // never needs escaping. Example: report.xlsx gives filename="report.xlsx", while a Korean name
    // gives filename*=utf-8'' followed by its UTF-8 bytes as %XX escapes.
    bool ascii = true;
    for (QChar c : name)
        if (c.unicode() > 126 || c.unicode() < 32 || c == u'"' || c == u'\\') ascii = false;
    if (ascii) return "filename=\"" + name.toLatin1() + "\"";
    return "filename*=utf-8''" + QUrl::toPercentEncoding(name);
}

}  // namespace

QByteArray BackupMailer::build_message(const std::optional<QString>& text) const {
    QFile f(excel_file_);
    // The file is read whole before any header is built, so an empty path or an unreadable file
    // throws before anything is sent; the exception text names the path.
    if (excel_file_.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("첨부할 파일을 열 수 없습니다: " + excel_file_).toStdString());
    const QByteArray data = f.readAll();
    // the name is the path's last component on every platform
    const QString name = QFileInfo(excel_file_).fileName();
    // A fresh UUID per message keeps the boundary out of the base64 parts, whose alphabet is only
    // letters, digits, plus, slash and equals, so none of their lines can contain it.
    const QByteArray boundary = "===============" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "==";

    QByteArray m;
    // Addresses go into the headers as given; only the subject is encoded for non-ASCII.
    m += "From: " + sender_addr_.toUtf8() + "\r\n";
    m += "To: " + recipient_addrs_.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    m += "Subject: " + header_text(subject()) + "\r\n";
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // Both parts are base64, so the Korean text and the binary workbook pass unchanged. Each
    // encoded block ends in CRLF, so the next delimiter starts its own line.
    m += wrapped_base64(body_text(text).toUtf8());
    m += "--" + boundary + "\r\n";
    m += "Content-Type: " + support_mail::attachment_mime_type(name).toLatin1() + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; " + filename_param(name) + "\r\n\r\n";
    m += wrapped_base64(data);
    // The delimiter with the trailing -- closes the multipart body.
    m += "--" + boundary + "--\r\n";
    return m;
}

void BackupMailer::send_backup_email(const std::optional<QString>& text) {
    // Building first means a missing file throws before any connection is made.
    const QByteArray message = build_message(text);
    smtp::Settings s;
    s.host = smtp_server_;
    s.port = smtp_port_;
    s.user = auth_user_;
    s.password = auth_password_;
    s.plain_for_tests = plain_for_tests_;
    smtp::send(s, sender_addr_, recipient_addrs_, message);
    // The success line goes to stdout and is flushed at once, so it appears even when the program
    // ends right after.
    std::printf("%s\n", (QStringLiteral("메일 전송: ") + subject() + QStringLiteral(" → ") +
                         recipient_addrs_.join(QStringLiteral(", ")))
                            .toUtf8()
                            .constData());
    std::fflush(stdout);
}

namespace support_mail {

QString smtp_password(const QStringList& settings_files) {
    // A non-empty environment value wins over every settings file.
    const QString env = qEnvironmentVariable("TOLVEX_SMTP_PASSWORD");
    if (!env.isEmpty()) return env;
    for (const QString& path : settings_files) {
        const JsonStore::Loaded l = JsonStore(path).load();
        // A missing file is no error and is passed over without a log line.
        if (l.status == JsonStore::LoadStatus::Missing) continue;
        if (l.status != JsonStore::LoadStatus::Ok || !l.value.is_object()) {
            // never the parser's message: it quotes what it read last, the password maybe
            const QString why = l.status == JsonStore::LoadStatus::IoError     ? l.error
                                : l.status == JsonStore::LoadStatus::ParseError ? QStringLiteral("JSON 형식이 아닙니다")
                                                                                : QStringLiteral("JSON 객체가 아닙니다");
            logging::get(QStringLiteral("app")).warning(
                QStringLiteral("%1을(를) 읽을 수 없어 메일 비밀번호를 찾지 못했습니다: %2").arg(path, why));
            continue;
        }
        // An empty or non-string value does not end the search; the next file is tried, and an
        // empty QString comes back when no file has a non-empty string.
        const auto it = l.value.find("smtp_password");
        if (it != l.value.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            return QString::fromStdString(it->get<std::string>());
    }
    return {};
}

QString smtp_password() { return smtp_password(local_settings_files()); }

QStringList local_settings_files() {
    const QString name = QStringLiteral("settings.local.json");
    // The file beside the program comes first, so its password wins. removeDuplicates drops the
    // second entry when both folders are the same, so that file is not read twice.
    QStringList files{QDir(state::base_path()).filePath(name)};
    const QString source = QString::fromUtf8(build_settings::source_dir);
    if (!source.isEmpty()) files << QDir(source).filePath(name);
    files.removeDuplicates();
    return files;
}

QString attachment_mime_type(const QString& file_name) {
    // The suffix is the text after the last dot, lower-cased, so "Data.XLSX.GZ" gives "gz".
    const QString suffix = QFileInfo(file_name).suffix().toLower();
    // A compressed file is sent as plain octet-stream rather than as the type of its content. The
    // list is created once and never destroyed.
    static const auto& encodings = *new QStringList{QStringLiteral("gz"), QStringLiteral("bz2"), QStringLiteral("xz"),
                                                    QStringLiteral("z"),  QStringLiteral("br"),  QStringLiteral("tgz")};
    if (suffix.isEmpty() || encodings.contains(suffix)) return QStringLiteral("application/octet-stream");
    // Matches the name against Qt's MIME database by file-name pattern and takes the first match;
    // no match falls back to octet-stream.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(file_name);
    if (types.isEmpty()) return QStringLiteral("application/octet-stream");
    return types.first().name();
}

QString inquiry_body(const QString& username, const QString& email, const QString& phone, const QString& excel_file,
                     const QString& inquiry) {
    return QStringLiteral("문의 정보:\n\nID: ") + username + QStringLiteral("\n이메일: ") + email +
           QStringLiteral("\n휴대폰: ") + phone + QStringLiteral("\n파일: ") + excel_file +
           QStringLiteral("\n\n문의 내용:\n") + inquiry + QStringLiteral("\n");
}

QString display_path(const QString& path) {
    // Example: a 75-character path gives "..." plus its last 57 characters, 60 in all; a path of
    // exactly 60 stays whole.
    if (path.size() > 60) return QStringLiteral("...") + path.right(57);
    return path;
}

void open_backupfile_folder() {
#if defined(Q_OS_MACOS)
    QProcess::startDetached(QStringLiteral("open"), {state::backup_data_dir()});
#elif defined(Q_OS_WIN)
    // The Windows file manager gets the folder with native backslash separators.
    QProcess::startDetached(QStringLiteral("explorer"), {QDir::toNativeSeparators(state::backup_data_dir())});
#else
    QProcess::startDetached(QStringLiteral("xdg-open"), {state::backup_data_dir()});
#endif
}

}  // namespace support_mail
