// Keep-awake while a run works: a `caffeinate` child on macOS, the thread execution state
// on Windows, nothing elsewhere.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace system_power {

// The keep-awake child process (macOS); other platforms hand out none.
struct KeepAwakeHandle {
    qint64 pid = 0;
};

// macOS: starts `caffeinate` and returns its handle. Windows: sets ES_CONTINUOUS |
// ES_SYSTEM_REQUIRED and returns none. Elsewhere: nothing.
std::optional<KeepAwakeHandle> prevent_sleep();

// Ends the child (terminate, wait up to 2 s, then kill); on Windows also lifts the
// requirement. Raises nothing.
void allow_sleep(std::optional<KeepAwakeHandle> handle);

// Start-up: ends `caffeinate` processes of the current user left by an earlier run (macOS);
// resets the execution state (Windows); nothing elsewhere. Logs to the app logger.
void cleanup_orphaned_caffeinate();

// ---- pieces, platform-independent so they can be exercised anywhere -------------------
// Starts a program as a keep-awake child (no shell); none when it cannot start.
std::optional<KeepAwakeHandle> start_keep_awake_child(const QString& program, const QStringList& args = {});
// Terminate, wait up to grace_ms, then kill and wait. True when the process is gone.
bool end_child(KeepAwakeHandle handle, int grace_ms = 2000);
// Ids of the processes named exactly "caffeinate" and owned by `user`, from the output of
// `ps -axo pid=,user=,comm=` (comm may be a full path).
QList<qint64> orphaned_caffeinate_pids(const QString& ps_output, const QString& user);

}  // namespace system_power
