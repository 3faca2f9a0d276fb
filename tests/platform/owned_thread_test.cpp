// A thread with an owner: stopped and joined as the owner goes; waited for until a deadline
// at the program's end, and let go past it, the end then ending the process at once with its
// status (nothing destroyed under the thread still running).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/owned_thread.h"
#include "platform/program_end.h"

namespace {

using namespace std::chrono_literals;

// A gate a thread waits at until the test opens it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock l(m);
        cv.wait(l, [&] { return open; });
    }
    void release() {
        std::lock_guard l(m);
        open = true;
        cv.notify_all();
    }
};

}  // namespace

TEST(OwnedThread, IsAskedToStopAndJoinedAsItsOwnerGoes) {
    std::atomic<bool> saw_stop{false};
    {
        OwnedThread t(QStringLiteral("a loop"), [&](std::stop_token stop) {
            while (!stop.stop_requested()) std::this_thread::yield();
            saw_stop = true;
        });
        EXPECT_TRUE(t.joinable());
    }
    EXPECT_TRUE(saw_stop);  // joined: its last write is seen

    // a thread replaced by another is ended first
    std::atomic<int> ended{0};
    OwnedThread t(QStringLiteral("first"), [&](std::stop_token stop) {
        while (!stop.stop_requested()) std::this_thread::yield();
        ++ended;
    });
    t = OwnedThread(QStringLiteral("second"), [&](std::stop_token) { ++ended; });
    t.join();
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(t.ended());
    EXPECT_TRUE(OwnedThread().join_until(std::chrono::steady_clock::now()));  // none started
}

TEST(OwnedThread, JoinUntilJoinsAThreadThatEndsByTheDeadline) {
    Gate gate;
    OwnedThread t(QStringLiteral("gated"), [&](std::stop_token) { gate.wait(); });
    EXPECT_FALSE(t.ended());
    gate.release();
    EXPECT_TRUE(t.join_until(std::chrono::steady_clock::now() + 60s));
    EXPECT_FALSE(t.joinable());
}

// Past the deadline the thread is let go; the end that runs then ends the process with the
// status it was given, once its whole list has run.
TEST(OwnedThreadDeathTest, ALetGoThreadMakesTheEndEndTheProcessWithItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // the child, this executable started again, makes its one end with this bound
    qputenv("TOLVEX_END_BOUND_MS", "200");
    EXPECT_EXIT(
        {
            ProgramEnd& end = *ProgramEnd::current();
            static Gate never;
            static OwnedThread stuck;
            end.add(QStringLiteral("a stuck thread"), [](ProgramEnd::Clock::time_point deadline) {
                stuck = OwnedThread(QStringLiteral("stuck"), [](std::stop_token) { never.wait(); });
                if (!stuck.join_until(deadline)) std::fputs("let go\n", stderr);
            });
            end.add(QStringLiteral("the step after"), [](ProgramEnd::Clock::time_point) { std::fputs("after\n", stderr); });
            end.run(7);
            std::fputs("returned\n", stderr);  // never: the end ended the process
            std::exit(0);
        },
        testing::ExitedWithCode(7), "let go\n(.|\n)*after\n");
    qunsetenv("TOLVEX_END_BOUND_MS");
}
