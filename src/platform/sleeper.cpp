/*
 * Implements the sleepers and the process-wide default. The real sleeper returns at once for a
 * wait of zero or less, and on an OwnedThread it wakes early when the thread is asked to stop. The
 * fake appends each requested wait to a mutex-guarded list that tests read back. default_sleeper
 * and set_default_sleeper swap a shared pointer under g_mutex, so a caller keeps the sleeper it
 * fetched even after it is replaced.
 */
#include "platform/sleeper.h"

#include <condition_variable>
#include <thread>

#include "platform/owned_thread.h"

void RealSleeper::sleep_for(std::chrono::milliseconds duration) {
    if (duration.count() <= 0) return;
    const std::stop_token stop = OwnedThread::stop_token_here();
    if (!stop.stop_possible()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    // ends early when the thread is asked to stop
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // The predicate is always false, so the wait ends only on timeout or on a stop request, and a
    // spurious wakeup just re-checks it.
    cv.wait_for(lock, stop, duration, [] { return false; });
}

void FakeSleeper::sleep_for(std::chrono::milliseconds duration) {
    std::lock_guard lock(m_);
    waits_.push_back(duration);
}

std::vector<std::chrono::milliseconds> FakeSleeper::waits() const {
    std::lock_guard lock(m_);
    return waits_;
}

std::vector<double> FakeSleeper::wait_seconds() const {
    std::lock_guard lock(m_);
    std::vector<double> out;
    out.reserve(waits_.size());
    for (auto w : waits_) out.push_back(static_cast<double>(w.count()) / 1000.0);
    return out;
}

void FakeSleeper::clear() {
    std::lock_guard lock(m_);
    waits_.clear();
}

namespace {
std::mutex g_mutex;
std::shared_ptr<Sleeper>& current() {
    static auto& s = *new std::shared_ptr<Sleeper>(std::make_shared<RealSleeper>());  // never destroyed
    return s;
}
}  // namespace

std::shared_ptr<Sleeper> default_sleeper() {
    std::lock_guard lock(g_mutex);
    return current();
}

void set_default_sleeper(std::shared_ptr<Sleeper> sleeper) {
    std::lock_guard lock(g_mutex);
    current() = sleeper ? std::move(sleeper) : std::make_shared<RealSleeper>();
}
