// Whole-file writes that never leave a torn file: the data goes to a temporary file of ours
// in the same folder, which is then renamed over the target. Every write, the flush to
// disk and the close are checked: when one fails (a full disk, a quota) the old file stays
// as it was, the temporary is removed and the caller gets the reason. A symbolic link at
// the target's name is replaced by the new file, never written through.
//
// Our temporary files carry the program's own marker, ".~<file name>.tolvex-" and
// mkstemp's six characters (a long file name shortened so that the whole fits), a name no
// other program makes; only such files are ever swept as left over (see
// remove_stale_temporaries).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string_view>

namespace atomic_file {

// Who may read the new file: the mode of the file it replaces (else the user's usual mode,
// file_mode's rule), or its owner alone (0600), for secrets.
enum class Readers { AsBefore, OwnerOnly };
// Returns false (and leaves any old file whole) on failure; error gets the reason.
bool write(const QString& path, const QByteArray& data, Readers readers = Readers::AsBefore, QString* error = nullptr);

// The longest name a file system gives a file, in bytes (NAME_MAX).
inline constexpr qsizetype kMaxNameBytes = 255;
// The name cut, when its encoded form is longer than `max_bytes`, at the start of a
// character so that it fits.
QString shortened_name(const QString& name, qsizetype max_bytes);

// ---- our temporary files -------------------------------------------------------------------
// The name of our temporaries beside a file: ".~<file name>.tolvex-" and mkstemp's six
// characters (letters and digits). Whole-file writes and package saves use it. A file name
// too long for the whole to fit the file system's 255 bytes is shortened (at a character's
// start) to fit; the sweep of one file's temporaries looks for the same prefix.
QString temporary_prefix(const QString& file_name);
// True for a name of that form (any file name).
bool is_temporary(std::string_view name);

// A process killed in the middle of a write leaves its temporary file. One rule says which
// are left over: a name we make, a regular file of this user, last written before this
// process started (a write still running in this process is newer than that).

// When this process started (as near as the library can tell: when it was loaded).
std::time_t process_start();

// Removes in `folder` every left-over temporary file (the rule above) whose name `ours`
// accepts; returns how many went. Only the folder itself, no sub-folder.
int remove_stale_temporaries(const QString& folder, const std::function<bool(std::string_view)>& ours);
// The same for every temporary of ours (is_temporary), the first time this process asks
// for that folder: what the rule calls left over cannot appear there later. Every road
// that writes the teacher's files calls it for the folder it writes into (package saves,
// the 음성파일 MP3s).
int remove_stale_temporaries_once(const QString& folder);
// True for a regular file of this user at the path (a link is not followed).
bool is_own_regular_file(const QString& path);

// True when `name` is `stem` followed by `marker` and mkstemp's six characters (letters and
// digits), the stem at least one character long.
bool ends_in_mkstemp(std::string_view name, std::string_view marker);

// Reads a whole file; nullopt-like empty + ok=false when it cannot be read.
QByteArray read(const QString& path, bool* ok = nullptr);

struct CopyOptions {
    bool keep_modification_time = false;  // the copy gets the source's modification time
    bool flush = false;                   // the copy is flushed to disk before the call returns
    // When given, gets the CRC-32 of the bytes the copy holds, taken as they pass: they are
    // read into this process and written from there, once, rather than copied by the kernel.
    uint32_t* crc32 = nullptr;
    // For tests, with crc32: runs on each slice of bytes as read from `at`, before it is
    // checked and written (as another program writing into the source would change it).
    std::function<void(char* bytes, size_t size, uint64_t at)> as_read = nullptr;
};

// Copies a whole file to a new path; the kernel copies the bytes where it can. Whatever is
// at the target's name (an old copy, a symbolic link) is replaced, never written through.
// Returns false with the reason; a failed copy removes its target.
bool copy_file(const QString& from, const QString& to, QString* error = nullptr, const CopyOptions& options = {});
// The same from a file open for reading, which stays open: its bytes up to the size it has
// when the copy starts (keep_modification_time: its modification time then). A source that
// ends early fails the copy.
bool copy_from_descriptor(int from_fd, const QString& to, QString* error = nullptr, const CopyOptions& options = {});

}  // namespace atomic_file
