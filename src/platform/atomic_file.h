// Whole-file writes that never leave a torn file: the data goes to a temporary file in
// the same folder, which is then renamed over the target.
#pragma once

#include <QByteArray>
#include <QString>
#include <ctime>
#include <functional>
#include <string_view>

namespace atomic_file {

// owner_only: the file is created readable and writable by its owner alone (0600), for
// secrets. Returns false (and leaves any old file whole) on failure; error gets the reason.
bool write(const QString& path, const QByteArray& data, bool owner_only = false, QString* error = nullptr);

// ---- our temporary files left behind -----------------------------------------------------
// A process killed in the middle of a write leaves its temporary file. One rule says which
// are left over: a name we make, a regular file of this user, last written before this
// process started (a write still running in this process is newer than that).

// When this process started (as near as the library can tell: when it was loaded).
std::time_t process_start();

// Removes in `folder` every left-over temporary file (the rule above) whose name `ours`
// accepts; returns how many went. Only the folder itself, no sub-folder.
int remove_stale_temporaries(const QString& folder, const std::function<bool(std::string_view)>& ours);

// True when `name` is `stem` followed by `marker` and mkstemp's six characters (letters and
// digits), the stem at least one character long.
bool ends_in_mkstemp(std::string_view name, std::string_view marker);
// The names write(..., owner_only) makes: "<name>.tmp-" and mkstemp's six characters.
bool is_write_temporary(std::string_view name);

// Reads a whole file; nullopt-like empty + ok=false when it cannot be read.
QByteArray read(const QString& path, bool* ok = nullptr);

// Copies a whole file to a new path (an existing target is replaced); the kernel copies
// the bytes where it can. Returns false with the reason; a failed copy removes its target.
bool copy_file(const QString& from, const QString& to, QString* error = nullptr);

}  // namespace atomic_file
