#include "platform/deferred_release.h"

#include <QString>
#include <condition_variable>
#include <deque>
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
        static std::mutex m;
        static Releaser* releaser = nullptr;
        std::lock_guard lock(m);
        if (!releaser || releaser->pid_ != ::getpid()) releaser = new Releaser();
        return *releaser;
    }

    void hand_on(std::shared_ptr<void> object) {
        std::unique_lock lock(m_);
        if (ended_) return;  // destroyed here, as `object` goes
        if (!thread_.joinable()) {
            try {
                thread_ = OwnedThread(QStringLiteral("the release of files let go of"),
                                      [this](std::stop_token stop) { work(std::move(stop)); });
            } catch (const std::system_error&) {
                return;  // no thread to be had: destroyed here
            }
        }
        waiting_.push_back(std::move(object));
        changed_.notify_all();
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

    void work(std::stop_token stop) {
        std::unique_lock lock(m_);
        for (;;) {
            changed_.wait(lock, stop, [&] { return !waiting_.empty(); });
            if (waiting_.empty()) return;  // asked to stop, nothing left
            std::shared_ptr<void> next = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            next.reset();
            lock.lock();
        }
    }

    const pid_t pid_ = ::getpid();
    std::mutex m_;
    std::condition_variable_any changed_;
    std::deque<std::shared_ptr<void>> waiting_;
    bool ended_ = false;
    OwnedThread thread_;
};

}  // namespace

void hand_on(std::shared_ptr<void> object) { Releaser::instance().hand_on(std::move(object)); }

void end(std::chrono::steady_clock::time_point deadline) { Releaser::instance().end(deadline); }

}  // namespace deferred_release
