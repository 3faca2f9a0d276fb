#include "platform/atomic_file.h"

#include "platform/errno_text.h"
#include "platform/file_mode.h"
#include "platform/file_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace atomic_file {

namespace {

const std::time_t g_process_start = std::time(nullptr);

constexpr std::string_view kMarker = ".tolvex-";

// Writes every byte; false with errno set on failure (a write that takes nothing is a full
// disk).
bool write_all(int fd, const char* p, size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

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

QString shortened_name(const QString& name, qsizetype max_bytes) {
    QByteArray bytes = QFile::encodeName(name);
    if (bytes.size() <= max_bytes) return name;
    qsizetype cut = std::max<qsizetype>(max_bytes, 0);
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 character
    bytes.truncate(cut);
    return QFile::decodeName(bytes);
}

QString temporary_prefix(const QString& file_name) {
    // the whole name, mkstemp's six characters included, within the bytes a file system
    // gives a name
    constexpr qsizetype kRoom = kMaxNameBytes - 2 - static_cast<qsizetype>(kMarker.size()) - 6;
    return QStringLiteral(".~") + shortened_name(file_name, kRoom) +
           QString::fromLatin1(kMarker.data(), static_cast<qsizetype>(kMarker.size()));
}

bool is_temporary(std::string_view name) { return name.starts_with(".~") && ends_in_mkstemp(name.substr(2), kMarker); }

bool is_own_regular_file(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

int remove_stale_temporaries(const QString& folder, const std::function<bool(std::string_view)>& ours) {
    int removed = 0;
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
    return removed;
}

int remove_stale_temporaries_once(const QString& folder) {
    // never destroyed: the program's end saves too, whenever it runs
    static auto& m = *new std::mutex;
    static auto& swept = *new std::set<QString>;
    const QString key = QFileInfo(folder).absoluteFilePath();
    {
        std::lock_guard lock(m);
        if (!swept.insert(key).second) return 0;
    }
    return remove_stale_temporaries(key, is_temporary);
}

bool write(const QString& path, const QByteArray& data, Readers readers, QString* error) {
    const QFileInfo fi(path);
    const QByteArray target = QFile::encodeName(fi.absoluteFilePath());
    QByteArray tmp = QFile::encodeName(fi.absolutePath() + u'/' + temporary_prefix(fi.fileName())) + "XXXXXX";
    // mkostemp creates the file exclusively (a link planted at the name is never followed),
    // readable by its owner alone until its mode is set
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = errno_text(errno);
        return false;
    }
    // the mode of the file replaced, else the user's usual one
    const mode_t mode = readers == Readers::OwnerOnly ? (S_IRUSR | S_IWUSR) : file_mode::for_target(fi.absoluteFilePath());
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, data.constData(), static_cast<size_t>(data.size())) &&
              ::fsync(fd) == 0;
    int saved = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    // rename replaces a link at the target's name rather than the file it points to
    if (ok && ::rename(tmp.constData(), target.constData()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(tmp.constData());
        if (error) *error = errno_text(saved ? saved : EIO);
    }
    return ok;
}

bool copy_file(const QString& from, const QString& to, QString* error, const CopyOptions& options) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (error) *error = errno_text(errno);
        return false;
    }
    const bool ok = copy_from_descriptor(in, to, error, options);
    ::close(in);
    return ok;
}

bool copy_from_descriptor(int in, const QString& to, QString* error, const CopyOptions& options) {
    const QByteArray dst_name = QFile::encodeName(to);
    auto fail = [&](int e) {
        if (error) *error = errno_text(e);
        return false;
    };
    struct stat st {};
    if (::fstat(in, &st) != 0) return fail(errno);
    // created here and now: whatever is at the name (a link included) is removed first
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int out = ::open(dst_name.constData(), flags, st.st_mode & 0777);
    if (out < 0 && errno == EEXIST && ::unlink(dst_name.constData()) == 0)
        out = ::open(dst_name.constData(), flags, st.st_mode & 0777);
    if (out < 0) return fail(errno);
    bool ok = true;
    int saved = 0;
    off_t done = 0;
    bool positioned = true;  // the copy's file position is at `done` (the kernel's copy leaves it)
    uint32_t crc = 0;
#ifdef __linux__
    bool kernel = options.crc32 == nullptr;
#else
    bool kernel = false;
#endif
    while (ok && done < st.st_size) {
        const size_t want = static_cast<size_t>(st.st_size - done);
#ifdef __linux__
        if (kernel) {
            loff_t in_off = done, out_off = done;
            const ssize_t n = ::copy_file_range(in, &in_off, out, &out_off, want, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                kernel = false;  // a file system without it: read and write
                continue;
            }
            if (n <= 0) {
                ok = false;
                saved = n < 0 ? errno : EIO;  // the source ended early
                break;
            }
            done += n;
            positioned = false;
            continue;
        }
#endif
        // read and written here: a slice at a time through one buffer kept for the thread (a
        // fresh one would cost a page fault per page)
        constexpr size_t kSlice = 256u << 10;
        static thread_local const std::unique_ptr<char[]> buf(new char[kSlice]);
        const ssize_t got = ::pread(in, buf.get(), std::min(want, kSlice), done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = false;
            saved = got < 0 ? errno : EIO;  // the source ended early
            break;
        }
        if (options.as_read) options.as_read(buf.get(), static_cast<size_t>(got), static_cast<uint64_t>(done));
        if (options.crc32) crc = file_version::crc32(crc, buf.get(), static_cast<size_t>(got));
        if ((!positioned && ::lseek(out, done, SEEK_SET) < 0) || !write_all(out, buf.get(), static_cast<size_t>(got))) {
            ok = false;
            saved = errno;
            break;
        }
        positioned = true;
        done += got;
    }
    if (options.crc32) *options.crc32 = crc;
    if (ok && options.keep_modification_time) {
#if defined(__APPLE__)
        const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtimespec};
#else
        const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
#endif
        if (::futimens(out, times) != 0) {
            ok = false;
            saved = errno;
        }
    }
    if (ok && options.flush && ::fsync(out) != 0) {
        ok = false;
        saved = errno;
    }
    if (::close(out) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok) return true;
    ::unlink(dst_name.constData());
    return fail(saved ? saved : EIO);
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
