// Waits between attempts go through a Sleeper, so code that retries with back-off can be
// tested in milliseconds: the fake records every wait instead of sleeping.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/numbers.h"

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep_for(std::chrono::milliseconds duration) = 0;
    // A wait that is no number or not positive is none; one past what milliseconds hold, the longest.
    void sleep_seconds(double seconds) {
        sleep_for(std::chrono::milliseconds(seconds > 0 ? numbers::clamped<long long>(seconds * 1000.0 + 0.5, 0) : 0));
    }
};

// Blocks the calling thread; on an OwnedThread, until it is asked to stop at the latest.
class RealSleeper final : public Sleeper {
public:
    void sleep_for(std::chrono::milliseconds duration) override;
};

// Records the waits and returns at once. Safe to use from several threads.
class FakeSleeper final : public Sleeper {
public:
    void sleep_for(std::chrono::milliseconds duration) override;
    std::vector<std::chrono::milliseconds> waits() const;
    // The waits in seconds (1.5 s -> 1.5).
    std::vector<double> wait_seconds() const;
    void clear();

private:
    mutable std::mutex m_;
    std::vector<std::chrono::milliseconds> waits_;
};

// The process's sleeper (a RealSleeper unless replaced; nullptr restores it).
std::shared_ptr<Sleeper> default_sleeper();
void set_default_sleeper(std::shared_ptr<Sleeper> sleeper);
