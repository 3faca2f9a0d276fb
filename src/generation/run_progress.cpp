/*
 * Tracks a run's progress count and a four-step dot animation shared by two threads: the worker
 * calls begin, add_total, advance and stop, and the UI thread owns the timer and calls show_. The
 * counters are guarded by m_. Each change posts an update that rebuilds the display from the state
 * current when it runs. The timer is single-shot and restarted from on_tick only while active, so
 * the animation ends by itself after stop.
 */
#include "generation/run_progress.h"

#include <QTimer>
#include <algorithm>

#include "platform/ui_poster.h"

RunProgress::RunProgress(std::function<void(const ProgressDisplay&)> show)
    : show_(std::move(show)) {}

RunProgress::~RunProgress() {
    delete timer_;
}

bool RunProgress::active() const {
    std::lock_guard lock(m_);
    return active_;
}
int RunProgress::total() const {
    std::lock_guard lock(m_);
    return total_;
}
int RunProgress::completed() const {
    std::lock_guard lock(m_);
    return completed_;
}
int RunProgress::phase() const {
    std::lock_guard lock(m_);
    return phase_;
}

ProgressDisplay RunProgress::display() const {
    std::lock_guard lock(m_);
    ProgressDisplay d;
    if (!active_) return d;
    d.active = true;
    if (total_ == 0) {
        d.label = QStringLiteral("처리 중");
    } else {
        // For example, completed 3 of total 4 gives fraction 0.75 and "처리 중 3/4".
        d.fraction = std::min(1.0, static_cast<double>(completed_) / total_);
        d.label = QStringLiteral("처리 중 %1/%2").arg(completed_).arg(total_);
    }
    // Phase 0–3 appends that many dots, e.g. phase 2 gives "처리 중 3/4..".
    d.label += QString(phase_, u'.');
    return d;
}

void RunProgress::post_update() {
    // display() is read when the post runs, not when it is made, so a late update shows the newest
    // counts.
    ui_poster().post(posts_.target(), [this] {
        if (show_) show_(display());
    });
}

void RunProgress::begin() {
    {
        std::lock_guard lock(m_);
        // A begin while already active is ignored, so counts are not reset mid-run.
        if (active_) return;
        active_ = true;
        total_ = 0;
        completed_ = 0;
        phase_ = 0;
    }
    // The timer is created and started on the UI thread, because a QTimer must be started from the
    // thread it belongs to.
    ui_poster().post(posts_.target(), [this] { schedule_tick(); });
    post_update();
}

void RunProgress::add_total(int delta) {
    {
        std::lock_guard lock(m_);
        // Calls before begin or after stop, and non-positive deltas, are ignored.
        if (!active_ || delta <= 0) return;
        total_ += delta;
    }
    post_update();
}

void RunProgress::advance(int delta) {
    {
        std::lock_guard lock(m_);
        if (!active_ || delta <= 0) return;
        completed_ += delta;
        // Clamped only once a total is known; while total is 0, completed can grow freely.
        if (total_ > 0) completed_ = std::min(completed_, total_);
    }
    post_update();
}

void RunProgress::stop() {
    {
        std::lock_guard lock(m_);
        active_ = false;
        total_ = 0;
        completed_ = 0;
        phase_ = 0;
    }
    ui_poster().post(posts_.target(), [this] {
        // The timer is stopped but kept, so the next begin reuses it.
        if (timer_) timer_->stop();
        if (show_) show_(ProgressDisplay{});
    });
}

void RunProgress::schedule_tick() {
    if (!timer_) {
        timer_ = new QTimer();
        timer_->setSingleShot(true);
        timer_->setInterval(kAnimationMs);
        QObject::connect(timer_, &QTimer::timeout, [this] { on_tick(); });
    }
    if (!timer_->isActive()) timer_->start();
}

void RunProgress::on_tick() {
    {
        std::lock_guard lock(m_);
        // Returning without restarting the timer is what ends the animation after stop.
        if (!active_) return;
        phase_ = (phase_ + 1) % 4;
    }
    if (show_) show_(display());
    timer_->start();
}

// Steps the phase without a timer or a posted update.
void RunProgress::tick_for_tests() {
    std::lock_guard lock(m_);
    if (active_) phase_ = (phase_ + 1) % 4;
}
