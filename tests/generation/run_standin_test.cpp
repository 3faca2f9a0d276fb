// Whole runs against the stand-in server over real HTTP, on temporary workbooks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <mutex>
#include <thread>

#include "generation/generation_client.h"
#include "generation/run_control.h"
#include "generation/run_driver.h"
#include "platform/sleeper.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "support/log_capture.h"
#include "support/null_run_view.h"
#include "support/run_fakes.h"
#include "support/standin.h"
#include "support/test_support.h"
#include "generation/standin_run.h"

using testing_support::StandinReply;
using Lines = testing_support::LogCapture;
using NullView = testing_support::NullRunView;
using testing_support::StandinServer;


TEST_F(RunStandinTest, SeveralTypesWriteOneRowPerPassageAndBackUp) {
    const QString path = make_workbook(home.path(), 3);
    view.workbook = path;
    // the second passage of 제목_Normal fails once on the server, then succeeds in the second pass
    server.configure({{"generation", {{"tokens", {"tok"}}}}});
    RunControl control(&view, {});
    Lines lines;
    LiveSelection live;
    live.문제checked_var = true;
    live.문제checkbox_vars = {{"주제_Normal", true}, {"빈칸추론_Hard", true}, {"순서_Normal", false}};
    RunDriver driver(control, std::make_shared<RunToken>(), services(), window, ids_selection(3), live);
    state::processing_flag = true;
    driver.process_excel_기본(path, false);

    auto wb = xlsx::Workbook::open(path, {true});
    for (const char* sheet : {"주제_Normal", "빈칸추론_Hard"}) {
        ASSERT_TRUE(wb->has_sheet(sheet)) << sheet;
        EXPECT_EQ(wb->sheet(sheet).max_row(), 3) << sheet;
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(wb->sheet(sheet).text(r, 1), QStringLiteral("23-0%1").arg(r));
            EXPECT_FALSE(wb->sheet(sheet).text(r, 3).trimmed().isEmpty()) << sheet << r;
        }
    }
    EXPECT_FALSE(wb->has_sheet("순서_Normal"));
    EXPECT_EQ(lines.count("●빈칸추론_Hard - 출제중(23-02)"), 1);
    EXPECT_EQ(lines.count("완료!"), 6);
    EXPECT_EQ(lines.count("★★★작업 완료!★★★"), 1);
    EXPECT_EQ(server.requests("/process_passage").size(), 6u);
    EXPECT_TRUE(QFileInfo(QDir(state::backup_data_dir()).filePath("run_backup.xlsx")).exists());
    EXPECT_FALSE(state::processing_flag.load());
}

TEST_F(RunStandinTest, ServerFailuresGetExactlyOneSecondPass) {
    const QString path = make_workbook(home.path(), 2);
    view.workbook = path;
    // four "Error" results for the first request of passage 1: the first pass gives up on it
    std::vector<StandinReply> errors(4, StandinReply::json(200, {{"result", "Error"}, {"premadedata_flag", false}}));
    server.script("/process_passage", errors);
    RunControl control(&view, {});
    Lines lines;
    LiveSelection live = topic_only();
    RunDriver driver(control, std::make_shared<RunToken>(), services(), window, ids_selection(2), live);
    driver.process_excel_기본(path, false);
    EXPECT_EQ(lines.count("Failed to process passage_id 23-01 - Result: Error"), 1);
    EXPECT_EQ(lines.count("🔄 주제_Normal: 1개 오류 지문 재처리 중..."), 1);
    // 4 failing + 1 for passage 2 + 1 in the second pass
    EXPECT_EQ(server.requests("/process_passage").size(), 6u);
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 2);
}

TEST_F(RunStandinTest, BatchOverHttpMatchesByTitleAndResendsAtAdjustedSize) {
    const QString path = make_workbook(home.path(), 5);
    view.workbook = path;
    server.configure({{"batch", {{"reverse", true}, {"omit_titles", {"23-04|주제_Normal"}}}}});
    BatchProcessor bp(3);
    // the first slice of 3 is refused with a smaller size
    server.script("/process_batch", StandinReply::json(400, {{"max_batch_size", 2}}));
    RunControl control(&view, {});
    Lines lines;
    LiveSelection live = topic_only();
    RunDriver driver(control, std::make_shared<RunToken>(), services(&bp), window, ids_selection(5), live);
    driver.process_excel_기본(path, false);

    EXPECT_EQ(lines.count("⚡⚡⚡ 크로스 시트 배속 모드 시작: 총 5 문제를 2개 배치로 처리합니다 ⚡⚡⚡"), 1);
    EXPECT_EQ(lines.count("조정된 배치 크기(2)로 현재 배치를 다시 시도합니다."), 1);
    EXPECT_EQ(bp.batch_size(), 2);
    const auto sent = server.requests("/process_batch");
    ASSERT_EQ(sent.size(), 4u);  // 3 refused, then 2, 2, 1
    EXPECT_EQ(sent[1]["json"]["passages"].size(), 2u);
    EXPECT_EQ(sent[3]["json"]["passages"].size(), 1u);
    EXPECT_EQ(lines.count("✗ 23-04 (주제_Normal): 결과를 찾을 수 없습니다"), 1);
    // the missing item came back by one single request in the second pass
    EXPECT_EQ(server.requests("/process_passage").size(), 1u);
    // one platform, named as each body has it: the platform identifier in the batch body, the
    // system's name in the single request
#if defined(Q_OS_LINUX)
    EXPECT_EQ(sent[1]["json"]["os"], "linux");
    EXPECT_EQ(server.requests("/process_passage")[0]["json"]["os"], "Linux");
#endif
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 5);
}

TEST_F(RunStandinTest, ForcedStopDuringASlowReplyWritesNothingAndTheNextRunGoesOn) {
    const QString path = make_workbook(home.path(), 2);
    view.workbook = path;
    // the first request is answered only once the test lets it (after the forced stop and the
    // next run's start); every later one answers at once
    server.script("/process_passage", StandinReply::json(200, {{"result", "다음 글의 주제로 가장 적절한 것은?\n① a\n② b\nAnswer: ①\n해설"},
                                                               {"premadedata_flag", false}})
                                          .until_released());
    Lines lines;
    std::unique_ptr<RunControl> rc = run_control(2);
    ASSERT_TRUE(rc->run_processing_threaded());
    using testing_support::Events;
    using testing_support::kPatienceMs;
    ASSERT_TRUE(testing_support::wait_until([&] { return !server.requests("/process_passage").empty(); }, kPatienceMs,
                                            Events::Hold));
    rc->abort_processing();
    rc->abort_processing();  // "yes": forced stop, idle at once
    EXPECT_FALSE(state::processing_flag.load());

    ASSERT_TRUE(rc->run_processing_threaded());  // a new run at once
    // now the abandoned request gets its reply (the new run's requests follow it)
    ASSERT_TRUE(server.release());
    testing_support::wait_until(
        [&] { return !state::processing_flag && lines.count("●주제_Normal - 강제 중단됨(23-01) - 결과 저장하지 않음") > 0; },
        kPatienceMs, Events::Hold);
    EXPECT_EQ(lines.count("●주제_Normal - 강제 중단됨(23-01) - 결과 저장하지 않음"), 1);
    EXPECT_EQ(lines.count("★★★작업 완료!★★★"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 2);
    EXPECT_EQ(wb->sheet("주제_Normal").text(1, 1), "23-01");
    EXPECT_EQ(wb->sheet("주제_Normal").text(2, 1), "23-02");
}

// The program's end while a run waits for a slow reply: the run is stopped as the first
// press of STOP stops it, its request in flight ends then, not when the reply comes (that
// passage fails, as a request that got no reply), and what it wrote is saved; the end waits
// for the worker, which ends before the end's deadline.
TEST_F(RunStandinTest, TheProgramsEndStopsAWorkingRunAsStopDoesAndWaitsForIt) {
    const QString path = make_workbook(home.path(), 5);
    view.workbook = path;
    // two passages answered at once, the third only after a minute
    server.configure({{"generation", {{"delay_ms", 60000}, {"delay_after", 2}}}});
    Lines lines;
    std::unique_ptr<RunControl> rc = run_control(5);
    ASSERT_TRUE(rc->run_processing_threaded());
    // the third request sent: the worker waits for its reply
    ASSERT_TRUE(testing_support::wait_until([&] { return server.requests("/process_passage").size() >= 3; },
                                            testing_support::kPatienceMs, testing_support::Events::Hold));
    QElapsedTimer t;
    t.start();
    RunControl::stop_runs_at_end(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    EXPECT_LT(t.elapsed(), 10000) << "the end waited until its deadline: the worker did not end at the stop";
    EXPECT_FALSE(state::processing_flag.load());  // the worker has ended its run
    EXPECT_EQ(lines.count("작업 중단중... (완료된 지문은 저장됩니다)"), 1);
    EXPECT_EQ(lines.count("★★★작업 완료!★★★"), 1);
    EXPECT_EQ(server.requests("/process_passage").size(), 3u);  // nothing sent after
    auto wb = xlsx::Workbook::open(path, {true});
    ASSERT_TRUE(wb->has_sheet("주제_Normal"));
    EXPECT_EQ(wb->sheet("주제_Normal").max_row(), 2);
    EXPECT_EQ(wb->sheet("주제_Normal").text(2, 1), "23-02");
    ASSERT_TRUE(server.reset());  // the slow reply's wait ends
}

// A bad reply for one passage (a body the JSON library cannot hold, a result that is no
// text, a result no cell can hold, a premade result without its sections) fails that
// passage alone: nothing of it is written, the run goes on with the others and one second
// pass completes it.
TEST_F(RunStandinTest, BadRepliesFailOnePassageAndTheSecondPassCompletesIt) {
    struct Case {
        const char* kind;
        int times;  // how many requests of the passage get the bad reply
        const char* line;
    };
    const Case cases[] = {
        // an unreadable body is retried like a broken connection (5 times) before the passage fails
        {"huge_number", 6, "Failed to process passage_id 23-02 - Result: None"},
        {"numeric_result", 1, "⚠️ 서버 응답의 결과가 글이 아니어서 저장하지 않습니다 (23-02): 42"},
        {"object_result", 1, "⚠️ 서버 응답의 결과가 글이 아니어서 저장하지 않습니다 (23-02): {\"text\":\"not a result\"}"},
        {"overlong_result", 1, "●주제_Normal - 결과가 엑셀 셀 한도(32,767자)보다 길어 저장하지 않습니다(23-02)"},
        {"premade_without_sections", 1, "⚠️ 미리 만든 결과에 문제(ColumnCdata)가 없어 저장하지 않습니다 (23-02)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(server.reset());
        server.configure({{"generation", {{"tokens", {"tok"}}, {"faults", {{"23-02", {{"kind", c.kind}, {"times", c.times}}}}}}}});
        QTemporaryDir dir;
        const QString path = make_workbook(dir.path(), 3);
        view.workbook = path;
        RunControl control(&view, {});
        Lines lines;
        LiveSelection live = topic_only();
        auto sleeper = std::make_shared<FakeSleeper>();
        RunDriver driver(control, std::make_shared<RunToken>(), services(nullptr, sleeper), window, ids_selection(3),
                         live);
        state::processing_flag = true;
        driver.process_excel_기본(path, false);

        EXPECT_EQ(lines.count(QString::fromUtf8(c.line)), 1) << lines.messages().join("\n").toStdString();
        EXPECT_EQ(lines.count("완료!"), 3);
        EXPECT_EQ(lines.count("🔄 주제_Normal: 1개 오류 지문 재처리 중..."), 1);
        EXPECT_EQ(lines.count("●주제_Normal - 출제중(23-02)"), 2);
        EXPECT_EQ(lines.count("★★★작업 완료!★★★"), 1);
        EXPECT_EQ(server.requests("/process_passage").size(), static_cast<size_t>(2 + c.times + 1));
        auto wb = xlsx::Workbook::open(path, {true});
        ASSERT_EQ(wb->sheet("주제_Normal").max_row(), 3);
        // 23-02 came last, from the second pass, with a real question
        EXPECT_EQ(wb->sheet("주제_Normal").text(3, 1), "23-02");
        EXPECT_TRUE(wb->sheet("주제_Normal").text(3, 3).startsWith("What is the most appropriate topic of the passage?\n①"))
            << wb->sheet("주제_Normal").text(3, 3).left(80).toStdString();
        for (int r = 1; r <= 3; ++r) EXPECT_LE(wb->sheet("주제_Normal").text(r, 5).size(), 32767);
    }
}

// A workbook with one cell on the last row the format allows, in the queue and in the
// type's sheet: the run finds its passages and writes its rows at the top, and the far
// cells stay where they are.
TEST_F(RunStandinTest, FarCellsNeitherSlowNorDisturbTheRun) {
    const QString path = make_workbook(home.path(), 3);
    {
        auto wb = xlsx::Workbook::open(path);
        wb->sheet("대기열").set_text(1048576, 1, "far");
        wb->append_sheet("주제_Normal").set_text(1048576, 1, "far result");
        wb->save();
    }
    view.workbook = path;
    RunControl control(&view, {});
    Lines lines;
    LiveSelection live = topic_only();
    RunDriver driver(control, std::make_shared<RunToken>(), services(), window, ids_selection(3), live);
    state::processing_flag = true;
    driver.process_excel_기본(path, false);
    EXPECT_EQ(lines.count("완료!"), 3);
    auto wb = xlsx::Workbook::open(path, {true});
    const xlsx::Sheet& topic = wb->sheet("주제_Normal");
    EXPECT_EQ(topic.used_rows(), (std::vector<int>{1, 2, 3, 1048576}));
    EXPECT_EQ(topic.text(3, 1), "23-03");
    EXPECT_EQ(topic.text(1048576, 1), "far result");
    EXPECT_EQ(wb->sheet("대기열").text(1048576, 1), "far");
}

// A reply whose text the type's parser finds no question in (a server's passing trouble sent
// on as the result) is a failed passage on both roads: no row, a failure line, one second
// pass that completes it. The local synonym quiz keeps its empty row by design.
TEST_F(RunStandinTest, AReplyWithoutAQuestionFailsThePassageOnBothRoads) {
    const std::string unavailable = "Service temporarily unavailable, please try later.";
    struct Case {
        const char* road;
        bool batch;
        const char* line;
    };
    const Case cases[] = {
        {"one by one", false, "Failed to process passage_id 23-01 - Result: Service temporarily unavailable, please try later."},
        {"batch", true, "✗ 23-01 (주제_Normal): 실패 - Service temporarily unavailable, please try later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        ASSERT_TRUE(server.reset());
        server.configure({{"generation", {{"tokens", {"tok"}}}}});
        if (c.batch) {
            const std::string good = "[23-02] 다음 글의 주제로 가장 적절한 것은?\n① a\n② b\nAnswer: ②\n1. Option Analysis: ②";
            server.script("/process_batch",
                          StandinReply::json(200, {{"results",
                                                    {{{"title", "23-01|주제_Normal"}, {"result", unavailable}, {"status", "success"}},
                                                     {{"title", "23-02|주제_Normal"}, {"result", good}, {"status", "success"}}}}}));
        } else {
            server.script("/process_passage", StandinReply::json(200, {{"result", unavailable}, {"premadedata_flag", false}}));
        }
        QTemporaryDir dir;
        const QString path = make_workbook(dir.path(), 2);
        view.workbook = path;
        RunControl control(&view, {});
        Lines lines;
        LiveSelection live = topic_only();
        BatchProcessor bp(2);
        RunDriver driver(control, std::make_shared<RunToken>(), services(c.batch ? &bp : nullptr), window,
                         ids_selection(2), live);
        state::processing_flag = true;
        driver.process_excel_기본(path, false);

        EXPECT_EQ(lines.count(QString::fromUtf8(c.line)), 1) << lines.messages().join("\n").toStdString();
        EXPECT_EQ(lines.count("🔄 주제_Normal: 1개 오류 지문 재처리 중..."), 1);
        EXPECT_EQ(lines.count("★★★작업 완료!★★★"), 1);
        auto wb = xlsx::Workbook::open(path, {true});
        const xlsx::Sheet& topic = wb->sheet("주제_Normal");
        ASSERT_EQ(topic.max_row(), 2);
        // 23-01 was written once only, by the second pass, with the stand-in's question and answer
        const int row = topic.text(1, 1) == "23-01" ? 1 : 2;
        EXPECT_EQ(topic.text(row, 1), "23-01");
        EXPECT_FALSE(topic.text(row, 3).trimmed().isEmpty());
        EXPECT_FALSE(topic.text(row, 3).contains("Service temporarily unavailable"));
        EXPECT_FALSE(topic.text(row, 4).isEmpty());
    }

    // 동반의어문제1: a word table without a word of three synonyms and three antonyms gives an
    // empty quiz, written with C empty so that the row counts as not done; no failure, no retry
    ASSERT_TRUE(server.reset());
    server.configure({{"generation", {{"tokens", {"tok"}}}}});
    const QString path = make_workbook(home.path(), 1);
    {
        auto wb = xlsx::Workbook::open(path);
        xlsx::Sheet& table = wb->append_sheet("동반의어_Normal");
        table.set_text(1, 1, "23-01");
        table.set_text(1, 3, "| 단어 | 뜻 | 동의어 | 반의어 |\n|---|---|---|---|\n| change | 바꾸다 | alter | keep |");
        wb->save();
    }
    view.workbook = path;
    RunControl control(&view, {});
    Lines lines;
    LiveSelection live;
    live.자료checked_var = true;
    live.자료checkbox_vars = {{"동반의어문제1_Normal", true}};
    RunSelection sel = ojson::object();
    sel["지문번호모음_자료제작"] = ojson::array({"23-01"});
    RunDriver driver(control, std::make_shared<RunToken>(), services(), window, sel, live);
    state::processing_flag = true;
    driver.process_excel_기본(path, false);
    EXPECT_EQ(lines.count("완료!"), 1) << lines.messages().join("\n").toStdString();
    EXPECT_EQ(lines.count("⚠️ 1개의 오류 지문을 재처리합니다."), 0);
    EXPECT_TRUE(server.requests("/process_passage").empty());
    auto wb = xlsx::Workbook::open(path, {true});
    ASSERT_TRUE(wb->has_sheet("동반의어문제1_Normal"));
    EXPECT_EQ(wb->sheet("동반의어문제1_Normal").text(1, 1), "23-01");
    EXPECT_TRUE(wb->sheet("동반의어문제1_Normal").text(1, 3).isEmpty());
}

// Another program saves the workbook while the run is out for its second result: an office
// suite writing a new file and renaming it over the workbook, or a copy written into the
// same file (a sync client). The run's next save never copies from its old file: it reads
// the workbook again and writes its result into it, so the other program's rows and every
// result of the run are there, openpyxl reads the file, and no backup slot is damaged.
TEST_F(RunStandinTest, AWorkbookChangedOnDiskDuringTheRunKeepsBothSides) {
    const QString other_program = QStringLiteral(
        "import os, shutil, sys, openpyxl\n"
        "path, how = sys.argv[1], sys.argv[2]\n"
        "wb = openpyxl.load_workbook(path)\n"
        "wb['대기열'].append(['23-09', 'A passage another program added.'])\n"
        "wb.create_sheet('메모')['A1'] = '다른 프로그램의 메모'\n"
        "wb['주제_Normal']['F1'] = '교사 메모'\n"
        "tmp = os.path.join(os.path.dirname(path), 'other-program-copy.xlsx')\n"
        "wb.save(tmp)\n"
        "if how == 'rename':\n"
        "    os.replace(tmp, path)\n"
        "else:\n"
        "    shutil.copyfile(tmp, path)\n"
        "    os.remove(tmp)\n");
    const QString reader = QStringLiteral(
        "import glob, json, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "out = {'sheets': wb.sheetnames,\n"
        "       'queue': [r[0] for r in wb['대기열'].iter_rows(values_only=True)],\n"
        "       'memo': wb['메모']['A1'].value if '메모' in wb.sheetnames else None,\n"
        "       'topic': [[r[0], bool(r[2]), r[5] if len(r) > 5 else None]\n"
        "                 for r in wb['주제_Normal'].iter_rows(values_only=True)],\n"
        "       'slots': {}}\n"
        "for f in sorted(glob.glob(sys.argv[2] + '/*_backup*.xlsx')):\n"
        "    try:\n"
        "        openpyxl.load_workbook(f)\n"
        "        out['slots'][f] = 'ok'\n"
        "    except Exception as e:\n"
        "        out['slots'][f] = repr(e)\n"
        "print(json.dumps(out, ensure_ascii=False))\n");
    for (const char* how : {"rename", "in place"}) {
        SCOPED_TRACE(how);
        testing_support::TempHome own_home;  // backups of this case alone
        QTemporaryDir dir;
        const QString path = make_workbook(dir.path(), 4);
        view.workbook = path;
        RunControl control(&view, {});
        Lines lines;
        LiveSelection live = topic_only();
        RunServices& s = services();
        bool changed = false;
        fake.fetch = [&](const generation::PassageRequest& r) {
            // A backup waiting when the next save comes gives its place to the newer version,
            // and one whose file the other program overwrote in place is rightly not made:
            // let the backup of the previous passage's save land first, so each save has its
            // slot whatever the machine's load.
            const int previous = r.passage_id.right(2).toInt() - 1;
            if (previous >= 1) {
                const QString slot = QDir(state::backup_data_dir())
                                         .filePath(previous == 1 ? QStringLiteral("run_backup.xlsx")
                                                                 : QStringLiteral("run_backup%1.xlsx").arg(previous));
                testing_support::wait_until([&] { return QFileInfo::exists(slot); }, testing_support::kPatienceMs,
                                            testing_support::Events::Hold);
                EXPECT_TRUE(QFileInfo::exists(slot)) << slot.toStdString();
            }
            if (r.passage_id == "23-02" && !changed) {
                changed = true;
                const auto done = testing_support::run_python(other_program, {path, QString::fromUtf8(how)});
                EXPECT_EQ(done.exit_code, 0) << done.err.constData();
            }
            return client->fetch_result(r);
        };
        RunDriver driver(control, std::make_shared<RunToken>(), s, window, ids_selection(4), live);
        state::processing_flag = true;
        driver.process_excel_기본(path, false);
        fake.fetch = nullptr;
        ASSERT_TRUE(changed);

        EXPECT_EQ(lines.count(QStringLiteral("⚠️ 출제 중에 다른 프로그램이 엑셀 파일을 바꾸어 파일을 다시 읽었습니다. 다른 "
                                             "프로그램이 바꾼 내용은 그대로 두고 출제 결과를 이어서 저장합니다. (파일 경로: ") +
                              path + u')'),
                  1)
            << lines.messages().join("\n").toStdString();
        EXPECT_EQ(lines.count("완료!"), 4);
        const auto read = testing_support::run_python(reader, {path, state::backup_data_dir()});
        ASSERT_EQ(read.exit_code, 0) << read.err.constData();
        const ojson seen = ojson::parse(read.out.toStdString());
        EXPECT_EQ(seen["queue"], ojson::parse(R"(["23-01", "23-02", "23-03", "23-04", "23-09"])"));
        EXPECT_EQ(seen["memo"], "다른 프로그램의 메모");
        EXPECT_EQ(seen["topic"], ojson::parse(R"([["23-01", true, "교사 메모"], ["23-02", true, null],
                                                  ["23-03", true, null], ["23-04", true, null]])"));
        EXPECT_EQ(seen["slots"].size(), 4u) << seen.dump();
        for (const auto& [slot, state] : seen["slots"].items()) EXPECT_EQ(state, "ok") << slot;
    }
}
