// Which version of a file is on disk: its device, inode, size and modification time. The
// package layer records the stamp of every file it writes, so the open workbook can tell
// a workbook changed by another program since it was read from one this program wrote
// itself (a run's result, a workbook tool, an import).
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
    bool operator==(const Stamp&) const = default;
};

// The stamp of the file at the path now; none when it cannot be read.
std::optional<Stamp> of(const QString& path);
// The stamp of a file this process has just written (an open descriptor of it).
std::optional<Stamp> of_descriptor(int fd);

// Remembers a stamp this process wrote (the last few hundred are kept).
void record_written(const Stamp& stamp);
// Whether this process wrote the file that carries this stamp.
bool written_here(const Stamp& stamp);

}  // namespace file_stamps
