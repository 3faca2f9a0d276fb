#include "core/app_state.h"

#include "build_settings.h"
#include "platform/atomic_file.h"
#include "platform/errno_text.h"
#include "platform/fernet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace state {

namespace {
std::mutex g_paths_mutex;
QString g_app_data_dir;
QString g_base_path;
std::shared_ptr<Fernet> g_cipher;

QString home_dir() {
    QString h = qEnvironmentVariable("HOME");
    if (h.isEmpty()) h = QDir::homePath();
    return h;
}
}  // namespace

QString app_title() { return QStringLiteral("Tolvex ") + currentappver; }

const QRegularExpression& ILLEGAL_CHARACTERS_RE() {
    static const auto& re = *new QRegularExpression(
        QStringLiteral("[\\x{0000}-\\x{0008}\\x{000B}\\x{000C}\\x{000E}-\\x{001F}\\x{007F}-\\x{009F}"
                       "\\x{FFFE}\\x{FFFF}]"));
    return re;
}

QString remove_illegal_characters(const QString& text) {
    QString out = text;
    out.remove(ILLEGAL_CHARACTERS_RE());
    return out;
}

QString app_data_dir() {
    std::lock_guard lock(g_paths_mutex);
    if (g_app_data_dir.isEmpty()) return QDir(home_dir()).filePath(QStringLiteral(".my_application_data"));
    return g_app_data_dir;
}
QString backup_data_dir() { return QDir(app_data_dir()).filePath(QStringLiteral("backups")); }
QString app_file(const QString& name) { return QDir(app_data_dir()).filePath(name); }
QString key_file() { return app_file(QStringLiteral("key.key")); }
QString credentials_file() { return app_file(QStringLiteral("credentials.enc")); }
QString notice_data_file() { return app_file(QStringLiteral("notice_data.json")); }
QString OPTIONS_FILE() { return app_file(QStringLiteral("app_options.json")); }

QString base_path() {
    std::lock_guard lock(g_paths_mutex);
    if (!g_base_path.isEmpty()) return g_base_path;
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}
QString assets_dir() { return QDir(base_path()).filePath(QStringLiteral("assets")); }
QString bookcovers_dir() { return QDir(assets_dir()).filePath(QStringLiteral("bookcovers")); }
QString images_dir() { return QDir(assets_dir()).filePath(QStringLiteral("images")); }

const Fernet& cipher_suite() {
    std::lock_guard lock(g_paths_mutex);
    if (!g_cipher) throw std::logic_error("cipher_suite used before state::load()");
    return *g_cipher;
}

logging::Logger& app_logger() {
    static logging::Logger& l = logging::get(QStringLiteral("app"));
    return l;
}

void log_not_available(const QString& what) {
    app_logger().info(QStringLiteral("'%1'은(는) 아직 사용할 수 없습니다.").arg(what));
}

void log_unreadable_presets_kept(const QString& backup) {
    app_logger().warning(
        QStringLiteral("읽을 수 없던 프리셋 파일을 '%1'에 보관했습니다.").arg(QDir::toNativeSeparators(backup)));
}

QString base_url() {
    QString env = qEnvironmentVariable("TOLVEX_BASE_URL");
    return env.isEmpty() ? QString::fromUtf8(build_settings::base_url) : env;
}

QString account_base_url() {
    QString env = qEnvironmentVariable("TOLVEX_ACCOUNT_URL");
    return env.isEmpty() ? QString::fromUtf8(build_settings::account_base_url) : env;
}

QString speech_api_url() {
    QString env = qEnvironmentVariable("TOLVEX_SPEECH_URL");
    return env.isEmpty() ? QString::fromUtf8(build_settings::speech_api_url) : env;
}

QString plantuml_server() {
    QString env = qEnvironmentVariable("TOLVEX_PLANTUML_URL");
    return env.isEmpty() ? QString::fromUtf8(build_settings::plantuml_server) : env;
}

QStringList word_limit_exempt_accounts() {
    QStringList l;
    for (const char* const* p = build_settings::word_limit_exempt_accounts; *p; ++p) l << QString::fromUtf8(*p);
    return l;
}

bool is_word_limit_exempt(const QString& username) { return word_limit_exempt_accounts().contains(username); }

bool is_packaged() { return qEnvironmentVariable("TOLVEX_PACKAGED") == QStringLiteral("1"); }

void reset_values() {
    sheet_name.set(QString());
    abort_flag = false;
    processing_flag = false;
    작업중단flag = false;
    unsaved_changes_edit = false;
}

namespace {

void redirect_output_if_packaged() {
    if (!is_packaged()) return;
    // In the packaged program both streams go to files that are emptied at every start.
    QString dir = QDir(home_dir()).filePath(QStringLiteral("Library/Logs/Tolvexv2_4_5"));
    QDir().mkpath(dir);
    const QByteArray out = QFile::encodeName(QDir(dir).filePath(QStringLiteral("stdout.log")));
    const QByteArray err = QFile::encodeName(QDir(dir).filePath(QStringLiteral("stderr.log")));
    if (!std::freopen(out.constData(), "w", stdout)) return;
    if (!std::freopen(err.constData(), "w", stderr)) return;  // nothing more to redirect either way
}

// A folder of the user's alone: made 0700 (never open to others for a moment), and an
// existing one tightened to that. Returns the reason when it is not there after.
QString make_private_dir(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return errno_text(errno);
    if (!QFileInfo(path).isDir()) return errno_text(ENOTDIR);
    ::chmod(native.constData(), 0700);
    return {};
}

// The key and every file made with it are the user's alone, also when an older version or
// a copy left them readable to others.
void tighten_secret_files(const QString& dir) {
    const QStringList secrets = QDir(dir).entryList(
        {QStringLiteral("key.key"), QStringLiteral("key.key.bak"), QStringLiteral("*.enc"), QStringLiteral("*.enc.bak")},
        QDir::Files | QDir::Hidden);
    for (const QString& name : secrets)
        QFile::setPermissions(QDir(dir).filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::shared_ptr<Fernet> load_key() {
    const QString path = key_file();
    bool ok = false;
    QByteArray key = QFileInfo::exists(path) ? atomic_file::read(path, &ok) : QByteArray();
    if (ok && Fernet::is_valid_key(key)) return std::make_shared<Fernet>(key);
    if (ok) {
        // a key file that holds no valid key: keep it aside, start with a fresh key; the
        // tokens made with the old key become unreadable and their readers use defaults
        const QString bak = path + QStringLiteral(".bak");
        QFile::remove(bak);
        QFile::rename(path, bak);
        app_logger().warning(QStringLiteral("key.key에 올바른 키가 없어 key.key.bak으로 옮기고 새 키를 만들었습니다."));
    }
    key = Fernet::generate_key();
    QString error;
    if (!atomic_file::write(path, key, atomic_file::Readers::OwnerOnly, &error))
        app_logger().error(QStringLiteral("key.key를 쓸 수 없습니다: ") + error);
    return std::make_shared<Fernet>(key);
}

}  // namespace

QString make_user_folders() {
    if (const QString why = make_private_dir(app_data_dir()); !why.isEmpty())
        return QStringLiteral("%1: %2").arg(why, app_data_dir());
    if (const QString why = make_private_dir(backup_data_dir()); !why.isEmpty())
        return QStringLiteral("%1: %2").arg(why, backup_data_dir());
    return {};
}

void load(const QString& program_dir) {
    // 2. logging (before the output redirection, so records go to the original stderr)
    logging::basic_config(logging::Level::Info);
    // 3. output redirection of the packaged program
    static bool redirected = false;
    if (!redirected) {
        redirected = true;
        redirect_output_if_packaged();
    }
    // 4. base_path
    {
        std::lock_guard lock(g_paths_mutex);
        g_base_path = program_dir;
        g_app_data_dir = QDir(home_dir()).filePath(QStringLiteral(".my_application_data"));
    }
    // 5. levels and the two further loggers
    app_logger().set_level(logging::Level::Info);
    logging::get(QString()).set_level(logging::Level::Info);
    logging::get(QStringLiteral("api_response"));
    logging::get(QStringLiteral("processing"));
    // 6. values
    reset_values();
    // 7. per-user folders
    QDir().mkpath(home_dir());
    make_user_folders();
    tighten_secret_files(app_data_dir());
    // copies of secrets and state a killed write left behind: our temporaries
    // (".~credentials.enc.tolvex-…"), and those of the secret files as earlier versions
    // named them ("credentials.enc.tmp-…"), which no other program makes here
    atomic_file::remove_stale_temporaries(app_data_dir(), [](std::string_view n) {
        if (atomic_file::is_temporary(n)) return true;
        if (!atomic_file::ends_in_mkstemp(n, ".tmp-")) return false;
        const std::string_view stem = n.substr(0, n.size() - 11);
        return stem == "key.key" || stem == "social_credentials.pkl" || (stem.size() > 4 && stem.ends_with(".enc"));
    });
    // 8. key file and cipher
    auto cipher = load_key();
    std::lock_guard lock(g_paths_mutex);
    g_cipher = std::move(cipher);
}

}  // namespace state
