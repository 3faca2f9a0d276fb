// The one way a worker thread reaches the UI thread: it posts a closure to a receiver, and
// the closure runs there unless the receiver has gone away first. Production posts through
// Qt's event loop; tests install a synchronous fake.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>

class QObject;

namespace ui_post_detail {
struct ReceiverState;
struct Waited;
}

// Where a post goes: a copyable handle that any thread may keep and post to. A post to a
// receiver that has been destroyed (or to a default-constructed target) is dropped, also
// one that was queued before the destruction and has not run yet.
class PostTarget {
public:
    PostTarget() = default;
    // Bound to the lifetime of `receiver`, an object of the UI thread. Call on the UI thread.
    static PostTarget of(QObject* receiver);
    // Bound to the application object (for process-wide posts).
    static PostTarget application();

    bool alive() const;
    const std::shared_ptr<ui_post_detail::ReceiverState>& state() const { return state_; }

private:
    explicit PostTarget(std::shared_ptr<ui_post_detail::ReceiverState> s) : state_(std::move(s)) {}
    std::shared_ptr<ui_post_detail::ReceiverState> state_;
    friend class PostReceiver;
};

// A receiver for an owner that is not itself a QObject (a run control, a client): keep it
// as a member; its destruction drops every post still on the way. Build it on any thread;
// its posts run on the UI thread.
class PostReceiver {
public:
    PostReceiver();
    ~PostReceiver();
    PostReceiver(const PostReceiver&) = delete;
    PostReceiver& operator=(const PostReceiver&) = delete;

    PostTarget target() const { return target_; }

private:
    QObject* context_ = nullptr;
    PostTarget target_;
};

class UiPoster {
public:
    virtual ~UiPoster() = default;
    // Runs fn on the UI thread later, unless `receiver` is gone by then; never blocks.
    virtual void post(const PostTarget& receiver, std::function<void()> fn) = 0;
    // Runs fn on the UI thread and waits for it (runs it at once when already there).
    // Returns false, without running fn, when `receiver` is gone before fn could run, or
    // when the waiting thread (an OwnedThread) is asked to stop before fn began: then fn
    // never runs. Once fn runs, it is waited for, until release_waits.
    virtual bool post_and_wait(const PostTarget& receiver, std::function<void()> fn) = 0;
    // The program's end, on the UI thread: every thread waiting in post_and_wait returns
    // false now, also one whose fn is running (a box still open), and no later call waits.
    // The end may run inside such an fn (exit() called from the box's own event loop when
    // the display goes), which then never returns to the thread that posted it.
    virtual void release_waits() {}
};

// Posts to the receiver's context object through the UI thread's event loop.
class QtUiPoster final : public UiPoster {
public:
    void post(const PostTarget& receiver, std::function<void()> fn) override;
    bool post_and_wait(const PostTarget& receiver, std::function<void()> fn) override;
    void release_waits() override;

private:
    std::mutex waits_mutex_;
    std::set<std::shared_ptr<ui_post_detail::Waited>> waits_;  // the waits under way
    bool waits_released_ = false;
};

// Runs every closure at once on the calling thread while its receiver lives (tests).
class ImmediateUiPoster final : public UiPoster {
public:
    void post(const PostTarget& receiver, std::function<void()> fn) override {
        if (receiver.alive()) fn();
    }
    bool post_and_wait(const PostTarget& receiver, std::function<void()> fn) override {
        if (!receiver.alive()) return false;
        fn();
        return true;
    }
};

// The process's poster (a QtUiPoster unless replaced).
UiPoster& ui_poster();
void set_ui_poster(std::shared_ptr<UiPoster> poster);
