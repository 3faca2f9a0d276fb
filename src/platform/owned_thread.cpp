#include "platform/owned_thread.h"

#include <algorithm>

#include "platform/live_instances.h"
#include "platform/program_end.h"

namespace {

// The stop token of the OwnedThread this thread is.
thread_local std::stop_token t_stop;

}  // namespace

std::stop_token OwnedThread::stop_token_here() { return t_stop; }

OwnedThread::OwnedThread(QString name, Work work) : name_(std::move(name)), done_(std::make_shared<Done>()) {
    thread_ = std::jthread([done = done_, work = std::move(work)](std::stop_token stop) mutable {
        // set however the work returns: an exception escaping a thread ends the program anyway
        struct Mark {
            Done& d;
            ~Mark() {
                std::lock_guard lock(d.mutex);
                d.done = true;
                d.changed.notify_all();
            }
        } mark{*done};
        t_stop = stop;
        // what the work holds goes before it counts as done
        OwnedThread::Work run = std::move(work);
        run(std::move(stop));
    });
}

OwnedThread::~OwnedThread() { join(); }

OwnedThread& OwnedThread::operator=(OwnedThread&& other) noexcept {
    if (this != &other) {
        join();
        name_ = std::move(other.name_);
        done_ = std::move(other.done_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

bool OwnedThread::ended() const {
    if (!done_) return true;
    std::lock_guard lock(done_->mutex);
    return done_->done;
}

void OwnedThread::request_stop() { thread_.request_stop(); }

void OwnedThread::join() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // the thread itself ends what owns it: it goes on to its own end
        return;
    }
    thread_.request_stop();
    thread_.join();
}

bool OwnedThread::join_until(Clock::time_point deadline) {
    if (!thread_.joinable()) return true;
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // the thread itself runs the end (exit() called on it)
        return true;
    }
    bool ended = false;
    {
        std::unique_lock lock(done_->mutex);
        ended = done_->changed.wait_until(lock, deadline, [&] { return done_->done; });
    }
    if (ended) {
        thread_.join();
        return true;
    }
    thread_.detach();
    ProgramEnd::let_go(name_);
    return false;
}

// ---- OwnedThreads ---------------------------------------------------------------------------

OwnedThreads::OwnedThreads() { LiveInstances<OwnedThreads>::add(this); }

OwnedThreads::~OwnedThreads() {
    LiveInstances<OwnedThreads>::remove(this);
    std::vector<OwnedThread> threads;
    {
        std::lock_guard lock(m_);
        threads.swap(threads_);
    }
    for (OwnedThread& t : threads) t.request_stop();
    threads.clear();  // each joined
}

void OwnedThreads::start(QString name, OwnedThread::Work work) {
    std::vector<OwnedThread> done;
    {
        std::lock_guard lock(m_);
        const auto ended = std::stable_partition(threads_.begin(), threads_.end(), [](const OwnedThread& t) { return !t.ended(); });
        std::move(ended, threads_.end(), std::back_inserter(done));
        threads_.erase(ended, threads_.end());
        threads_.emplace_back(std::move(name), std::move(work));
    }
    // `done` joined here: their work has returned
}

bool OwnedThreads::ended() const {
    std::lock_guard lock(m_);
    return std::all_of(threads_.begin(), threads_.end(), [](const OwnedThread& t) { return t.ended(); });
}

bool OwnedThreads::stop_and_join_until(Clock::time_point deadline) {
    std::vector<OwnedThread> threads;
    {
        std::lock_guard lock(m_);
        threads.swap(threads_);
    }
    for (OwnedThread& t : threads) t.request_stop();
    bool all = true;
    for (OwnedThread& t : threads) all = t.join_until(deadline) && all;
    return all;
}

void OwnedThreads::end_all(Clock::time_point deadline) {
    // taken out of their groups, so they are joined here alone; every thread is asked
    // first, so they stop side by side
    std::vector<OwnedThread> threads;
    LiveInstances<OwnedThreads>::for_each([&](OwnedThreads& g) {
        std::lock_guard lock(g.m_);
        for (OwnedThread& t : g.threads_) threads.push_back(std::move(t));
        g.threads_.clear();
    });
    for (OwnedThread& t : threads) t.request_stop();
    for (OwnedThread& t : threads) t.join_until(deadline);
}
