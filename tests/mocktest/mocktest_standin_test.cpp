// Mock exams inside a run, against the stand-in server over real HTTP, on temporary
// workbooks: the automatic and hand-composed roads, batches and single requests.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <set>
#include <thread>

#include "core/app_state.h"
#include "generation/generation_client.h"
#include "generation/option_payload.h"
#include "generation/run_control.h"
#include "generation/run_driver.h"
#include "mocktest/manual_mocktest.h"
#include "mocktest/mocktest_generation.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "core/copyquestion.h"
#include "support/log_capture.h"
#include "support/null_run_view.h"
#include "support/run_fakes.h"
#include "support/standin.h"
#include "support/test_support.h"
#include "workbook/project_workbook.h"

using testing_support::StandinReply;
using Lines = testing_support::LogCapture;
using NullView = testing_support::NullRunView;
using testing_support::StandinServer;

namespace {

// Inserts each pair in turn with operator[], so the object keeps the given keys and a repeated key
// ends with its last value.
ojson j(std::initializer_list<std::pair<const char*, ojson>> kv) {
    ojson o = ojson::object();
    for (const auto& [k, v] : kv) o[k] = v;
    return o;
}

// Members are built in declaration order, so home exists before any workbook is made, and env is
// initialised from a server that is already constructed and points the program at it for the whole
// test.
class MocktestStandinTest : public ::testing::Test {
protected:
    // The token "tok" set here must match the one run() signs the client in with. Both abort flags
    // and the manual edited-text store are process-wide, so they are reset here to keep one test's
    // stop, refusal or marked text from reaching the next.
    void SetUp() override {
        ASSERT_TRUE(server.running());
        server.configure({{"generation", {{"tokens", {"tok"}}}}});
        set_ui_poster(std::make_shared<ImmediateUiPoster>());
        state::abort_flag = false;
        state::작업중단flag = false;
        manual_edited_texts().clear();
    }
    // The stop test sets abort_flag and the refusal test leaves 작업중단flag set, so both are cleared
    // again, and the poster is dropped.
    void TearDown() override {
        set_ui_poster(nullptr);
        state::abort_flag = false;
        state::작업중단flag = false;
    }

    // Row i of the queue sheet gets "P<i>" in column A and the same English passage ending
    // "Passage i." in column B. Each extra sheet gets one key in A1. The file is always
    // home/mock.xlsx, so a second call in one test replaces the first workbook at the same path.
    QString make_workbook(int n, const QStringList& extra_sheets = {}) {
        auto wb = xlsx::Workbook::create("대기열");
        for (int i = 1; i <= n; ++i) {
            wb->sheet("대기열").set_text(i, 1, QStringLiteral("P%1").arg(i));
            wb->sheet("대기열").set_text(
                i, 2, QStringLiteral("Students in Seoul read many books. Reading helps them think. Their teachers suggest new titles every week. Parents often read with them at night. Passage %1.").arg(i));
        }
        for (const QString& s : extra_sheets) wb->append_sheet(s).set_text(1, 1, "X // 주제_Normal");
        const QString path = QDir(home.path()).filePath("mock.xlsx");
        wb->save_as(path);
        return path;
    }

    // A run of the selection through a client of the stand-in; the boxes it shows are kept
    // as "kind|title|text".
    void run(const QString& path, const ojson& selection, BatchProcessor* bp, const LiveSelection& live, bool manual) {
        // Signed in as "demo" with role "subscriber" and token "tok"; the envelope test checks
        // exactly these in the batch body and the Authorization header. The client is a fixture
        // member so the fetch wrapper's client-> stays valid for the whole run.
        client = std::make_unique<generation::GenerationClient>(
            testing_support::signed_in_as("demo", "tok", {"subscriber"}));
        testing_support::FakeRunServices services;
        services.client = client.get();
        services.processor = bp;
        services.min_size = 1;
        services.mocktest = &mocktest::process_excel_실모;
        // The wrappers are installed only when a hook is set, so other tests use the default
        // services. The lambdas read the hook members through this when called, so a hook set
        // before run() is the one that fires.
        if (before_fetch)
            services.fetch = [&](const generation::PassageRequest& r) {
                before_fetch(r);
                return client->fetch_result(r);
            };
        if (before_post)
            services.post = [&](const ojson& body, const QString& token) {
                before_post();
                return post_batch_request(body, token);
            };
        testing_support::RecordingRunEffects window;
        // process_excel_기본 returns only when the run is over, so the caller can read the workbook
        // and the server's request log right after. Boxes are appended, never cleared here: a
        // second run in one test adds to the first run's boxes unless the test clears them.
        RunDriver driver(control, std::make_shared<RunToken>(), services, window, selection, live);
        driver.process_excel_기본(path, manual);
        for (const auto& b : window.boxes()) boxes << b.kind + "|" + b.title + "|" + b.text;
    }

    // An automatic run whose only tab is 실전모의.
    void run_automatic(const QString& path, const ojson& selection, BatchProcessor* bp = nullptr) {
        // Only the 실모 tab is ticked, so the automatic road builds its exam from the selection's
        // counts alone.
        LiveSelection live;
        live.실모checked_var = true;
        run(path, selection, bp, live, false);
    }
    // The manual flag and an empty LiveSelection send the run down the hand-composed road, where
    // the selection already lists every row.
    void run_manual(const QString& path, const ojson& selection, BatchProcessor* bp = nullptr) {
        run(path, selection, bp, LiveSelection{}, true);
    }
    // original_waiting defaults to each title's text before its first space, so "P1 (2)" gives
    // "P1". A caller-supplied original_waiting is kept as is; the cleaned-key test needs this
    // because "P1\x0b" has no space and would otherwise stay whole.
    static ojson manual_selection(const QStringList& titles, const QStringList& types, mocktest::HandOffRows rows = {}) {
        rows.selected_waiting = titles;
        rows.selected_types = types;
        QStringList plain;
        for (const QString& t : titles) plain << t.section(' ', 0, 0);
        if (!rows.original_waiting) rows.original_waiting = plain;
        return mocktest::manual_mocktest_selection(ojson::object(), rows, options::load_transformation_settings());
    }

    // A fresh temporary home per test keeps mock.xlsx and any recovery copies from one test out of
    // another's directory listing.
    testing_support::TempHome home;
    StandinServer server;
    StandinServer::EnvScope env = server.point_program_here();
    std::unique_ptr<generation::GenerationClient> client;
    NullView view;
    // The run control shares the null view with the fixture, and its progress is read after a stop
    // to check that it was reset.
    RunControl control{&view, {}};
    QStringList boxes;
    // called before each single request of a run (none: nothing)
    std::function<void(const generation::PassageRequest&)> before_fetch;
    // called before each batch request of a run (none: nothing)
    std::function<void()> before_post;
};

// Question counts come as numeric strings and are summed with std::stoi, so {"빈칸추론":"2","순서":"1"}
// gives 총문항수 3. Titles are P1..P<passages>, and hard defaults to an empty object so every type
// stays at Normal.
ojson auto_selection(int passages, const ojson& counts, const ojson& hard = ojson::object()) {
    ojson ids = ojson::array();
    for (int i = 1; i <= passages; ++i) ids.push_back(QStringLiteral("P%1").arg(i).toStdString());
    int total = 0;
    for (const auto& [k, v] : counts.items()) total += std::stoi(v.get<std::string>());
    return j({{"총문항수", total}, {"entered_titles", ids}, {"실모entry_vars", counts}, {"실모checkbox_vars", hard}});
}

}  // namespace

// The exam sheets already present are 1회, 3회 and "2회 복사". The new exam is expected as 4회, one past
// the highest plain number, even though 2회 is absent and a copy carries its number.
TEST_F(MocktestStandinTest, AutomaticExamAppendsTheNextSheetAndFillsEveryRow) {
    const QString path = make_workbook(3, {"실전모의고사 1회", "실전모의고사 3회", "실전모의고사 2회 복사"});
    Lines lines;
    run_automatic(path, auto_selection(3, j({{"빈칸추론", "2"}, {"순서", "1"}}), j({{"빈칸추론_Hard", true}, {"순서_Hard", true}})));

    auto wb = xlsx::Workbook::open(path, {true});
    ASSERT_EQ(wb->sheet_names().last(), "실전모의고사 4회");
    auto& s = wb->sheet("실전모의고사 4회");
    ASSERT_EQ(s.max_row(), 3);
    std::map<QString, int> keys;
    std::set<QString> ids;
    for (int r = 1; r <= 3; ++r) {
        // Each row's column A must parse as a key. Counting its type_level and collecting its
        // title shows two blank items and one order item, one per passage.
        const auto k = mocktest::MocktestItemKey::parse(s.text(r, 1));
        ++keys[k.type_level];
        ids.insert(k.title);
        EXPECT_TRUE(s.text(r, 2).startsWith("Students in Seoul"));
        // Columns C to E must all be filled for every row of the exam.
        for (int c = 3; c <= 5; ++c) EXPECT_FALSE(s.text(r, c).trimmed().isEmpty()) << r << c;
    }
    EXPECT_EQ(keys, (std::map<QString, int>{{"빈칸추론_Hard", 2}, {"순서_Normal", 1}}));
    EXPECT_EQ(ids, (std::set<QString>{"P1", "P2", "P3"}));
    EXPECT_EQ(lines.count("실전모의고사 출제 완료."), 1);
    // Three passages are enough for at most two items of a type, so the warning about reusing
    // passages must not appear.
    EXPECT_EQ(lines.count("지문이 필요 시 반복 사용될 수 있습니다."), 0);
    // Without a BatchProcessor each item goes as its own request, and sheet_type is the item's
    // type_level with "_실모" appended.
    const auto sent = server.requests("/process_passage");
    ASSERT_EQ(sent.size(), 3u);
    std::multiset<std::string> types;
    for (const auto& r : sent) types.insert(r["json"]["sheet_type"].get<std::string>());
    EXPECT_EQ(types, (std::multiset<std::string>{"빈칸추론_Hard_실모", "빈칸추론_Hard_실모", "순서_Normal_실모"}));
    EXPECT_FALSE(state::작업중단flag.load());
    // an independent reader sees keys, widths and wrapping
    const auto py = testing_support::run_python(
        "import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb['실전모의고사 4회']\n"
        "print(' '.join(str(ws.column_dimensions[c].width) for c in 'ABCDE'))\n"
        "print(ws['A1'].value.split(' // ')[1] in ('빈칸추론_Hard','순서_Normal'), ws['C1'].alignment.wrap_text)\n",
        {path});
    // Column widths A to E are expected as 10, 80, 80, 20 and 50. The A1 key must split on " // "
    // into one of the planned type_levels, and C1 must have wrap_text set.
    EXPECT_EQ(py.out.trimmed(), "10.0 80.0 80.0 20.0 50.0\nTrue True") << py.err.toStdString();
}

// Two passages and two items each of two types give four items, so every passage is used once per
// type. Writing all four pairs into an earlier exam leaves no unused pair, yet the new exam still
// uses them.
TEST_F(MocktestStandinTest, FewerPassagesRepeatThemOncePerTypeAndEarlierPairsGiveWay) {
    const QString path = make_workbook(2);
    {
        // every pair of the plan is in an earlier exam
        auto wb = xlsx::Workbook::open(path);
        auto& old = wb->append_sheet("실전모의고사 1회");
        int r = 1;
        for (const char* id : {"P1", "P2"})
            for (const char* tl : {"빈칸추론_Normal", "순서_Normal"}) old.set_text(r++, 1, QString(id) + " // " + tl);
        wb->save();
    }
    Lines lines;
    // Slices hold up to the given number of items, as the 3/3/1 split in the batch test shows, so
    // here all four go in one slice and one "4/4" line is logged.
    BatchProcessor bp(5);
    run_automatic(path, auto_selection(2, j({{"빈칸추론", "2"}, {"순서", "2"}})), &bp);
    auto wb = xlsx::Workbook::open(path, {true});
    auto& s = wb->sheet("실전모의고사 2회");
    ASSERT_EQ(s.max_row(), 4);
    std::set<QString> keys;
    for (int r = 1; r <= 4; ++r) {
        keys.insert(s.text(r, 1));
        EXPECT_FALSE(s.text(r, 3).trimmed().isEmpty());
    }
    EXPECT_EQ(keys, (std::set<QString>{"P1 // 빈칸추론_Normal", "P1 // 순서_Normal", "P2 // 빈칸추론_Normal",
                                      "P2 // 순서_Normal"}));
    EXPECT_EQ(lines.count("지문이 필요 시 반복 사용될 수 있습니다."), 1);
    EXPECT_EQ(lines.count("⚡ 배속 처리 완료: 4/4개 성공"), 1);
    EXPECT_EQ(lines.count("실전모의고사 출제 완료."), 1);
}

// Four blank items from three passages would need one passage twice for one type. The run refuses
// with one error box, sets 작업중단flag and creates no exam sheet.
TEST_F(MocktestStandinTest, RefusalsShowTheirBoxAndEndTheRunWithoutASecondPass) {
    const QString path = make_workbook(3);
    Lines lines;
    run_automatic(path, auto_selection(3, j({{"빈칸추론", "4"}})));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "error|오류|선택한 3개의 지문으로 요청된 문제를 만들 수 없습니다.\n\n각 지문은 동일한 유형에 두 번 사용될 수 "
                        "없습니다.\n\n문제가 있는 유형:\n  • 빈칸추론_Normal: 4개 요청 (사용 가능한 지문: 3개)\n\n더 많은 지문을 "
                        "선택하거나 문제 유형 구성을 조정하세요.");
    EXPECT_EQ(lines.count("실전모의고사 출제 실패: 동일 유형 문제 수가 지문 수보다 많음"), 1);
    EXPECT_TRUE(state::작업중단flag.load());
    EXPECT_FALSE(xlsx::Workbook::open(path, {true})->has_sheet("실전모의고사 1회"));
    EXPECT_EQ(lines.count("★★★작업 완료!★★★"), 0);

    // Boxes accumulate across runs in one test, so they are cleared before the second run.
    boxes.clear();
    ojson sel = auto_selection(1, j({{"순서", "1"}}));
    // P9 does not exist in the three-row queue written above, so the run stops before sending
    // anything. The empty request log covers both runs.
    sel["entered_titles"] = {"P9"};
    run_automatic(path, sel);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "error|Error|지문번호 'P9'가 '대기열'에 없습니다.");
    EXPECT_EQ(lines.count("지문번호 'P9'가 '대기열'에 없습니다."), 1);
    EXPECT_EQ(lines.count("실전모의고사 출제 실패"), 1);
    EXPECT_TRUE(server.requests("/process_passage").empty());
}

TEST_F(MocktestStandinTest, BatchSlicesPositionalMatchingAndTheIndividualRetry) {
    const QString path = make_workbook(7);
    QStringList titles, types;
    for (int i = 1; i <= 7; ++i) {
        titles << QStringLiteral("P%1").arg(i);
        // Row 3 is an order item, row 7 a same-form item and the rest blank items, so one slice
        // mixes types.
        types << (i == 7 ? "동형문제_Normal" : i == 3 ? "순서_Normal" : "빈칸추론_Normal");
    }
    mocktest::HandOffRows rows;
    // The sample for row 7 ends in a [Transform] block. The request must carry it as
    // transformation values and send the passage without the block.
    rows.copy_question_contents = j({{"7", "[Passage]\nsample\n[Question]\nq\n[Answer]\n②\n[Explanation]\ne\n[Transform]\n"
                                           "enabled=TRUE\ndifficulty = 3\nlength=1\ncontent_change=2"}});
    // the second slice's answer is one result short; P7's same-form answers lack "[Explanation]"
    server.configure({{"batch", {{"omit_titles", {"P5"}}}}, {"mocktest", {{"no_explanation_titles", {"P7"}}}}});
    Lines lines;
    // With slices of three, seven items give posts of 3, 3 and 1 passages.
    BatchProcessor bp(3);
    run_manual(path, manual_selection(titles, types, rows), &bp);

    const auto sent = server.requests("/process_batch");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["json"]["passages"].size(), 3u);
    EXPECT_EQ(sent[1]["json"]["passages"].size(), 3u);
    EXPECT_EQ(sent[2]["json"]["passages"].size(), 1u);
    const auto& p7 = sent[2]["json"]["passages"][0];
    // enabled=TRUE, difficulty = 3, length=1 and content_change=2 become paraphrase_enabled true
    // and levels 3, 1 and 2. The spaces around "=" in the difficulty line are accepted.
    EXPECT_EQ(p7["transformation"], nlohmann::json::parse(j({{"paraphrase_enabled", true}, {"difficulty_level", 3},
                                                              {"length_level", 1}, {"content_change_mode", 2}})
                                                               .dump()));
    EXPECT_TRUE(p7["passage"].get<std::string>().starts_with("[Passage]\nsample\n[Question]"));
    EXPECT_EQ(p7["passage"].get<std::string>().find("[Transform]"), std::string::npos);
    EXPECT_EQ(lines.count("⚡ 배속 처리 완료: 3/3개 성공"), 1);
    // The second slice sends P4, P5 and P6 and gets only two results back. Matching by position
    // fills P4 and P5, so the missing result is reported for P6, the slice's last row.
    EXPECT_EQ(lines.count("⚡ 배속 처리 완료: 2/3개 성공"), 1);  // the last row of the slice went without a result
    EXPECT_EQ(lines.count("⚡ 배속 처리 완료: 0/1개 성공"), 1);  // P7 waits for the retry
    EXPECT_EQ(lines.count("결과를 찾을 수 없습니다: P6 // 빈칸추론_Normal"), 1);
    EXPECT_EQ(lines.count("실모 배속: 재시도 대상 1개를 개별 모드로 재처리합니다."), 1);
    // three single tries for P7, then "Error" through the same-form parser
    EXPECT_EQ(server.requests("/process_passage").size(), 3u);
    EXPECT_EQ(lines.count("7행-P7: GPT가 문제를 제대로 출제하지 못하여 에러가 발생했습니다. (마지막 오류: Missing sections: "
                          "[Explanation])"),
              1);
    auto wb = xlsx::Workbook::open(path, {true});
    auto& s = wb->sheet("실전모의고사 1회");
    // Column C holds whatever parse_mock_result makes of "Error" for that row's type, not the bare
    // word.
    EXPECT_EQ(s.text(6, 3), mocktest::parse_mock_result("Error", "빈칸추론_Normal").value(0));
    EXPECT_EQ(s.text(7, 3), mocktest::parse_mock_result("Error", "동형문제_Normal").value(0));
    // A same-form row keeps the queue passage in column B; the sample is used only inside the
    // request.
    EXPECT_EQ(s.text(7, 2), "Students in Seoul read many books. Reading helps them think. Their teachers suggest new titles every week. Parents often read with them at night. Passage 7.");
    for (int r = 1; r <= 5; ++r) EXPECT_NE(s.text(r, 3), "Error") << r;
    // The completion line is accepted with or without a leading newline, but only once in total.
    EXPECT_EQ(lines.count("\n★★★작업 완료★★★") + lines.count("★★★작업 완료★★★"), 1);
}

TEST_F(MocktestStandinTest, RequestsCarryTheRowsTypeLevelOverrideAndEnvelope) {
    const QString path = make_workbook(2);
    mocktest::HandOffRows rows;
    // Overrides line up with the rows by index: row 0 has none, row 1 targets 내용일치한 with mode 2,
    // and row 2's override names a storage key other than its own type.
    rows.row_option_overrides = ojson::array({nullptr, j({{"storage_key", "내용일치한"}, {"raw", j({{"내용일치한mode", 2}})}}),
                                              j({{"storage_key", "빈칸추론"}, {"raw", j({{"순서mode", 7}})}})});
    const ojson sel = manual_selection({"P1 (1)", "P1 (2)", "P2"}, {"내용일치(한)_Hard", "내용일치(한)_Hard", "순서_Normal"},
                                       rows);
    BatchProcessor bp(5);
    run_manual(path, sel, &bp);
    const auto batch = server.requests("/process_batch");
    ASSERT_EQ(batch.size(), 1u);
    const auto& body = batch[0]["json"];
    EXPECT_EQ(batch[0]["headers"]["authorization"], "Bearer tok");
    EXPECT_EQ(body["username"], "demo");
    EXPECT_EQ(body["user_role"], nlohmann::json::array({"subscriber"}));
    EXPECT_EQ(body["app_version"], "v3.1.1");
    EXPECT_TRUE(body.contains("os"));
    // The batch item keeps the counter in its title and splits the type_level: the type without
    // its level, and the level with "_실모" appended.
    const auto& item = body["passages"][1];
    EXPECT_EQ(item["title"], "P1 (2)");
    EXPECT_EQ(item["유형"], "내용일치(한)");
    EXPECT_EQ(item["난이도"], "Hard_실모");
    EXPECT_EQ(item["option"]["mode"], 2);
    EXPECT_NE(body["passages"][0]["option"]["mode"], 2);
    EXPECT_FALSE(body["passages"][2]["option"].contains("순서mode"));  // another type's override is ignored

    // one by one: the row override on every try
    server.reset();
    server.configure({{"generation", {{"tokens", {"tok"}}}}});
    server.script("/process_passage", {StandinReply::json(200, {{"result", "Error"}, {"premadedata_flag", false}})});
    // Same path as before: make_workbook writes a fresh mock.xlsx over the first run's file.
    const QString path2 = make_workbook(2);
    run_manual(path2, sel, nullptr);
    const auto single = server.requests("/process_passage");
    // single[0] and single[1] are both row 0, the second being its retry. So the override is
    // checked on single[2], and single[1] must not carry mode 2.
    ASSERT_EQ(single.size(), 4u);  // row 1 failed once, then 1 + 1 + 1
    EXPECT_EQ(single[0]["json"]["sheet_type"], "내용일치(한)_Hard_실모");
    EXPECT_EQ(single[2]["json"]["title"], "P1 (2)");
    EXPECT_EQ(single[2]["json"]["option"]["mode"], 2);
    EXPECT_NE(single[1]["json"]["option"]["mode"], 2);
    EXPECT_EQ(single[3]["json"]["sheet_type"], "순서_Normal_실모");
    EXPECT_FALSE(single[3]["json"]["option"].contains("순서mode"));
}

TEST_F(MocktestStandinTest, ParaphraseReplacesThePassageOnlyWhereTheTypeAllowsIt) {
    const QString path = make_workbook(2);
    ojson sel = manual_selection({"P1", "P2"}, {"추론_Hard", "순서_Normal"});
    // Paraphrase is turned on for both storage keys. Only the inference row's passage is replaced,
    // so the order type must not take a paraphrase even when asked.
    for (const char* sk : {"추론", "순서"}) sel["transformation_settings"][sk]["paraphrase_enabled"] = true;
    BatchProcessor bp(5);
    run_manual(path, sel, &bp);
    auto wb = xlsx::Workbook::open(path, {true});
    auto& s = wb->sheet("실전모의고사 1회");
    EXPECT_TRUE(s.text(1, 2).startsWith("[paraphrased] ")) << s.text(1, 2).toStdString();
    EXPECT_EQ(s.text(2, 2), "Students in Seoul read many books. Reading helps them think. Their teachers suggest new titles every week. Parents often read with them at night. Passage 2.");
}

TEST_F(MocktestStandinTest, StopDuringASliceWritesItAndSendsNoMore) {
    const QString path = make_workbook(4);
    QStringList titles{"P1", "P2", "P3", "P4"};
    QStringList types{"동형문제_Normal", "순서_Normal", "순서_Normal", "순서_Normal"};
    mocktest::HandOffRows rows;
    // P1 is a same-form row with a sample. The held reply gives it "[Passage]\nx", which lacks the
    // other sections, while P2 gets a full order question.
    rows.copy_question_contents = j({{"1", "[Passage]\ns\n[Question]\nq\n[Answer]\n②\n[Explanation]\ne"}});
    server.configure({{"mocktest", {{"no_explanation_titles", {"P1"}}}}});
    server.script("/process_batch", StandinReply::json(200, {{"results", {
        {{"title", "P1"}, {"result", "[Passage]\nx"}, {"status", "success"}},
        {{"title", "P2"}, {"result", "[P2] 순서 문제\n(A) a\n(B) b\n(C) c\n① (A)-(C)-(B)\nAnswer: ①\nExplanation: e"}, {"status", "success"}}}}}).until_released());
    Lines lines;
    // Slices of two, so the held first post carries P1 and P2, and P3 and P4 are not yet sent.
    BatchProcessor bp(2);
    // STOP once the slice is asked, its reply still on the way; then the reply comes
    std::thread stopper([this] {
        testing_support::wait_until([this] { return !server.requests("/process_batch").empty(); },
                                    testing_support::kPatienceMs, testing_support::Events::Hold);
        state::abort_flag = true;
        server.release();
    });
    run_manual(path, manual_selection(titles, types, rows), &bp);
    // Joined before any check so the thread has set the flag and released the reply, and so it
    // never outlives the fixture it captures.
    stopper.join();
    EXPECT_EQ(server.requests("/process_batch").size(), 1u);
    EXPECT_TRUE(server.requests("/process_passage").empty());  // the retry list was dropped
    auto wb = xlsx::Workbook::open(path, {true});
    auto& s = wb->sheet("실전모의고사 1회");
    // The answered slice is still written (row 2 filled), while row 3 from the unsent slice stays
    // empty.
    EXPECT_FALSE(s.text(2, 3).isEmpty());
    EXPECT_TRUE(s.text(3, 3).isEmpty());
    EXPECT_EQ(lines.count("\n★실전모의고사 출제가 중단되었습니다.★\n\n중단된 실전모의고사는 자동으로 이어서 출제되지 않습니다. 메인창에서 "
                          "개별 문항을 더블클릭 후 '문제 재출제' 버튼을 눌러서 개별적으로 재출제하세요."),
              1);
    // After a stop the run control's progress total is back to zero.
    EXPECT_EQ(control.progress().total(), 0);
}

// A same-form row needs a sample. Without copy_question_contents the run shows an info box and
// generates nothing, and the abort flag stays false because this is not an abort.
TEST_F(MocktestStandinTest, SameFormRowWithoutAnySampleStopsBeforeGenerating) {
    const QString path = make_workbook(1);
    Lines lines;
    run_manual(path, manual_selection({"P1"}, {"동형문제_Normal"}));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("info|Info|동형문제 샘플이 제작되지 않았습니다.")) << boxes[0].toStdString();
    // Passes either when nothing at all was requested or when only non-passage paths were hit.
    EXPECT_TRUE(server.requests().empty() || server.requests("/process_passage").empty());
    EXPECT_FALSE(state::작업중단flag.load());
    auto wb = xlsx::Workbook::open(path, {true});
    // The exam sheet with its keys is already on disk even though no item was generated.
    EXPECT_EQ(wb->sheet("실전모의고사 1회").text(1, 1), "P1 // 동형문제_Normal");  // saved before generation
    EXPECT_EQ(lines.count("실전모의고사 출제 완료."), 0);
}

TEST_F(MocktestStandinTest, RowsWithCountersFindTheTextMarkedForTheirPassage) {
    const QString path = make_workbook(2);
    // The marked text is stored under the plain key. Rows titled "P1 (1)" and "P1 (2)" must both
    // find it with their counter removed, while P2 falls back to its queue passage.
    manual_edited_texts().set("P1 // 빈칸추론_Normal", "Marked [[by hand]] passage.");
    run_manual(path, manual_selection({"P1 (1)", "P1 (2)", "P2"}, {"빈칸추론_Normal", "빈칸추론_Normal", "빈칸추론_Normal"}));
    const auto sent = server.requests("/process_passage");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["json"]["passage"], "Marked [[by hand]] passage.");
    EXPECT_EQ(sent[1]["json"]["passage"], "Marked [[by hand]] passage.");
    EXPECT_EQ(sent[2]["json"]["passage"], "Students in Seoul read many books. Reading helps them think. Their teachers suggest new titles every week. Parents often read with them at night. Passage 2.");
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(wb->sheet("실전모의고사 1회").text(2, 2), "Marked [[by hand]] passage.");
    EXPECT_EQ(wb->sheet("실전모의고사 1회").text(2, 1), "P1 (2) // 빈칸추론_Normal");
    // The edited-text store is emptied when the exam completes, so it cannot leak into a later
    // run.
    EXPECT_TRUE(manual_edited_texts().all().isEmpty());  // emptied when the exam completes
}

TEST_F(MocktestStandinTest, APremadeReplyWritesOnlyItsSections) {
    const QString path = make_workbook(1);
    // With premadedata_flag true, the result is read as labelled sections. Only the C and E
    // sections are present, so column D stays empty instead of being filled from the text.
    server.script("/process_passage", StandinReply::json(200, {{"result", "ColumnCdata:\n미리 만든 문제\nColumnEdata:\n미리 만든 해설"},
                                                               {"premadedata_flag", true}}));
    run_manual(path, manual_selection({"P1"}, {"빈칸추론_Normal"}));
    auto wb = xlsx::Workbook::open(path, {true});
    auto& s = wb->sheet("실전모의고사 1회");
    EXPECT_EQ(s.text(1, 3), "미리 만든 문제");
    EXPECT_EQ(s.text(1, 4), "");
    EXPECT_EQ(s.text(1, 5), "미리 만든 해설");
}

TEST_F(MocktestStandinTest, AnAnswerFlaggedUnusableIsTriedThreeTimes) {
    const QString path = make_workbook(1);
    // The server marks every answer for P1 unusable, so all three tries fail and the last error
    // text goes into the log line.
    server.configure({{"mocktest", {{"unusable_titles", {"P1"}}}}});
    Lines lines;
    run_manual(path, manual_selection({"P1"}, {"주제_Normal"}));
    EXPECT_EQ(server.requests("/process_passage").size(), 3u);
    EXPECT_EQ(lines.count("1행-P1: GPT가 문제를 제대로 출제하지 못하여 에러가 발생했습니다. (마지막 오류: Server flagged the "
                          "response as unusable ('cannot be used in worksheets').)"),
              1);
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(wb->sheet("실전모의고사 1회").text(1, 3), mocktest::parse_mock_result("Error", "주제_Normal").value(0));
}

// Another program saves the workbook while the exam's items are out: over the exam sheet as
// the run saved it, or an older copy without it put back. The run reads the file again: its
// exam sheet comes back whole with every item, beside the other program's sheet.
TEST_F(MocktestStandinTest, AWorkbookSavedOverDuringTheExamKeepsTheExamAndTheOtherSheet) {
    // Loads argv[2] (the live file or the copy taken before the run), adds a memo sheet and
    // replaces argv[1] through a temporary file and os.replace. The run therefore finds a whole
    // workbook, never a half-written one.
    const QString save_over = QStringLiteral(
        "import os, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[2])\n"
        "wb.create_sheet('메모')['A1'] = '다른 프로그램'\n"
        "tmp = sys.argv[1] + '.other.xlsx'\n"
        "wb.save(tmp)\n"
        "os.replace(tmp, sys.argv[1])\n");
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older copy put back" : "saved over the exam sheet");
        const QString path = make_workbook(3);
        const QString before_run = path + QStringLiteral(".before.xlsx");
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(before_run);
        ASSERT_TRUE(QFile::copy(path, before_run));
        int requests = 0;
        // Fires only before the second request, after the first item is out. When older is true
        // the file put back lacks the exam sheet entirely.
        before_fetch = [&](const generation::PassageRequest&) {
            if (++requests != 2) return;
            const auto done = testing_support::run_python(save_over, {path, older ? before_run : path});
            EXPECT_EQ(done.exit_code, 0) << done.err.constData();
        };
        Lines lines;
        run_automatic(path, auto_selection(3, j({{"빈칸추론", "3"}})));
        // The hook captures loop locals by reference, so it is cleared before they go out of
        // scope.
        before_fetch = nullptr;
        EXPECT_EQ(requests, 3);
        EXPECT_EQ(lines.count("실전모의고사 출제 완료."), 1);
        const auto py = testing_support::run_python(
            "import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb['실전모의고사 1회']\n"
            "print(wb['메모']['A1'].value, ws.max_row, all(ws.cell(r, c).value for r in (1, 2, 3) for c in (1, 2, 3, 4)))\n",
            {path});
        // Expected output: the memo's A1 text, three exam rows, and columns A to D filled in each.
        EXPECT_EQ(py.out.trimmed(), "다른 프로그램 3 True") << py.err.toStdString();
    }
}

// Another program inserts two blank rows above the exam while its items are out (each key
// twice: a hand-composed exam may ask one passage for one type twice): every later item
// finds its own row again by its key and its place among the rows of that key, none writes
// over another's, and no row is left without its result.
TEST_F(MocktestStandinTest, ItemsFindTheirRowsByTheirKeysAfterAnotherProgramMovedThem) {
    const QString path = make_workbook(2);
    int requests = 0;
    before_fetch = [&](const generation::PassageRequest&) {
        if (++requests != 2) return;
        const auto done = testing_support::run_python(
            "import os, sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
            "wb['실전모의고사 1회'].insert_rows(1, 2)\nwb.save(sys.argv[1] + '.other')\n"
            "os.replace(sys.argv[1] + '.other', sys.argv[1])\n",
            {path});
        EXPECT_EQ(done.exit_code, 0) << done.err.constData();
    };
    Lines lines;
    run_manual(path, manual_selection({"P1", "P2", "P1", "P2"}, {"빈칸추론_Normal", "순서_Normal", "빈칸추론_Normal",
                                                                "순서_Normal"}));
    before_fetch = nullptr;
    EXPECT_EQ(requests, 4);
    EXPECT_EQ(lines.count("실전모의고사 출제 완료."), 1);
    const auto py = testing_support::run_python(
        "import json, openpyxl, sys\nws = openpyxl.load_workbook(sys.argv[1])['실전모의고사 1회']\n"
        "print(json.dumps([[c.value for c in r[:3]] for r in ws.iter_rows(max_col=3)], ensure_ascii=False))\n",
        {path});
    ASSERT_EQ(py.exit_code, 0) << py.err.constData();
    const ojson rows = ojson::parse(py.out.toStdString());
    ASSERT_EQ(rows.size(), 6u) << rows.dump();
    // The inserted rows stay blank: no item was written into them.
    EXPECT_EQ(rows[0], ojson::parse("[null, null, null]"));
    EXPECT_EQ(rows[1], ojson::parse("[null, null, null]"));
    std::multiset<std::string> keys;
    // Indices 2 to 5 are sheet rows 3 to 6, where the four items now sit.
    for (size_t r = 2; r < 6; ++r) {
        ASSERT_TRUE(rows[r][0].is_string()) << rows.dump();
        keys.insert(rows[r][0].get<std::string>());
        EXPECT_TRUE(rows[r][2].is_string() && !rows[r][2].get<std::string>().empty()) << "row " << r + 1;
    }
    EXPECT_EQ(keys, (std::multiset<std::string>{"P1 // 빈칸추론_Normal", "P1 // 빈칸추론_Normal", "P2 // 순서_Normal",
                                                "P2 // 순서_Normal"}));
}

// The workbook cut short while the exam's items are out: the exam and every item go to the
// recovery copy, and the log says so before the run's end.
TEST_F(MocktestStandinTest, AnExamWhoseWorkbookCannotBeWrittenKeepsItsItemsInTheRecoveryCopy) {
    // The sleeper is replaced with a no-op so any waits project_workbook makes return at once. It
    // is restored with an empty function after the run.
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    const QString path = make_workbook(3);
    int requests = 0;
    before_fetch = [&](const generation::PassageRequest&) {
        if (++requests == 2) {
            // Halving the file before the second request leaves an unreadable workbook, so items 2
            // and 3 cannot be saved into it. That makes the "2개" in the log line, while the
            // recovery copy holds all three.
            ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() / 2));
        }
    };
    Lines lines;
    run_automatic(path, auto_selection(3, j({{"빈칸추론", "3"}})));
    before_fetch = nullptr;
    project_workbook::set_sleeper_for_tests({});
    // Exactly one recovery copy must appear in the home directory, named after the workbook's base
    // name.
    const QStringList copies = QDir(home.path()).entryList({"mock_출제결과_복구본_*.xlsx"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << lines.messages().join("\n").toStdString();
    const QString copy = QDir(home.path()).filePath(copies[0]);
    EXPECT_EQ(lines.count("⚠️ 출제 결과 2개를 엑셀 파일에 저장하지 못했습니다. 모든 출제 결과는 복구 파일에 있습니다. "
                          "(복구 파일 경로: " + copy + ")"),
              1)
        << lines.messages().join("\n").toStdString();
    const auto py = testing_support::run_python(
        "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1])['실전모의고사 1회']\n"
        "print(ws.max_row, all(ws.cell(r, c).value for r in (1, 2, 3) for c in (1, 2, 3, 4)))\n",
        {copy});
    EXPECT_EQ(py.out.trimmed(), "3 True") << py.err.toStdString();
}

// A slice whose save reaches no file (the disk full, no recovery copy either): the slice's
// error line and no success line; the end of the log counts the results in no file.
TEST_F(MocktestStandinTest, ASliceSavedIntoNoFileIsAnErrorAndNoSuccess) {
    // Four items in slices of two make two posts. The disk is filled just before the second, so
    // only the second slice's save has no file to go to.
    const QString path = make_workbook(4);
    int posts = 0;
    testing_support::FullDisk disk;
    before_post = [&] {
        if (++posts == 2) disk.fill(1024);
    };
    Lines lines;
    BatchProcessor bp(2);
    run_automatic(path, auto_selection(4, j({{"빈칸추론", "4"}})), &bp);
    // The disk is lifted before any check so the rest of the test and TearDown can write again.
    disk.lift();
    before_post = nullptr;
    const QStringList all = lines.messages();
    // the first slice's success line alone
    EXPECT_EQ(all.filter(QStringLiteral("⚡ 배속 처리 완료")).join(" | ").toStdString(), "⚡ 배속 처리 완료: 2/2개 성공")
        << all.join("\n").toStdString();
    // Exactly one error line for the failed slice, ending with the note that its results are in no
    // file yet.
    const QStringList failed = all.filter(QStringLiteral("배속 모드 처리 오류: 엑셀 파일을 저장하지 못했습니다: "));
    ASSERT_EQ(failed.size(), 1) << all.join("\n").toStdString();
    EXPECT_TRUE(failed[0].endsWith(QStringLiteral(" (이 배치의 결과는 아직 어느 파일에도 저장하지 못했습니다)"))) << failed[0].toStdString();
    // The closing count, 2, is the second slice's two results, which reached neither the workbook
    // nor a recovery copy.
    EXPECT_EQ(lines.count("⚠️ 출제 결과 2개를 엑셀 파일에도 복구 파일에도 저장하지 못했습니다. (파일 경로: " + path + ")"), 1);
}

// Column A of an item's row takes the item's key cleaned of the characters a workbook cannot
// hold, whatever the exam sheet held.
TEST_F(MocktestStandinTest, AnItemsRowTakesItsKeyCleaned) {
    const QString path = make_workbook(1);
    mocktest::HandOffRows rows;
    // "P1\x0b" has no space, so original_waiting is given here or it would keep the control
    // character.
    rows.original_waiting = QStringList{"P1"};
    run_manual(path, manual_selection({QStringLiteral("P1\x0b")}, {"빈칸추론_Normal"}, rows));
    auto wb = xlsx::Workbook::open(path, {true});
    const xlsx::Sheet& s = wb->sheet("실전모의고사 1회");
    // The vertical tab is dropped from the key written to column A.
    EXPECT_EQ(s.text(1, 1), "P1 // 빈칸추론_Normal");
    EXPECT_FALSE(s.text(1, 3).trimmed().isEmpty());
}

// Another program writes a question into an item's row while the exam's items are out: the
// run reads the workbook again at its next save and, as the row rule says, leaves that row
// as it is. The item is not written, not logged as done and not counted as made, on both
// roads.
TEST_F(MocktestStandinTest, ARowAnotherProgramFilledIsLeftAndNotCountedAsMade) {
    const QString fill_row_2 = QStringLiteral(
        "import os, sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
        "wb['실전모의고사 1회']['C2'] = '다른 프로그램의 문제'\nwb.save(sys.argv[1] + '.other')\n"
        "os.replace(sys.argv[1] + '.other', sys.argv[1])\n");
    // The same case runs one by one (no processor) and in slices of one; both roads must leave the
    // filled row alone.
    for (const bool batches : {false, true}) {
        SCOPED_TRACE(batches ? "in slices of one" : "one by one");
        const QString path = make_workbook(2);
        // before the first request: the first item's save reads the file again
        int requests = 0;
        // Counts every request but edits the file only before the first, so row 2 is filled before
        // P1's result is saved. When P2 is later saved, the reread finds row 2 taken.
        auto other_program = [&] {
            if (++requests != 1) return;
            const auto done = testing_support::run_python(fill_row_2, {path});
            EXPECT_EQ(done.exit_code, 0) << done.err.constData();
        };
        if (batches)
            before_post = other_program;
        else
            before_fetch = [&](const generation::PassageRequest&) { other_program(); };
        Lines lines;
        BatchProcessor bp(1);
        run_manual(path, manual_selection({"P1", "P2"}, {"빈칸추론_Normal", "순서_Normal"}), batches ? &bp : nullptr);
        before_fetch = nullptr;
        before_post = nullptr;
        const QStringList all = lines.messages();
        // Both items are still requested; only the write of P2 is skipped.
        EXPECT_EQ(requests, 2);
        EXPECT_EQ(lines.count("완료!"), 1) << all.join("\n").toStdString();
        EXPECT_EQ(lines.count("●실전모의고사 1회 - 2행 - 이미 문제가 있는 행이라 결과를 저장하지 않습니다(P2)"), 1)
            << all.join("\n").toStdString();
        if (batches) {
            // In slices of one, P2's slice reports 0/1 because its result was not written.
            EXPECT_EQ(all.filter(QStringLiteral("⚡ 배속 처리 완료")).join(" | ").toStdString(),
                      "⚡ 배속 처리 완료: 1/1개 성공 | ⚡ 배속 처리 완료: 0/1개 성공");
        }
        EXPECT_EQ(lines.count("실전모의고사 출제 완료."), 1);
        const auto py = testing_support::run_python(
            "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1])['실전모의고사 1회']\n"
            "print(bool(ws['C1'].value), ws['C2'].value, ws['D2'].value)\n",
            {path});
        // Row 2 keeps the other program's question in C, and its D stays empty.
        EXPECT_EQ(py.out.trimmed().toStdString(), "True 다른 프로그램의 문제 None") << py.err.toStdString();
    }
}

// An exam that asks one passage twice for one type, its rows not titled apart, the first
// row's passage empty (the queue holds none for it; the composer gave the second row its
// text): the first row is no item, and the second row's result goes into the second row.
TEST_F(MocktestStandinTest, ARepeatedKeyWhoseFirstRowHasNoTextFillsItsOwnRow) {
    const QString path = make_workbook(1);
    {
        auto wb = xlsx::Workbook::open(path);
        // With queue row 1 empty, the first P1 row has no passage, and edited_passages keyed "2"
        // gives only the second row its text.
        wb->sheet("대기열").clear_cell(1, 2);
        wb->save();
    }
    mocktest::HandOffRows rows;
    rows.edited_passages = j({{"2", j({{"passage_id", "P1"}, {"text", "An edited passage for the second question."}})}});
    Lines lines;
    run_manual(path, manual_selection({"P1", "P1"}, {"빈칸추론_Normal", "빈칸추론_Normal"}, rows));
    // Only one request is sent: the first row is not an item, so the single result must land in
    // row 2 and not in the first row with the same key.
    EXPECT_EQ(server.requests("/process_passage").size(), 1u);
    EXPECT_EQ(lines.count("실전모의고사 출제 완료."), 1);
    const auto py = testing_support::run_python(
        "import json, openpyxl, sys\nws = openpyxl.load_workbook(sys.argv[1])['실전모의고사 1회']\n"
        "print(json.dumps([[bool(c.value) for c in r[:3]] for r in ws.iter_rows(max_col=3)]))\n"
        "print(ws['B2'].value)\n",
        {path});
    ASSERT_EQ(py.exit_code, 0) << py.err.constData();
    EXPECT_EQ(py.out.trimmed().toStdString(),
              "[[true, false, false], [true, true, true]]\nAn edited passage for the second question.");
}
