#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

#include "generation/run_control.h"
#include "generation/run_driver.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "shell/app_state.h"
#include "support/test_support.h"

namespace {

struct IdleView : RunView {
    std::atomic<int> reloads{0};
    void set_stop_button(StopButtonState) override {}
    void show_progress(const ProgressDisplay&) override {}
    void update_run_button_state() override {}
    void reload_table_from_file() override { ++reloads; }
    void save_shown_sheet() override {}
    void show_error(const QString&, const QString&) override {}
    bool ask_yes_no_warning(const QString&, const QString&) override { return true; }
};

// Captures the app logger's lines.
struct LogCapture {
    LogCapture() {
        id = state::app_logger().add_sink([this](const logging::Record& r) {
            std::lock_guard lock(m);
            lines << r.message;
        });
    }
    ~LogCapture() { state::app_logger().remove_sink(id); }
    QStringList all() const {
        std::lock_guard lock(m);
        return lines;
    }
    int count(const QString& line) const { return static_cast<int>(all().count(line)); }
    int id;
    mutable std::mutex m;
    QStringList lines;
};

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

QString 주제_result(const QString& id) {
    return QStringLiteral("다음 글의 주제로 가장 적절한 것은? (%1)\n① a\n② b\n③ c\n④ d\n⑤ e\nAnswer: ③\n해설 %1").arg(id);
}

RunSelection selection_of(const QStringList& ids) {
    RunSelection sel = ojson::object();
    ojson arr = ojson::array();
    for (const QString& id : ids) arr.push_back(id.toStdString());
    sel["지문번호모음_문제출제"] = arr;
    return sel;
}

LiveSelection live_of(const QStringList& keys) {
    LiveSelection live;
    live.문제checked_var = true;
    for (const QString& k : keys) live.문제checkbox_vars.push_back({k, true});
    return live;
}

void wait_idle(int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (state::processing_flag && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QCoreApplication::processEvents();
}

class RunDriverTest : public ::testing::Test {
protected:
    void SetUp() override { set_ui_poster(std::make_shared<ImmediateUiPoster>()); }
    void TearDown() override { set_ui_poster(nullptr); }
    testing_support::TempHome home;
};

}  // namespace

TEST_F(RunDriverTest, RunWritesOneRowPerPassageAndRetriesFailuresOnce) {
    const QString path = make_workbook(home.path(), 3);
    state::excel_file.set(path);
    std::mutex m;
    QStringList requests;
    RunServices services;
    services.fetch_result = [&](const QString& type, const QString& id, const QString&, const QString&,
                                const QString&) {
        std::lock_guard lock(m);
        requests << type + "|" + id;
        // passage 2 of 빈칸추론_Hard always fails
        if (type == "빈칸추론_Hard" && id == "2") return FetchOutcome{QStringLiteral("Error"), false, false, {}};
        if (type == "빈칸추론_Hard")
            return FetchOutcome{QStringLiteral("빈칸에 들어갈 말은?\n① a\n② b\nAnswer: ②\n해설"), false, false, {}};
        return FetchOutcome{주제_result(id), false, false, {}};
    };
    IdleView view;
    RunControl control(&view, {});
    LogCapture log;
    RunDriver driver(control, std::make_shared<RunToken>(), services, selection_of({"1", "2", "3"}),
                     live_of({"주제_Normal", "빈칸추론_Hard"}));
    state::processing_flag = true;
    driver.process_excel_기본(path, false);

    auto wb = xlsx::Workbook::open(path, {true});
    ASSERT_TRUE(wb->has_sheet("주제_Normal"));
    ASSERT_TRUE(wb->has_sheet("빈칸추론_Hard"));
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 3);
    EXPECT_EQ(wb->sheet("주제_Normal").text(2, 1), "2");
    EXPECT_TRUE(wb->sheet("주제_Normal").text(2, 3).startsWith("다음 글의 주제로"));
    EXPECT_EQ(wb->sheet("주제_Normal").text(2, 4), "③");
    EXPECT_EQ(wb->sheet("빈칸추론_Hard").text(1, 1), "1");

    // four requests on the first pass, four more on the second pass, for passage 2 alone
    EXPECT_EQ(requests.count("빈칸추론_Hard|2"), 8);
    EXPECT_EQ(requests.count("주제_Normal|1"), 1);
    EXPECT_EQ(log.count("●주제_Normal - 출제중(1)"), 1);
    EXPECT_EQ(log.count("완료!"), 5);
    EXPECT_EQ(log.count("Failed to process passage_id 2 - Result: Error"), 2);
    EXPECT_EQ(log.count("⚠️ 1개의 오류 지문을 재처리합니다."), 1);
    EXPECT_EQ(log.count("  - 빈칸추론_Hard: 1개"), 1);
    EXPECT_EQ(log.count("🔄 빈칸추론_Hard: 1개 오류 지문 재처리 중..."), 1);
    EXPECT_EQ(log.count("★★★작업 완료!★★★"), 1);
    EXPECT_FALSE(state::processing_flag.load());
    // a backup after each written result
    EXPECT_TRUE(QFileInfo(QDir(state::backup_data_dir()).filePath("project_backup.xlsx")).exists());
}

TEST_F(RunDriverTest, ForcedStopWritesNothingAndNextRunIsUndisturbed) {
    set_ui_poster(std::make_shared<QtUiPoster>());
    const QString path = make_workbook(home.path(), 2);
    state::excel_file.set(path);
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    RunServices slow;
    slow.fetch_result = [&](const QString&, const QString& id, const QString&, const QString&, const QString&) {
        ++calls;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return FetchOutcome{주제_result(id), false, false, {}};
    };
    RunServices fast;
    fast.fetch_result = [&](const QString&, const QString& id, const QString&, const QString&, const QString&) {
        return FetchOutcome{주제_result(id), false, false, {}};
    };
    IdleView view;
    RunServices* current = &slow;
    RunControl control(&view, {});
    RunControl::Worker worker = make_run_worker(
        control, [&] { return *current; }, [] { return selection_of({"1", "2"}); },
        [] { return live_of({"주제_Normal"}); }, [] { return 0; });
    RunControl rc(&view, worker);
    LogCapture log;
    ASSERT_TRUE(rc.run_processing_threaded());
    QElapsedTimer t;
    t.start();
    while (calls == 0 && t.elapsed() < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(calls.load(), 1);
    rc.abort_processing();
    rc.abort_processing();  // the view answers "yes": forced stop
    EXPECT_FALSE(state::processing_flag.load());

    // a new run starts at once on the same workbook
    current = &fast;
    ASSERT_TRUE(rc.run_processing_threaded());
    wait_idle();
    // now the abandoned request returns
    release = true;
    t.restart();
    while (log.count("●주제_Normal - 강제 중단됨(1) - 결과 저장하지 않음") == 0 && t.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(log.count("●주제_Normal - 강제 중단됨(1) - 결과 저장하지 않음"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 2);
    EXPECT_TRUE(wb->sheet("주제_Normal").text(1, 3).startsWith("다음 글의 주제로"));
    EXPECT_EQ(log.count("★★★작업 완료!★★★"), 1);  // only the second run ends normally
}

TEST_F(RunDriverTest, FirstStopEndsAfterCurrentPassage) {
    const QString path = make_workbook(home.path(), 4);
    state::excel_file.set(path);
    RunServices services;
    int n = 0;
    services.fetch_result = [&](const QString&, const QString& id, const QString&, const QString&, const QString&) {
        if (++n == 2) state::abort_flag = true;  // STOP pressed while passage 2 is asked
        return FetchOutcome{주제_result(id), false, false, {}};
    };
    IdleView view;
    RunControl control(&view, {});
    RunDriver driver(control, std::make_shared<RunToken>(), services, selection_of({"1", "2", "3", "4"}),
                     live_of({"주제_Normal"}));
    state::processing_flag = true;
    LogCapture log;
    driver.process_excel_기본(path, false);
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 2);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(log.count("★★★작업 완료!★★★"), 1);
    EXPECT_FALSE(state::abort_flag.load());
}

namespace {
struct BatchScript {
    std::mutex m;
    std::vector<int> slice_sizes;
    std::function<BatchPostOutcome(const ojson&)> reply;
};
}  // namespace

TEST_F(RunDriverTest, BatchSlicesMissingTitleAndSizeAdjustment) {
    const QString path = make_workbook(home.path(), 5);
    state::excel_file.set(path);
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
            const std::string title = item["title"];
            if (title == "4|주제_Normal") continue;  // the reply leaves one title out
            const QString id = QString::fromStdString(title).section('|', 0, 0);
            results.push_back({{"title", title}, {"result", 주제_result(id).toStdString()}, {"status", "success"}});
        }
        out.reply = {{"results", results}};
        return out;
    };
    RunServices services;
    services.batch_processor = [&] { return &bp; };
    services.post_batch = [&](const ojson& body, const QString&) {
        {
            std::lock_guard lock(script.m);
            script.slice_sizes.push_back(static_cast<int>(body["passages"].size()));
        }
        return script.reply(body);
    };
    QStringList singles;
    services.fetch_result = [&](const QString& type, const QString& id, const QString&, const QString&,
                                const QString&) {
        singles << type + "|" + id;
        return FetchOutcome{주제_result(id), false, false, {}};
    };
    IdleView view;
    RunControl control(&view, {});
    LogCapture log;
    RunDriver driver(control, std::make_shared<RunToken>(), services, selection_of({"1", "2", "3", "4", "5"}),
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
    EXPECT_EQ(ids, (QStringList{"1", "2", "3", "5", "4"}));
}
