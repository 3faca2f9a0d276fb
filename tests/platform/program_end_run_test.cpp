// The program's end, run by more than one caller: a second caller on another thread waits
// until the end the first runs is done (an exit() on a worker while the UI thread keeps a
// held edit must not destroy what that end still uses), and exit() called from inside a
// step, on the end's own thread, ends the process there, destroying nothing under the end.
// Each case runs in a child (a death test), on the process's one end.
#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/program_end.h"
#include "support/test_support.h"

namespace {

// Writes `what` to stderr as it is destroyed.
struct Says {
    const char* what;
    ~Says() { std::fputs(what, stderr); }
};

}  // namespace

TEST(ProgramEndRunDeathTest, ASecondCallerWaitsForTheEndAnotherThreadRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<bool> started{false};
            static std::atomic<bool> done{false};
            static std::atomic<bool> returned{false};
            static const int second = testing_support::this_thread_id();
            ProgramEnd& end = *ProgramEnd::current();
            // lasts until the second caller waits for the end (or has returned without)
            end.add(QStringLiteral("a step that lasts"), [](ProgramEnd::Clock::time_point) {
                started = true;
                testing_support::wait_until([] { return returned || testing_support::asleep(second); },
                                            testing_support::kPatienceMs, testing_support::Events::Hold);
                done = true;
            });
            std::thread first([&end] { end.run(); });
            while (!started) std::this_thread::yield();
            end.run();  // the second caller
            returned = true;
            std::fputs(done ? "waited\n" : "did not wait\n", stderr);
            first.join();
            std::fflush(nullptr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^waited\n$");
}

TEST(ProgramEndRunDeathTest, ExitFromInsideAStepEndsTheProcessDestroyingNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // made before the steps were added (each arms the exit handler again): destroyed
            // after that handler, were it to return
            static Says made_before{"destroyed under the end\n"};
            ProgramEnd& end = *ProgramEnd::current();
            end.add(QStringLiteral("a step that exits"), [](ProgramEnd::Clock::time_point) { std::exit(5); });
            end.add(QStringLiteral("the step after"), [](ProgramEnd::Clock::time_point) { std::fputs("after\n", stderr); });
            end.run();
        },
        testing::ExitedWithCode(5), "^$");
}
