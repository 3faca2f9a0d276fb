// Which version of a file is on disk, and the one rule by which this program tells a
// version from another.
//
// A stamp is a file's device, inode, size, modification time and inode change time. The
// modification time can be set back by any program (`cp -p`, `rsync -t`); the inode change
// time cannot: every write, rename, link, mode change and extended attribute moves it. A
// version is a stamp and, where the reader took one, a digest of the bytes that tell the
// file's content apart (for a package: its central directory, which lists every entry's
// name, size, CRC-32 and place, and its end records). Two versions hold the same content
// when their stamps are equal, or when only their times differ (the same device, inode and
// size: touched, a mode changed and back, a hard link made or removed, an extended
// attribute set by a sync client) and their digests are equal. The package's save and the
// open workbook's question before a save both decide by that rule (same_content).
//
// The package layer records the lineage of the files this process writes: each file it
// writes, with the version it was made from when it wrote over the file it had read. From
// these the open workbook tells a workbook changed by another program since it was read
// from one this program wrote itself (a run's result, a workbook tool, an import, the
// review window, the passage editor), even when a save of ours came after the other
// program's.
//
// Thread-safe: the run's worker saves too.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace file_stamps {

struct Stamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;  // the inode change time
    bool operator==(const Stamp&) const = default;
    // The same file with the same size: only its times differ (touched, linked, or
    // written in place at the same length, perhaps with the old modification time put back).
    bool same_file_and_size(const Stamp& o) const { return device == o.device && inode == o.inode && size == o.size; }
};

// A CRC-64 of two ranges of a file, as its reader chose them: [first_at, first_at +
// first_size) and its last `last_size` bytes (a package: its central directory, and its
// end records).
struct Digest {
    uint64_t first_at = 0;
    uint64_t first_size = 0;
    uint64_t last_size = 0;
    uint64_t crc = 0;
    bool operator==(const Digest&) const = default;
};

// A version of a file: its stamp, and the digest of its content when its reader took one.
struct Version {
    Stamp stamp;
    std::optional<Digest> digest;
    bool operator==(const Version&) const = default;
};

// The stamp of the file at the path now (links followed); none when it cannot be read.
std::optional<Stamp> of(const QString& path);
// The stamp of an open file.
std::optional<Stamp> of_descriptor(int fd);

// Whether two versions of a file hold the same content: the same stamp, or the same
// device, inode and size with equal digests (the rule above).
bool same_content(const Version& a, const Version& b);

// A file this process wrote, taken after it was renamed into place (a rename moves the
// inode change time); `based_on`: the version it was made from when the save wrote over
// the file it had read at the same path, none for a file written whole (a new file, a
// write to another path). The store keeps the last 4,096 (a run's result makes one).
void record_written(const Version& written, const std::optional<Version>& based_on);

// Whether another program changed the file since the version `known`, the file now being
// `now`. No when now holds known's content, or when its lineage (a file written here -> the
// version it was made from), each step by the rule above, reaches known or a file this
// process wrote whole. Yes when it reaches a version neither known nor written here (the
// walk is bounded: a cycle or a missing record counts as a change by others).
bool changed_by_others_since(const Version& known, const Version& now);

}  // namespace file_stamps
