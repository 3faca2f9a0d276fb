// The run's progress counter: total and done passages, shown as a bar fraction and a status
// line ("대기", "처리 중", "처리 중 d/t") with 0-3 animated dots. The counters change on
// the calling thread (the run's worker); the display is posted to the UI thread.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/ui_poster.h"

class QTimer;

struct ProgressDisplay {
    double fraction = 0.0;
    QString label = QStringLiteral("대기");
    bool active = false;  // the label takes the active colour
};

class RunProgress {
public:
    static constexpr int kAnimationMs = 450;
    static inline const QString kActiveColor = QStringLiteral("#BF7503");
    static inline const QString kIdleColor = QStringLiteral("#7A7A7A");

    // show: called on the UI thread with what to display.
    explicit RunProgress(std::function<void(const ProgressDisplay&)> show);
    ~RunProgress();

    void begin();                 // _begin_progress_tracking
    void add_total(int delta);    // _progress_add_total
    void advance(int delta = 1);  // _progress_advance
    void stop();                  // _stop_progress_tracking / stop_processing

    bool active() const;
    int total() const;
    int completed() const;
    int phase() const;

    // The display for the current counters (also used by the animation ticks).
    ProgressDisplay display() const;

    // Advances the dots as one animation tick would (tests).
    void tick_for_tests();

private:
    void post_update();
    void schedule_tick();  // UI thread
    void on_tick();        // UI thread

    mutable std::mutex m_;
    bool active_ = false;
    int total_ = 0;
    int completed_ = 0;
    int phase_ = 0;
    std::function<void(const ProgressDisplay&)> show_;
    PostReceiver posts_;  // its end drops the updates still on their way
    QTimer* timer_ = nullptr;  // UI thread only
};
