// Whether a file still holds the version this program read or wrote: the one rule, in one
// place. The package's save, the backups, the run's workbook and the open workbook's
// question "파일 변경 확인" all ask by it.
//
// A stamp is a file's device, inode, size, modification time and inode change time. Any
// program can set the modification time back (`cp -p`, `rsync -t`); the inode change time
// it cannot: every write, rename, link, mode change and extended attribute moves it. A
// version is a stamp and the digest its reader took: a CRC-64 over two byte ranges that
// tell the file's content apart (for a zip package, its central directory, which lists
// every entry's name, size, CRC-32 and place, and its end records; the package says where
// they lie).
//
// The rule: a file holds a version when its stamp is the version's; or, when its times
// alone moved (the same device, inode and size: touched, a mode changed, a hard link made
// or removed, an extended attribute set, a save of ours renamed over it), when the same
// ranges read again carry the version's digest. What it cannot tell: an edit forged to the
// same length that leaves those ranges as they were.
//
// A version a save of ours wrote also carries the CRC-32 of all its bytes, taken by that
// save while the new file was still its own (before it took its name): a copy of the version
// whose bytes give the same CRC-32 holds exactly what our save wrote (the backups ask so).
//
// Thread-safe (nothing is shared).
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace file_version {

struct Stamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;  // the inode change time
    bool operator==(const Stamp&) const = default;
};

// A CRC-64 of [first_at, first_at + first_size) and of the file's last `last_size` bytes.
struct Digest {
    uint64_t first_at = 0;
    uint64_t first_size = 0;
    uint64_t last_size = 0;
    uint64_t crc = 0;
    bool operator==(const Digest&) const = default;
};

struct Version {
    Stamp stamp;
    std::optional<Digest> digest;  // none when its reader took none (not a package)
    // The CRC-32 of its stamp.size bytes, as the save of ours that wrote them took it; none
    // for a file this process only read. Not part of the rule.
    std::optional<uint32_t> written_crc = std::nullopt;
    bool operator==(const Version&) const = default;
};

// What a save of ours left: the version it wrote, and the version of the file at the same
// path it was made from (none for a file written whole: a new file, or one written to
// another path).
struct Written {
    std::optional<Version> from;
    Version to;
};

// The stamp of the file at the path now (links followed), or of an open file; none when it
// cannot be read.
std::optional<Stamp> stamp_of(const QString& path);
std::optional<Stamp> stamp_of(int fd);

// The digest of ranges a reader holds in memory: `first` read at `first_at`, and `last`,
// the file's last bytes.
Digest digest_of(uint64_t first_at, std::string_view first, std::string_view last);
// The ranges `like` names read again from an open file of `size` bytes; none when they
// cannot be read.
std::optional<Digest> digest_again(int fd, uint64_t size, const Digest& like);

// The CRC-32 of zip and zlib over `size` bytes, continuing `crc` (0 to begin), by the fastest
// code the machine has (ISA-L's, tens of gigabytes a second): a version's written_crc and the
// CRC-32 a copy of it takes as its bytes pass.
uint32_t crc32(uint32_t crc, const void* bytes, size_t size);

// The rule, between two versions taken of a file.
bool same(const Version& a, const Version& b);
// The rule, on a file held open: whether it still holds `v` (its ranges read again when
// only its times moved).
bool holds(int fd, const Version& v);
// Whether another file (a copy of `v`) carries `v`'s bytes where they tell it apart: its
// size, and the digest of the same ranges read from it. False for a version without one.
bool carries(int fd, const Version& v);

// A version held open: a descriptor of its own (closed with it), which reads that file
// whatever its path names later, and the version it held when taken.
class Held {
public:
    Held() = default;
    Held(int fd, const Version& version) : fd_(fd), version_(version) {}
    ~Held();
    Held(Held&& other) noexcept;
    Held& operator=(Held&& other) noexcept;
    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const Version& version() const { return version_; }
    // Gives up the descriptor (-1 for none): the caller closes it from now on.
    int release() { return std::exchange(fd_, -1); }
    // Nobody wrote into the file since it was taken (the rule).
    bool unchanged() const { return fd_ >= 0 && holds(fd_, version_); }

private:
    int fd_ = -1;
    Version version_;
};

}  // namespace file_version
