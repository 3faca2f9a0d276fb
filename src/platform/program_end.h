// The program's end in one place: one list of what the end waits for, run in the order the
// steps were added, all of them within one bound taken once, when the end starts.
//
// The end runs once, whichever comes first: main's own call once its event loop has
// returned (while its window still stands), the return from main (the object's
// destructor), exit() (an exit handler: the toolkit ends the program so when its display
// goes away), or the application object as it goes (a Qt post routine). `main` makes the
// one ProgramEnd before anything else and adds its steps at once, so nothing that the end
// waits for exists without its step in the list.
//
// Exit handlers and the destructors of static objects run in the reverse order of their
// registration: a handler runs after every static made after it is gone. The exit handler
// is registered when the end is made and again with every step added and by `arm()`, so
// that an end through exit() runs before what the start made is destroyed; the loggers the
// steps write to live as long as the process (platform/log), whatever was made first.
//
// Each step is given the deadline and returns by it: a wait that would outlast it lets go
// of the thread it waits for and says so (`let_go`). Once the list has run, an end that let
// anything go ends the process there and then (std::_Exit with the end's status, the
// standard streams flushed): no static object is destroyed under a thread still running.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

class ProgramEnd {
public:
    using Clock = std::chrono::steady_clock;
    using Step = std::function<void(Clock::time_point deadline)>;
    // How long the whole end may take, every step together.
    static constexpr std::chrono::seconds kBound{10};

    // The process's end; one at a time.
    explicit ProgramEnd(Clock::duration bound = kBound);
    // Runs the end when nothing ran it before.
    ~ProgramEnd();
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // Adds a step after those added before. `name` names it in the record of a step that
    // did not end by the deadline.
    void add(const QString& name, Step step);
    // Registers the exit handler again, after what was made since (main: once the window
    // is built).
    void arm();
    // Runs the steps, once; later calls (and the other ends) do nothing. `status`: the
    // process's exit status, should the end have to end the process itself.
    void run(int status = 0);
    // A thread still running was let go at the deadline (`what` names it in the log): the
    // end that runs, or is running, ends the process once its list has run.
    static void let_go(const QString& what);
    // Whether a ProgramEnd stands (made and not yet gone): a process without one (a test, a
    // tool) ends without the list.
    static bool exists();

private:
    struct Named {
        QString name;
        Step step;
    };
    const Clock::duration bound_;
    std::vector<Named> steps_;
    std::atomic<bool> ran_{false};
};
