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

// An exit handler (on_exit: it is given the status exit() was called with).
void run_live_at_exit(int status, void*) {
    if (ProgramEnd* end = g_live.load()) end->run(status);
}

void run_live() {
    if (ProgramEnd* end = g_live.load()) end->run();
}

}  // namespace

bool ProgramEnd::exists() { return g_live.load() != nullptr; }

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

void ProgramEnd::arm() { ::on_exit(run_live_at_exit, nullptr); }

void ProgramEnd::let_go(const QString& what) {
    g_let_go.store(true);
    logging::get(QString()).error(QStringLiteral("Still running as the program ends, let go: ") + what);
}

void ProgramEnd::run(int status) {
    if (ran_.exchange(true)) return;
    const Clock::time_point deadline = Clock::now() + bound_;
    for (const Named& s : steps_) {
        s.step(deadline);
        if (Clock::now() > deadline)
            logging::get(QString()).error(QStringLiteral("The program's end ran past its bound in: ") + s.name);
    }
    if (g_let_go.load()) {
        // a thread let go may still read any static object: none is destroyed
        std::fflush(nullptr);
        std::_Exit(status);
    }
}
