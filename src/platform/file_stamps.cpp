#include "platform/file_stamps.h"

#include <QFile>
#include <deque>
#include <mutex>
#include <sys/stat.h>

namespace file_stamps {

namespace {

constexpr size_t kKept = 512;

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::deque<Stamp>& written() {
    static std::deque<Stamp> stamps;
    return stamps;
}

Stamp from_stat(const struct stat& st) {
    Stamp s;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<int64_t>(st.st_size);
#if defined(__APPLE__)
    s.mtime_ns = static_cast<int64_t>(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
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

void record_written(const Stamp& stamp) {
    std::lock_guard guard(lock());
    auto& w = written();
    w.push_back(stamp);
    while (w.size() > kKept) w.pop_front();
}

bool written_here(const Stamp& stamp) {
    std::lock_guard guard(lock());
    for (const Stamp& s : written())
        if (s == stamp) return true;
    return false;
}

}  // namespace file_stamps
