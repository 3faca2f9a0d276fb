// The review window's server actions driven through the window (offscreen) against the
// stand-in server over real HTTP: "문제 재출제" with its checks, mock rows, retries,
// premade and paraphrased replies, local quizzes and the translation step; "해설 재시도";
// "추가선지 제작"; the busy refusal, the row put back without a result, and a window closed
// while its request is on the way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <mutex>

#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "generation/generation_client.h"
#include "generation/process_result_from_flask.h"
#include "generation/run_state.h"
#include "make_questions/make_questions_state.h"
#include "platform/log.h"
#include "platform/sleeper.h"
#include "platform/xlsx/workbook.h"
#include "review/review_host_frame.h"
#include "review/review_state.h"
#include "review/review_window.h"
#include "review/server_action_rules.h"
#include "review/server_actions.h"
#include "review/server_actions_frame.h"
#include "core/copyquestion.h"
#include "shell/main_frame.h"
#include "support/run_fakes.h"
#include "support/standin.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/frame_parts.h"
#include "support_ui/review_frame_fixture.h"

using namespace review;
using testing_support::StandinReply;
using testing_support::StandinServer;
using json = nlohmann::json;

namespace {

using testing_support::words;

// A word table of the synonym quiz, long enough for the word limits.
QString word_table() {
    // A markdown table: a header, a separator and six rows. Each row holds one word with four
    // synonyms and four antonyms.
    QStringList lines{"| 단어 | 뜻 | 동의어 | 반의어 |", "|---|---|---|---|"};
    for (int i = 0; i < 6; ++i)
        lines << QStringLiteral("| change%1 | 바꾸다 | alter, modify, vary, shift | keep, hold, stay, remain |").arg(i);
    return lines.join('\n');
}

// A well-formed topic question: id, stem, passage, five choices, an "Answer:" line and an
// analysis. Several tests use it as the good reply.
const QString kTopic = QStringLiteral("[P1] 다음 글의 주제로 가장 적절한 것은?\nThe text.\n① a\n② b\n③ c\n④ d\n⑤ e\nAnswer: ②\n"
                                      "1. Option Analysis: ②가 글의 주제이다.");

// Delegates to the frame's host, with the account exempt from the word limits.
class ExemptHost : public ServerActionHost {
public:
    // Each override shown forwards to the frame's own host, except word_limit_exempt, which always
    // returns true.
    explicit ExemptHost(std::shared_ptr<ServerActionHost> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<RunState> run() const override { return inner_->run(); }
    QString username() const override { return inner_->username(); }
    bool word_limit_exempt() const override { return true; }
    QString selected_ai() const override { return inner_->selected_ai(); }
    void set_existing_prompt(const QString& p) override { inner_->set_existing_prompt(p); }
    QString sheet_selector() const override { return inner_->sheet_selector(); }
    void end_busy() override { inner_->end_busy(); }
    void refresh_sheet_selector() override { inner_->refresh_sheet_selector(); }
    void show_box(const QString& k, const QString& t, const QString& x) override { inner_->show_box(k, t, x); }
    QString workbook_path() const override { return inner_->workbook_path(); }
    void workbook_saved(const QString& p, const file_version::Written& w) override { inner_->workbook_saved(p, w); }

private:
    std::shared_ptr<ServerActionHost> inner_;
};

class ServerActionsTest : public testing_support::ReviewFrameTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << server.output().toStdString();
        env = std::make_unique<StandinServer::EnvScope>(server.point_program_here());
        // Values are reset before the frame opens, so flags left by an earlier test cannot reach
        // this one.
        state::reset_values();
        // The callback records the frame and installs the client while the frame is being set up.
        open_frame({}, [this](MainFrame& f) {
            frame = &f;
            install_client();
        });
        // closing a window that holds a server result asks to save: the tests close without
        fx->answers.yes_no_cancel = prompts::Reply::No;
    }
    void TearDown() override {
        // Any action still running finishes before the base tear-down destroys the frame.
        settle();
        ReviewFrameTest::TearDown();
        state::reset_values();
    }

    void install_client() {
        // A client signed in as "teacher" with token "tok", sharing the fixture's FakeSleeper.
        frame->run().install(std::make_unique<generation::GenerationClient>(
                                 testing_support::signed_in_as("teacher", "tok", {}), nullptr, nullptr, sleeper),
                             nullptr);
    }

    // 주제_Normal row 1 as the workbook holds it, nothing marked unsaved.
    static void expect_row_as_made(ReviewWindow* w) {
        // These are the 주제_Normal row 1 values from make_workbook.
        EXPECT_EQ(w->text(Box::Question), "원래 문제");
        EXPECT_EQ(w->text(Box::Answer), "②");
        EXPECT_EQ(w->text(Box::Explanation), "원래 해설");
        EXPECT_FALSE(state::unsaved_changes_edit);
    }

    QString workbook_path() const { return QDir(home.path()).filePath("수업.xlsx"); }
    // The workbook of the tests; `with_translation_sheet` adds 한글해석 with a gap in A.
    void make_workbook(bool with_translation_sheet = false) {
        // 주제_Normal rows 2 to 5 hold 49, 50, 800 and 801 words to test both word-limit edges. The
        // two 어휘3단계_Hard rows carry one and two <...> marks. The 요약_Normal passage ends in a
        // Summary line.
        testing_support::SheetRows rows;
        rows.row("대기열", 1, {"P1", words(60)})
            .row("주제_Normal", 1, {"P1", words(60), "원래 문제", "②", "원래 해설"})
            .row("주제_Normal", 2, {"P49", words(49)})
            .row("주제_Normal", 3, {"P50", words(50)})
            .row("주제_Normal", 4, {"P800", words(800)})
            .row("주제_Normal", 5, {"P801", words(801)})
            .row("빈칸추론_Normal", 1, {"P1", words(60), "빈칸 문제", "④", "빈칸 해설"})
            .row("내용일치_Normal", 1, {"P1", words(60), "일치 문제", "(1) T", "일치 해설"})
            .row("어휘3단계_Hard", 1, {"P1", words(60) + " <big>", "Q", "A", "E"})
            .row("어휘3단계_Hard", 2, {"P2", words(60) + " <big> <fast>", "Q", "A", "E"})
            .row("실전모의고사 1회", 1, {"M1 // 빈칸추론_Hard", words(60), "Q", "①", "E"})
            .row("실전모의고사 1회", 2, {"M1 // 내용일치_Normal", words(60), "Q", "①", "E"})
            .row("영작1_Normal", 1, {"P1", words(60), "Q", "해설참조", "E"})
            .row("동반의어문제1_Normal", 1, {"P1", word_table(), "Q", "A", "E"})
            .row("한줄해석연습", 1, {"P1", words(60, "line"), "Q", "A", "E"})
            .row("동형문제 2회", 1, {"P1", words(60), "원래 동형", "③", "동형 해설"})
            .row("요약_Normal", 1, {"P1", words(60) + "\nSummary: [[first]] and [[second]].", "Q", "A", "E"});
        // The optional 한글해석 sheet leaves row 2 without an id, between P0 and P9.
        if (with_translation_sheet) {
            rows.row("한글해석", 1, {"P0", "other passage", "다른 번역"})
                .row("한글해석", 2, {"", "", ""})
                .row("한글해석", 3, {"P9", "other passage", "또 다른 번역"});
        }
        rows.save_as(workbook_path());
    }

    // The workbook is created only when no file exists, so a make_workbook(true) called first is
    // kept. Any open window is closed before the next double click.
    ReviewWindow* open_on(const QString& sheet, int row) {
        if (frame->document().path().isEmpty()) {
            if (!QFile::exists(workbook_path())) make_workbook();
            frame->load_file(workbook_path());
        }
        if (ReviewWindow* open = popup()) {
            open->close();
            QApplication::processEvents();
        }
        select_sheet(sheet);
        // A sheet that fails to load gives nullptr, so the caller's ASSERT_NE reports it.
        if (frame->document().treeview_loaded_sheet() != sheet) return nullptr;
        return double_click(row);
    }
    // Runs the event loop until the action has ended (its last step done on the UI thread).
    bool settle(int timeout_ms = testing_support::kPatienceMs) {
        // Each pass processes events for at most 20 ms. The loop is done once the frame is gone or
        // neither server_action_running nor processing_flag is set. It returns false after
        // timeout_ms.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeout_ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!frame || (!frame->review().server_action_running && !state::processing_flag)) {
                // One more round delivers events posted by the action's last step.
                QApplication::processEvents();
                return true;
            }
            // The short sleep gives the worker and server threads time between passes.
            QThread::msleep(5);
        }
        return false;
    }
    // click() on a disabled QPushButton does nothing, so enablement is asserted first. A disabled
    // button then fails the test instead of silently sending nothing.
    void click(ReviewWindow* w, Button b) {
        ASSERT_TRUE(w->button(b)->isEnabled()) << int(b);
        w->button(b)->click();
    }
    QStringList lines() { return fx->log.messages(); }
    bool logged(const QString& line) { return lines().contains(line); }
    json requests(const char* route) { return server.requests(route); }
    // The request's "json" body field is read as text. A missing field gives an empty string.
    QString sent(const json& request, const char* field) {
        return QString::fromStdString(request["json"].value(field, std::string()));
    }

    StandinServer server;
    std::unique_ptr<StandinServer::EnvScope> env;
    std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>();
};

}  // namespace

// ---- "문제 재출제" --------------------------------------------------------------------------

TEST_F(ServerActionsTest, WordLimitsRefuseWithTheFocusOnThePassageAndSendTheEdges) {
    // An empty refusal means the request was sent with no box.
    struct Case {
        int row;
        QString refusal;  // empty: sent
    };
    // Rows 1 to 4 hold 49, 50, 800 and 801 words. 49 and 801 are refused, while 50 and 800 are
    // sent, so sent_count ends at 2.
    const Case cases[] = {
        {1, QStringLiteral("warning|경고|지문이 너무 짧습니다 (현재 49단어, 50단어 이상 필요)")},
        {2, ""},
        {3, ""},
        {4, QStringLiteral("warning|경고|지문이 너무 깁니다 (현재 801단어, 800단어 미만 필요)")},
    };
    int sent_count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ReviewWindow* w = open_on("주제_Normal", c.row);
        ASSERT_NE(w, nullptr);
        boxes.clear();
        // Focus starts on Question, so the refusal's move to Passage can be seen.
        w->focus_box(Box::Question);
        click(w, Button::Regenerate);
        ASSERT_TRUE(settle());
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
            ++sent_count;
            continue;
        }
        EXPECT_EQ(boxes, QStringList{c.refusal});
        EXPECT_TRUE(w->box(Box::Passage)->hasFocus());
        // A refusal selects the whole passage: the anchor is at 0 and the position at its length.
        EXPECT_EQ(w->cursor(Box::Passage).anchor, 0);
        EXPECT_EQ(w->cursor(Box::Passage).position, w->text(Box::Passage).size());
        // These rows have no question, and a refusal leaves the box empty.
        EXPECT_EQ(w->text(Box::Question), "");  // nothing changed
    }
    EXPECT_EQ(requests("/process_passage").size(), size_t(sent_count));

    // an exempt account is never refused for length
    install_server_actions(std::make_shared<ExemptHost>(make_frame_server_action_host(*frame)), frame->owners().review);
    ReviewWindow* w = open_on("주제_Normal", 1);
    ASSERT_NE(w, nullptr);
    boxes.clear();
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(requests("/process_passage").size(), size_t(sent_count + 1));
}

TEST_F(ServerActionsTest, Vocabulary3HardNeedsTwoAnswerMarks) {
    // Row 0's passage marks only <big>, so no request starts and processing_flag stays off.
    ReviewWindow* w = open_on("어휘3단계_Hard", 0);
    ASSERT_NE(w, nullptr);
    click(w, Button::Regenerate);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("warning|Warning|어휘3단계_Hard 유형으로 수동출제를 하려면 '지문'에서 "
                                                "정답(반의어)으로 출제할 단어를 2개 이상 < >로 표시해야 합니다.")});
    EXPECT_FALSE(state::processing_flag);
    // Row 1 marks <big> and <fast>. That is two marks, so the row is sent with its sheet and id.
    w = open_on("어휘3단계_Hard", 1);
    ASSERT_NE(w, nullptr);
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    const json seen = requests("/process_passage");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(sent(seen[0], "sheet_type"), "어휘3단계_Hard");
    EXPECT_EQ(sent(seen[0], "title"), "P2");
}

TEST_F(ServerActionsTest, ANewQuestionFillsTheBoxesAndEndsTheBusyState) {
    ReviewWindow* w = open_on("주제_Normal", 0);
    ASSERT_NE(w, nullptr);
    // the reply waits until the test has looked at the window while the request is on the way
    server.script("/process_passage", StandinReply::json(200, {{"result", kTopic.toStdString()}}).until_released());
    // A stale prompt shows that a finished action reloads it, here to "".
    frame->make_questions().existing_prompt = "stale";
    click(w, Button::Regenerate);
    // the busy look while the request is on the way
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->text(Box::Question) == kRegeneratingText; }, testing_support::kPatienceMs));
    EXPECT_EQ(w->text(Box::Answer), "");
    EXPECT_EQ(w->text(Box::Explanation), "");
    EXPECT_FALSE(w->box(Box::Passage)->isEnabled());
    EXPECT_FALSE(w->id_field()->isEnabled());
    EXPECT_FALSE(w->button(Button::NextRow)->isEnabled());
    EXPECT_TRUE(state::processing_flag);
    ASSERT_TRUE(server.release());
    ASSERT_TRUE(settle());

    // The expected boxes come from the same parser the window uses for a plain question.
    const ResultParts parts = result가공_문제만(kTopic);
    EXPECT_EQ(w->text(Box::Question), parts[0]);
    EXPECT_EQ(w->text(Box::Answer), parts[1]);
    EXPECT_EQ(w->text(Box::Explanation), parts[2]);
    EXPECT_TRUE(w->box(Box::Passage)->isEnabled());
    EXPECT_TRUE(w->button(Button::NextRow)->isEnabled());
    // After a new question, focus moves to the question box and the row is marked unsaved.
    EXPECT_TRUE(w->box(Box::Question)->hasFocus());
    EXPECT_TRUE(state::unsaved_changes_edit);
    EXPECT_FALSE(testing_support::parts(frame).abort_button->isEnabled());
    EXPECT_TRUE(logged("●주제_Normal - P1 출제중"));
    EXPECT_TRUE(logged("재출제 작업 완료."));
    EXPECT_EQ(frame->make_questions().existing_prompt, "");  // refreshed from the prompt file
    // collected_data now holds only the current paraphrase settings
    const json data = frame->run().collected_data();
    // After the action, collected_data holds exactly one key.
    EXPECT_EQ(data.size(), 1u);
    EXPECT_TRUE(data.contains("transformation_settings"));
    const json seen = requests("/process_passage");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(sent(seen[0], "passage"), words(60));
}

TEST_F(ServerActionsTest, MockRowsSendTheirMenusAndParseAsMockRows) {
    ReviewWindow* w = open_on("실전모의고사 1회", 0);
    ASSERT_NE(w, nullptr);
    // The flag is raised first, to show that a new question clears it.
    frame->review().실모유형변경flag = true;
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    json seen = requests("/process_passage");
    ASSERT_EQ(seen.size(), 1u);
    // The sheet type is built from the menus ("빈칸추론" and "Hard"). The title is the id before " //
    // ".
    EXPECT_EQ(sent(seen[0], "sheet_type"), "빈칸추론_Hard");
    EXPECT_EQ(sent(seen[0], "title"), "M1");
    EXPECT_FALSE(frame->review().실모유형변경flag);  // a new question clears it

    const QString verdicts = QStringLiteral("Questions:\n다음 글의 내용과 일치하면 T, 일치하지 않으면 F를 쓰시오.\n(1) A change. ❮ T / F ❯\n"
                                            "Answers:\n(1) True. 변화를 설명한다.");
    server.script("/process_passage", StandinReply::json(200, {{"result", verdicts.toStdString()}}));
    w = open_on("실전모의고사 1회", 1);
    ASSERT_NE(w, nullptr);
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    seen = requests("/process_passage");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(sent(seen[1], "sheet_type"), "내용일치_Normal");
    const ResultParts mock = result가공_내용일치_실모(verdicts);
    // The mock parser and the plain 내용일치 parser must give different questions for this reply.
    // Otherwise the next check could not tell them apart.
    ASSERT_NE(mock[0], result가공_내용일치(verdicts)[0]);
    EXPECT_EQ(w->text(Box::Question), mock[0]);
    EXPECT_EQ(w->text(Box::Answer), mock[1]);
}

TEST_F(ServerActionsTest, ThreeErrorRepliesAreLoggedAndGiveError) {
    ReviewWindow* w = open_on("주제_Normal", 0);
    ASSERT_NE(w, nullptr);
    // Three "Error" results use up the retries. The row then keeps "Error" as a real result, and
    // 해설 재시도 turns off.
    server.script("/process_passage", StandinReply::json(200, {{"result", "Error"}}).repeat(3));
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests("/process_passage").size(), 3u);
    EXPECT_TRUE(logged("P1: AI가 올바른 형식의 문제를 생성하지 못했습니다 (3회 시도). 해당 유형의 '문제' 칸에 'Error'가 "
                       "표시되어 있으며, 문제를 더블클릭 후 '문제 재출제'를 클릭하여 다시 출제하세요."))
        << lines().join("\n").toStdString();
    EXPECT_EQ(w->text(Box::Question), "Error");
    EXPECT_FALSE(w->button(Button::Reexplain)->isEnabled());
    EXPECT_TRUE(state::unsaved_changes_edit);  // a real result, kept
}

TEST_F(ServerActionsTest, AContentPolicyRefusalStopsAfterOneTry) {
    ReviewWindow* w = open_on("주제_Normal", 0);
    ASSERT_NE(w, nullptr);
    // Status 888 stops after one request. The boxes, emptied while busy, are refilled from the
    // row.
    server.script("/process_passage", StandinReply::json(888, {{"error", "Error - openAI 정책위반"}}));
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests("/process_passage").size(), 1u);
    // the refusal holds no question: the row stays as it was (the boxes were emptied before)
    ASSERT_TRUE(result가공_문제만(kPolicyRefusal)[0].isEmpty());
    EXPECT_EQ(w->text(Box::Question), "원래 문제");
    EXPECT_EQ(w->text(Box::Answer), "②");
    EXPECT_TRUE(logged("⚠️ P1: 서버 응답에 문제가 없어 원래 문제를 그대로 둡니다. 응답: Error - openAI 정책위반"));
}

TEST_F(ServerActionsTest, PremadeSectionsCAndELeaveTheAnswerEmpty) {
    ReviewWindow* w = open_on("주제_Normal", 0);
    ASSERT_NE(w, nullptr);
    // With premadedata_flag, the ColumnCdata and ColumnEdata sections fill the question and
    // explanation. The answer stays empty and the passage is unchanged.
    server.script("/process_passage",
                  StandinReply::json(200, {{"result", "ColumnCdata:\n[P1] 미리 만든 문제\nColumnEdata:\n미리 만든 해설\n"},
                                           {"premadedata_flag", true}}));
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Question), "[P1] 미리 만든 문제");
    EXPECT_EQ(w->text(Box::Answer), "");
    EXPECT_EQ(w->text(Box::Explanation), "미리 만든 해설");
    EXPECT_EQ(w->text(Box::Passage), words(60));
}

TEST_F(ServerActionsTest, AParaphraseReplacesThePassageOnlyWhereTheTypeAllowsIt) {
    // Only 주제_Normal takes the paraphrased passage. 빈칸추론_Normal keeps its own.
    for (const auto& [sheet, replaced] : {std::pair{"주제_Normal", true}, std::pair{"빈칸추론_Normal", false}}) {
        SCOPED_TRACE(sheet);
        ReviewWindow* w = open_on(sheet, 0);
        ASSERT_NE(w, nullptr);
        server.script("/process_passage", StandinReply::json(200, {{"result", kTopic.toStdString()},
                                                                   {"paraphrased_flag", true},
                                                                   {"passage", "A paraphrased passage."}}));
        click(w, Button::Regenerate);
        ASSERT_TRUE(settle());
        EXPECT_EQ(w->text(Box::Passage), replaced ? QStringLiteral("A paraphrased passage.") : words(60));
    }
}

TEST_F(ServerActionsTest, AWritingExerciseErrorReportIsLoggedWithItsReason) {
    ReviewWindow* w = open_on("영작1_Normal", 0);
    ASSERT_NE(w, nullptr);
    // For 영작1, "Error: <reason>" sets the question to "Error", empties the other two boxes and
    // logs the reason.
    server.script("/process_passage", StandinReply::json(200, {{"result", "Error: 밑줄 범위를 찾지 못했습니다"}}));
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Question), "Error");
    EXPECT_EQ(w->text(Box::Answer), "");
    EXPECT_EQ(w->text(Box::Explanation), "");
    EXPECT_TRUE(logged("⚠️ [오류] 밑줄 범위를 찾지 못했습니다"));
}

TEST_F(ServerActionsTest, LocalQuizRowsSendNoRequest) {
    ReviewWindow* w = open_on("동반의어문제1_Normal", 0);
    ASSERT_NE(w, nullptr);
    // 동반의어문제1 builds its quiz from the passage's word table without the server. It still logs the
    // usual completion line.
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests("/process_passage").size(), 0u);
    EXPECT_TRUE(w->text(Box::Question).startsWith("(1) 다음 단어의 동의어를 고르시오: change")) << w->text(Box::Question).toStdString();
    EXPECT_TRUE(w->text(Box::Explanation).contains("바꾸다"));
    EXPECT_TRUE(logged("재출제 작업 완료."));
}

TEST_F(ServerActionsTest, SameFormRowsSendTheSampleOrPutTheRowBack) {
    ReviewWindow* w = open_on("동형문제 2회", 0);
    ASSERT_NE(w, nullptr);
    // With no saved sample, an info box appears, the row is put back unchanged and a 403 line is
    // logged. No request is sent.
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("info|Info|동형문제 샘플이 제작되지 않았습니다. 'Make Questions' 버튼을 누른 뒤 "
                                                "'동형문제'의 '옵션'버튼을 클릭하여 샘플을 만들어 주세요.")});
    EXPECT_EQ(requests("/process_passage").size(), 0u);
    EXPECT_EQ(w->text(Box::Question), "원래 동형");
    EXPECT_EQ(w->text(Box::Explanation), "동형 해설");
    EXPECT_TRUE(w->box(Box::Passage)->isEnabled());
    EXPECT_FALSE(state::unsaved_changes_edit);
    EXPECT_TRUE(logged("Error code 403 - TypeError (관리자에게 문의시 에러코드와 엑셀파일을 보내주세요)"));

    QFile sample(저장된동형문제샘플_path());
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    // Only the Passage and Question sections of the sample are sent, followed by kSamplePrefix and
    // the row's passage. The Transform section is left out.
    sample.write(QStringLiteral("[Passage]\nSample text.\n[Question]\nQ?\n[Transform]\nparaphrase_enabled: 1").toUtf8());
    sample.close();
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    const json seen = requests("/process_passage");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(sent(seen[0], "sheet_type"), "동형문제 2회");
    EXPECT_EQ(sent(seen[0], "passage"), "[Passage]\nSample text.\n[Question]\nQ?" + kSamplePrefix + words(60));
    // The box still shows the row's own passage, not the sample.
    EXPECT_EQ(w->text(Box::Passage), words(60));
}

TEST_F(ServerActionsTest, SummaryLineIsSentAndLeavesTheBoxOnlyWithANewQuestion) {
    const QString passage = words(60) + "\nSummary: [[first]] and [[second]].";
    ReviewWindow* w = open_on("요약_Normal", 0);
    ASSERT_NE(w, nullptr);
    // a give-up puts the whole passage back
    server.script("/process_passage", StandinReply::json(500, {{"error", "boom"}}).repeat(3));
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Passage), passage);
    // a new question: the request carried the summary line, the box no longer shows it
    server.script("/process_passage", StandinReply::json(200, {{"result", kTopic.toStdString()}}));
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    const json seen = requests("/process_passage");
    // Four requests: three failed tries and then the good one. That last one sent the passage with
    // its Summary line, which the box then drops.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(sent(seen[3], "passage"), passage);
    EXPECT_EQ(w->text(Box::Passage), words(60));
}

// ---- the translation step ----------------------------------------------------------------

TEST_F(ServerActionsTest, TranslationIsMadeFirstIntoANewSheetAndSentWithTheQuestion) {
    ReviewWindow* w = open_on("한줄해석연습", 0);
    ASSERT_NE(w, nullptr);
    server.script("/process_passage", StandinReply::json(200, {{"result", "P1 지문의 번역입니다."}}));
    // The first request makes the 한글해석 translation. The second sends the passage, a blank line,
    // "[해석]" and the translation.
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    json seen = requests("/process_passage");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(sent(seen[0], "sheet_type"), "한글해석");
    EXPECT_EQ(sent(seen[0], "passage"), words(60, "line"));
    EXPECT_EQ(sent(seen[1], "sheet_type"), "한줄해석연습");
    EXPECT_EQ(sent(seen[1], "passage"), words(60, "line") + "\n\n[해석]\nP1 지문의 번역입니다.");
    EXPECT_EQ(w->text(Box::Passage), words(60, "line"));  // the box keeps the passage alone
    EXPECT_TRUE(logged("'한줄해석연습/한줄영작연습' 재출제를 위해 '한글해석' 시트를 먼저 생성했습니다."));
    EXPECT_TRUE(logged("'한글해석' - P1 먼저 출제중..."));
    EXPECT_TRUE(logged("'한글해석' - P1 출제 완료"));
    {
        // The new sheet holds the id, passage and translation in columns 1 to 3 of row 1.
        auto wb = xlsx::Workbook::open(workbook_path(), xlsx::OpenOptions{.read_only = true});
        ASSERT_TRUE(wb->has_sheet("한글해석"));
        const xlsx::Sheet& s = wb->sheet("한글해석");
        EXPECT_EQ(s.text(1, 1), "P1");
        EXPECT_EQ(s.text(1, 2), words(60, "line"));
        EXPECT_EQ(s.text(1, 3), "P1 지문의 번역입니다.");
    }
    EXPECT_TRUE(frame->document().sheet_selector_values().contains("한글해석"));  // the selector follows

    // a second re-make finds the translation
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    seen = requests("/process_passage");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(sent(seen[2], "sheet_type"), "한줄해석연습");
    EXPECT_EQ(sent(seen[2], "passage"), words(60, "line") + "\n\n[해석]\nP1 지문의 번역입니다.");
}

TEST_F(ServerActionsTest, TranslationRowGoesToTheFirstRowWithoutAnId) {
    // The 한글해석 sheet here has P0, an empty row 2 and P9.
    make_workbook(/*with_translation_sheet=*/true);
    ReviewWindow* w = open_on("한줄해석연습", 0);
    ASSERT_NE(w, nullptr);
    server.script("/process_passage", StandinReply::json(200, {{"result", "새 번역"}}));
    click(w, Button::Regenerate);
    // The translation fills row 2, the first without an id. P0 and P9 are kept, and since the
    // sheet existed no creation is logged.
    ASSERT_TRUE(settle());
    auto wb = xlsx::Workbook::open(workbook_path(), xlsx::OpenOptions{.read_only = true});
    const xlsx::Sheet& s = wb->sheet("한글해석");
    EXPECT_EQ(s.text(1, 1), "P0");
    EXPECT_EQ(s.text(2, 1), "P1");
    EXPECT_EQ(s.text(2, 3), "새 번역");
    EXPECT_EQ(s.text(3, 1), "P9");
    EXPECT_FALSE(logged("'한줄해석연습/한줄영작연습' 재출제를 위해 '한글해석' 시트를 먼저 생성했습니다."));
}

TEST_F(ServerActionsTest, AFailedTranslationStillSendsTheQuestionWithoutTheBlock) {
    ReviewWindow* w = open_on("한줄해석연습", 0);
    ASSERT_NE(w, nullptr);
    // Three 500s use up the translation's tries. The question request is still sent, making four
    // requests in all.
    server.script("/process_passage", StandinReply::json(500, {{"error", "boom"}}).repeat(3));
    click(w, Button::Regenerate);
    ASSERT_TRUE(settle());
    const json seen = requests("/process_passage");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(sent(seen[3], "sheet_type"), "한줄해석연습");
    EXPECT_EQ(sent(seen[3], "passage"), words(60, "line"));
    EXPECT_TRUE(logged("'한글해석' - P1 출제 실패"));
    EXPECT_FALSE(w->text(Box::Question).isEmpty());
    EXPECT_NE(w->text(Box::Question), kRegeneratingText);
}

// ---- "해설 재시도" and "추가선지 제작" ----------------------------------------------------------

TEST_F(ServerActionsTest, ReexplainNormalisesAndTurnsRedOnTheWrongAnswerMark) {
    ReviewWindow* w = open_on("내용일치_Normal", 0);
    ASSERT_NE(w, nullptr);
    // The reply's three newlines collapse to one, and "[해석]" starts its own line. The ★정답오류★ mark
    // colours the explanation red.
    server.script("/process_재해설", StandinReply::json(200, {{"final_result", "새 해설 ★정답오류★\n\n\n설명 [해석] 번역"}}));
    click(w, Button::Reexplain);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Explanation), "새 해설 ★정답오류★\n설명 \n[해석] 번역");
    EXPECT_TRUE(w->box(Box::Explanation)->styleSheet().contains("color:red"));
    EXPECT_TRUE(state::unsaved_changes_edit);
    EXPECT_EQ(w->text(Box::Question), "일치 문제");  // question and answer untouched
    EXPECT_TRUE(logged("●내용일치_Normal - P1 해설 재시도 중..."));
    EXPECT_TRUE(logged("해설 재시도 작업 완료."));
    const json seen = requests("/process_재해설");
    ASSERT_EQ(seen.size(), 1u);
    // The request carries the explanation the box held before.
    EXPECT_EQ(sent(seen[0], "explanation"), "일치 해설");

    // A reply without the mark clears the red.
    server.script("/process_재해설", StandinReply::json(200, {{"final_result", "바른 해설"}}));
    click(w, Button::Reexplain);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Explanation), "바른 해설");
    EXPECT_FALSE(w->box(Box::Explanation)->styleSheet().contains("color:red"));
}

TEST_F(ServerActionsTest, AFailedReexplainShowsItsTextButTheSaveKeepsTheExplanation) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    // A failure shows kReexplainFailedText, but explanation_to_save still gives the kept original,
    // and the row is not marked unsaved.
    server.script("/process_재해설", StandinReply::json(500, {{"error", "boom"}}));
    click(w, Button::Reexplain);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Explanation), kReexplainFailedText);
    EXPECT_TRUE(w->box(Box::Explanation)->isEnabled());
    EXPECT_TRUE(logged("Failed to process P1"));
    EXPECT_FALSE(state::unsaved_changes_edit);
    ReviewState& st = frame->review();
    EXPECT_EQ(st.explanation_to_save(w->text(Box::Explanation)), "빈칸 해설");
    // a second try sends the real explanation, not the failure text, and fails again
    server.script("/process_재해설", StandinReply::json(500, {{"error", "boom"}}));
    click(w, Button::Reexplain);
    ASSERT_TRUE(settle());
    // The retry sends the kept "빈칸 해설", not the failure text shown in the box.
    EXPECT_EQ(sent(requests("/process_재해설")[1], "explanation"), "빈칸 해설");
    EXPECT_EQ(st.explanation_to_save(w->text(Box::Explanation)), "빈칸 해설");
    // an explanation that arrives ends it
    server.script("/process_재해설", StandinReply::json(200, {{"final_result", "새 해설"}}));
    click(w, Button::Reexplain);
    ASSERT_TRUE(settle());
    // A real explanation drops the kept copy.
    EXPECT_FALSE(st.kept_explanation.has_value());
}

TEST_F(ServerActionsTest, AResultThatIsNoTextFailsBothBoxActions) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    // A non-text result, here the number 42, counts as a failure and is logged in its JSON form.
    server.script("/process_재해설", StandinReply::json(200, {{"final_result", 42}}));
    click(w, Button::Reexplain);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Explanation), kReexplainFailedText);
    EXPECT_TRUE(logged("⚠️ 서버 응답의 결과가 글이 아니어서 저장하지 않습니다 (P1): 42"));
    EXPECT_TRUE(logged("Failed to process P1"));
    EXPECT_EQ(frame->review().explanation_to_save(w->text(Box::Explanation)), "빈칸 해설");

    const QString memo = w->text(Box::Memo);
    // An object result leaves the memo as it was, logs the JSON, and clears every busy flag.
    server.script("/process_추가선지", StandinReply::json(200, {{"final_result", {{"choices", {"⑥ x"}}}}}));
    click(w, Button::ExtraChoices);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Memo), memo);
    EXPECT_TRUE(logged(R"(⚠️ 서버 응답의 결과가 글이 아니어서 저장하지 않습니다 (P1): {"choices":["⑥ x"]})"));
    EXPECT_FALSE(state::unsaved_changes_edit);
    EXPECT_FALSE(state::processing_flag);
    EXPECT_TRUE(w->box(Box::Question)->isEnabled());
}

TEST_F(ServerActionsTest, ReexplainErrorExitPutsTheExplanationBack) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    // Removing the client makes the worker itself fail. Unlike a server failure, the box gets the
    // original explanation back, not the failure text.
    frame->run().install(nullptr, nullptr);  // no client: a failure inside the worker
    click(w, Button::Reexplain);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Explanation), "빈칸 해설");
    EXPECT_TRUE(w->box(Box::Explanation)->isEnabled());
    EXPECT_TRUE(logged("Error: 문제 생성 서버와 연결할 준비가 되지 않았습니다 - 관리자에게 에러 내용과 엑셀파일을 보내주세요)"))
        << lines().join("\n").toStdString();
    EXPECT_FALSE(state::processing_flag);
}

TEST_F(ServerActionsTest, ExtraChoicesFillTheMemoBox) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    // Three newlines in the reply become two, so one blank line remains between the choices.
    server.script("/process_추가선지", StandinReply::json(200, {{"final_result", "⑥ one\n\n\n⑦ two"}}));
    click(w, Button::ExtraChoices);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->text(Box::Memo), "⑥ one\n\n⑦ two");
    EXPECT_TRUE(state::unsaved_changes_edit);
    EXPECT_TRUE(logged("●빈칸추론_Normal - P1 추가선지 제작중"));
    EXPECT_TRUE(logged("추가선지 제작 완료."));
    const json seen = requests("/process_추가선지");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(sent(seen[0], "sheet_type"), "빈칸추론_Normal");
    EXPECT_EQ(sent(seen[0], "question"), "빈칸 문제");
    EXPECT_EQ(sent(seen[0], "answer"), "④");

    // "AI 추가선지 제작": three "Error" results are logged and shown
    server.script("/process_추가선지", StandinReply::json(200, {{"final_result", "Error"}}).repeat(3));
    click(w, Button::AiExtraChoices);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests("/process_추가선지").size(), 4u);
    EXPECT_EQ(w->text(Box::Memo), "Error");
    EXPECT_TRUE(logged("P1: GPT가 문제를 제대로 출제하지 못하여 에러가 발생했습니다. 해당 유형/해당 지문번호의 '문제' 부분에 "
                       "Error라고 써 있는 부분을 문제를 더블클릭 후 '문제 재출제'를 클릭하여 다시 출제하세요."));

    // without a result: logged, the memo as it was, the boxes editable
    server.script("/process_추가선지", StandinReply::json(500, {{"error", "boom"}}));
    click(w, Button::ExtraChoices);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(logged("Failed to process P1"));
    EXPECT_EQ(w->text(Box::Memo), "Error");
    EXPECT_TRUE(w->box(Box::Question)->isEnabled());
}

// ---- the sound forms ------------------------------------------------------------------------

TEST_F(ServerActionsTest, ASecondStartWhileOneRunsIsRefusedWithTheBox) {
    ReviewWindow* w = open_on("주제_Normal", 0);
    ASSERT_NE(w, nullptr);
    // The held reply keeps the first action running while the other starts are tried.
    server.script("/process_passage", StandinReply::json(200, {{"result", kTopic.toStdString()}}).until_released());
    click(w, Button::Regenerate);
    const QString busy = QStringLiteral("info|Info|출제 중입니다. 잠시만 기다려주세요.");
    // Both the AI button and Ctrl+Shift+Return in a box are refused with the same info box, and no
    // 추가선지 request is sent.
    w->button(Button::AiExtraChoices)->click();
    EXPECT_EQ(boxes, QStringList{busy});
    QTest::keyClick(w->box(Box::Answer), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(boxes, (QStringList{busy, busy}));
    ASSERT_TRUE(server.release());
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests("/process_passage").size(), 1u);
    EXPECT_EQ(requests("/process_추가선지").size(), 0u);
    // a run holds processing_flag: refused too
    state::processing_flag = true;
    boxes.clear();
    click(w, Button::Reexplain);
    EXPECT_EQ(boxes, QStringList{busy});
    state::processing_flag = false;
}

TEST_F(ServerActionsTest, AGiveUpOrAMalformedReplyLeavesTheRowAsItWas) {
    // Two faults: three 500 replies, and six malformed bodies.
    const std::pair<const char*, StandinReply> faults[] = {
        {"500", StandinReply::json(500, {{"error", "boom"}}).repeat(3)},
        {"malformed", StandinReply::malformed_json().repeat(6)},
    };
    for (const auto& [name, reply] : faults) {
        SCOPED_TRACE(name);
        ReviewWindow* w = open_on("주제_Normal", 0);
        ASSERT_NE(w, nullptr);
        // The flag is cleared each pass, so a leftover from the previous fault cannot hide a wrong
        // mark.
        state::unsaved_changes_edit = false;
        server.script("/process_passage", reply);
        click(w, Button::Regenerate);
        ASSERT_TRUE(settle());
        expect_row_as_made(w);
        EXPECT_TRUE(w->box(Box::Passage)->isEnabled());
        EXPECT_TRUE(w->id_field()->isEnabled());
        EXPECT_TRUE(w->button(Button::Regenerate)->isEnabled());
        EXPECT_TRUE(w->button(Button::NextRow)->isEnabled());
        EXPECT_FALSE(testing_support::parts(frame).abort_button->isEnabled());
    }
}

// A reply that carries no usable question (a server's passing trouble sent on as the result,
// an empty or missing result, an explanation longer than a workbook cell holds) is no new
// question: the row stays as it was, unsaved_changes_edit untouched, an ERROR line says why,
// and the next press re-makes the row.
TEST_F(ServerActionsTest, AReplyWithoutAUsableQuestionLeavesTheRowAsItWas) {
    // kTopic plus 40,000 characters exceeds the 32,767-character cell limit named in the log line.
    const std::string overlong = kTopic.toStdString() + std::string(40000, 'x');
    const struct {
        const char* name;
        json body;
        const char* line;
    } cases[] = {
        {"trouble text", {{"result", "Service temporarily unavailable, please try later."}},
         "⚠️ P1: 서버 응답에 문제가 없어 원래 문제를 그대로 둡니다. 응답: Service temporarily unavailable, please try later."},
        {"empty", {{"result", ""}}, "⚠️ P1: 서버 응답에 문제가 없어 원래 문제를 그대로 둡니다. 응답: "},
        {"missing", {{"premadedata_flag", false}}, "⚠️ P1: 서버에서 새 문제를 받지 못해 원래 문제를 그대로 둡니다."},
        {"overlong", {{"result", overlong}}, "●주제_Normal - 결과가 엑셀 셀 한도(32,767자)보다 길어 저장하지 않습니다(P1)"},
        {"overlong premade",
         {{"result", "ColumnCdata:\n새 문제\nColumnEdata:\n" + std::string(40000, 'x')}, {"premadedata_flag", true}},
         "●주제_Normal - 결과가 엑셀 셀 한도(32,767자)보다 길어 저장하지 않습니다(P1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewWindow* w = open_on("주제_Normal", 0);
        ASSERT_NE(w, nullptr);
        state::unsaved_changes_edit = false;
        fx->log.clear();
        server.script("/process_passage", StandinReply::json(200, c.body));
        click(w, Button::Regenerate);
        ASSERT_TRUE(settle());
        expect_row_as_made(w);
        // Only lines logged at Error level count. The first 2,000 characters of the log are
        // printed on failure.
        EXPECT_TRUE(fx->log.messages_from(logging::Level::Error).contains(QString::fromUtf8(c.line)))
            << lines().join("\n").left(2000).toStdString();
        // the row is re-made by the next press
        server.script("/process_passage", StandinReply::json(200, {{"result", kTopic.toStdString()}}));
        click(w, Button::Regenerate);
        ASSERT_TRUE(settle());
        EXPECT_EQ(w->text(Box::Question), result가공_문제만(kTopic)[0]);
        EXPECT_TRUE(state::unsaved_changes_edit);
    }
}

TEST_F(ServerActionsTest, ClosingTheWindowDuringADelayedReplyEndsCleanly) {
    ReviewWindow* w = open_on("주제_Normal", 0);
    ASSERT_NE(w, nullptr);
    // the reply waits until the window is gone
    server.script("/process_passage", StandinReply::json(200, {{"result", kTopic.toStdString()}}).until_released());
    click(w, Button::Regenerate);
    // QPointer turns null once the closed window is deleted.
    QPointer<QDialog> guard(w);
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, testing_support::kPatienceMs));
    EXPECT_EQ(popup(), nullptr);
    // processing_flag stays set until the held reply is released.
    EXPECT_TRUE(state::processing_flag);  // the request is still on the way
    ASSERT_TRUE(server.release());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(state::processing_flag);
    EXPECT_FALSE(frame->review().server_action_running);
    // The result arrived with no window open, so nothing is marked unsaved. The completion line is
    // still logged.
    EXPECT_FALSE(state::unsaved_changes_edit);
    EXPECT_FALSE(testing_support::parts(frame).abort_button->isEnabled());
    EXPECT_TRUE(logged("재출제 작업 완료."));
    // the next window opens on its own row, untouched
    ReviewWindow* v = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(v, nullptr);
    // The short wait gives a late result time to land wrongly in the new window.
    QTest::qWait(100);
    EXPECT_EQ(v->text(Box::Question), "빈칸 문제");
}

TEST_F(ServerActionsTest, NothingStartsOnTheQueue) {
    ReviewWindow* w = open_on("대기열", 0);
    ASSERT_NE(w, nullptr);
    // All four server buttons are off on 대기열.
    for (Button b : {Button::Regenerate, Button::Reexplain, Button::ExtraChoices, Button::AiExtraChoices})
        EXPECT_FALSE(w->button(b)->isEnabled());
    // Ctrl+Shift+Return, sent to the passage and to the window, starts nothing and shows no box.
    QTest::keyClick(w->box(Box::Passage), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(state::processing_flag);
    EXPECT_FALSE(frame->review().server_action_running);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(requests("/process_passage").size(), 0u);
}

// Not a check: with REVIEW_SCREENSHOT set to a folder (and a real display), saves the window
// busy with a re-made question and after a re-explain that flagged the answer.
TEST_F(ServerActionsTest, Screenshot) {
    const QString dir = qEnvironmentVariable("REVIEW_SCREENSHOT");
    if (dir.isEmpty()) GTEST_SKIP() << "REVIEW_SCREENSHOT not set";
    state::load(testing_support::source_dir());
    window->move(40, 30);
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    // The reply is delayed 1.5 s, so the grab at 600 ms shows the busy window.
    server.script("/process_passage", StandinReply::json(200, {{"result", kTopic.toStdString()}}).after_ms(1500));
    click(w, Button::Regenerate);
    QTest::qWait(600);
    w->grab().save(QDir(dir).filePath(QStringLiteral("review_busy_window.png")));
    ASSERT_TRUE(settle());
    // The ★정답오류★ mark turns the explanation red in the second picture.
    server.script("/process_재해설",
                  StandinReply::json(200, {{"final_result", "★정답오류★ 정답은 ③이어야 한다.\n\n1. Option Analysis:\n③ [a] 설명"}}));
    click(w, Button::Reexplain);
    ASSERT_TRUE(settle());
    QTest::qWait(300);
    w->grab().save(QDir(dir).filePath(QStringLiteral("review_reexplain_window.png")));
}
