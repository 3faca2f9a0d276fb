// A thread whose owner asks it to stop stops wherever its work waits: a request in flight
// ends (and none is sent after), a wait between tries ends, and a wait for the UI thread
// whose call has not begun is withdrawn (a call already running is waited for, until the
// program's end releases every wait). Threads of no owner wait as they always did.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <fcntl.h>
#include <thread>

#include "platform/deferred_release.h"
#include "platform/http_client.h"
#include "platform/owned_thread.h"
#include "platform/sleeper.h"
#include "platform/ui_poster.h"
#include "support/standin.h"
#include "support/test_support.h"

using http::TransportError;
using testing_support::asleep;
using testing_support::Events;
using testing_support::kPatienceMs;
using testing_support::StandinReply;
using testing_support::StandinServer;
using testing_support::wait_until;
using namespace std::chrono_literals;

// A request waiting for a slow reply ends as its thread is asked to stop, not when the reply
// comes, as Stopped, never repeated by a retrying send; a request after the stop is never sent.
TEST(ThreadStop, ARequestInFlightEndsAndNoneIsSentAfter) {
    StandinServer server;
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(server.script("/__standin/echo", StandinReply::json(200, {{"late", true}}).after_ms(30000)));
    const std::string url = server.base_url_std() + "/__standin/echo";
    std::atomic<int> kind{-1};
    std::atomic<int> later_kind{-1};
    QElapsedTimer stopping;
    {
        OwnedThread t(QStringLiteral("a request"), [&](std::stop_token stop) {
            http::Client client;
            http::RetryPolicy policy;
            policy.retries = 3;
            policy.backoff_factor = 1.0;
            http::Request request;
            request.url = url;
            request.timeouts = http::Timeouts::seconds(10, 60);
            try {
                client.send(request, policy);
            } catch (const TransportError& e) {
                kind = static_cast<int>(e.kind());
            }
            while (!stop.stop_requested()) std::this_thread::yield();
            try {
                client.get(url);
            } catch (const TransportError& e) {
                later_kind = static_cast<int>(e.kind());
            }
        });
        // the request sent: its thread waits for the reply
        ASSERT_TRUE(wait_until([&] { return !server.requests("/__standin/echo").empty(); }, kPatienceMs, Events::Hold));
        stopping.start();
    }  // asked to stop, and joined
    EXPECT_LT(stopping.elapsed(), 30000) << "the request ended with the slow reply, not at the stop";
    EXPECT_EQ(kind.load(), static_cast<int>(TransportError::Kind::Stopped));
    EXPECT_EQ(later_kind.load(), static_cast<int>(TransportError::Kind::Stopped));
    EXPECT_EQ(server.requests("/__standin/echo").size(), 1u);  // neither repeated nor sent again
}

TEST(ThreadStop, AWaitBetweenTriesEndsAndAThreadOfNoOwnerWaitsWhole) {
    QElapsedTimer t;
    {
        std::atomic<int> id{0};
        OwnedThread waiting(QStringLiteral("a wait"), [&](std::stop_token) {
            id = testing_support::this_thread_id();
            RealSleeper().sleep_for(30s);
        });
        // asked to stop inside its wait
        ASSERT_TRUE(wait_until([&] { return id != 0 && asleep(id); }, kPatienceMs, Events::Hold));
        t.start();
    }
    EXPECT_LT(t.elapsed(), 30000) << "the wait lasted its 30 s: the stop did not end it";

    EXPECT_FALSE(OwnedThread::stop_token_here().stop_possible());
    t.restart();
    RealSleeper().sleep_for(100ms);
    EXPECT_GE(t.elapsed(), 100);
}

// The UI thread here is the test's: a call runs only while it pumps events.
TEST(ThreadStop, AWaitForTheUiThreadIsWithdrawnUnlessItsCallRuns) {
    QtUiPoster poster;
    PostReceiver receiver;
    const PostTarget target = receiver.target();

    // not begun: withdrawn, and it never runs
    std::atomic<int> ran{0};
    std::atomic<int> result{-1};
    std::atomic<int> id{0};
    {
        OwnedThread t(QStringLiteral("a waiter"), [&](std::stop_token) {
            id = testing_support::this_thread_id();
            result = poster.post_and_wait(target, [&] { ++ran; }) ? 1 : 0;
        });
        // the call queued, the UI thread busy elsewhere: asked to stop as it waits for the call
        ASSERT_TRUE(wait_until([&] { return id != 0 && asleep(id); }, kPatienceMs, Events::Hold));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(ran.load(), 0);

    // running: waited for, though its thread is asked to stop meanwhile
    bool still_waiting = false;
    result = -1;
    id = 0;
    OwnedThread t;
    t = OwnedThread(QStringLiteral("a waiter"), [&](std::stop_token) {
        id = testing_support::this_thread_id();
        result = poster.post_and_wait(target, [&] {
            const long long blocked = testing_support::times_blocked(id);
            t.request_stop();  // as the box stands open
            // its thread woken by the stop and asleep again (or returned)
            wait_until([&] { return result.load() != -1 || (testing_support::times_blocked(id) > blocked && asleep(id)); },
                       kPatienceMs, Events::Hold);
            still_waiting = result.load() == -1;
            ++ran;
        }) ? 1 : 0;
    });
    ASSERT_TRUE(wait_until([&] { return t.ended(); }));
    t.join();
    EXPECT_TRUE(still_waiting);
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(ran.load(), 1);
}

// The program's end may run inside a call a worker waits for (the box's own event loop):
// every wait is released then, that one too, and no later call waits.
TEST(ThreadStop, TheProgramsEndReleasesEveryWaitEvenFromACallRunning) {
    QtUiPoster poster;
    PostReceiver receiver;
    const PostTarget target = receiver.target();
    std::atomic<int> result{-1};
    std::atomic<bool> in_call{false};
    std::atomic<bool> released{false};
    std::thread worker([&] {
        result = poster.post_and_wait(target, [&] {
            in_call = true;
            // the end runs in here, then the box's loop would go on
            poster.release_waits();
            released = true;
        }) ? 1 : 0;
    });
    ASSERT_TRUE(wait_until([&] { return released.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(in_call.load());

    int ran = 0;
    std::thread after([&] { result = poster.post_and_wait(target, [&] { ++ran; }) ? 1 : 0; });
    after.join();  // returned without the UI thread
    EXPECT_EQ(result.load(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
}

// The threads of one owner: those ended are joined as the next starts; the program's end
// asks every group's threads to stop and joins them.
TEST(ThreadStop, TheProgramsEndStopsAndJoinsTheThreadsOfEveryOwner) {
    std::atomic<int> ended{0};
    std::mutex m;
    std::vector<int> ids;  // the threads that wait, as they go into their wait
    auto until_stopped = [&](std::stop_token stop) {
        {
            std::lock_guard lock(m);
            ids.push_back(testing_support::this_thread_id());
        }
        RealSleeper().sleep_for(60s);
        if (stop.stop_requested()) ++ended;
    };
    OwnedThreads first;
    OwnedThreads second;
    first.start(QStringLiteral("quick"), [](std::stop_token) {});
    first.start(QStringLiteral("a"), until_stopped);
    second.start(QStringLiteral("b"), until_stopped);
    second.start(QStringLiteral("c"), until_stopped);
    EXPECT_FALSE(first.ended());
    // each asked to stop inside its wait
    ASSERT_TRUE(wait_until(
        [&] {
            std::lock_guard lock(m);
            return ids.size() == 3 && std::all_of(ids.begin(), ids.end(), [](int id) { return asleep(id); });
        },
        kPatienceMs, Events::Hold));
    QElapsedTimer t;
    t.start();
    OwnedThreads::end_all(std::chrono::steady_clock::now() + 20s);
    EXPECT_LT(t.elapsed(), 20000) << "the end waited until its deadline: the stop did not end the waits";
    EXPECT_EQ(ended.load(), 3);  // joined: their last writes are seen
    EXPECT_TRUE(first.ended());
    EXPECT_TRUE(second.ended());
}

// What is handed on is closed on the releasing thread, in order; the program's end waits
// for it and joins that thread; later, the thread handing on closes it itself.
TEST(ThreadStop, DescriptorsLetGoOfAreClosedOffTheThreadAndTheEndJoinsIt) {
    std::vector<std::pair<int, std::thread::id>> seen;
    std::mutex m;
    deferred_release::set_before_close_for_tests([&](int fd) {
        std::this_thread::sleep_for(5ms);  // a close that takes a while
        std::lock_guard lock(m);
        seen.emplace_back(fd, std::this_thread::get_id());
    });
    std::vector<int> handed;
    for (int i = 0; i < 6; ++i) {
        handed.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_GE(handed.back(), 0);
    }
    for (int i = 0; i < 5; ++i) deferred_release::close_later(handed[i]);
    deferred_release::end(std::chrono::steady_clock::now() + 20s);
    {
        std::lock_guard lock(m);
        ASSERT_EQ(seen.size(), 5u);  // all of them by the end
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(seen[i].first, handed[i]);
            EXPECT_NE(seen[i].second, std::this_thread::get_id());
        }
    }
    deferred_release::close_later(handed[5]);
    {
        std::lock_guard lock(m);
        ASSERT_EQ(seen.size(), 6u);
        EXPECT_EQ(seen[5].second, std::this_thread::get_id());
    }
    deferred_release::set_before_close_for_tests({});
}
