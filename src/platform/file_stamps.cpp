#include "platform/file_stamps.h"

#include <QFile>
#include <cerrno>
#include <deque>
#include <tuple>
#include <unordered_map>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace file_stamps {

namespace {

// Records kept: a run's save makes three (the save, and the backup's link made and
// removed), so this many cover a run of well over a thousand results.
constexpr size_t kKept = 4096;

// One record of the lineage: a file written here (`from`: the version it was made from,
// none when written whole), or one found to hold the content of `from`.
struct Record {
    std::optional<Stamp> from;
    uint64_t seq = 0;  // when it was recorded; 0: none
};

struct StampHash {
    size_t operator()(const Stamp& s) const {
        uint64_t h = 1469598103934665603ull;
        for (uint64_t v : {s.device, s.inode, static_cast<uint64_t>(s.size), static_cast<uint64_t>(s.mtime_ns),
                           static_cast<uint64_t>(s.ctime_ns)})
            h = (h ^ v) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

// The newest record of each kind for a stamp, and the order they came in (the oldest goes
// when more than kKept are kept).
struct Store {
    struct Both {
        Record written, equivalent;
    };
    std::unordered_map<Stamp, Both, StampHash> by_stamp;
    std::deque<std::tuple<Stamp, uint64_t, bool>> order;  // stamp, seq, written
    uint64_t next_seq = 1;

    void add(const Stamp& stamp, const std::optional<Stamp>& from, bool written) {
        const uint64_t seq = next_seq++;
        Both& b = by_stamp[stamp];
        (written ? b.written : b.equivalent) = Record{from, seq};
        order.emplace_back(stamp, seq, written);
        while (order.size() > kKept) {
            const auto [old, old_seq, was_written] = order.front();
            order.pop_front();
            auto it = by_stamp.find(old);
            if (it == by_stamp.end()) continue;
            Record& r = was_written ? it->second.written : it->second.equivalent;
            if (r.seq == old_seq) r = Record{};
            if (!it->second.written.seq && !it->second.equivalent.seq) by_stamp.erase(it);
        }
    }
    const Record* written(const Stamp& s) const {
        auto it = by_stamp.find(s);
        return it != by_stamp.end() && it->second.written.seq ? &it->second.written : nullptr;
    }
    const Record* equivalent(const Stamp& s) const {
        auto it = by_stamp.find(s);
        return it != by_stamp.end() && it->second.equivalent.seq ? &it->second.equivalent : nullptr;
    }
    // The newer of the two, and whether it is a write.
    const Record* newest(const Stamp& s, bool* is_written) const {
        const Record *w = written(s), *e = equivalent(s);
        *is_written = w && (!e || w->seq > e->seq);
        return *is_written ? w : e;
    }
};

std::mutex& lock() {
    static std::mutex m;
    return m;
}

Store& store() {
    static Store* s = new Store();  // kept to the end of the process (the worker saves too)
    return *s;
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
        store().add(*after, *before, false);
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
    store().add(written, based_on, true);
}

void record_equivalent(const Stamp& now, const Stamp& same_content_as) {
    if (now == same_content_as) return;
    std::lock_guard guard(lock());
    store().add(now, same_content_as, false);
}

namespace {

// Whether `reached` holds for the stamp or one of the same content before it (its recorded
// equivalents, followed back). Under the store's lock.
template <class Reached>
bool along_equivalents(const Store& st, Stamp at, Reached reached) {
    for (size_t step = 0; step <= kKept; ++step) {
        if (reached(at)) return true;
        const Record* twin = st.equivalent(at);
        if (!twin) return false;
        at = *twin->from;
    }
    return false;
}

}  // namespace

bool written_here(const Stamp& stamp) {
    std::lock_guard guard(lock());
    const Store& st = store();
    return along_equivalents(st, stamp, [&](const Stamp& at) { return st.written(at); });
}

bool same_content(const Stamp& earlier, const Stamp& now) {
    std::lock_guard guard(lock());
    return along_equivalents(store(), now, [&](const Stamp& at) { return at == earlier; });
}

bool changed_by_others_since(const Stamp& known, const Stamp& now) {
    std::lock_guard guard(lock());
    const Store& st = store();
    Stamp at = now;
    for (size_t step = 0; step <= kKept; ++step) {
        if (at == known) return false;
        bool written = false;
        const Record* r = st.newest(at, &written);
        if (!r) return true;            // a version nobody here made or checked
        if (!r->from) return !written;  // a file this process wrote whole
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
