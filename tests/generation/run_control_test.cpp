#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <thread>

#include "generation/batch_processor.h"
#include "generation/run_control.h"
#include "generation/run_selection.h"
#include "platform/http_client.h"
#include "platform/sleeper.h"
#include "platform/ui_poster.h"
#include "core/app_state.h"
#include "support/standin.h"
#include "support/test_support.h"

namespace {

struct FakeView : RunView {
    std::vector<StopButtonState> stop_states;
    std::vector<ProgressDisplay> shown;
    QStringList errors;
    int run_button_updates = 0;
    int reloads = 0;
    int saves = 0;
    bool save_goes_on = true;  // what the save of the shown sheet answers
    bool answer = false;
    int asked = 0;
    std::function<void()> while_asking;  // what happens while the box is open
    QString workbook;                    // the open workbook's path
    QString workbook_path() const override { return workbook; }
    void set_stop_button(StopButtonState s) override { stop_states.push_back(s); }
    void show_progress(const ProgressDisplay& d) override { shown.push_back(d); }
    void update_run_button_state() override { ++run_button_updates; }
    void reload_table_from_file() override { ++reloads; }
    bool save_shown_sheet() override {
        ++saves;
        return save_goes_on;
    }
    void show_error(const QString& t, const QString& m) override { errors << t + "|" + m; }
    bool ask_yes_no_warning(const QString&, const QString&) override {
        ++asked;
        if (while_asking) while_asking();
        return answer;
    }
};

class RunControlTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
};

}  // namespace

TEST_F(RunControlTest, StartWithoutWorkbookShowsErrorAndStartsNothing) {
    FakeView view;
    int keep_awake = 0;
    bool started = false;
    RunControl rc(&view, [&](auto, auto, auto) -> std::function<void()> { started = true; return {}; },
                  {[&] { ++keep_awake; return true; }, [] {}});
    EXPECT_FALSE(rc.run_processing_threaded());
    EXPECT_EQ(view.errors, QStringList{"Error|No file selected."});
    EXPECT_TRUE(view.stop_states.empty());
    EXPECT_EQ(keep_awake, 0);
    EXPECT_FALSE(state::processing_flag.load());
    EXPECT_FALSE(started);
}

// The shown sheet is saved before anything else: when its edit cannot go into the file
// (the teacher kept another program's change), no run starts and nothing is left to undo.
TEST_F(RunControlTest, ARunWhoseShownSheetCouldNotBeSavedDoesNotStart) {
    FakeView view;
    view.workbook = "/tmp/x.xlsx";
    view.save_goes_on = false;
    int keep_awake = 0;
    bool started = false;
    RunControl rc(&view, [&](auto, auto, auto) -> std::function<void()> { started = true; return {}; },
                  {[&] { ++keep_awake; return true; }, [] {}});
    EXPECT_FALSE(rc.run_processing_threaded());
    EXPECT_EQ(view.saves, 1);
    EXPECT_TRUE(view.stop_states.empty());
    EXPECT_EQ(keep_awake, 0);
    EXPECT_FALSE(state::processing_flag.load());
    EXPECT_FALSE(started);
    EXPECT_EQ(rc.current_token(), nullptr);
}

TEST_F(RunControlTest, TwoStageStopAndForcedStopAbandonsTheWorker) {
    FakeView view;
    view.workbook = "/tmp/x.xlsx";
    // the abandoned worker outlives the test: its flag is shared, not on the test's stack
    const auto release_worker = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<RunToken> seen;
    std::mutex m;
    int released = 0;
    RunControl rc(
        &view,
        [&](std::shared_ptr<RunToken> token, const QString&, bool) -> std::function<void()> {
            return [&, token, release_worker] {
                {
                    std::lock_guard lock(m);
                    seen = token;
                }
                while (!*release_worker) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            };
        },
        {[] { return true; }, [&] { ++released; }});

    ASSERT_TRUE(rc.run_processing_threaded());
    EXPECT_TRUE(state::processing_flag.load());
    EXPECT_EQ(view.saves, 1);
    EXPECT_EQ(view.stop_states.back(), StopButtonState::Running);

    rc.abort_processing();  // first press
    EXPECT_TRUE(state::abort_flag.load());
    EXPECT_EQ(rc.stop_stage(), 1);
    EXPECT_EQ(released, 1);
    testing_support::wait_until([&] { return view.stop_states.back() == StopButtonState::Stopping; });
    EXPECT_EQ(stop_button_look(view.stop_states.back()).text, "STOPPING...");

    view.answer = false;  // second press, "no": nothing changes
    rc.abort_processing();
    EXPECT_EQ(view.asked, 1);
    EXPECT_TRUE(state::processing_flag.load());

    view.answer = true;  // "yes": idle at once
    rc.abort_processing();
    EXPECT_FALSE(state::processing_flag.load());
    EXPECT_TRUE(state::작업중단flag.load());
    EXPECT_EQ(view.stop_states.back(), StopButtonState::Idle);
    EXPECT_EQ(rc.stop_stage(), 0);
    EXPECT_EQ(released, 1);  // released once only
    testing_support::wait_until([&] { std::lock_guard lock(m); return seen != nullptr; });
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->abandoned.load());

    // the abandoned worker's end changes nothing of the window or the flags
    state::processing_flag = true;  // as a new run would have set it
    const size_t states = view.stop_states.size();
    rc.finalize_processing(seen);
    rc.handle_exception(seen, "late failure");
    QCoreApplication::processEvents();
    EXPECT_TRUE(state::processing_flag.load());
    EXPECT_EQ(view.stop_states.size(), states);
    *release_worker = true;
}

TEST_F(RunControlTest, StopPressedAfterTheRunEndedLeavesTheButtonIdle) {
    set_ui_poster(std::make_shared<ImmediateUiPoster>());
    FakeView view;
    view.workbook = "/tmp/x.xlsx";
    std::shared_ptr<RunToken> seen;
    RunControl rc(&view, [&](std::shared_ptr<RunToken> token, const QString&, bool) -> std::function<void()> {
        seen = token;
        return {};
    });
    ASSERT_TRUE(rc.run_processing_threaded());
    rc.finalize_processing(seen);  // the run ends; a press was already on its way
    EXPECT_EQ(view.stop_states.back(), StopButtonState::Idle);
    rc.abort_processing();
    EXPECT_EQ(view.stop_states.back(), StopButtonState::Idle);
    EXPECT_FALSE(state::abort_flag.load());
    EXPECT_EQ(rc.stop_stage(), 0);
    EXPECT_EQ(view.asked, 0);
    set_ui_poster(nullptr);
}

TEST_F(RunControlTest, ForcedStopAnsweredAfterTheRunEndedIsIgnored) {
    set_ui_poster(std::make_shared<ImmediateUiPoster>());
    FakeView view;
    view.workbook = "/tmp/x.xlsx";
    std::shared_ptr<RunToken> token;
    RunControl rc(&view, [&](std::shared_ptr<RunToken> t, const QString&, bool) -> std::function<void()> {
        token = t;
        return {};
    });
    QStringList lines;
    const int sink = state::app_logger().add_sink([&](const logging::Record& r) { lines << r.message; });
    state::작업중단flag = false;
    ASSERT_TRUE(rc.run_processing_threaded());
    rc.abort_processing();  // first press
    view.answer = true;     // "yes" to "강제 종료 확인"...
    view.while_asking = [&] { rc.finalize_processing(token); };  // ...after the run ended
    rc.abort_processing();
    EXPECT_EQ(view.asked, 1);
    EXPECT_FALSE(lines.join("\n").contains(QStringLiteral("강제 종료"))) << lines.join("\n").toStdString();
    EXPECT_FALSE(state::작업중단flag.load());
    EXPECT_FALSE(token->abandoned.load());
    EXPECT_EQ(view.stop_states.back(), StopButtonState::Idle);
    state::app_logger().remove_sink(sink);
    set_ui_poster(nullptr);
}

TEST_F(RunControlTest, NothingPostedByAnEndedRunReachesTheViewAfterTheControlIsGone) {
    set_ui_poster(std::make_shared<QtUiPoster>());
    FakeView view;  // outlives the control, as a frame's parts may
    view.workbook = "/tmp/x.xlsx";
    std::atomic<bool> done{false};
    RunControl* rc = nullptr;
    rc = new RunControl(&view, [&](std::shared_ptr<RunToken> token, const QString&, bool) -> std::function<void()> {
        return [&, token] {
            rc->progress().add_total(2);
            rc->progress().advance();
            rc->finalize_processing(token);
            done = true;
        };
    });
    ASSERT_TRUE(rc->run_processing_threaded());
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const size_t states = view.stop_states.size(), shown = view.shown.size();
    const int updates = view.run_button_updates, reloads = view.reloads;
    delete rc;  // the window goes before the event loop ran the run's last updates
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(view.stop_states.size(), states);
    EXPECT_EQ(view.shown.size(), shown);
    EXPECT_EQ(view.run_button_updates, updates);
    EXPECT_EQ(view.reloads, reloads);
    EXPECT_FALSE(state::processing_flag.load());
}

// The control goes (its window closed) while its worker waits: for the UI thread, for a slow
// server's reply, between two tries. The worker is asked to stop and joined before the
// control is gone: nothing of it runs after, and the wait it was in ends then, not when it
// would have (the reply after a minute, the minute between the tries, the UI thread never).
TEST_F(RunControlTest, AControlGoneWhileItsWorkerWaitsJoinsItFirst) {
    set_ui_poster(std::make_shared<QtUiPoster>());
    testing_support::StandinServer server;
    ASSERT_TRUE(server.running());
    const std::string slow = server.base_url_std() + "/__standin/echo";
    struct Case {
        const char* waits;
        std::function<void(RunControl&, std::atomic<int>& ran)> wait;
        std::function<bool()> inside = [] { return true; };  // what shows it waiting, beside its thread asleep
    };
    const Case cases[] = {
        {"for the UI thread",
         [](RunControl& rc, std::atomic<int>& ran) { ui_poster().post_and_wait(rc.post_target(), [&] { ++ran; }); }},
        {"for a slow reply",
         [&](RunControl&, std::atomic<int>&) {
             try {
                 http::Client().get(slow, {}, http::Timeouts::seconds(10, 60));
             } catch (const http::TransportError&) {
             }
         },
         [&] { return !server.requests("/__standin/echo").empty(); }},
        {"between two tries", [](RunControl&, std::atomic<int>&) { RealSleeper().sleep_for(std::chrono::seconds(60)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waits);
        ASSERT_TRUE(server.script("/__standin/echo", testing_support::StandinReply::json(200, {}).after_ms(60000)));
        FakeView view;
        view.workbook = "/tmp/x.xlsx";
        // shared with a worker that might outlive the test's stack
        struct Seen {
            std::atomic<bool> deleted{false}, returned{false}, after_delete{false};
            std::atomic<int> ran{0};
            std::atomic<int> waiting{0};  // the worker's thread, as it goes into its wait
        };
        auto seen = std::make_shared<Seen>();
        RunControl* rc = nullptr;
        rc = new RunControl(&view, [&, seen](std::shared_ptr<RunToken>, const QString&, bool) -> std::function<void()> {
            return [&c, control = rc, seen] {
                seen->waiting = testing_support::this_thread_id();
                c.wait(*control, seen->ran);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // what a worker does after
                seen->after_delete = seen->deleted.load();
                seen->returned = true;
            };
        });
        ASSERT_TRUE(rc->run_processing_threaded());
        // inside its wait (the test's thread, the UI thread, runs no events meanwhile)
        EXPECT_TRUE(testing_support::wait_until(
            [&] { return seen->waiting != 0 && c.inside() && testing_support::asleep(seen->waiting); },
            testing_support::kPatienceMs, testing_support::Events::Hold))
            << "the worker never went into its wait";
        QElapsedTimer t;
        t.start();
        delete rc;
        seen->deleted = true;
        EXPECT_TRUE(seen->returned.load()) << "the worker still runs";
        EXPECT_LT(t.elapsed(), 60000) << "the wait lasted as long as it would have without the stop";
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(seen->after_delete.load()) << "the worker ran after its control was gone";
        EXPECT_EQ(seen->ran.load(), 0);
        ASSERT_TRUE(server.reset());
    }
    set_ui_poster(nullptr);
}

TEST(UiPosterTest, PostsToAGoneReceiverAreDroppedAndWaitersReleased) {
    set_ui_poster(std::make_shared<QtUiPoster>());
    int ran = 0;
    {
        auto receiver = std::make_unique<PostReceiver>();
        const PostTarget target = receiver->target();
        ui_poster().post(target, [&] { ++ran; });
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, 1);
        ui_poster().post(target, [&] { ++ran; });  // queued, then its receiver goes
        receiver.reset();
        EXPECT_FALSE(target.alive());
        ui_poster().post(target, [&] { ++ran; });  // posted after: never queued
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, 1);
    }
    {
        // a widget-like receiver: a plain QObject of the UI thread
        auto obj = std::make_unique<QObject>();
        const PostTarget target = PostTarget::of(obj.get());
        EXPECT_EQ(PostTarget::of(obj.get()).state(), target.state());  // one binding per object
        ui_poster().post(target, [&] { ++ran; });
        obj.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(PostTarget().alive());
    }
    {
        // a worker waiting for the UI thread is released when the receiver goes unrun
        auto receiver = std::make_unique<PostReceiver>();
        std::atomic<int> result{-1};
        std::thread worker([&, target = receiver->target()] {
            result = ui_poster().post_and_wait(target, [&] { ++ran; }) ? 1 : 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        receiver.reset();
        worker.join();
        EXPECT_EQ(result.load(), 0);
        EXPECT_EQ(ran, 1);

        PostReceiver live;
        std::thread waiter([&, target = live.target()] {
            result = ui_poster().post_and_wait(target, [&] { ++ran; }) ? 1 : 0;
        });
        // the event loop runs until the waiter has its answer: joined before, it would wait forever
        testing_support::wait_until([&] { return result.load() == 1; });
        waiter.join();
        EXPECT_EQ(result.load(), 1);
        EXPECT_EQ(ran, 2);
    }
}

TEST_F(RunControlTest, ProgressLabelsAndBarNeverPassOne) {
    std::vector<ProgressDisplay> shown;
    set_ui_poster(std::make_shared<ImmediateUiPoster>());
    {
        RunProgress p([&](const ProgressDisplay& d) { shown.push_back(d); });
        EXPECT_EQ(p.display().label, "대기");
        p.add_total(5);  // inactive: ignored
        p.begin();
        EXPECT_EQ(p.display().label, "처리 중");
        p.add_total(12);
        p.add_total(0);
        EXPECT_EQ(p.display().label, "처리 중 0/12");
        p.advance();
        p.tick_for_tests();
        p.tick_for_tests();
        EXPECT_EQ(p.display().label, "처리 중 1/12..");
        p.advance(30);
        EXPECT_EQ(p.completed(), 12);
        EXPECT_DOUBLE_EQ(p.display().fraction, 1.0);
        p.tick_for_tests();
        p.tick_for_tests();
        EXPECT_EQ(p.phase(), 0);  // four ticks cycle the dots back to none
        p.stop();
        EXPECT_EQ(shown.back().label, "대기");
        EXPECT_FALSE(shown.back().active);
    }
    set_ui_poster(nullptr);
}

TEST(BatchProcessor, RequestBodyAndReplyParsing) {
    BatchProcessor bp(2);
    EXPECT_FALSE(bp.add_passage(create_passage_data_from_excel(std::nullopt, batch_title("15-11~12", "빈칸추론_Hard"),
                                                               "text", "빈칸추론", "Hard", ojson{{"mode", 1}})));
    EXPECT_TRUE(bp.add_passage(create_passage_data_from_excel(std::nullopt, "7|한글해석", "p", "한글해석")));
    ojson body = bp.create_batch_request("demo", {}, "darwin", "v3.1.1");
    EXPECT_EQ(body.dump(),
              R"({"passages":[{"title":"15-11~12|빈칸추론_Hard","passage":"text","유형":"빈칸추론","난이도":"Hard","option":{"mode":1},"transformation":{}},)"
              R"({"title":"7|한글해석","passage":"p","유형":"한글해석","난이도":"Normal","option":{},"transformation":{}}],)"
              R"("username":"demo","user_role":[],"os":"darwin","app_version":"v3.1.1"})");

    auto results = bp.parse_batch_response(ojson::parse(
        R"({"results":[{"title":"7|한글해석","result":"R","status":"success","passage":"para","paraphrased_flag":true},{}]})"));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].title, "7|한글해석");
    EXPECT_TRUE(results[0].paraphrased_flag);
    EXPECT_EQ(results[0].paraphrased_passage, "para");
    EXPECT_EQ(results[1].title, "passage_2");
    EXPECT_EQ(results[1].result, "Error");
    EXPECT_EQ(results[1].status, "error");
    EXPECT_TRUE(bp.parse_batch_response(ojson::object()).empty());
    // a paraphrase that is no text is none (it would have become the row's passage)
    results = bp.parse_batch_response(ojson::parse(
        R"({"results":[{"title":"a","result":"R","paraphrased_flag":true,"paraphrased_passage":{"text":"x"},"passage":42},)"
        R"({"title":"b","result":"R","paraphrased_flag":true,"paraphrased_passage":7,"passage":"para"}]})"));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].paraphrased_passage, "");
    EXPECT_EQ(results[1].paraphrased_passage, "para");
    EXPECT_EQ(split_type_level("빈칸추론_Hard"), (std::pair<QString, QString>{"빈칸추론", "Hard"}));
    EXPECT_EQ(split_type_level("한글해석"), (std::pair<QString, QString>{"한글해석", "Normal"}));
}

TEST(RunSelectionTest, IdsAndCombinedOrder) {
    RunSelection sel = ojson::parse(R"({"지문번호모음_문제출제":[" 1 ","","2","1"]})");
    EXPECT_EQ(get_passage_ids(sel, "지문번호모음_문제출제"), (QStringList{"1", "2", "1"}));
    EXPECT_TRUE(get_passage_ids(sel, "지문번호모음_자료제작").isEmpty());
    LiveSelection live;
    live.문제checked_var = true;
    live.교재checked_var = true;
    live.문제checkbox_vars = {{"주제_Normal", true}};
    live.자료checkbox_vars = {{"요약문_Normal", true}};
    live.교재checkbox_vars = {{"한글해석_선택", false}};
    auto combined = get_combined_state(live);
    ASSERT_EQ(combined.size(), 2u);
    EXPECT_EQ(combined[0].first, "주제_Normal");
    EXPECT_EQ(combined[1].first, "한글해석_선택");
}
