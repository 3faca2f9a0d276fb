/*
 * Takes file stamps from stat or fstat and content digests as one CRC-64 over two byte ranges, and
 * applies the header's rule on them. holds re-stats an open descriptor and reads the digest's
 * ranges again only when device, inode and size match but the times moved. carries checks size and
 * the re-read digest alone. Held owns one descriptor and closes it on destruction or move
 * assignment.
 */
#include "platform/file_version.h"

#include <QFile>
#include <cerrno>
#include <isa-l/crc.h>
#include <isa-l/crc64.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace file_version {

namespace {

// Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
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

uint64_t crc64_of(uint64_t crc, std::string_view bytes) {
    return crc64_ecma_refl(crc, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Fills all of out from offset, looping because pread may return fewer bytes than asked; EINTR
// retries, while an error or end of file (0 bytes) before out is full fails.
bool read_at(int fd, uint64_t offset, std::string& out) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

std::optional<Stamp> stamp_of(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return from_stat(st);
}

std::optional<Stamp> stamp_of(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return from_stat(st);
}

Digest digest_of(uint64_t first_at, std::string_view first, std::string_view last) {
    return {first_at, first.size(), last.size(), crc64_of(crc64_of(0, first), last)};
}

std::optional<Digest> digest_again(int fd, uint64_t size, const Digest& like) {
    // Ranges must fit the file; first_size is compared with size - first_at only after first_at <=
    // size was checked, so the subtraction cannot wrap. E.g. size 100, first_at 90, first_size 20:
    // 20 > 10, none.
    if (like.last_size > size || like.first_at > size || like.first_size > size - like.first_at) return std::nullopt;
    std::string first(static_cast<size_t>(like.first_size), '\0'), last(static_cast<size_t>(like.last_size), '\0');
    if (!read_at(fd, like.first_at, first) || !read_at(fd, size - like.last_size, last)) return std::nullopt;
    return digest_of(like.first_at, first, last);
}

uint32_t crc32(uint32_t crc, const void* bytes, size_t size) {
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(bytes), size);
}

bool same(const Version& a, const Version& b) {
    if (a.stamp == b.stamp) return true;
    const bool same_file_and_size =
        a.stamp.device == b.stamp.device && a.stamp.inode == b.stamp.inode && a.stamp.size == b.stamp.size;
    return same_file_and_size && a.digest && b.digest && *a.digest == *b.digest;
}

bool holds(int fd, const Version& v) {
    const std::optional<Stamp> now = stamp_of(fd);
    if (!now) return false;
    if (*now == v.stamp) return true;
    if (!v.digest || now->device != v.stamp.device || now->inode != v.stamp.inode || now->size != v.stamp.size) return false;
    // A failed re-read gives a version without a digest, which same then rejects.
    return same(v, {*now, digest_again(fd, static_cast<uint64_t>(now->size), *v.digest)});
}

bool carries(int fd, const Version& v) {
    const std::optional<Stamp> now = stamp_of(fd);
    // A re-read that fails gives none, which compares unequal to v.digest; only size is checked
    // among the stamp's fields, since a copy has its own device, inode and times.
    return v.digest && now && now->size == v.stamp.size &&
           digest_again(fd, static_cast<uint64_t>(now->size), *v.digest) == v.digest;
}

Held::~Held() {
    if (fd_ >= 0) ::close(fd_);
}

Held::Held(Held&& other) noexcept : fd_(std::exchange(other.fd_, -1)), version_(other.version_) {}

Held& Held::operator=(Held&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        version_ = other.version_;
    }
    return *this;
}

}  // namespace file_version
