#include "platform/deferred_release.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "platform/owned_thread.h"

namespace deferred_release {

namespace {

class Releaser {
public:
    // The process's (never freed: the program's end may run from exit()).
    static Releaser& instance() {
        static auto& m = *new std::mutex;
        static Releaser* releaser = nullptr;
        std::lock_guard lock(m);
        if (!releaser || releaser->pid_ != ::getpid()) releaser = new Releaser();
        return *releaser;
    }

    void close_later(int fd) {
        {
            std::lock_guard lock(m_);
            if (!ended_ && start_thread()) {
                waiting_.push_back(fd);
                changed_.notify_all();
                return;
            }
        }
        close_one(fd);  // the end has passed or no thread is to be had: closed here
    }

    void set_before_close(std::function<void(int)> seen) {
        std::lock_guard lock(m_);
        before_close_ = std::move(seen);
    }

    void end(std::chrono::steady_clock::time_point deadline) {
        {
            std::lock_guard lock(m_);
            ended_ = true;
        }
        // what is waiting is released first: the thread stops once none is left
        thread_.request_stop();
        thread_.join_until(deadline);
    }

private:
    Releaser() = default;

    // Whether the releasing thread runs (started now if need be). Called with m_ held.
    bool start_thread() {
        if (thread_.joinable()) return true;
        try {
            thread_ = OwnedThread(QStringLiteral("the release of files let go of"),
                                  [this](std::stop_token stop) { work(std::move(stop)); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void close_one(int fd) {
        std::function<void(int)> seen;
        {
            std::lock_guard lock(m_);
            seen = before_close_;
        }
        if (seen) seen(fd);
        ::close(fd);
    }

    void work(std::stop_token stop) {
        std::unique_lock lock(m_);
        for (;;) {
            changed_.wait(lock, stop, [&] { return !waiting_.empty(); });
            if (waiting_.empty()) return;  // asked to stop, nothing left
            const int next = waiting_.front();
            waiting_.pop_front();
            lock.unlock();
            close_one(next);
            lock.lock();
        }
    }

    const pid_t pid_ = ::getpid();
    std::mutex m_;
    std::condition_variable_any changed_;
    std::deque<int> waiting_;
    std::function<void(int)> before_close_;
    bool ended_ = false;
    OwnedThread thread_;
};

}  // namespace

void close_later(int fd) {
    if (fd >= 0) Releaser::instance().close_later(fd);
}

void end(std::chrono::steady_clock::time_point deadline) { Releaser::instance().end(deadline); }

void set_before_close_for_tests(std::function<void(int fd)> seen) { Releaser::instance().set_before_close(std::move(seen)); }

}  // namespace deferred_release
