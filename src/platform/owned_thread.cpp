#include "platform/owned_thread.h"

#include "platform/program_end.h"

OwnedThread::OwnedThread(QString name, Work work) : name_(std::move(name)), done_(std::make_shared<Done>()) {
    thread_ = std::jthread([done = done_, work = std::move(work)](std::stop_token stop) {
        // set however the work returns: an exception escaping a thread ends the program anyway
        struct Mark {
            Done& d;
            ~Mark() {
                std::lock_guard lock(d.mutex);
                d.done = true;
                d.changed.notify_all();
            }
        } mark{*done};
        work(std::move(stop));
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
