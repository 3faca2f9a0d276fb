#include "platform/file_stamps.h"

#include <QFile>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace file_stamps {

namespace {

constexpr size_t kKept = 512;

// One record of the lineage: a file written here (`from`: the version it was made from,
// none when written whole), or one found to hold the content of `from`.
struct Record {
    Stamp stamp;
    std::optional<Stamp> from;
    bool written = false;
};

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::deque<Record>& records() {
    static std::deque<Record> kept;
    return kept;
}

// The store's lock is held by the callers of these.
void add(Record r) {
    auto& all = records();
    all.push_back(std::move(r));
    while (all.size() > kKept) all.pop_front();
}

const Record* newest(const Stamp& stamp) {
    const auto& all = records();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->stamp == stamp) return &*it;
    return nullptr;
}

const Record* newest_written(const Stamp& stamp) {
    const auto& all = records();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->written && it->stamp == stamp) return &*it;
    return nullptr;
}

const Record* newest_equivalent(const Stamp& stamp) {
    const auto& all = records();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!it->written && it->stamp == stamp) return &*it;
    return nullptr;
}

int64_t ns(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

Stamp from_stat(const struct stat& st) {
    Stamp s;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<int64_t>(st.st_size);
#if defined(__APPLE__)
    s.mtime_ns = ns(st.st_mtimespec);
    s.ctime_ns = ns(st.st_ctimespec);
#else
    s.mtime_ns = ns(st.st_mtim);
    s.ctime_ns = ns(st.st_ctim);
#endif
    return s;
}

// After a link of the file open at `fd` was made or removed (the store's lock held since
// before, so that no reader meets the new stamp unrecorded): the new stamp is the same
// version when nothing but the inode change time moved.
void record_link_change(const std::optional<Stamp>& before, int fd) {
    if (!before) return;
    const std::optional<Stamp> after = of_descriptor(fd);
    if (after && *after != *before && after->same_file_and_size(*before) && after->mtime_ns == before->mtime_ns)
        add(Record{*after, *before, false});
}

int open_to_stamp(const QByteArray& path, int extra_flags) {
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extra_flags);
}

}  // namespace

std::optional<Stamp> of(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return from_stat(st);
}

std::optional<Stamp> of_descriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return from_stat(st);
}

void record_written(const Stamp& written, const std::optional<Stamp>& based_on) {
    std::lock_guard guard(lock());
    add(Record{written, based_on, true});
}

void record_equivalent(const Stamp& now, const Stamp& same_content_as) {
    if (now == same_content_as) return;
    std::lock_guard guard(lock());
    add(Record{now, same_content_as, false});
}

bool written_here(const Stamp& stamp) {
    std::lock_guard guard(lock());
    Stamp at = stamp;
    for (size_t step = 0; step <= kKept; ++step) {
        if (newest_written(at)) return true;
        const Record* twin = newest_equivalent(at);
        if (!twin) return false;
        at = *twin->from;
    }
    return false;
}

bool same_content(const Stamp& earlier, const Stamp& now) {
    std::lock_guard guard(lock());
    Stamp at = now;
    for (size_t step = 0; step <= kKept; ++step) {
        if (at == earlier) return true;
        const Record* twin = newest_equivalent(at);
        if (!twin) return false;
        at = *twin->from;
    }
    return false;
}

bool changed_by_others_since(const Stamp& known, const Stamp& now) {
    std::lock_guard guard(lock());
    Stamp at = now;
    for (size_t step = 0; step <= kKept; ++step) {
        if (at == known) return false;
        const Record* r = newest(at);
        if (!r) return true;  // a version nobody here made or checked
        if (!r->from) return false;  // a file this process wrote whole
        at = *r->from;
    }
    return true;  // a cycle
}

bool link_same_version(const QString& from, const QString& to) {
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    const int fd = open_to_stamp(src, 0);
    std::unique_lock guard(lock());
    const std::optional<Stamp> before = fd >= 0 ? of_descriptor(fd) : std::nullopt;
    const bool made = ::linkat(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), AT_SYMLINK_FOLLOW) == 0;
    const int e = errno;
    if (made && before) {
        // the file linked is the one stamped (not another that took its name meanwhile)
        struct stat st {};
        if (::stat(dst.constData(), &st) == 0 && static_cast<uint64_t>(st.st_ino) == before->inode &&
            static_cast<uint64_t>(st.st_dev) == before->device)
            record_link_change(before, fd);
    }
    guard.unlock();
    if (fd >= 0) ::close(fd);
    errno = e;
    return made;
}

bool unlink_same_version(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = open_to_stamp(native, O_NOFOLLOW);  // a symbolic link goes by itself
    std::unique_lock guard(lock());
    const std::optional<Stamp> before = fd >= 0 ? of_descriptor(fd) : std::nullopt;
    const bool removed = ::unlink(native.constData()) == 0;
    const int e = errno;
    if (removed) record_link_change(before, fd);
    guard.unlock();
    if (fd >= 0) ::close(fd);
    errno = e;
    return removed;
}

}  // namespace file_stamps
