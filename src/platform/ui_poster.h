// The one way a worker thread reaches the UI thread: it posts a closure, which runs there.
// Production posts through Qt's event loop; tests install a synchronous or queued fake.
#pragma once

#include <functional>
#include <memory>

class UiPoster {
public:
    virtual ~UiPoster() = default;
    // Runs fn on the UI thread later; never blocks.
    virtual void post(std::function<void()> fn) = 0;
    // Runs fn on the UI thread and waits for it (runs it at once when already there).
    virtual void post_and_wait(std::function<void()> fn) = 0;
};

// Posts to the QCoreApplication's thread through its event loop.
class QtUiPoster final : public UiPoster {
public:
    void post(std::function<void()> fn) override;
    void post_and_wait(std::function<void()> fn) override;
};

// Runs every closure at once on the calling thread (tests).
class ImmediateUiPoster final : public UiPoster {
public:
    void post(std::function<void()> fn) override { fn(); }
    void post_and_wait(std::function<void()> fn) override { fn(); }
};

// The process's poster (a QtUiPoster unless replaced).
UiPoster& ui_poster();
void set_ui_poster(std::shared_ptr<UiPoster> poster);
