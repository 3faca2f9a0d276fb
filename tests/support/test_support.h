// Shared helpers for the tests: a temporary home folder with fresh program state, paths of
// the sources, fixtures and built programs, a runner for Debian's Python oracles, and the
// waits: for a thing to come, and for work bounded by the CPU time it takes.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace testing_support {

// How long a test waits for a thing that is to come (a window shown, a line of a child, a
// file, a thread's end, a reply of the stand-in) before it calls it never come: long enough for
// a machine whose every core is busy with other work. A test that passes waits only as long as
// the thing takes; the deadline is spent only on a fault.
inline constexpr int kPatienceMs = 60000;

// Whether the test's thread runs the event loop while it waits (a test that checks what a
// worker does before the event loop delivers its posts holds them).
enum class Events { Run, Hold };
// Waits until `done` holds, at most `timeout_ms`; whether it holds.
bool wait_until(const std::function<bool()>& done, int timeout_ms = kPatienceMs, Events events = Events::Run);

// The CPU time the calling thread has used, in milliseconds. A bound on how much work a step
// does (nothing inflated, no loop over a claimed size) is one on this time: another process's
// load lengthens the step's wall time, not its CPU time.
double thread_cpu_ms();

// A thread of this process as the kernel sees it (Linux: /proc/self/task/<id>), for a test
// that must act while a worker is blocked inside the wait its case is about: the worker takes
// its id right before it enters that wait, with nothing on its way there that blocks, and the
// test waits until the kernel shows it asleep.
// The kernel's id of the calling thread.
int this_thread_id();
// Whether thread `id` is asleep in a wait (blocked, neither running nor ready to run); false
// once it has ended.
bool asleep(int id);
// How many times thread `id` has blocked so far (its voluntary context switches): a worker
// woken from a wait and blocked again has blocked once more.
long long times_blocked(int id);

// Points HOME at a new temporary folder and runs the program's state loading there, so
// every per-user file a test writes lands in a folder of its own. Restores HOME after.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }
    QString app_data() const;
    // Runs the state loading again (as a second start would).
    void reload();

private:
    QTemporaryDir dir_;
    QByteArray old_home_;
};

QString source_dir();
QString fixtures_dir();
QString binary_dir();
QString program_path();  // the built program

struct ProcessResult {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
    bool finished = false;
};
// Runs a program with arguments (no shell); stdin gets `input`.
ProcessResult run_process(const QString& program, const QStringList& args, const QByteArray& input = {},
                          int timeout_ms = 60000, const QStringList& extra_env = {});
// Runs Debian's python3 (/usr/bin/python3, where its packages live) on a script text.
ProcessResult run_python(const QString& script, const QStringList& args = {}, const QByteArray& input = {});
// 대기열's first row of the workbook at `path` as openpyxl reads it: "A|B|C" (None for an
// empty cell).
QString first_queue_row_outside(const QString& path);

// A full disk, as this process sees it: while filled, no file it writes may grow past
// `bytes` (RLIMIT_FSIZE; a write past it fails with EFBIG instead of a signal). Lifted by
// lift() or at the end of its scope.
class FullDisk {
public:
    FullDisk() = default;
    explicit FullDisk(unsigned long long bytes) { fill(bytes); }
    ~FullDisk() { lift(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    void fill(unsigned long long bytes);
    void lift();

private:
    bool on_ = false;
    unsigned long long old_soft_ = 0;
    void (*old_handler_)(int) = nullptr;
};

// How far the process's resident memory rose above where it stood while `work` ran, in
// MB (the kernel's peak, reset before), for bounds that no later change should pass by
// far. None under a sanitizer, whose own memory would be counted, or where the kernel
// cannot reset the peak.
std::optional<double> peak_memory_rise_mb(const std::function<void()>& work);

}  // namespace testing_support
