/*
 * Helpers for Linux test runs: polling waits, per-thread CPU time and scheduler state read from
 * /proc, a temporary HOME with the program's state loaded into it, child-process runners, a
 * file-size limit that acts as a full disk, and a peak-memory measure. The thread helpers work
 * together: a worker records this_thread_id(), and the test polls asleep() or times_blocked() on
 * that id through wait_until(). FullDisk and peak_memory_rise_mb change process-wide kernel
 * settings (the file-size limit, the SIGXFSZ handler, the memory peak), so they affect every
 * thread while they are in effect.
 */
#include "support/test_support.h"

#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

#include "core/app_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

namespace testing_support {

// done() is checked before the clock, so a condition that already holds returns true even with a
// zero timeout; between checks, events are pumped for up to 20 ms when asked and an application
// exists, then the thread sleeps 5 ms.
bool wait_until(const std::function<bool()>& done, int timeout_ms, Events events) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeout_ms) return false;
        if (events == Events::Run && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // For example, 1 s and 250000000 ns give 1250.0 ms.
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The kernel's id, the same number that names the thread's folder under /proc/self/task.
int this_thread_id() { return static_cast<int>(::gettid()); }

namespace {
QByteArray task_file(int id, const char* name) {
    QFile f(QStringLiteral("/proc/self/task/%1/%2").arg(id).arg(QLatin1String(name)));
    // An unreadable file, such as that of a thread that has ended, gives an empty array, which
    // asleep() reads as false and times_blocked() as -1.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

bool asleep(int id) {
    // "<id> (<name>) <state> ...": the name may hold spaces and parentheses, the state follows
    // the last ')'
    const QByteArray stat = task_file(id, "stat");
    // For "12 (a) b) S 1", the last ')' is the one after "b", and the state letter sits two places
    // on; only 'S' counts as asleep.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.size() > close + 2 && stat[close + 2] == 'S';
}

long long times_blocked(int id) {
    for (const QByteArray& line : task_file(id, "status").split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return -1;
}

// HOME is saved before it is replaced, and state is loaded only after it points into the temporary
// folder.
TempHome::TempHome() : old_home_(qgetenv("HOME")) {
    qputenv("HOME", QFile::encodeName(dir_.path()));
    state::load(QDir(binary_dir()).filePath(QStringLiteral("bin")));
}

TempHome::~TempHome() {
    state::reset_values();
    qputenv("HOME", old_home_);
}

QString TempHome::app_data() const { return QDir(dir_.path()).filePath(QStringLiteral(".my_application_data")); }

void TempHome::reload() { state::load(QDir(binary_dir()).filePath(QStringLiteral("bin"))); }

QString source_dir() { return QStringLiteral(TOLVEX_SOURCE_DIR); }
QString fixtures_dir() { return QStringLiteral(TOLVEX_FIXTURES_DIR); }
QString binary_dir() { return QStringLiteral(TOLVEX_BINARY_DIR); }
QString program_path() { return QDir(binary_dir()).filePath(QStringLiteral("bin/tolvex")); }

ProcessResult run_process(const QString& program, const QStringList& args, const QByteArray& input, int timeout_ms,
                          const QStringList& extra_env) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : extra_env) {
        // Each entry is split at its first '=': "A=b=c" sets A to "b=c".
        int eq = kv.indexOf(u'=');
        env.insert(kv.left(eq), kv.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProcessResult r;
    // A child that never starts gives the default result: finished false and exit_code -1.
    if (!p.waitForStarted(kPatienceMs)) return r;
    if (!input.isEmpty()) p.write(input);
    // The write channel is closed even without input, so a child that reads stdin sees end of file
    // instead of waiting.
    p.closeWriteChannel();
    r.finished = p.waitForFinished(timeout_ms);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(2000);
    }
    // A child that was killed, or that crashed, ends in a crash exit and reports -1.
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProcessResult run_python(const QString& script, const QStringList& args, const QByteArray& input) {
    return run_process(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args, input);
}

QString first_queue_row_outside(const QString& path) {
    const ProcessResult r = run_python(
        QStringLiteral("import sys, openpyxl\nws=openpyxl.load_workbook(sys.argv[1])['대기열']\n"
                       "print('|'.join(str(ws.cell(1, c).value) for c in (1, 2, 3)))"),
        {path});
    // trimmed() drops print's newline; a failed script gives an empty string.
    return QString::fromUtf8(r.out).trimmed();
}

}  // namespace testing_support

namespace testing_support {

namespace {

// A line "<field>:   <n> kB" of /proc/self/status, in kB; none when it is not there.
std::optional<long long> status_kb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray wanted = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(wanted)) return line.mid(wanted.size()).trimmed().split(' ').value(0).toLongLong();
    return std::nullopt;
}

}  // namespace

void FullDisk::fill(unsigned long long bytes) {
    // A second fill while on is ignored, so old_soft_ keeps the limit saved first.
    if (on_) return;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    old_soft_ = limit.rlim_cur;
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process;
    // only the soft limit is lowered.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    on_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    // If the limit cannot be set, the old handler is put back and nothing stays changed.
    if (!on_) std::signal(SIGXFSZ, old_handler_);
}

void FullDisk::lift() {
    if (!on_) return;
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit goes back to its saved value; the current hard limit is kept.
    limit.rlim_cur = static_cast<rlim_t>(old_soft_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, old_handler_);
    on_ = false;
}

std::optional<double> peak_memory_rise_mb(const std::function<void()>& work) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    work();
    return std::nullopt;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    work();
    return std::nullopt;
#endif
#endif
    // Writing "5" to clear_refs resets the kernel's peak, VmHWM, to the current resident size; if
    // that cannot be done, work still runs once and no figure is given.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const std::optional<long long> before = status_kb("VmRSS");
    if (!before || !reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) {
        work();
        return std::nullopt;
    }
    reset.close();
    work();
    const std::optional<long long> peak = status_kb("VmHWM");
    if (!peak) return std::nullopt;
    // With 102400 kB before and a 153600 kB peak, the rise is 51200 / 1024 = 50.0 MB.
    return static_cast<double>(*peak - *before) / 1024.0;
}

}  // namespace testing_support
