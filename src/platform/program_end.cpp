#include "platform/program_end.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>

#include "platform/log.h"

namespace {

// The end alive, for the exit handler and the post routine (plain data: nothing of it is
// destroyed at exit).
std::atomic<ProgramEnd*> g_live{nullptr};

// Something was let go at the deadline and may still run.
std::atomic<bool> g_let_go{false};

void run_live() {
    if (ProgramEnd* end = g_live.load()) end->run();
}

[[noreturn]] void end_here(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

// The exit handler (on_exit: it is given the status exit() was called with).
void run_the_end_at_exit(int status, void*) {
    ProgramEnd* end = g_live.load();
    if (!end) return;
    // exit() from inside a step: the end still runs below this call, and what it uses
    // would be destroyed under it
    if (end->started_.load() && !end->finished_.load() && end->runner_.load() == std::this_thread::get_id())
        end_here(status);
    end->run(status);
}

ProgramEnd* ProgramEnd::current() { return g_live.load(); }

ProgramEnd::ProgramEnd(Clock::duration bound) : bound_(bound) {
    ProgramEnd* none = nullptr;
    if (!g_live.compare_exchange_strong(none, this)) std::abort();  // one end per process
    qAddPostRoutine(run_live);
    arm();
}

ProgramEnd::~ProgramEnd() {
    run();
    qRemovePostRoutine(run_live);
    g_live.store(nullptr);
}

void ProgramEnd::add(const QString& name, Step step) {
    steps_.push_back({name, std::move(step)});
    arm();
}

void ProgramEnd::arm() { ::on_exit(run_the_end_at_exit, nullptr); }

void ProgramEnd::end_process(int status) {
    if (ProgramEnd* end = g_live.load()) end->run(status);
    end_here(status);
}

void ProgramEnd::let_go(const QString& what) {
    g_let_go.store(true);
    logging::get(QString()).error(QStringLiteral("Still running as the program ends, let go: ") + what);
}

void ProgramEnd::run(int status) {
    if (started_.exchange(true)) {
        // another thread runs it: its work is done when that end is (a step that ends the
        // program again, on the end's own thread, returns at once)
        if (runner_.load() != std::this_thread::get_id()) finished_.wait(false);
        return;
    }
    runner_.store(std::this_thread::get_id());
    const Clock::time_point deadline = Clock::now() + bound_;
    for (const Named& s : steps_) {
        s.step(deadline);
        if (Clock::now() > deadline)
            logging::get(QString()).error(QStringLiteral("The program's end ran past its bound in: ") + s.name);
    }
    finished_.store(true);
    finished_.notify_all();
    // a thread let go may still read any static object: none is destroyed
    if (g_let_go.load()) end_here(status);
}
