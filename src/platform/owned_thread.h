// A thread with an owner: the owner asks it to stop (the stop token its work is handed) and
// joins it, at the latest as the owner goes, so no thread outlives what it works on.
//
// At the program's end the owner waits for it only until the end's deadline
// (`join_until`): a thread that has not ended by then is let go and the end is told
// (`ProgramEnd::let_go`), which then ends the process without destroying anything that
// thread may still touch.
//
// Any thread may start one; start, stop, join and join_until are called by its owner's
// thread (the destructor included), never by the thread itself.
//
// The work reaches its stop token deep down too (`stop_token_here`): a request in flight,
// a wait between tries and a wait for the UI thread end when the owner asks the thread to
// stop, so a stop is prompt wherever the work waits.
#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

class OwnedThread {
public:
    using Clock = std::chrono::steady_clock;
    using Work = std::function<void(std::stop_token)>;

    OwnedThread() = default;
    // Starts `work` on a thread of its own; `name` names it in the end's record of a thread
    // let go. A system that refuses a thread throws std::system_error, nothing started.
    OwnedThread(QString name, Work work);
    // Asks the thread to stop and joins it.
    ~OwnedThread();
    OwnedThread(OwnedThread&&) noexcept = default;
    // Ends the thread held before (asked to stop, joined), then takes `other`'s.
    OwnedThread& operator=(OwnedThread&& other) noexcept;
    OwnedThread(const OwnedThread&) = delete;
    OwnedThread& operator=(const OwnedThread&) = delete;

    // A thread was started and is neither joined nor let go.
    bool joinable() const { return thread_.joinable(); }
    // Its work has returned (or none was started).
    bool ended() const;
    void request_stop();
    // Waits for the work to return, however long, and joins the thread.
    void join();
    // Waits for the work until `deadline`: true when it returned (the thread joined, or none
    // was started); false when it still runs, and then it is let go (ProgramEnd::let_go with
    // its name): the process must end without destroying what it may still touch.
    bool join_until(Clock::time_point deadline);

    // The stop token of the OwnedThread the calling thread is (on any other thread: a token
    // no one can ask to stop). What waits long deep inside a thread's work checks it.
    static std::stop_token stop_token_here();

private:
    // Shared with the thread, so that a thread let go still has it.
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    QString name_;
    std::shared_ptr<Done> done_;
    std::jthread thread_;
};

// The threads one owner on the UI thread starts (a window's workers, a flow's poll), each an
// OwnedThread: those that have ended are joined as the next one starts, and all are asked to
// stop and joined as the owner goes. The program's end, which runs on the UI thread, reaches
// every group alive (`end_all`), so no such thread outlives the program's end either.
class OwnedThreads {
public:
    using Clock = OwnedThread::Clock;

    OwnedThreads();
    // Asks every thread to stop and joins them.
    ~OwnedThreads();
    OwnedThreads(const OwnedThreads&) = delete;
    OwnedThreads& operator=(const OwnedThreads&) = delete;

    // Starts `work` on a thread of its own (see OwnedThread); a system that refuses a thread
    // throws std::system_error, nothing started.
    void start(QString name, OwnedThread::Work work);
    // Whether none of its threads still runs.
    bool ended() const;
    // Asks every thread to stop, then waits for them until `deadline` (a thread still
    // running then is let go: OwnedThread::join_until). Whether they all ended.
    bool stop_and_join_until(Clock::time_point deadline);

    // The program's end: every group alive asked to stop, then waited for until `deadline`.
    static void end_all(Clock::time_point deadline);

private:
    mutable std::mutex m_;
    std::vector<OwnedThread> threads_;
};
