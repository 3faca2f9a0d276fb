// "출제 시작" over fake services and a recording run control: the order of the checks and their exact texts, the
// confirmations that stop or go on, the audio folder, the RunSelection, the state saved
// before the at-least-one-type warning, and the run start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/app_state.h"
#include "generation/run_control.h"
#include "make_questions/remembered_selections.h"
#include "make_questions/submit_selections.h"
#include "support/null_run_view.h"
#include "support/test_support.h"

using namespace make_questions;
using testing_support::TempHome;

namespace {

// Each dialog call is stored in events as "kind|title|text", so tests compare the whole sequence
// of boxes, questions and the run start in order.
class FakeServices : public SubmitServices {
public:
    QStringList events;
    QList<Answer> answers;          // consumed in order; Yes when exhausted
    std::optional<QString> folder;  // the folder dialog's answer
    QString folder_start;
    bool sample_exists = false;
    std::optional<QString> sample;
    QString prompt;
    int runs = 0;
    RunSelection run_selection;
    LiveSelection live;

    void info(const QString& t, const QString& x) override { events << QStringLiteral("info|") + t + "|" + x; }
    void warning(const QString& t, const QString& x) override { events << QStringLiteral("warning|") + t + "|" + x; }
    void error(const QString& t, const QString& x) override { events << QStringLiteral("error|") + t + "|" + x; }
    Answer ask_yes_no_cancel(const QString& t, const QString& x) override {
        events << QStringLiteral("ask|") + t + "|" + x;
        // Answers are taken from the front of the queue; once it is empty every question is
        // answered Yes.
        return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
    }
    std::optional<QString> choose_folder(const QString& start) override {
        folder_start = start;
        events << QStringLiteral("folder");
        // Returning the preset optional lets a test play a dismissed dialog (nullopt) or a chosen
        // folder; the start folder is kept for checking.
        return folder;
    }
    void open_copy_question_options() override { events << QStringLiteral("open 동형문제_option"); }
    void open_prompt_editor() override { events << QStringLiteral("open update_prompt"); }
    // The run's worker being prepared: what the run's state took when it started.
    void record_run(const RunSelection& s, const LiveSelection& l) {
        ++runs;
        run_selection = s;
        live = l;
        events << QStringLiteral("run");
    }
    bool copy_question_sample_exists() override { return sample_exists; }
    std::optional<QString> load_last_copy_question() override { return sample; }
    QString load_custom_prompt() override { return prompt; }
    // The transformation settings are fixed, so RunSelection always carries 빈칸추론's
    // paraphrase_enabled false.
    ojson load_transformation_settings() override { return ojson{{"빈칸추론", {{"paraphrase_enabled", false}}}}; }
};

// Each test builds its own Fixture, so the TempHome starts without a state file and no events are
// recorded.
struct Fixture {
    TempHome home;
    MakeQuestionsSelection sel;
    FakeServices ui;
    MakeQuestionsState mq;
    testing_support::NullRunView view;
    RunState run;
    QObject window;

    Fixture() {
        // the run's view: a workbook open, nothing shown, "no" to every question
        view.answer = false;
        view.workbook = QStringLiteral("book.xlsx");
        // the run starts through its own control, whose worker records the start and runs nothing
        run.install(nullptr, std::make_unique<RunControl>(&view, [this](std::shared_ptr<RunToken>, const QString&, bool) {
                        ui.record_run(run.collected_data(), run.live());
                        return std::function<void()>{};
                    }));
        // popup is set after reset_for_opening; the tests read success as popup cleared to nullptr
        // and failure as popup still pointing at window.
        sel.reset_for_opening();
        sel.popup = &window;
        const QStringList ids = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4")};
        // All four tabs list P1 to P4 with every id checked; a test unchecks what it needs through
        // check().
        for (const QString& tab : tab_names()) {  // as an opening without remembered ids: all checked
            sel.list_for(tab)->set_passage_list(ids);
            sel.list_for(tab)->select_all();
        }
    }
    // Clears the global processing_flag so one fixture's run does not carry into the next fixture.
    ~Fixture() { state::processing_flag = false; }
    void check(const QString& tab, const QStringList& ids) { sel.list_for(tab)->set_checked_passages(ids); }
    bool submit() { return submit_selections(sel, mq, run, ui); }
    // RememberedSelections takes a non-const selection; load_unified_state here only reads the
    // file.
    ojson state() const { return RememberedSelections(const_cast<MakeQuestionsSelection&>(sel)).load_unified_state(); }
};

// The words are joined by two spaces and a newline, so the prompt preview in CustomPromptQuestions
// shows them joined by single spaces and cut after ten words with "...", as words(12) shows.
QString words(int n) {
    QStringList w;
    for (int i = 1; i <= n; ++i) w << QStringLiteral("w%1").arg(i);
    return w.join(QStringLiteral("  \n"));
}

}  // namespace

TEST(SubmitSelections, StartsTheRunWithTheRunSelectionAndClosesTheWindow) {
    Fixture f;
    f.sel.자료checked_var = true;
    f.check(kTab문제출제, {"P2", "P1"});
    f.check(kTab자료제작, {"P3"});
    f.check(kTab교재제작, {});
    f.check(kTab실전모의, {});
    f.sel.문제checkbox_vars.set("빈칸추론_Hard", true);
    f.sel.자료checkbox_vars.set("요약문_Normal", true);
    f.sel.mocktest.set_count("빈칸추론", "2");
    f.sel.mocktest.refresh_total_number_of_problems();
    f.mq.selected_ai = "gpt-5";
    f.ui.prompt = "some prompt";
    ASSERT_TRUE(f.submit());
    // A plain run shows no dialog at all: the only event is the run start.
    EXPECT_EQ(f.ui.events, QStringList{"run"});
    EXPECT_EQ(f.sel.popup, nullptr);

    const RunSelection& r = f.ui.run_selection;
    QStringList keys;
    for (auto it = r.begin(); it != r.end(); ++it) keys << QString::fromStdString(it.key());
    // RunSelection keys keep a fixed insertion order, checked here as a whole list.
    EXPECT_EQ(keys, (QStringList{"지문번호모음_문제출제", "지문번호모음_자료제작", "지문번호모음_교재제작", "entered_titles",
                                 "총문항수", "실모entry_vars", "실모checkbox_vars", "transformation_settings"}));
    // Checked P2 then P1 comes out in list order, P1 then P2.
    EXPECT_EQ(r["지문번호모음_문제출제"], ojson({"P1", "P2"}));  // list order
    EXPECT_EQ(r["지문번호모음_자료제작"], ojson({"P3"}));
    EXPECT_EQ(r["지문번호모음_교재제작"], ojson({""}));  // nothing checked: one empty text
    EXPECT_EQ(r["총문항수"], 2);
    // The full 실전모의 plan is passed, all 20 counts and 9 boxes, not only the nonzero ones.
    EXPECT_EQ(r["실모entry_vars"].size(), 20u);
    EXPECT_EQ(r["실모entry_vars"]["빈칸추론"], "2");
    EXPECT_EQ(r["실모checkbox_vars"].size(), 9u);
    EXPECT_EQ(r["transformation_settings"]["빈칸추론"]["paraphrase_enabled"], false);
    // The run keeps the same RunSelection that its worker saw at start.
    EXPECT_EQ(f.run.collected_data(), r);

    EXPECT_TRUE(f.ui.live.문제checked_var && f.ui.live.자료checked_var);
    EXPECT_EQ(f.ui.live.문제checkbox_vars.size(), 43u);
    EXPECT_EQ(f.ui.live.selected_ai, "gpt-5");
    EXPECT_EQ(f.ui.live.existing_prompt, "some prompt");
    EXPECT_EQ(f.mq.existing_prompt, "some prompt");

    // the remembered state: passages, tab, flags, every box and the 실전모의 plan
    const ojson st = f.state();
    EXPECT_EQ(st["passage_numbers"]["입력된지문번호_문제제작"], "P1\nP2");
    EXPECT_EQ(st["action_buttons"]["자료"], true);
    EXPECT_EQ(st["checkbox_states"]["빈칸추론_Hard"], true);
    EXPECT_EQ(st["checkbox_states"]["요약문_Normal"], true);
    // Every box of the three tabs is saved once the run starts: 43 + 8 + 6 = 57, the same count as
    // a full preset.
    EXPECT_EQ(st["checkbox_states"].size(), 43u + 8u + 6u);
    EXPECT_EQ(st["mocktest"]["entry_vars"]["빈칸추론"], "2");
    EXPECT_EQ(st["mocktest"]["총문항수"], 2);
}

TEST(SubmitSelections, TabsWithoutPassagesAreNamedAndNothingIsSaved) {
    Fixture f;
    f.sel.자료checked_var = f.sel.실모checked_var = true;
    f.check(kTab문제출제, {});
    f.check(kTab실전모의, {});
    f.check(kTab자료제작, {"P1"});
    f.sel.문제checkbox_vars.set("주제_Normal", true);
    EXPECT_FALSE(f.submit());
    // Both tabs without checked passages are named in one warning, in tab order. The check fails
    // before anything is saved, so no state file exists and the window stays.
    EXPECT_EQ(f.ui.events, QStringList{"warning|Warning|다음 탭에서 출제할 지문을 선택해야 합니다: 문제출제, 실전모의\n\n"
                                       "'출제할 지문번호 선택:' 창에서 출제할 지문에 체크하세요."});
    EXPECT_FALSE(QFileInfo::exists(UNIFIED_STATE_FILE()));
    EXPECT_EQ(f.sel.popup, &f.window);
    EXPECT_EQ(f.ui.runs, 0);
}

TEST(SubmitSelections, SyncFromTheMockTabFillsTheThreeLists) {
    Fixture f;
    f.sel.지문번호동기화_var = true;
    f.sel.current_tab = kTab실전모의;
    f.check(kTab실전모의, {"P4", "P2"});
    f.sel.문제checkbox_vars.set("주제_Normal", true);
    ASSERT_TRUE(f.submit());
    // With sync on and 실전모의 current, its checked P4 and P2 fill the other three lists in list
    // order, P2 then P4.
    for (const QString& tab : {kTab문제출제, kTab자료제작, kTab교재제작})
        EXPECT_EQ(f.sel.list_for(tab)->get_checked_passages(), (QStringList{"P2", "P4"})) << tab.toStdString();
    EXPECT_EQ(f.state()["last_tab"], "실전모의");
}

TEST(SubmitSelections, GrammarNoticeAndCopyQuestionConfirmations) {
    const QString sample = "[Passage]\n  The quick brown fox jumps over the lazy dog and keeps on running far away "
                           "[Question]\nWhich is true?";
    {  // grammar notice goes on; no sample: No goes on to the run
        Fixture f;
        f.sel.문제checkbox_vars.set("어법2단계_Hard", true);
        f.sel.문제checkbox_vars.set("동형문제", true);
        // The grammar notice is only information and does not stop the run. With no sample, No
        // skips writing one and goes on to the run.
        f.ui.answers = {Answer::No};
        ASSERT_TRUE(f.submit());
        EXPECT_EQ(f.ui.events, (QStringList{"info|Info|어법문제는 반드시 결과물을 검토하세요.",
                                            "ask|오류|제작할 동형문제의 샘플이 없습니다. 지금 작성하시겠습니까?", "run"}));
    }
    struct Case {
        bool exists;
        Answer answer;
        QStringList tail;  // the events after the question
    };
    // Without a sample, Yes opens the editor and stops. With a sample, Yes runs and No opens the
    // editor. Cancel always stops with no further event.
    const std::vector<Case> cases = {
        {false, Answer::Yes, {"open 동형문제_option"}},
        {false, Answer::Cancel, {}},
        {true, Answer::Yes, {"run"}},
        {true, Answer::No, {"open 동형문제_option"}},
        {true, Answer::Cancel, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.sel.문제checkbox_vars.set("동형문제", true);
        f.ui.sample_exists = c.exists;
        f.ui.sample = sample;
        f.ui.answers = {c.answer};
        // submit returns true only in the cases that reach the run.
        EXPECT_EQ(f.submit(), c.tail == QStringList{"run"});
        ASSERT_GE(f.ui.events.size(), 1);
        EXPECT_EQ(f.ui.events.mid(1), c.tail);
        if (c.exists) {
            // In the preview, the passage's leading spaces are dropped and it is cut after ten
            // words ("The" … "and") with "...". The short question also gets "...".
            EXPECT_EQ(f.ui.events[0],
                      "ask|확인|현재 입력된 동형문제 샘플:\n\n[Passage]\n"
                      "The quick brown fox jumps over the lazy dog and...\n\n[Question]\nWhich is true?...\n\n"
                      "위 샘플을 바탕으로 동형문제를 출제하시겠습니까?");
        }
    }
    {  // the loader failed (it showed its own box): stop
        // sample_exists is true but the loader returns nullopt, so submission stops without
        // showing any box of its own.
        Fixture f;
        f.sel.문제checkbox_vars.set("동형문제", true);
        f.ui.sample_exists = true;
        EXPECT_FALSE(f.submit());
        EXPECT_TRUE(f.ui.events.isEmpty());
    }
}

TEST(SubmitSelections, MockExamTotalsAndPassageCounts) {
    {  // every count empty: the total error comes first
        Fixture f;
        f.sel.실모checked_var = true;
        f.check(kTab실전모의, {"P1"});
        EXPECT_FALSE(f.submit());
        // With every count empty, the zero-total error comes before any passage-count check.
        EXPECT_EQ(f.ui.events, QStringList{"error|오류|<실전모의>에서 문제 유형과 문제 수를 입력하세요.\n'선택한 문제 수 "
                                           "합계'가 0입니다."});
    }
    {  // 3 passages, 빈칸추론 4 with 고난도, "00" elsewhere requests nothing
        Fixture f;
        f.sel.문제checked_var = false;
        f.sel.실모checked_var = true;
        f.check(kTab실전모의, {"P1", "P2", "P3"});
        f.sel.mocktest.set_count("빈칸추론", "4");
        f.sel.mocktest.checkbox_vars.set("빈칸추론_Hard", true);
        f.sel.mocktest.set_count("주제", "00");
        f.sel.mocktest.set_count("제목", "3");
        f.sel.mocktest.refresh_total_number_of_problems();
        EXPECT_FALSE(f.submit());
        // Three passages cannot serve four 빈칸추론_Hard questions, and only that type is listed. "00"
        // for 주제 requests nothing, and 제목's 3 fits three passages.
        EXPECT_EQ(f.ui.events,
                  QStringList{"error|오류|선택한 3개의 지문으로 요청된 문제를 만들 수 없습니다.\n\n각 지문은 동일한 유형에 두 "
                              "번 사용될 수 없습니다.\n\n문제가 있는 유형:\n  • 빈칸추론_Hard: 4개 요청 (사용 가능한 지문: "
                              "3개)\n\n더 많은 지문을 선택하거나 문제 유형 구성을 조정하세요."});
    }
    {  // counts that fit start a mock-only run
        Fixture f;
        f.sel.문제checked_var = false;
        f.sel.실모checked_var = true;
        f.check(kTab실전모의, {"P1", "P2"});
        f.sel.mocktest.set_count("주제", "2");
        f.sel.mocktest.refresh_total_number_of_problems();
        ASSERT_TRUE(f.submit());
        // A mock-only run sends the 실전모의 checked ids as entered_titles and remembers them as text
        // joined by newlines.
        EXPECT_EQ(f.ui.run_selection["entered_titles"], ojson({"P1", "P2"}));
        EXPECT_EQ(f.state()["mocktest"]["지문번호입력창"], "P1\nP2");
    }
}

TEST(SubmitSelections, CustomPromptQuestions) {
    struct Case {
        QString prompt;
        Answer answer;
        QString question;
        QStringList tail;
    };
    const QString none = "ask|오류|커스텀 프롬프트가 없습니다. 지금 작성하시겠습니까?";
    const QString some = "ask|확인|현재 프롬프트 내용: w1 w2 w3 w4 w5 w6 w7 w8 w9 w10...\n이 프롬프트로 출제하시겠습니까?";
    // With no prompt, Yes opens the editor, No runs without one and Cancel stops. With a prompt,
    // Yes runs with it, No opens the editor and Cancel stops.
    const std::vector<Case> cases = {
        {"", Answer::Yes, none, {"open update_prompt"}},
        {"", Answer::No, none, {"run"}},
        {"", Answer::Cancel, none, {}},
        {words(12), Answer::Yes, some, {"run"}},
        {words(12), Answer::No, some, {"open update_prompt"}},
        {words(12), Answer::Cancel, some, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.sel.문제checked_var = false;
        f.sel.자료checked_var = true;
        f.sel.자료checkbox_vars.set("커스텀_Normal", true);
        f.ui.prompt = c.prompt;
        f.ui.answers = {c.answer};
        f.submit();
        EXPECT_EQ(f.ui.events, QStringList{c.question} + c.tail);
        if (c.tail == QStringList{"run"}) {
            // Only when the run starts does the live selection carry the loaded prompt.
            EXPECT_EQ(f.ui.live.existing_prompt, c.prompt);
        }
    }
}

TEST(SubmitSelections, AudioFolderIsChosenCreatedAndRemembered) {
    Fixture f;
    f.sel.문제checked_var = false;
    f.sel.자료checked_var = true;
    f.sel.자료checkbox_vars.set("음성파일_Normal", true);
    f.mq.tts_file_path = "/old";
    // dismissed: error, stop, the earlier path cleared
    EXPECT_FALSE(f.submit());
    EXPECT_EQ(f.ui.events, (QStringList{"info|폴더 선택|음성파일을 저장할 폴더를 선택하세요.", "folder",
                                        "error|오류|음성파일을 저장할 폴더가 선택되지 않았습니다."}));
    EXPECT_FALSE(f.mq.tts_file_path.has_value());

    const QString folder = QDir(f.home.path()).filePath("audio/deep/mp3");
    f.ui.events.clear();
    f.ui.folder = folder;
    // The chosen folder is created with its missing parents, then stored in the state, in the live
    // selection and as last_tts_folder.
    ASSERT_TRUE(f.submit());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(f.mq.tts_file_path, folder);
    EXPECT_EQ(f.ui.live.tts_file_path, folder);
    EXPECT_EQ(RememberedSelections(f.sel).get_last_tts_folder(), folder);
    EXPECT_EQ(f.state()["checkbox_states"]["last_tts_folder"], folder.toStdString());  // kept beside the type keys

    // the next choice starts in the remembered folder; a vanished one is not offered
    f.sel.popup = &f.window;
    f.ui.events.clear();
    f.submit();
    EXPECT_EQ(f.ui.folder_start, folder);
    QDir(folder).removeRecursively();
    f.ui.folder = std::nullopt;
    f.submit();
    // Once the remembered folder is removed, the dialog starts with an empty path.
    EXPECT_EQ(f.ui.folder_start, QString());
}

TEST(SubmitSelections, NoTypeWarnsAfterSavingTheRememberedState) {
    Fixture f;
    f.sel.자료checked_var = true;
    f.sel.current_tab = kTab자료제작;
    f.check(kTab문제출제, {"P1"});
    f.check(kTab자료제작, {"P2"});
    f.check(kTab실전모의, {"P3"});
    // 교재checked_var is off, so the 교재 box does not count as a chosen type and the no-type warning
    // appears.
    f.sel.교재checkbox_vars.set("한글해석_선택", true);  // 교재제작 does not take part
    EXPECT_FALSE(f.submit());
    EXPECT_EQ(f.ui.events, QStringList{"warning|경고|출제할 문제 유형과 난이도를 선택하세요."});
    EXPECT_EQ(f.ui.runs, 0);
    EXPECT_EQ(f.sel.popup, &f.window);
    // The RunSelection built before the warning stays in the run state even though no run started.
    const ojson kept = f.run.collected_data();  // the new record stays
    ASSERT_TRUE(kept.contains("지문번호모음_자료제작"));
    EXPECT_EQ(kept["지문번호모음_자료제작"], ojson({"P2"}));
    const ojson st = f.state();
    EXPECT_EQ(st["passage_numbers"]["입력된지문번호_문제제작"], "P1");
    EXPECT_EQ(st["passage_numbers"]["입력된지문번호_실모"], "P3");
    EXPECT_EQ(st["last_tab"], "자료제작");
    EXPECT_EQ(st["action_buttons"]["자료"], true);
    // Passages, tab and action flags are saved before the warning; the type boxes are saved only
    // when the run starts.
    EXPECT_TRUE(st["checkbox_states"].empty());  // the boxes are saved only when the run starts
}

TEST(SubmitSelections, AnErrorShowsTheErrorBoxAndKeepsTheWindow) {
    Fixture f;
    f.sel.문제checked_var = false;
    f.sel.자료checked_var = true;
    f.sel.자료checkbox_vars.set("음성파일_Normal", true);
    // a file where the folder should be created
    const QString blocker = QDir(f.home.path()).filePath("file");
    QFile b(blocker);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.close();
    f.ui.folder = blocker + "/inside";
    EXPECT_FALSE(f.submit());
    ASSERT_FALSE(f.ui.events.isEmpty());
    // The creation failure reaches the general error box, titled "Error" and prefixed "An error
    // occurred: ". The window stays and no run starts.
    EXPECT_EQ(f.ui.events.last(), "error|Error|An error occurred: 폴더를 만들 수 없습니다: " + blocker + "/inside");
    EXPECT_EQ(f.sel.popup, &f.window);
    EXPECT_EQ(f.ui.runs, 0);
}
