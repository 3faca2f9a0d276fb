#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef _WIN32
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace atomic_file {

namespace {
const std::time_t g_process_start = std::time(nullptr);
}  // namespace

std::time_t process_start() { return g_process_start; }

bool ends_in_mkstemp(std::string_view name, std::string_view marker) {
    constexpr size_t kRandom = 6;
    if (name.size() < 1 + marker.size() + kRandom) return false;
    const std::string_view random = name.substr(name.size() - kRandom);
    if (name.substr(name.size() - kRandom - marker.size(), marker.size()) != marker) return false;
    for (const char c : random)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool is_write_temporary(std::string_view name) { return ends_in_mkstemp(name, ".tmp-"); }

int remove_stale_temporaries(const QString& folder, const std::function<bool(std::string_view)>& ours) {
    int removed = 0;
#ifndef _WIN32
    const QByteArray dir = QFile::encodeName(folder);
    DIR* d = ::opendir(dir.constData());
    if (!d) return 0;
    while (dirent* e = ::readdir(d)) {
        const std::string_view n(e->d_name);
        if (!ours(n)) continue;
        const std::string full = dir.toStdString() + "/" + std::string(n);
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (st.st_mtime < g_process_start && ::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(d);
#else
    (void)folder;
    (void)ours;
#endif
    return removed;
}

bool write(const QString& path, const QByteArray& data, bool owner_only, QString* error) {
#ifndef _WIN32
    if (owner_only) {
        const QByteArray target = QFile::encodeName(path);
        QByteArray tmp = target + ".tmp-XXXXXX";
        int fd = mkstemp(tmp.data());  // mkstemp creates the file with mode 0600
        if (fd < 0) {
            if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        fchmod(fd, S_IRUSR | S_IWUSR);
        const char* p = data.constData();
        qsizetype left = data.size();
        bool ok = true;
        while (left > 0) {
            ssize_t n = ::write(fd, p, static_cast<size_t>(left));
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            p += n;
            left -= n;
        }
        if (ok && fsync(fd) != 0) ok = false;
        int saved = errno;
        if (::close(fd) != 0) ok = false;
        if (ok && ::rename(tmp.constData(), target.constData()) != 0) ok = false;
        if (!ok) {
            saved = errno ? errno : saved;
            ::unlink(tmp.constData());
            if (error) *error = QString::fromLocal8Bit(std::strerror(saved));
        }
        return ok;
    }
#endif
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    if (owner_only) QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool copy_file(const QString& from, const QString& to, QString* error) {
#ifdef Q_OS_LINUX
    const QByteArray src_name = QFile::encodeName(from);
    const QByteArray dst_name = QFile::encodeName(to);
    const int in = ::open(src_name.constData(), O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
        struct stat st {};
        const int out = fstat(in, &st) == 0
                            ? ::open(dst_name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777)
                            : -1;
        bool ok = out >= 0;
        off_t left = st.st_size;
        while (ok && left > 0) {
            const ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            left -= n;
        }
        const int saved = errno;
        if (out >= 0 && ::close(out) != 0) ok = false;
        ::close(in);
        if (ok) return true;
        ::unlink(dst_name.constData());
        // a file system without copy_file_range falls back to the plain copy below
        if (saved != EXDEV && saved != ENOSYS && saved != EOPNOTSUPP && saved != EINVAL) {
            if (error) *error = QString::fromLocal8Bit(std::strerror(saved));
            return false;
        }
    }
#endif
    QFile::remove(to);
    QFile src(from);
    if (!src.copy(to)) {
        if (error) *error = src.errorString();
        QFile::remove(to);
        return false;
    }
    return true;
}

QByteArray read(const QString& path, bool* ok) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    return f.readAll();
}

}  // namespace atomic_file
