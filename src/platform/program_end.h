// The program's end in one place: one list of what the end waits for, run in the order the
// steps were added, all of them within one bound taken once, when the end starts. One end
// per process: the program's `main`, and the main of every test executable and tool, makes
// it before anything else.
//
// The end runs once, whichever comes first: main's own call once its event loop has
// returned (while its window still stands), the display gone (end_signals: the toolkit's
// warning, seen before its exit(1)), an exit() of our own (`end_process`), the return from
// main (the object's destructor), any other exit() (an exit handler, the last resort), or
// the application object as it goes (a Qt post routine).
//
// Exit handlers and the destructors of static objects run in the reverse order of their
// registration: a handler runs after every static made after it is gone. So the end runs
// before exit() wherever we can see it coming, and the statics of ours its steps read are
// immortal (made once, never destroyed: `static auto& x = *new T(...)`), so that even the last
// resort reads nothing destroyed; the exit handler is registered again by `arm()` (main:
// once the window is built) so that it runs before what the start made is destroyed.
//
// Each step is given the deadline and returns by it: a wait that would outlast it lets go
// of the thread it waits for and says so (`let_go`). Once the list has run, an end that let
// anything go ends the process there and then (std::_Exit with the end's status, the
// standard streams flushed): no static object is destroyed under a thread still running.
//
// The end may run on the UI thread from inside its event dispatch (the display gone) or on
// whichever thread called exit(): a step neither runs an event loop nor waits for the UI
// thread's. A second caller waits for the end another thread runs; exit() called while the
// end runs on that very thread (from inside a step) ends the process at once.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

class ProgramEnd {
public:
    using Clock = std::chrono::steady_clock;
    using Step = std::function<void(Clock::time_point deadline)>;
    // How long the whole end may take, every step together.
    static constexpr std::chrono::seconds kBound{10};

    // The process's end; one per process (a second one aborts).
    explicit ProgramEnd(Clock::duration bound = kBound);
    // Runs the end when nothing ran it before.
    ~ProgramEnd();
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // Adds a step after those added before. `name` names it in the record of a step that
    // did not end by the deadline.
    void add(const QString& name, Step step);
    // Runs the steps, once; later calls (and the other ends) do nothing, or wait for the
    // end another thread is running. `status`: the process's exit status, should the end
    // have to end the process itself.
    void run(int status = 0);

    // The end that stands (made and not yet gone), or null.
    static ProgramEnd* current();
    // Registers the exit handler again, after what was made since (main: once the window
    // is built).
    static void arm();
    // The way out for an end we see coming (an exit() of our own, the display gone): runs
    // the end that stands, then ends the process with `status`, the standard streams
    // flushed, destroying nothing.
    [[noreturn]] static void end_process(int status);
    // A thread still running was let go at the deadline (`what` names it in the log): the
    // end that runs, or is running, ends the process once its list has run.
    static void let_go(const QString& what);

private:
    friend void run_the_end_at_exit(int status, void*);
    struct Named {
        QString name;
        Step step;
    };
    const Clock::duration bound_;
    std::vector<Named> steps_;
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::thread::id> runner_{};
};
