#include "platform/ui_poster.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/owned_thread.h"

#if defined(__SANITIZE_THREAD__)
#define TOLVEX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TOLVEX_TSAN 1
#endif
#endif
#ifdef TOLVEX_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace ui_post_detail {

// The receiver as posting threads see it. `context` is the object the posts are queued to;
// it is cleared (under the lock) before that object goes away, and Qt removes the events
// still queued to an object when it is destroyed, so a post either lands before the
// destruction and is dropped with it, or sees no context and is never queued.
struct ReceiverState {
    std::mutex m;
    QObject* context = nullptr;

    bool alive() {
        std::lock_guard lock(m);
        return context != nullptr;
    }
    void clear() {
        std::lock_guard lock(m);
        context = nullptr;
    }
};

// One post_and_wait as the waiting thread and the UI thread share it. The call is queued,
// then runs (or is dropped with its receiver: the closure, and with it `Release`, is
// destroyed either way). The waiting thread leaves early (the call withdrawn: it never runs,
// and its end is ignored) when it is asked to stop before the call began, or when the
// program's end releases every wait (`release_waits`), even from a call running.
struct Waited {
    enum class Stage { Queued, Running, Done, Withdrawn };
    std::mutex m;
    std::condition_variable_any changed;
    Stage stage = Stage::Queued;
    bool ran = false;

    // On the UI thread: whether the call may run (not withdrawn); it is running then.
    bool begin() {
        std::lock_guard lock(m);
        if (stage != Stage::Queued) return false;
        stage = Stage::Running;
        return true;
    }
    void end(bool did_run) {
        std::lock_guard lock(m);
        if (stage == Stage::Withdrawn || stage == Stage::Done) return;
        ran = did_run;
        stage = Stage::Done;
        changed.notify_all();
    }
    void withdraw() {
        std::lock_guard lock(m);
        if (stage == Stage::Done) return;
        stage = Stage::Withdrawn;
        changed.notify_all();
    }
};

}  // namespace ui_post_detail

using ui_post_detail::ReceiverState;
using ui_post_detail::Waited;

namespace {

// A child of the receiver that clears the state when the receiver destroys its children.
class ReceiverBinding final : public QObject {
public:
    ReceiverBinding(QObject* parent, std::shared_ptr<ReceiverState> s) : QObject(parent), state_(std::move(s)) {
        setObjectName(QStringLiteral("ui_post_receiver"));
        std::lock_guard lock(state_->m);
        state_->context = this;
    }
    ~ReceiverBinding() override { state_->clear(); }
    const std::shared_ptr<ReceiverState>& state() const { return state_; }

private:
    std::shared_ptr<ReceiverState> state_;
};

// Qt's event queue locks with a mutex of its own that ThreadSanitizer cannot see, so a closure
// handed to the UI thread would look like a race with the thread that made it. These mark the
// hand-over (before the event is queued) and the take-over (first thing when it runs, before
// the closure reads anything of its own) on one address, as the queue's mutex is one; they are
// nothing outside a TSan build.
#ifdef TOLVEX_TSAN
char g_event_queue;
void handing_over() { __tsan_release(&g_event_queue); }
void taking_over() { __tsan_acquire(&g_event_queue); }
#else
void handing_over() {}
void taking_over() {}
#endif

QThread* ui_thread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

struct Release {
    std::shared_ptr<Waited> waited;
    ~Release() { waited->end(false); }
};

}  // namespace

PostTarget PostTarget::of(QObject* receiver) {
    if (!receiver) return {};
    const auto existing = receiver->findChildren<ReceiverBinding*>(QStringLiteral("ui_post_receiver"),
                                                                   Qt::FindDirectChildrenOnly);
    if (!existing.isEmpty()) return PostTarget(existing.first()->state());
    auto* binding = new ReceiverBinding(receiver, std::make_shared<ReceiverState>());
    return PostTarget(binding->state());
}

PostTarget PostTarget::application() { return of(QCoreApplication::instance()); }

bool PostTarget::alive() const { return state_ && state_->alive(); }

PostReceiver::PostReceiver() {
    auto state = std::make_shared<ReceiverState>();
    context_ = new QObject();
    if (QThread* t = ui_thread(); t && context_->thread() != t) context_->moveToThread(t);
    state->context = context_;
    target_ = PostTarget(std::move(state));
}

PostReceiver::~PostReceiver() {
    target_.state()->clear();
    // queued posts go with the context object; off the UI thread it is deleted there
    if (QThread::currentThread() == context_->thread())
        delete context_;
    else
        context_->deleteLater();
}

void QtUiPoster::post(const PostTarget& receiver, std::function<void()> fn) {
    const auto& s = receiver.state();
    if (!s) return;
    std::lock_guard lock(s->m);
    if (!s->context) return;
    handing_over();
    QMetaObject::invokeMethod(
        s->context,
        [s, fn = std::move(fn)] {
            taking_over();
            if (s->alive()) fn();
        },
        Qt::QueuedConnection);
}

bool QtUiPoster::post_and_wait(const PostTarget& receiver, std::function<void()> fn) {
    const auto& s = receiver.state();
    if (!s) return false;
    QThread* thread = nullptr;
    {
        std::lock_guard lock(s->m);
        if (!s->context) return false;
        thread = s->context->thread();
    }
    if (QThread::currentThread() == thread) {
        if (!s->alive()) return false;
        fn();
        return true;
    }
    auto waited = std::make_shared<Waited>();
    {
        std::lock_guard lock(waits_mutex_);
        if (waits_released_) return false;
        waits_.insert(waited);
    }
    struct Unlisted {
        QtUiPoster& poster;
        std::shared_ptr<ui_post_detail::Waited> w;
        ~Unlisted() {
            std::lock_guard lock(poster.waits_mutex_);
            poster.waits_.erase(w);
        }
    } unlisted{*this, waited};
    {
        std::shared_ptr<Release> release(new Release{waited});
        std::lock_guard lock(s->m);
        if (!s->context) return false;
        handing_over();
        QMetaObject::invokeMethod(
            s->context,
            [s, fn = std::move(fn), waited, release] {
                taking_over();
                if (!s->alive() || !waited->begin()) return;
                fn();
                waited->end(true);
            },
            Qt::QueuedConnection);
    }
    // the closure (and the last Release) goes when the call has run or was dropped; a thread
    // asked to stop waits no longer for a call that has not begun (the UI thread may be
    // ending the program, waiting for this thread), only for one already running
    using Stage = Waited::Stage;
    std::unique_lock lock(waited->m);
    const auto settled = [&] { return waited->stage == Stage::Done || waited->stage == Stage::Withdrawn; };
    waited->changed.wait(lock, OwnedThread::stop_token_here(), settled);
    if (waited->stage == Stage::Queued) waited->stage = Stage::Withdrawn;
    waited->changed.wait(lock, settled);
    return waited->stage == Stage::Done && waited->ran;
}

void QtUiPoster::release_waits() {
    std::lock_guard lock(waits_mutex_);
    waits_released_ = true;
    for (const auto& w : waits_) w->withdraw();
}

namespace {
std::mutex g_mutex;
// never destroyed: the program's end posts through it, even from its exit handler
std::shared_ptr<UiPoster>& current() {
    static auto& p = *new std::shared_ptr<UiPoster>(std::make_shared<QtUiPoster>());
    return p;
}
}  // namespace

UiPoster& ui_poster() {
    std::lock_guard lock(g_mutex);
    return *current();
}

void set_ui_poster(std::shared_ptr<UiPoster> poster) {
    std::lock_guard lock(g_mutex);
    current() = poster ? std::move(poster) : std::make_shared<QtUiPoster>();
}
