/*
 * Keeps the machine awake while a run works. On macOS, prevent_sleep forks a caffeinate child and
 * returns its pid in a handle, and allow_sleep ends that child through end_child. On Windows,
 * prevent_sleep sets the thread execution state and allow_sleep resets it, whatever handle it
 * gets. At start-up, cleanup_orphaned_caffeinate lists processes with ps, and
 * orphaned_caffeinate_pids picks out the current user's caffeinate ids so they can be sent
 * SIGTERM.
 */
#include "core/system_power.h"

#include "core/app_state.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace system_power {

namespace {

#ifndef _WIN32
// waitpid with WNOHANG returns the pid once our own child has exited, and reaps it. It returns 0
// for a running child and fails for a process that is not ours. In those cases kill with signal 0
// only probes: ESRCH means gone, while success or EPERM means the process still exists.
bool process_gone(pid_t pid) {
    // reap it when it is our own child, so that it does not linger as a zombie
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    return false;
}

// Uses the passwd entry of the real uid, falling back to the USER variable. It is only called in
// the macOS branch, hence the attribute.
[[maybe_unused]] QString login_name() {
    if (const passwd* pw = ::getpwuid(::getuid())) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}
#endif

}  // namespace

// Returns none only when fork fails; a program that cannot be executed still yields a handle,
// whose child exits with 127.
std::optional<KeepAwakeHandle> start_keep_awake_child(const QString& program, const QStringList& args) {
#ifdef _WIN32
    Q_UNUSED(program);
    Q_UNUSED(args);
    return std::nullopt;
#else
    // fork/exec (not QProcess) so the handle can be ended from any thread
    QByteArray prog = QFile::encodeName(program);
    // The encoded bytes are kept alive here so the pointers pushed into argv stay valid until
    // execvp runs in the child.
    QList<QByteArray> encoded;
    for (const QString& a : args) encoded << QFile::encodeName(a);
    std::vector<char*> argv;
    argv.push_back(prog.data());
    for (QByteArray& a : encoded) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    // In the child, execvp searches PATH. On failure, _exit skips the parent's atexit handlers and
    // stdio flushing, which the forked copy must not run.
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return KeepAwakeHandle{pid};
#endif
}

// A pid of 0 or less, as in a default handle, counts as gone. The process gets SIGTERM, then is
// polled every 20 ms until grace_ms passes. It then gets SIGKILL and is polled up to 250 times at
// 20 ms, about 5 s, so with the default 2000 ms the worst case is about 7 s before false.
bool end_child(KeepAwakeHandle handle, int grace_ms) {
#ifdef _WIN32
    Q_UNUSED(handle);
    Q_UNUSED(grace_ms);
    return true;
#else
    const pid_t pid = static_cast<pid_t>(handle.pid);
    if (pid <= 0) return true;
    // A child that has already exited is reaped here and never signalled.
    if (process_gone(pid)) return true;
    ::kill(pid, SIGTERM);
    QDeadlineTimer deadline(grace_ms);
    while (!deadline.hasExpired()) {
        if (process_gone(pid)) return true;
        QThread::msleep(20);
    }
    ::kill(pid, SIGKILL);
    for (int i = 0; i < 250; ++i) {
        if (process_gone(pid)) return true;
        QThread::msleep(20);
    }
    return false;
#endif
}

// Windows returns none, so allow_sleep there lifts the state without any handle.
std::optional<KeepAwakeHandle> prevent_sleep() {
#if defined(__APPLE__)
    return start_keep_awake_child(QStringLiteral("caffeinate"));
#elif defined(_WIN32)
    ::SetThreadExecutionState(0x80000002);  // ES_CONTINUOUS | ES_SYSTEM_REQUIRED
    return std::nullopt;
#else
    return std::nullopt;
#endif
}

// The catch keeps any exception from end_child inside this function. The Windows reset runs even
// when the handle is none.
void allow_sleep(std::optional<KeepAwakeHandle> handle) {
    try {
        if (handle) end_child(*handle);
    } catch (...) {
    }
#ifdef _WIN32
    ::SetThreadExecutionState(0x80000000);  // ES_CONTINUOUS alone
#endif
}

// Each line must be pid, user, then the command, with surrounding blanks trimmed; header or blank
// lines fail the pattern and are skipped. fileName keeps only the last path part, so for user
// "me", "  412 me /usr/bin/caffeinate" yields 412. The user must match exactly.
QList<qint64> orphaned_caffeinate_pids(const QString& ps_output, const QString& user) {
    QList<qint64> pids;
    static const auto& line_re = *new QRegularExpression(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)\\s+(.+?)\\s*$"));
    for (const QString& line : ps_output.split(u'\n')) {
        const auto m = line_re.match(line);
        if (!m.hasMatch()) continue;
        const QString name = QFileInfo(m.captured(3)).fileName();
        if (name == QStringLiteral("caffeinate") && m.captured(2) == user) pids << m.captured(1).toLongLong();
    }
    return pids;
}

// The ps listing is given 5 s. A timeout, failed start or crash logs a warning and ends the
// cleanup. Each match gets SIGTERM only, with no wait.
void cleanup_orphaned_caffeinate() {
    auto& log = state::app_logger();
#if defined(__APPLE__)
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-axo"), QStringLiteral("pid=,user=,comm=")});
    if (!ps.waitForFinished(5000) || ps.exitStatus() != QProcess::NormalExit) {
        log.warning(QStringLiteral("Failed to cleanup orphaned caffeinate processes: ") + ps.errorString());
        return;
    }
    int ended = 0;
    for (qint64 pid : orphaned_caffeinate_pids(QString::fromLocal8Bit(ps.readAllStandardOutput()), login_name())) {
        if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0) continue;  // vanished or not ours
        log.info(QStringLiteral("Cleaned up orphaned caffeinate process (PID: %1)").arg(pid));
        ++ended;
    }
    if (ended > 0)
        log.info(QStringLiteral("Startup cleanup: Terminated %1 orphaned caffeinate process(es)").arg(ended));
#elif defined(_WIN32)
    // SetThreadExecutionState returns 0 on failure, so that case logs the error code.
    if (::SetThreadExecutionState(0x80000000) == 0)
        log.warning(QStringLiteral("Failed to reset Windows sleep state: ") + QString::number(::GetLastError()));
    else
        log.info(QStringLiteral("Startup cleanup: Reset Windows sleep prevention state"));
#else
    // On other platforms the logger is fetched but unused.
    Q_UNUSED(log);
#endif
}

}  // namespace system_power
