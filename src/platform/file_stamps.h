// Which version of a file is on disk: its device, inode, size, modification time and inode
// change time. The modification time can be set back by any program (`cp -p`, `rsync -t`);
// the inode change time cannot: every write, rename, link and mode change moves it.
//
// The package layer records the lineage of the files this process writes: each file it
// writes, with the version it was made from when it wrote over the file it had read; and
// each file whose times changed while its content was found the same (a touch, a link
// made or removed). From these the open workbook can tell a workbook changed by another
// program since it was read from one this program wrote itself (a run's result, a
// workbook tool, an import), even when a save of ours came after the other program's.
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

// The stamp of the file at the path now (links followed); none when it cannot be read.
std::optional<Stamp> of(const QString& path);
// The stamp of an open file.
std::optional<Stamp> of_descriptor(int fd);

// The store keeps the last few thousand records (a run's result makes three: its save, and
// the backup's link made and removed).
//
// A file this process wrote, taken after it was renamed into place (a rename moves the
// inode change time); `based_on`: the version it was made from when the save wrote over
// the file it had read at the same path, none for a file written whole (a new file, a
// write to another path).
void record_written(const Stamp& written, const std::optional<Stamp>& based_on);
// A file whose times changed while its content is the same as that of `same_content_as`
// (checked, or changed by this process only in its links).
void record_equivalent(const Stamp& now, const Stamp& same_content_as);

// Whether this process wrote the content of the file that carries this stamp (itself, or a
// version recorded equivalent to one it wrote).
bool written_here(const Stamp& stamp);
// Whether `now` holds the content of `earlier`: the same stamp, or one linked to it by
// recorded equivalences alone.
bool same_content(const Stamp& earlier, const Stamp& now);
// Whether another program changed the file since the version `known`, the file now being
// `now`. No when now is known, or when its lineage (a file written here -> the version it
// was made from; an equivalent -> its twin) reaches known, or reaches a file this process
// wrote whole. Yes when it reaches a version neither known nor recorded here (the walk is
// bounded: a cycle or a missing record counts as a change by others).
bool changed_by_others_since(const Stamp& known, const Stamp& now);

// A hard link `to` of the file at `from` (links at `from` followed), as
// linkat(AT_SYMLINK_FOLLOW); the file's new inode change time is recorded as the same
// version. False with errno set when the link is not made.
bool link_same_version(const QString& from, const QString& to);
// Removes the name `path` of a file that other names may share (a hard link made with
// link_same_version); the file's new inode change time is recorded as the same version.
// False with errno set when the name is not removed.
bool unlink_same_version(const QString& path);

}  // namespace file_stamps
