#include "platform/file_stamps.h"

#include <QFile>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace file_stamps {

namespace {

// Records kept: a run's save makes one, so this many cover a run of thousands of results.
constexpr size_t kKept = 4096;

// What a record is found by: the content a version holds by the rule of same_content (its
// device, inode, size and digest; the whole stamp for a version without a digest).
struct Key {
    Stamp stamp;  // times left out when there is a digest
    std::optional<Digest> digest;
    bool operator==(const Key&) const = default;
};

Key key_of(const Version& v) {
    Key k{v.stamp, v.digest};
    if (k.digest) k.stamp.mtime_ns = k.stamp.ctime_ns = 0;
    return k;
}

struct KeyHash {
    size_t operator()(const Key& k) const {
        uint64_t h = 1469598103934665603ull;
        const Digest d = k.digest.value_or(Digest{});
        for (uint64_t v : {k.stamp.device, k.stamp.inode, static_cast<uint64_t>(k.stamp.size),
                           static_cast<uint64_t>(k.stamp.mtime_ns), static_cast<uint64_t>(k.stamp.ctime_ns), d.first_at,
                           d.first_size, d.last_size, d.crc})
            h = (h ^ v) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

// One file written here: the version it was made from (none when written whole).
struct Record {
    std::optional<Version> from;
    uint64_t seq = 0;  // when it was recorded
};

// The newest record for each content, and the order they came in (the oldest goes when more
// than kKept are kept).
struct Store {
    std::unordered_map<Key, Record, KeyHash> by_content;
    std::deque<std::pair<Key, uint64_t>> order;
    uint64_t next_seq = 1;

    void add(const Version& written, const std::optional<Version>& from) {
        const uint64_t seq = next_seq++;
        const Key k = key_of(written);
        by_content[k] = Record{from, seq};
        order.emplace_back(k, seq);
        while (order.size() > kKept) {
            const auto [old, old_seq] = order.front();
            order.pop_front();
            auto it = by_content.find(old);
            if (it != by_content.end() && it->second.seq == old_seq) by_content.erase(it);
        }
    }
    const Record* find(const Version& v) const {
        auto it = by_content.find(key_of(v));
        return it == by_content.end() ? nullptr : &it->second;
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

bool same_content(const Version& a, const Version& b) {
    if (a.stamp == b.stamp) return true;
    return a.stamp.same_file_and_size(b.stamp) && a.digest && b.digest && *a.digest == *b.digest;
}

void record_written(const Version& written, const std::optional<Version>& based_on) {
    std::lock_guard guard(lock());
    store().add(written, based_on);
}

bool changed_by_others_since(const Version& known, const Version& now) {
    std::lock_guard guard(lock());
    const Store& st = store();
    Version at = now;
    for (size_t step = 0; step <= kKept; ++step) {
        if (same_content(known, at)) return false;
        const Record* r = st.find(at);
        if (!r) return true;          // a version nobody here made
        if (!r->from) return false;   // a file this process wrote whole
        at = *r->from;
    }
    return true;  // a cycle
}

}  // namespace file_stamps
