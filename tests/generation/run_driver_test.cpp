/*
 * These tests run RunDriver::process_excel_기본 against a temporary workbook, with FakeRunServices
 * standing in for the server. Afterwards they reopen the workbook and count the log lines that
 * LogCapture recorded. The helpers build the queue sheet, a parsable result text, the JSON
 * selection and the checked sheet types. Each test sets state::processing_flag itself before
 * calling the driver directly, and expects the driver to clear it. The batch tests also install a
 * FakeSleeper, so retry waits are recorded instead of slept.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "generation/run_control.h"
#include "generation/run_driver.h"
#include "platform/sleeper.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "support/log_capture.h"
#include "support/run_fakes.h"
#include "support/test_support.h"

namespace {

using testing_support::FakeRunServices;
using testing_support::LogCapture;
using testing_support::RecordingRunEffects;

// A RunView that only counts reloads and returns a fixed workbook path. ask_yes_no_warning always
// answers true, and the forced-stop test relies on this: its second abort_processing call is taken
// as a confirmed forced stop.
struct IdleView : RunView {
    std::atomic<int> reloads{0};
    QString workbook;
    QString workbook_path() const override { return workbook; }
    void set_stop_button(StopButtonState) override {}
    void show_progress(const ProgressDisplay&) override {}
    void update_run_button_state() override {}
    void reload_table_from_file() override { ++reloads; }
    bool save_shown_sheet() override { return true; }
    void show_error(const QString&, const QString&) override {}
    bool ask_yes_no_warning(const QString&, const QString&) override { return true; }
};

// Fills sheet "대기열" so that row i holds id i in column 1 and its passage text in column 2, then
// saves it as project.xlsx in dir. For example, passages=3 gives rows 1..3 with ids "1".."3".
// Calling it again with the same dir targets the same file path.
QString make_workbook(const QString& dir, int passages) {
    auto wb = xlsx::Workbook::create("대기열");
    for (int i = 1; i <= passages; ++i) {
        wb->sheet("대기열").set_text(i, 1, QString::number(i));
        wb->sheet("대기열").set_text(i, 2, QStringLiteral("Passage number %1 about reading.").arg(i));
    }
    const QString path = QDir(dir).filePath("project.xlsx");
    wb->save_as(path);
    return path;
}

// Builds a reply with the id in the question line, five choices, an "Answer: ③" line and an
// explanation. The first test expects the driver to put text starting with the question in column
// 3 and only "③" in column 4.
QString 주제_result(const QString& id) {
    return QStringLiteral("다음 글의 주제로 가장 적절한 것은? (%1)\n① a\n② b\n③ c\n④ d\n⑤ e\nAnswer: ③\n해설 %1").arg(id);
}

// Stores the chosen passage ids as a JSON array of strings under the one key the driver reads for
// question generation.
RunSelection selection_of(const QStringList& ids) {
    RunSelection sel = ojson::object();
    ojson arr = ojson::array();
    for (const QString& id : ids) arr.push_back(id.toStdString());
    sel["지문번호모음_문제출제"] = arr;
    return sel;
}

// Turns the question option on and adds each key, such as "주제_Normal", as a checked sheet type.
// Each key becomes an output sheet of that name.
LiveSelection live_of(const QStringList& keys) {
    LiveSelection live;
    live.문제checked_var = true;
    for (const QString& k : keys) live.문제checkbox_vars.push_back({k, true});
    return live;
}

// Polls until the run clears processing_flag, then drains queued Qt events so that anything posted
// through QtUiPoster has run before the next step.
void wait_idle() {
    testing_support::wait_until([] { return !state::processing_flag; });
    QCoreApplication::processEvents();
}

class RunDriverTest : public ::testing::Test {
protected:
    // Every test starts with an ImmediateUiPoster, and TearDown clears it so no poster outlives
    // the test. The forced-stop test replaces it with a QtUiPoster.
    void SetUp() override { set_ui_poster(std::make_shared<ImmediateUiPoster>()); }
    void TearDown() override { set_ui_poster(nullptr); }
    // home.path() is the directory where each test writes its workbook.
    testing_support::TempHome home;
};

}  // namespace

// Three passages and two types. Passage 2 of 빈칸추론_Hard fails on every request, so it goes through
// the retry pass and still never gets a row.
TEST_F(RunDriverTest, RunWritesOneRowPerPassageAndRetriesFailuresOnce) {
    const QString path = make_workbook(home.path(), 3);
    std::mutex m;
    QStringList requests;
    FakeRunServices services;
    // The lock guards requests in case fetch is called from more than one thread.
    services.fetch = [&](const generation::PassageRequest& r) {
        const QString& type = r.sheet_type;
        const QString& id = r.passage_id;
        std::lock_guard lock(m);
        requests << type + "|" + id;
        // passage 2 of 빈칸추론_Hard always fails
        if (type == "빈칸추론_Hard" && id == "2") return FetchOutcome{QStringLiteral("Error"), false, false, {}};
        if (type == "빈칸추론_Hard")
            return FetchOutcome{QStringLiteral("빈칸에 들어갈 말은?\n① a\n② b\nAnswer: ②\n해설"), false, false, {}};
        return FetchOutcome{주제_result(id), false, false, {}};
    };
    IdleView view;
    RecordingRunEffects window;
    RunControl control(&view, {});
    LogCapture log;
    RunDriver driver(control, std::make_shared<RunToken>(), services, window, selection_of({"1", "2", "3"}),
                     live_of({"주제_Normal", "빈칸추론_Hard"}));
    // Set by hand because the driver is called directly rather than through RunControl. The end of
    // the test checks that the driver cleared it.
    state::processing_flag = true;
    driver.process_excel_기본(path, false);

    auto wb = xlsx::Workbook::open(path, {true});
    ASSERT_TRUE(wb->has_sheet("주제_Normal"));
    ASSERT_TRUE(wb->has_sheet("빈칸추론_Hard"));
    // One row per passage: all three 주제_Normal passages succeed on the first pass.
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 3);
    EXPECT_EQ(wb->sheet("주제_Normal").text(2, 1), "2");
    EXPECT_TRUE(wb->sheet("주제_Normal").text(2, 3).startsWith("다음 글의 주제로"));
    EXPECT_EQ(wb->sheet("주제_Normal").text(2, 4), "③");
    // Row 1 holds passage 1. Passage 2 never succeeds, so no row holds it.
    EXPECT_EQ(wb->sheet("빈칸추론_Hard").text(1, 1), "1");

    // four requests on the first pass, four more on the second pass, for passage 2 alone
    EXPECT_EQ(requests.count("빈칸추론_Hard|2"), 8);
    EXPECT_EQ(requests.count("주제_Normal|1"), 1);
    EXPECT_EQ(log.count("●주제_Normal - 출제중(1)"), 1);
    // Five successes: three 주제_Normal passages plus passages 1 and 3 of 빈칸추론_Hard.
    EXPECT_EQ(log.count("완료!"), 5);
    // Logged once per pass for the same failing passage, so two in all.
    EXPECT_EQ(log.count("Failed to process passage_id 2 - Result: Error"), 2);
    EXPECT_EQ(log.count("⚠️ 1개의 오류 지문을 재처리합니다."), 1);
    EXPECT_EQ(log.count("  - 빈칸추론_Hard: 1개"), 1);
    EXPECT_EQ(log.count("🔄 빈칸추론_Hard: 1개 오류 지문 재처리 중..."), 1);
    EXPECT_EQ(log.count("★★★작업 완료!★★★"), 1);
    EXPECT_FALSE(state::processing_flag.load());
    // a backup after each written result
    EXPECT_TRUE(QFileInfo(QDir(state::backup_data_dir()).filePath("project_backup.xlsx")).exists());
}

// Passages go through RunControl's threaded path here. The first run is stuck inside its first
// fetch when it is force-stopped, and a second run on the same workbook then finishes. Afterwards
// the first worker's late answer must be logged as discarded, not written.
TEST_F(RunDriverTest, ForcedStopWritesNothingAndNextRunIsUndisturbed) {
    // QtUiPoster queues UI work as Qt events, which wait_idle drains.
    set_ui_poster(std::make_shared<QtUiPoster>());
    const QString path = make_workbook(home.path(), 2);
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    // the first request (the first run's) waits for `release`; the later ones answer at once
    FakeRunServices services;
    // calls counts every fetch across both runs, so only the first run's first request blocks.
    services.fetch = [&](const generation::PassageRequest& r) {
        if (++calls == 1)
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return FetchOutcome{주제_result(r.passage_id), false, false, {}};
    };
    IdleView view;
    view.workbook = path;
    RecordingRunEffects window;
    // Still null when rc is built. The factory dereferences it only when run_processing_threaded
    // invokes it, after the assignment below.
    RunControl* running = nullptr;
    // For each run, the factory builds a RunDriver around the token it is given and returns a
    // closure that runs it. The closure holds the driver by shared_ptr, so the abandoned run's
    // driver stays alive until its closure ends.
    RunControl rc(&view, [&](std::shared_ptr<RunToken> token, const QString& excel_file,
                             bool 수동flag) -> std::function<void()> {
        auto driver = std::make_shared<RunDriver>(*running, token, services, window, selection_of({"1", "2"}),
                                                  live_of({"주제_Normal"}));
        return [driver, excel_file, 수동flag] { driver->process_excel_기본(excel_file, 수동flag); };
    });
    running = &rc;
    LogCapture log;
    ASSERT_TRUE(rc.run_processing_threaded());
    // Waits until the first run has actually entered fetch before stopping it.
    testing_support::wait_until([&] { return calls > 0; }, testing_support::kPatienceMs, testing_support::Events::Hold);
    ASSERT_EQ(calls.load(), 1);
    // The first call asks for a stop; the second is answered "yes" by IdleView and forces it. The
    // run is then expected to be over at once, with processing_flag cleared, even though the
    // worker is still blocked.
    rc.abort_processing();
    rc.abort_processing();  // the view answers "yes": forced stop
    EXPECT_FALSE(state::processing_flag.load());

    // a new run starts at once on the same workbook
    ASSERT_TRUE(rc.run_processing_threaded());
    wait_idle();
    // now the abandoned request returns
    release = true;
    testing_support::wait_until([&] { return log.count("●주제_Normal - 강제 중단됨(1) - 결과 저장하지 않음") > 0; },
                                testing_support::kPatienceMs, testing_support::Events::Hold);
    EXPECT_EQ(log.count("●주제_Normal - 강제 중단됨(1) - 결과 저장하지 않음"), 1);
    // Gives the abandoned worker time to write anything it would wrongly write before the workbook
    // is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto wb = xlsx::Workbook::open(path, {true});
    // Two rows, both from the second run: the abandoned answer adds nothing.
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 2);
    EXPECT_TRUE(wb->sheet("주제_Normal").text(1, 3).startsWith("다음 글의 주제로"));
    EXPECT_EQ(log.count("★★★작업 완료!★★★"), 1);  // only the second run ends normally
    // the abandoned worker leaves its loop at once, although the new run cleared abort_flag
    EXPECT_EQ(log.count("2: 작업 중단으로 재시도 취소됨"), 0);
    EXPECT_EQ(log.count("Failed to process passage_id 2 - Result: Error"), 0);
}

// STOP raised during the second fetch lets that passage finish and be written, then ends the run
// before passages 3 and 4 are asked. The run still reports completion and clears abort_flag.
TEST_F(RunDriverTest, FirstStopEndsAfterCurrentPassage) {
    const QString path = make_workbook(home.path(), 4);
    FakeRunServices services;
    int n = 0;
    services.fetch = [&](const generation::PassageRequest& r) {
        if (++n == 2) state::abort_flag = true;  // STOP pressed while passage 2 is asked
        return FetchOutcome{주제_result(r.passage_id), false, false, {}};
    };
    IdleView view;
    RecordingRunEffects window;
    RunControl control(&view, {});
    RunDriver driver(control, std::make_shared<RunToken>(), services, window, selection_of({"1", "2", "3", "4"}),
                     live_of({"주제_Normal"}));
    state::processing_flag = true;
    LogCapture log;
    driver.process_excel_기본(path, false);
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 2);
    // Exactly two fetches: the passages after the stop are never requested.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(log.count("★★★작업 완료!★★★"), 1);
    EXPECT_FALSE(state::abort_flag.load());
}

namespace {
// Records the passage count of each posted slice; the mutex guards the vector.
struct BatchScript {
    std::mutex m;
    std::vector<int> slice_sizes;
    std::function<BatchPostOutcome(const ojson&)> reply;
};
}  // namespace

// A batch size of 2 over five passages gives the three batches named in the banner (2+2+1). The
// second post is answered with a size change to 1, so that slice is re-posted at size 1. One title
// is also dropped from a reply.
TEST_F(RunDriverTest, BatchSlicesMissingTitleAndSizeAdjustment) {
    const QString path = make_workbook(home.path(), 5);
    BatchProcessor bp(2);
    BatchScript script;
    int calls = 0;
    script.reply = [&](const ojson& body) {
        ++calls;
        BatchPostOutcome out;
        if (calls == 2) {  // the server lowers the size during the second slice
            out.kind = BatchPostOutcome::Kind::SizeAdjustment;
            out.new_size = 1;
            return out;
        }
        ojson results = ojson::array();
        for (const ojson& item : body["passages"]) {
            // Titles have the form "id|sheet type"; section takes the id before the '|'.
            const std::string title = item["title"];
            if (title == "4|주제_Normal") continue;  // the reply leaves one title out
            const QString id = QString::fromStdString(title).section('|', 0, 0);
            results.push_back({{"title", title}, {"result", 주제_result(id).toStdString()}, {"status", "success"}});
        }
        out.reply = {{"results", results}};
        return out;
    };
    FakeRunServices services;
    services.processor = &bp;
    services.post = [&](const ojson& body, const QString&) {
        {
            std::lock_guard lock(script.m);
            script.slice_sizes.push_back(static_cast<int>(body["passages"].size()));
        }
        return script.reply(body);
    };
    QStringList singles;
    services.fetch = [&](const generation::PassageRequest& r) {
        singles << r.sheet_type + "|" + r.passage_id;
        return FetchOutcome{주제_result(r.passage_id), false, false, {}};
    };
    IdleView view;
    RecordingRunEffects window;
    RunControl control(&view, {});
    LogCapture log;
    RunDriver driver(control, std::make_shared<RunToken>(), services, window, selection_of({"1", "2", "3", "4", "5"}),
                     live_of({"주제_Normal"}));
    state::processing_flag = true;
    driver.process_excel_기본(path, false);

    EXPECT_EQ(log.count("⚡⚡⚡ 크로스 시트 배속 모드 시작: 총 5 문제를 3개 배치로 처리합니다 ⚡⚡⚡"), 1);
    EXPECT_EQ(log.count("조정된 배치 크기(1)로 현재 배치를 다시 시도합니다."), 1);
    // 2, then 2 refused, then the rest at the new size: 1, 1, 1
    EXPECT_EQ(script.slice_sizes, (std::vector<int>{2, 2, 1, 1, 1}));
    EXPECT_EQ(bp.batch_size(), 1);
    EXPECT_EQ(log.count("✗ 4 (주제_Normal): 결과를 찾을 수 없습니다"), 1);
    // the missing item comes back once in the second pass, by a single request
    EXPECT_EQ(singles, QStringList{"주제_Normal|4"});
    auto wb = xlsx::Workbook::open(path, {true});
    QStringList ids;
    for (int r = 1; r <= wb->sheet("주제_Normal").max_row(); ++r) ids << wb->sheet("주제_Normal").text(r, 1);
    // Passage 4 is written last because it is only filled in by the single-request second pass.
    EXPECT_EQ(ids, (QStringList{"1", "2", "3", "5", "4"}));
}

namespace {
// A batch run of 주제_Normal (and optionally 동형문제) whose /process_batch replies are scripted.
struct BatchRun {
    // Starts at batch size 2. sleeps holds the recorded waits in whole seconds, and boxes holds
    // each message box as title, newline, text.
    BatchProcessor bp{2};
    std::vector<int> posted;  // slice sizes in order
    std::vector<int> sleeps;
    QStringList boxes;        // "title\ntext"
    QStringList singles;
    int relogins = 0;
    std::function<BatchPostOutcome(int call)> reply;
    std::function<bool()> relogin = [] { return true; };

    // Wires the fakes into one driver run. reply receives the 1-based number of the post, so
    // scripts can answer by position. The default sleeper is restored to null afterwards, and the
    // recorded waits and boxes are copied out.
    void run(const QString& path, const QStringList& ids, const QStringList& keys) {
        FakeRunServices services;
        services.processor = &bp;
        services.post = [this](const ojson& body, const QString&) {
            posted.push_back(static_cast<int>(body["passages"].size()));
            return reply(static_cast<int>(posted.size()));
        };
        services.relogin = [this] {
            ++relogins;
            return relogin();
        };
        services.fetch = [this](const generation::PassageRequest& r) {
            singles << r.sheet_type + "|" + r.passage_id;
            return FetchOutcome{주제_result(r.passage_id), false, false, {}};
        };
        // With a FakeSleeper installed as default, retry waits only record their durations, so
        // network retries do not slow the test.
        auto sleeper = std::make_shared<FakeSleeper>();
        set_default_sleeper(sleeper);
        IdleView view;
        RecordingRunEffects window;
        RunControl control(&view, {});
        RunDriver driver(control, std::make_shared<RunToken>(), services, window, selection_of(ids), live_of(keys));
        state::processing_flag = true;
        driver.process_excel_기본(path, false);
        set_default_sleeper(nullptr);
        for (double s : sleeper->wait_seconds()) sleeps.push_back(static_cast<int>(s));
        for (const auto& b : window.boxes()) boxes << b.title + "\n" + b.text;
    }
};

// An outcome of the given failure kind with no reply body, carrying text for the log.
BatchPostOutcome failure(BatchPostOutcome::Kind kind, const QString& text = {}) {
    BatchPostOutcome out;
    out.kind = kind;
    out.error_text = text;
    return out;
}
}  // namespace

// Posts 1 to 6 fail: the first slice (ids 1 and 2) is sent once and retried five times, with waits
// of 5 seconds rising by 3 each time up to 17. The slice is then given up and its two ids go to
// the second pass, while slice 2 (id 3) succeeds on post 7.
TEST_F(RunDriverTest, BatchNetworkFailuresWaitFiveToSeventeenSecondsThenGoToTheSecondPass) {
    const QString path = make_workbook(home.path(), 3);
    LogCapture log;
    BatchRun r;
    r.reply = [](int call) {
        if (call <= 6) return failure(BatchPostOutcome::Kind::Network, "connection reset");
        ojson results = ojson::array();
        results.push_back({{"title", "3|주제_Normal"}, {"result", 주제_result("3").toStdString()}, {"status", "success"}});
        BatchPostOutcome ok;
        ok.reply = {{"results", results}};
        return ok;
    };
    r.run(path, {"1", "2", "3"}, {"주제_Normal"});

    EXPECT_EQ(r.sleeps, (std::vector<int>{5, 8, 11, 14, 17}));
    EXPECT_EQ(r.posted, (std::vector<int>{2, 2, 2, 2, 2, 2, 1}));  // the next slice starts with its own count
    EXPECT_EQ(log.count("⚠️ 서버 연결 끊김 - 재시도 1/5 (5초 대기)"), 1);
    EXPECT_EQ(log.count("⚠️ 서버 연결 끊김 - 재시도 5/5 (17초 대기)"), 1);
    EXPECT_EQ(log.count("배치 1/2 처리 실패: 서버 연결 5회 재시도 후에도 실패"), 1);
    EXPECT_EQ(log.count("⚠️ 배치 1/2의 2개 지문이 재처리 대기열에 추가되었습니다."), 1);
    EXPECT_EQ(r.singles, (QStringList{"주제_Normal|1", "주제_Normal|2"}));
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 3);
}

// Every post answers 401. When re-login works, the driver posts, re-logs in, posts again, re-logs
// in and posts a third time, then gives up after two re-logins. When re-login fails, it stops
// after one post and one attempt. Either way, one box explains the stop and the batch path ends.
TEST_F(RunDriverTest, BatchUnauthorizedReSignInsAndTheirBoxesEndTheWholeBatchRoad) {
    struct Case {
        bool relogin_works;
        std::vector<int> posted;
        int relogins;
        QString box;
        QString last_line;
    };
    const std::vector<Case> cases = {
        {true, {2, 2, 2}, 2,
         "인증 오류\n여러 번의 재로그인 시도에도 불구하고 인증에 실패했습니다.\n\n처리 중단된 2개 지문은 재처리 대기열에 "
         "저장되었습니다.\n프로그램을 종료하고 다시 시작해주세요.",
         "⚠️ 재로그인 최대 시도 횟수(2회) 초과"},
        {false, {2}, 1,
         "인증 만료\n로그인 세션이 만료되었습니다.\n자동 재로그인에 실패했습니다.\n\n처리 중단된 2개 지문은 재처리 "
         "대기열에 저장되었습니다.\n다시 로그인한 후 '재처리' 버튼을 눌러주세요.",
         "⚠️ 토큰 만료로 배치 처리를 중단합니다. 재로그인 후 재처리를 실행하세요."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relogin_works);
        // Separate directories keep each case's workbook apart.
        const QString dir = QDir(home.path()).filePath(c.relogin_works ? "a" : "b");
        QDir().mkpath(dir);
        const QString path = make_workbook(dir, 2);
        // a saved sample, so that 동형문제 would have a batch of its own
        QFile sample(state::app_file("last_copy_question.txt"));
        ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
        sample.write("[Passage]\nA sample.\n[Question]\nQ?");
        sample.close();
        LogCapture log;
        BatchRun r;
        r.relogin = [&] { return c.relogin_works; };
        r.reply = [](int) { return failure(BatchPostOutcome::Kind::Unauthorized, "401 Unauthorized"); };
        r.run(path, {"1", "2"}, {"주제_Normal", "동형문제"});

        EXPECT_EQ(r.posted, c.posted);  // the 동형문제 batch is never sent
        EXPECT_EQ(r.relogins, c.relogins);
        EXPECT_EQ(r.boxes, QStringList{c.box});
        EXPECT_EQ(log.count(c.last_line), 1);
        // One error line per post, so the count matches the number of posts in each case.
        EXPECT_EQ(log.count("배치 1/1 처리 중 오류: 401 Unauthorized"), static_cast<int>(c.posted.size()));
        // the types go one by one: 주제_Normal through the second pass, 동형문제 in the loop
        EXPECT_EQ(r.singles, (QStringList{"동형문제|1", "동형문제|2", "주제_Normal|1", "주제_Normal|2"}));
    }
}

// Each case makes fetch throw a different kind of exception: a JSON parse error, a JSON type error
// and a std::runtime_error. Each must produce its own log lines exactly once, and the run must
// still complete and clear processing_flag.
TEST_F(RunDriverTest, FailureTextsByKindAndTheRunStillEnds) {
    struct Case {
        std::function<void()> fail;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {[] { ojson j = ojson::parse("{"); (void)j; }, {"JSON decoding error: "}},
        {[] { (void)ojson(1).get<std::string>(); },
         {"Error code 403 - TypeError: ", "TypeError details - TypeError: ", "Error location: "}},
        {[] { throw std::runtime_error("disk full"); },
         {"Error: disk full - 관리자에게 에러 내용과 엑셀파일을 보내주세요)"}},
    };
    for (const Case& c : cases) {
        // Every case rebuilds project.xlsx at the same path, so no case reads an earlier case's
        // output.
        const QString path = make_workbook(home.path(), 1);
        FakeRunServices services;
        services.fetch = [&](const generation::PassageRequest&) -> FetchOutcome {
            c.fail();
            return {};
        };
        IdleView view;
        RecordingRunEffects window;
        RunControl control(&view, {});
        LogCapture log;
        RunDriver driver(control, std::make_shared<RunToken>(), services, window, selection_of({"1"}),
                         live_of({"주제_Normal"}));
        state::processing_flag = true;
        driver.process_excel_기본(path, false);
        const QStringList all = log.messages();
        for (const QString& start : c.lines) {
            SCOPED_TRACE(start.toStdString());
            // Counts by prefix because the rest of each line holds the exception's own message.
            EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const QString& l) { return l.startsWith(start); }), 1);
        }
        EXPECT_EQ(log.count("★★★작업 완료!★★★"), 1);
        EXPECT_FALSE(state::processing_flag.load());
    }
}

// The start banner, with its blank lines before and after, must reach the log as one message and
// be the first one recorded.
TEST_F(RunDriverTest, StartBannerIsOneRecord) {
    const QString path = make_workbook(home.path(), 1);
    FakeRunServices services;
    services.fetch = [](const generation::PassageRequest& r) {
        return FetchOutcome{주제_result(r.passage_id), false, false, {}};
    };
    IdleView view;
    RecordingRunEffects window;
    RunControl control(&view, {});
    LogCapture log;
    RunDriver driver(control, std::make_shared<RunToken>(), services, window, selection_of({"1"}),
                     live_of({"주제_Normal"}));
    state::processing_flag = true;
    driver.process_excel_기본(path, false);
    ASSERT_FALSE(log.messages().isEmpty());
    EXPECT_EQ(log.messages().first(),
              "\n★★★작업 시작 (출제 중엔 절대로 엑셀 파일을 열지 마세요)★★★\n※인공지능은 실수를 할 수 있습니다. 중요한 "
              "자료는 꼭 검토하세요.\n");
}
