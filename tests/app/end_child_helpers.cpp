/*
 * Lets a test rerun its own executable as a child that loads the program, ends it, and reports how
 * long the end took. watch_the_end installs a poster that stamps g_end_started at the first
 * release_waits, and adds an end step that prints the elapsed milliseconds. The parent starts the
 * child with start_self, reads its output with read_until and parses the printed length with
 * end_took. OwnDisplay runs an Xvfb the test can kill, so the child loses its display.
 */
#include "app/end_child_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "platform/end_signals.h"
#include "platform/program_end.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"

namespace end_child {

namespace {

using Clock = std::chrono::steady_clock;

// When the end started (the clock's count; 0: not yet).
std::atomic<Clock::rep> g_end_started{0};

// The program's poster, which also marks the end's start at the end's first step.
class EndWatchingPoster final : public UiPoster {
public:
    void post(const PostTarget& receiver, std::function<void()> fn) override { real_.post(receiver, std::move(fn)); }
    bool post_and_wait(const PostTarget& receiver, std::function<void()> fn) override {
        return real_.post_and_wait(receiver, std::move(fn));
    }
    // compare_exchange succeeds only while the stamp is 0. Only the first release_waits records
    // the start, and later calls keep it.
    void release_waits() override {
        Clock::rep none = 0;
        g_end_started.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        real_.release_waits();
    }

private:
    QtUiPoster real_;
};

}  // namespace

void watch_the_end() {
    set_ui_poster(std::make_shared<EndWatchingPoster>());
    ProgramEnd::current()->add(QStringLiteral("the end's length, told to the test"), [](Clock::time_point) {
        const Clock::rep started = g_end_started.load();
        // If the end's first step never ran, -1 is printed. Otherwise the stored count is turned
        // back into a steady_clock time point and subtracted from now.
        const long long took =
            started == 0 ? -1
                         : std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Clock::time_point(Clock::duration(started)))
                               .count();
        std::printf("the end took %lld ms\n", took);
        // Flushed at once so the parent sees the line even if the child ends right after.
        std::fflush(stdout);
    });
}

void wait_for_the_end() {
    testing_support::wait_until([] { return g_end_started.load() != 0; }, testing_support::kPatienceMs,
                                testing_support::Events::Hold);
}

qint64 end_took(const QByteArray& out) {
    static const QByteArray head = "the end took ";
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith(head)) return line.mid(head.size()).split(' ').value(0).toLongLong();
    return -1;
}

void write_workbook(const QString& path) {
    auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
    wb->sheet_at(0).set_text(1, 1, QStringLiteral("23-01"));
    wb->sheet_at(0).set_text(1, 2, kPassage);
    wb->save_as(path);
}

void load_program() {
    // a parent that went away leaves no child behind: the kernel ends the child as the parent
    // goes, or it was gone already
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Checked after prctl. If the parent had already gone before the death signal was armed, the
    // child was reparented, its parent id no longer matches, and it exits with 3.
    if (::getppid() != qEnvironmentVariableIntValue("TOLVEX_END_PARENT")) std::_Exit(3);
    // Runs first, so the watching poster is in place before anything posts to the UI thread.
    watch_the_end();
    end_signals::end_when_the_display_goes();
    state::load(QDir(testing_support::binary_dir()).filePath(QStringLiteral("bin")));
    quit_on_end_signals();
    assemble_program();
}

bool read_until(QProcess& child, const QByteArray& line, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeout_ms) {
        // All buffered complete lines are drained before the running check. A matching line
        // printed just before the child exited is still found.
        while (child.canReadLine())
            if (child.readLine().trimmed() == line) return true;
        if (child.state() != QProcess::Running) return false;
        // Waits in 500 ms steps, so the timeout can be overshot by up to one step.
        child.waitForReadyRead(500);
    }
    return false;
}

void start_self(QProcess& child, const QString& test, const QStringList& env) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Splits at the first '=', so values may contain '=': "A=b=c" sets A to "b=c".
    for (const QString& kv : env) e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    // The child compares this with its parent id in load_program.
    e.insert(QStringLiteral("TOLVEX_END_PARENT"), QString::number(QCoreApplication::applicationPid()));
    child.setProcessEnvironment(e);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    child.waitForStarted(testing_support::kPatienceMs);
}

bool OwnDisplay::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) return false;
    // -displayfd 1 makes Xvfb print its display number on standard output once it is ready to
    // accept clients.
    xvfb.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1366x768x24")});
    if (!xvfb.waitForStarted(testing_support::kPatienceMs)) return false;
    QElapsedTimer waited;
    waited.start();
    while (number.isEmpty() && waited.elapsed() < testing_support::kPatienceMs) {
        if (xvfb.canReadLine())
            number = xvfb.readLine().trimmed();
        else
            xvfb.waitForReadyRead(500);
    }
    // An empty number means no line arrived within the patience, and the display is treated as
    // unavailable.
    return !number.isEmpty();
}

void OwnDisplay::kill() {
    ::kill(static_cast<pid_t>(xvfb.processId()), SIGKILL);
    xvfb.waitForFinished(testing_support::kPatienceMs);
}

}  // namespace end_child
