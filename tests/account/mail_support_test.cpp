/*
 * Tests the support mailer end to end against a one-session Python SMTP listener, along with the
 * mailer's pure text helpers and the way the SMTP password is found at run time. Listener starts
 * the script in its own temporary directory and reads the port it prints. The mailer then sends to
 * that port in plain mode, and afterwards the stored envelope and message file are read back. The
 * message is parsed by kReader through run_python, so subject, recipients, body and attachment
 * bytes are checked by an independent mail parser. The password tests save and restore
 * TOLVEX_SMTP_PASSWORD around their cases, because that variable overrides the settings files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "account/support_mail.h"
#include "core/platform_names.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

// A small SMTP listener on 127.0.0.1 for one session: prints its port, stores the message
// and the envelope (sender, recipients, login) as files. "reject_auth" refuses the login.
const char* kListener = R"PY(
import socket, sys, base64, json
out, mode = sys.argv[1], sys.argv[2]
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', 0)); s.listen(1); s.settimeout(30)
print(s.getsockname()[1], flush=True)
c, _ = s.accept(); c.settimeout(30); f = c.makefile('rb')
def send(x): c.sendall((x + '\r\n').encode())
env = {'rcpt': [], 'auth': None, 'from': None}
send('220 test ESMTP')
while True:
    line = f.readline()
    if not line: break
    cmd = line.decode().strip(); u = cmd.upper()
    if u.startswith('EHLO'):
        send('250-test'); send('250-AUTH PLAIN LOGIN'); send('250 SIZE 50000000')
    elif u.startswith('AUTH'):
        parts = cmd.split(' ')
        if parts[1].upper() == 'PLAIN':
            cred = parts[2] if len(parts) > 2 else None
            if cred is None:
                send('334 '); cred = f.readline().strip().decode()
            env['auth'] = base64.b64decode(cred).decode('utf-8').split('\0')[1:]
        else:
            send('334 VXNlcm5hbWU6'); user = base64.b64decode(f.readline().strip()).decode()
            send('334 UGFzc3dvcmQ6'); pw = base64.b64decode(f.readline().strip()).decode()
            env['auth'] = [user, pw]
        send('535 no' if mode == 'reject_auth' else '235 ok')
    elif u.startswith('MAIL FROM'): env['from'] = cmd[10:]; send('250 ok')
    elif u.startswith('RCPT TO'): env['rcpt'].append(cmd[8:]); send('250 ok')
    elif u == 'DATA':
        send('354 go'); data = b''
        while True:
            l = f.readline()
            if l in (b'.\r\n', b'.\n', b''): break
            if l.startswith(b'..'): l = l[1:]
            data += l
        open(out + '/message.eml', 'wb').write(data); send('250 queued')
    elif u == 'QUIT': send('221 bye'); break
    else: send('250 ok')
json.dump(env, open(out + '/envelope.json', 'w'))
)PY";

// Reads the message back with Python's own mail parser.
const char* kReader = R"PY(
import email, email.policy, json, sys, hashlib
m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
parts = list(m.iter_parts())
att = [p for p in m.iter_attachments()]
print(json.dumps({
  'subject': m['subject'], 'from': m['from'], 'to': m['to'],
  'body': m.get_body(('plain',)).get_content(),
  'attachments': len(att),
  'filename': att[0].get_filename() if att else None,
  'ctype': att[0].get_content_type() if att else None,
  'sha': hashlib.sha256(att[0].get_content()).hexdigest() if att else None,
}, ensure_ascii=False))
)PY";

// The constructor blocks for up to kPatienceMs waiting for the script's first output line. A port
// of 0 means nothing usable was printed, so tests assert a positive port before connecting.
class Listener {
public:
    explicit Listener(const QString& mode = QStringLiteral("accept")) {
        // dir_ is declared before proc_, so the directory already exists when its path is passed
        // as the script's output folder. mode becomes the script's second argument.
        proc_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kListener), dir_.path(), mode});
        // The script binds to port 0 and prints the port the kernel chose. toInt turns unreadable
        // output into 0.
        if (proc_.waitForReadyRead(testing_support::kPatienceMs)) port_ = proc_.readLine().trimmed().toInt();
    }
    // The script exits by itself after QUIT or end of input, once envelope.json is written. It is
    // given 5 s to do so and is then killed. proc_ is destroyed before dir_, so the process is
    // gone before its folder is removed.
    ~Listener() {
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(2000);
        }
    }
    int port() const { return port_; }
    // Call this only after the mailer has returned. The script writes envelope.json only when its
    // session loop ends, so reading earlier can find nothing.
    void wait() { proc_.waitForFinished(testing_support::kPatienceMs); }
    QString dir() const { return dir_.path(); }
    // The open result is not checked, so a missing or invalid file yields an empty object. Lookups
    // on it then give empty values and the expectations fail.
    QJsonObject envelope() {
        QFile f(dir_.filePath(QStringLiteral("envelope.json")));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }

private:
    QTemporaryDir dir_;
    QProcess proc_;
    int port_ = 0;
};

// Returns the full path even if opening or writing failed. Callers rely on the temporary directory
// being writable.
QString write_workbook(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

}  // namespace

TEST(MailSupport, SendsInquiryWithWorkbookAttached) {
    QTemporaryDir dir;
    QByteArray bytes(70000, '\0');
    // (i*31+7)%256 gives 7, 38, 69, … and, since 31 is odd, every byte value 0–255 once in each
    // run of 256. Zero and line-ending bytes are therefore included, so a matching hash shows the
    // attachment survived encoding byte for byte.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + 7) % 256);
    const QString path = write_workbook(dir, QStringLiteral("2학기 중간고사.xlsx"), bytes);
    Listener l;
    ASSERT_GT(l.port(), 0);
    BackupMailer mailer(QStringLiteral("127.0.0.1"), l.port(), QStringLiteral("box@example.invalid"),
                        QStringLiteral("s3cret"), QStringLiteral("box@example.invalid"),
                        {QStringLiteral("a@example.invalid"), QStringLiteral("b@example.invalid")},
                        QStringLiteral("김교사"), path, QStringLiteral("v3.1.1"));
    // The listener offers no STARTTLS. Without plain mode the send fails before any message is
    // stored, as the second failure case shows.
    mailer.set_plain_for_tests(true);
    const QString inquiry = support_mail::inquiry_body(QStringLiteral("김교사"), QStringLiteral("t@example.invalid"),
                                                       QStringLiteral("010-1234-5678"), path, QStringLiteral("표가 깨져요"));
    ASSERT_NO_THROW(mailer.send_backup_email(inquiry));
    l.wait();

    auto env = l.envelope();
    // The script stores everything after the 10 characters "MAIL FROM:", which may carry
    // parameters after the address. Hence startsWith rather than equality.
    EXPECT_TRUE(env[QStringLiteral("from")].toString().startsWith(QStringLiteral("<box@example.invalid>")));
    EXPECT_EQ(env[QStringLiteral("rcpt")].toArray().size(), 2);
    // The listener stores auth as [user, password] for both PLAIN (the fields after the first NUL)
    // and LOGIN. Index 1 is the password whichever mechanism the mailer picks.
    EXPECT_EQ(env[QStringLiteral("auth")].toArray()[1].toString(), QStringLiteral("s3cret"));

    auto r = testing_support::run_python(QString::fromUtf8(kReader), {QDir(l.dir()).filePath(QStringLiteral("message.eml"))});
    ASSERT_EQ(r.exit_code, 0) << r.err.constData();
    QJsonObject m = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Tolvex (v3.1.1) 사용자 '김교사'가 보낸 파일"));
    EXPECT_EQ(m[QStringLiteral("to")].toString(), QStringLiteral("a@example.invalid, b@example.invalid"));
    // The body is the version line, the OS line, a blank line, and then exactly the text passed to
    // send_backup_email.
    EXPECT_EQ(m[QStringLiteral("body")].toString(),
              QStringLiteral("Tolvex 버전: v3.1.1\nOS: ") + platform_names::mail_system_name() + QStringLiteral("\n\n") + inquiry);
    EXPECT_EQ(m[QStringLiteral("attachments")].toInt(), 1);
    EXPECT_EQ(m[QStringLiteral("filename")].toString(), QStringLiteral("2학기 중간고사.xlsx"));
    EXPECT_EQ(m[QStringLiteral("ctype")].toString(),
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    // The expected hash is computed by Python's hashlib from the file on disk. It therefore uses
    // the same hex format as kReader's hash of the decoded attachment.
    auto sha = testing_support::run_python(
        QStringLiteral("import hashlib,sys;print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())"), {path});
    EXPECT_EQ(m[QStringLiteral("sha")].toString().toUtf8(), sha.out.trimmed());
}

namespace {
// The text of the failure a send raises ("" when it does not raise).
QString failure_text(BackupMailer& m) {
    // Only std::exception and its subclasses are turned into text. Anything else propagates and
    // fails the test.
    try {
        m.send_backup_email();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
}  // namespace

TEST(MailSupport, FailuresRaiseWithAKoreanSentenceFirst) {
    QTemporaryDir dir;
    const QString path = write_workbook(dir, QStringLiteral("a.xlsx"), "x");
    {  // refused login
        // In this mode the script reads the credentials and then answers 535.
        Listener l(QStringLiteral("reject_auth"));
        BackupMailer m(QStringLiteral("127.0.0.1"), l.port(), QStringLiteral("u"), QStringLiteral("p"),
                       QStringLiteral("u@example.invalid"), {QStringLiteral("r@example.invalid")}, QStringLiteral("x"), path);
        m.set_plain_for_tests(true);
        // Each block scopes its own Listener, so that session's script is waited for or killed
        // before the next block starts.
        EXPECT_TRUE(failure_text(m).startsWith(QStringLiteral("메일 계정 로그인에 실패했습니다.")));
    }
    {  // production mode needs STARTTLS, which this listener does not offer
        Listener l;
        BackupMailer m(QStringLiteral("127.0.0.1"), l.port(), QStringLiteral("u"), QStringLiteral("p"),
                       QStringLiteral("u@example.invalid"), {QStringLiteral("r@example.invalid")}, QStringLiteral("x"), path);
        // The opening "(" after the sentence shows further detail follows the Korean sentence.
        EXPECT_TRUE(failure_text(m).startsWith(QStringLiteral("메일 서버와 보안 연결(TLS)을 맺을 수 없습니다. (")));
        // No message file means the session never reached DATA.
        EXPECT_FALSE(QFile::exists(QDir(l.dir()).filePath(QStringLiteral("message.eml"))));
    }
    {  // missing workbook: no connection needed to fail
        // The workbook path was never written and port 1 is used. Only the exception type is
        // checked, not its text.
        BackupMailer m(QStringLiteral("127.0.0.1"), 1, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("u@x"),
                       {QStringLiteral("r@x")}, QStringLiteral("x"), dir.filePath(QStringLiteral("gone.xlsx")));
        EXPECT_THROW(m.send_backup_email(), std::runtime_error);
    }
}

TEST(MailSupport, MessageTextsAndNames) {
    QTemporaryDir dir;
    const QString path = write_workbook(dir, QStringLiteral("b.xlsx"), "x");
    BackupMailer m(QStringLiteral("h"), 587, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("u@x"),
                   {QStringLiteral("r@x")}, QStringLiteral("kim"), path);
    // This mailer was built without a version argument, so nothing follows the version label. With
    // no inquiry text, body_text substitutes its default sentence.
    EXPECT_EQ(m.body_text(std::nullopt),
              QStringLiteral("Tolvex 버전: \nOS: ") + platform_names::mail_system_name() + QStringLiteral("\n\n첨부 파일을 확인해주세요."));
    EXPECT_EQ(support_mail::attachment_mime_type(QStringLiteral("a.tar.gz")), QStringLiteral("application/octet-stream"));
    // Both a compound extension and no extension fall back to octet-stream. The .xlsx case in the
    // first test maps to the spreadsheet type instead.
    EXPECT_EQ(support_mail::attachment_mime_type(QStringLiteral("README")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(support_mail::inquiry_body(QStringLiteral("id"), QStringLiteral("e"), QStringLiteral("p"), QStringLiteral("/f"),
                                         QStringLiteral("q")),
              QStringLiteral("문의 정보:\n\nID: id\n이메일: e\n휴대폰: p\n파일: /f\n\n문의 내용:\nq\n"));
    const QString p60 = QString(60, u'a'), p61 = QStringLiteral("b") + QString(60, u'a');
    EXPECT_EQ(support_mail::display_path(p60), p60);
    // Paths of up to 60 characters are kept as they are. The 61-character path becomes "..." plus
    // its last 57 characters, 60 in all, dropping the leading "b" and three "a"s.
    EXPECT_EQ(support_mail::display_path(p61), QStringLiteral("...") + QString(57, u'a'));
}

// The password is never built in: it is read when needed, from the environment or the first
// local settings file that gives one.
TEST(MailSupport, PasswordIsReadAtRunTimeAndNeverBuiltIn) {
    QFile header(testing_support::binary_dir() + "/generated/build_settings.h");
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    // The generated build header must not contain the key name at all, so no password can have
    // been compiled in.
    EXPECT_FALSE(header.readAll().contains("smtp_password"));

    QTemporaryDir dir;
    auto settings = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString beside = settings("beside.json", R"({"smtp_host": "h", "smtp_password": "비밀 1"})");
    const QString source = settings("source.json", R"({"smtp_password": "source pw"})");
    const QString without = settings("without.json", R"({"smtp_user": "u", "smtp_password": ""})");
    // Truncated JSON, used to show that an unparsable file is skipped rather than ending the
    // search.
    const QString broken = settings("broken.json", R"({"smtp_password": )");
    const QString missing = dir.filePath("missing.json");

    const QByteArray old_env = qgetenv("TOLVEX_SMTP_PASSWORD");
    // The variable is unset so the file lookup itself is tested. It is restored below, and a null
    // old value means it was unset before.
    qunsetenv("TOLVEX_SMTP_PASSWORD");
    // The first file giving a non-empty password wins. beside.json supplies one, so source.json is
    // never used.
    EXPECT_EQ(support_mail::smtp_password({beside, source}), QStringLiteral("비밀 1"));
    // A missing file, an empty password and unparsable JSON are each skipped in turn, until
    // source.json gives a value.
    EXPECT_EQ(support_mail::smtp_password({missing, without, broken, source}), QStringLiteral("source pw"));
    // An empty QString is returned when no file gives a password.
    EXPECT_EQ(support_mail::smtp_password({missing, without}), QString());
    qputenv("TOLVEX_SMTP_PASSWORD", "from env");
    // The environment variable takes precedence even when a file gives a password.
    EXPECT_EQ(support_mail::smtp_password({beside}), QStringLiteral("from env"));
    if (old_env.isNull())
        qunsetenv("TOLVEX_SMTP_PASSWORD");
    else
        qputenv("TOLVEX_SMTP_PASSWORD", old_env);

    // beside the program first, then the source folder's
    const QStringList files = support_mail::local_settings_files();
    ASSERT_EQ(files.size(), 2);
    // Only the file name is checked for the first entry, since the program's own folder differs
    // between builds.
    EXPECT_TRUE(files[0].endsWith("/settings.local.json"));
    EXPECT_EQ(files[1], testing_support::source_dir() + "/settings.local.json");
}

// A settings file the parser gives up on (a string without its closing quote) is named in
// the log with why it could not be read, never with any of its text: the parser's own
// message quotes what it read last, here the password.
TEST(MailSupport, AnUnreadableSettingsFileIsLoggedWithoutItsText) {
    QTemporaryDir dir;
    const QByteArray old_env = qgetenv("TOLVEX_SMTP_PASSWORD");
    qunsetenv("TOLVEX_SMTP_PASSWORD");
    struct Case {
        const char* text;
        const char* reason;
    };
    // The first case is a string missing its closing quote; the second is valid JSON that is an
    // array, not an object. Each must log exactly one line naming the path and the reason, with
    // none of the secret.
    for (const Case& c : {Case{R"({"smtp_user": "u", "smtp_password": "hunter2-비밀-pw)", "JSON 형식이 아닙니다"},
                          Case{R"(["hunter2-비밀-pw"])", "JSON 객체가 아닙니다"}}) {
        const QString path = dir.filePath("settings.local.json");
        QFile f(path);
        // Truncate, so the shorter second text leaves no bytes of the first behind.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        testing_support::LogCapture log;
        EXPECT_EQ(support_mail::smtp_password({path}), QString());
        ASSERT_EQ(log.messages().size(), 1);
        EXPECT_EQ(log.messages()[0],
                  path + QStringLiteral("을(를) 읽을 수 없어 메일 비밀번호를 찾지 못했습니다: ") + QString::fromUtf8(c.reason));
        EXPECT_FALSE(log.messages()[0].contains(QStringLiteral("hunter2")));
    }
    // The loop never sets the variable, so it is restored only when it had a value before.
    if (!old_env.isNull()) qputenv("TOLVEX_SMTP_PASSWORD", old_env);
}
