/*
 * Opens web pages and folders by starting a detached program with an argument list, or by handing
 * the address to a hook installed in its place. Two hooks, a URL opener and a process starter, sit
 * behind one mutex. Each caller copies the hook under the lock and calls the copy after releasing
 * it. An empty hook falls back to the platform's opener program started through QProcess.
 */
#include "core/support_links.h"

#include "build_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <mutex>

namespace support_links {

namespace {
// Guards both hooks. The copy-then-call order means a hook that installs another hook does not
// deadlock on this non-recursive mutex.
std::mutex g_mutex;
UrlOpener g_url_opener;
ProcessStarter g_starter;

// An installed starter replaces QProcess entirely. It reports only a bool, so the error text is
// built from the program name; with no starter, QProcess's own errorString is passed on.
bool start_detached(const QString& program, const QStringList& args, QString* error = nullptr) {
    ProcessStarter starter;
    {
        std::lock_guard lock(g_mutex);
        starter = g_starter;
    }
    if (starter) {
        const bool ok = starter(program, args);
        if (!ok && error) *error = QStringLiteral("%1을(를) 실행할 수 없습니다").arg(program);
        return ok;
    }
    // startDetached leaves the child running after this local QProcess is destroyed.
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    const bool ok = p.startDetached();
    if (!ok && error) *error = p.errorString();
    return ok;
}

// Chosen at compile time; the address or folder is always passed as the one argument to this
// program.
QString opener_program() {
#if defined(_WIN32)
    return QStringLiteral("explorer");
#elif defined(__APPLE__)
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}
}  // namespace

// The swap hands back the opener that was installed before, so a test can put it back. Installing
// an empty function restores the platform opener program.
UrlOpener set_url_opener(UrlOpener opener) {
    std::lock_guard lock(g_mutex);
    std::swap(g_url_opener, opener);
    return opener;
}

// Unlike set_url_opener, the replaced starter is not returned.
void set_process_starter(ProcessStarter starter) {
    std::lock_guard lock(g_mutex);
    g_starter = std::move(starter);
}

// An empty address returns false without starting anything. An installed opener's result is
// returned as it is.
bool open_url(const QString& url) {
    if (url.isEmpty()) return false;
    UrlOpener opener;
    {
        std::lock_guard lock(g_mutex);
        opener = g_url_opener;
    }
    if (opener) return opener(url);
    return start_detached(opener_program(), {url});
}

// Each page address is compiled into build_settings as UTF-8 bytes.
QString download_page() { return QString::fromUtf8(build_settings::page_download); }
QString manual_page() { return QString::fromUtf8(build_settings::page_manual); }
QString image_manual_page() { return QString::fromUtf8(build_settings::page_image_manual); }
QString home_page() { return QString::fromUtf8(build_settings::page_home); }
QString signup_page() { return QString::fromUtf8(build_settings::page_signup); }
QString password_reset_page() { return QString::fromUtf8(build_settings::page_password_reset); }

// These wrappers discard open_url's result.
void open_download_webpage() { open_url(download_page()); }
void open_help_webpage() { open_url(manual_page()); }
void open_help_webpage_type() { open_url(manual_page()); }
void open_home_webpage() { open_url(home_page()); }
void open_signup_webpage() { open_url(signup_page()); }
void open_password_reset_webpage() { open_url(password_reset_page()); }

// absolutePath gives the directory that holds the file, so "/a/b/book.xlsx" opens "/a/b"; a
// relative path is resolved against the current directory. A missing folder returns false with no
// message, and the path is cleaned and given native separators before it reaches the file manager.
bool open_folder(const QString& file_path) {
    if (file_path.isEmpty()) return false;
    const QString folder = QFileInfo(file_path).absolutePath();
    if (!QFileInfo(folder).isDir()) return false;
    return start_detached(opener_program(), {QDir::toNativeSeparators(QDir::cleanPath(folder))});
}

// Unlike open_folder, this opens the given folder itself and reports why it failed through
// `error`.
bool open_directory(const QString& folder, QString* error) {
    if (!QFileInfo(folder).isDir()) {
        if (error) *error = QStringLiteral("폴더가 없습니다: %1").arg(folder);
        return false;
    }
    return start_detached(opener_program(), {QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))},
                          error);
}

std::vector<std::pair<int, int>> find_links(const QString& text) {
    // Built once and never destroyed.
    static const auto& re = *new QRegularExpression(QStringLiteral("https?://\\S+"));
    std::vector<std::pair<int, int>> out;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        auto m = it.next();
        // a link starts a run of non-blank characters
        if (m.capturedStart() > 0 && !text.at(m.capturedStart() - 1).isSpace()) continue;
        out.emplace_back(m.capturedStart(), m.capturedLength());
    }
    return out;
}

}  // namespace support_links
