#include "platform/program_end.h"

#include <QCoreApplication>
#include <cstdlib>

#include "platform/log.h"

namespace {

// The end alive, for the exit handler and the post routine (plain data: nothing of it is
// destroyed at exit).
std::atomic<ProgramEnd*> g_live{nullptr};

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

void ProgramEnd::arm() { std::atexit(run_live); }

void ProgramEnd::run() {
    if (ran_.exchange(true)) return;
    const Clock::time_point deadline = Clock::now() + bound_;
    for (const Named& s : steps_) {
        s.step(deadline);
        if (Clock::now() > deadline)
            logging::get(QString()).error(QStringLiteral("The program's end ran past its bound in: ") + s.name);
    }
}
