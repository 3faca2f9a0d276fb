// Saving and stepping without a window: the stem rules and the number check as tables,
// the value building, and save_edit / the stepping save / closing / the steps on a fake
// review window over a small workbook view.
#include <gtest/gtest.h>

#include "core/stem_lines.h"
#include "review/review_save.h"
#include "review/review_save_rules.h"
#include "review/review_state.h"
#include "review/server_action_rules.h"
#include "review_fakes.h"
#include "support/test_support.h"

using namespace review;
using namespace review_fakes;

namespace {

const QString kN어법 = QStringLiteral("어법2단계_Normal");
const QString kN어휘 = QStringLiteral("어휘3단계_Normal");
const QString kH어휘 = QStringLiteral("어휘3단계_Hard");
const QString kH어법 = QStringLiteral("어법2단계_Hard");
const QString kQ = QStringLiteral("①[was] ②[were] ③[had] ④[has] ⑤[is]");

}  // namespace

TEST(ReviewStemRules, SaveAndClose) {
    struct Case {
        const char* what;
        RowType type;
        QString question, answer, explanation, expected;
    } cases[] = {
        {"어법 one number named in the explanation: S3", {kN어법}, kQ, "②", "② were → was", kQ + "\n" + stems::kS3},
        {"어법 explanation names only others: S4", {kN어법}, kQ, "②", "① ③ ④ ⑤ are fine", kQ + "\n" + stems::kS4},
        {"어법 explanation names ② and others: S3", {kN어법}, kQ, "②", "② and ③", kQ + "\n" + stems::kS3},
        {"어법 two numbers: S6 whatever the explanation", {kN어법}, kQ, "②④", "nothing", kQ + "\n" + stems::kS6},
        {"어법 three numbers: S7", {kN어법}, kQ, "①②④", "①②④", kQ + "\n" + stems::kS7},
        {"어법 four numbers: S8", {kN어법}, kQ, "①②③④", "", kQ + "\n" + stems::kS8},
        {"어법 all five: old stem removed, none added", {kN어법}, kQ + "\n" + stems::kS3, "①②③④⑤", "", kQ},
        {"어법 no number: old stem removed, none added", {kN어법}, kQ + "\n" + stems::kS6, "", "", kQ},
        {"어법 an old 밑줄 친 line replaced, not doubled", {kN어법}, kQ + "\n밑줄 친 부분 중 아무거나 고르시오.", "②", "②",
         kQ + "\n" + stems::kS3},
        {"어법 모두 고르시오 with one number named alone: S3", {kN어법}, kQ + "\n" + stems::kS5, "②", "② only", kQ + "\n" + stems::kS3},
        {"어법 모두 고르시오 with one number, explanation elsewhere: S4", {kN어법}, kQ + "\n" + stems::kS5, "②", "③",
         kQ + "\n" + stems::kS4},
        {"어법 모두 고르시오, mixed: S5", {kN어법}, kQ + "\n" + stems::kS5, "②", "①②", kQ + "\n" + stems::kS5},
        {"어법 모두 고르시오 with two numbers: unchanged", {kN어법}, kQ + "\n" + stems::kS5, "②④", "②④", kQ + "\n" + stems::kS5},
        {"mock 어법2단계_Normal row: the menus count", {"실전모의고사 1회", "어법2단계", "Normal"}, kQ, "②", "②", kQ + "\n" + stems::kS3},
        {"어휘 Normal: line break and S1", {kN어휘}, "Q", "②", "", "Q\n" + stems::kS1},
        {"어휘 Normal holding S1: unchanged", {kN어휘}, "Q" + stems::kS1, "②", "", "Q" + stems::kS1},
        {"어휘 Normal empty question stays empty", {kN어휘}, "", "②", "", ""},
        {"어휘 Hard: line break and S2", {kH어휘}, "Q", "②④", "", "Q\n" + stems::kS2},
        {"어법 Hard: S5 without a line break", {kH어법}, "Q", "②", "", "Q" + stems::kS5},
        {"어법 Hard holding S5: unchanged", {kH어법}, "Q" + stems::kS5, "②", "", "Q" + stems::kS5},
        {"another type: unchanged", {"빈칸추론_Normal"}, "Q", "②", "", "Q"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stem_for_save_and_close(c.type, c.question, c.answer, c.explanation), c.expected) << c.what;
}

TEST(ReviewStemRules, SteppingSave) {
    struct Case {
        const char* what;
        RowType type;
        QString question, answer, expected;
    } cases[] = {
        {"어법 one character: S3 appended directly", {kN어법}, kQ, "②", kQ + stems::kS3},
        {"어법 more characters: S5", {kN어법}, kQ, "②④", kQ + stems::kS5},
        {"어법 empty answer: nothing", {kN어법}, kQ, "", kQ},
        {"어법 '② ' counts two characters: S5", {kN어법}, kQ, "② ", kQ + stems::kS5},
        {"어법 S3 with two numbers becomes S5 in place", {kN어법}, kQ + "\n" + stems::kS3 + " 끝", "②④",
         kQ + "\n" + stems::kS5 + " 끝"},
        {"어법 S5 with one number becomes S3", {kN어법}, kQ + "\n" + stems::kS5, "②", kQ + "\n" + stems::kS3},
        {"어법 S3 with one number: unchanged", {kN어법}, kQ + "\n" + stems::kS3, "②", kQ + "\n" + stems::kS3},
        {"어휘 Normal: S1 without a line break", {kN어휘}, "Q", "②", "Q" + stems::kS1},
        {"어휘 Normal: S1 also into an empty question", {kN어휘}, "", "", stems::kS1},
        {"어휘 Hard: S2", {kH어휘}, "Q", "②", "Q" + stems::kS2},
        {"어법 Hard: S5 without a line break", {kH어법}, "Q", "②", "Q" + stems::kS5},
        {"mock 어휘3단계 row", {"실전모의고사 2회", "어휘3단계", "Normal"}, "Q", "②", "Q" + stems::kS1},
        {"a Hard mock level does not make a Hard rule", {"실전모의고사 2회", "어법2단계", "Hard"}, "Q", "", "Q"},
    };
    for (const Case& c : cases) EXPECT_EQ(stem_for_stepping_save(c.type, c.question, c.answer), c.expected) << c.what;
}

TEST(ReviewNumberCheck, NamesTheNumbersEachSideMisses) {
    // 어휘3단계_Hard: only the part before "Explanation:" counts
    EXPECT_EQ(number_mismatch({kH어휘}, "②④", "② is wrong\nExplanation: ④ is also ...", kMismatchHeadSave),
              kMismatchHeadSave + "\n\n해설에 없는 정답 번호: ④\n");
    EXPECT_EQ(number_mismatch({kH어법}, "②", "② ③ and ㉑", kMismatchHeadClose),
              kMismatchHeadClose + "\n\n정답에 없는 해설 번호: ③, ㉑");
    EXPECT_EQ(number_mismatch({kH어법}, "②②⑤", "③", kMismatchHeadSave),
              kMismatchHeadSave + "\n\n해설에 없는 정답 번호: ②, ②, ⑤\n정답에 없는 해설 번호: ③");
    EXPECT_FALSE(number_mismatch({kH어휘}, "②④", "②, ④\nExplanation: ①", kMismatchHeadSave));
    EXPECT_FALSE(number_mismatch({kN어법}, "②", "③", kMismatchHeadSave));  // Normal rows are not checked
}

TEST(ReviewValues, TrimEnDashAndTheMockKey) {
    EXPECT_EQ(new_row_values({"빈칸추론_Normal"}, {" P1 ", "a – b\n", " Q ", "②", " E – F "}),
              (TableRow{"P1", "a - b", "Q", "②", "E - F"}));
    EXPECT_EQ(new_row_values({"실전모의고사 1회", "추론", "Hard"}, {"23-03-고2-18", "p", "q", "a", "e"})[0],
              QStringLiteral("23-03-고2-18 // 추론_Hard"));
    EXPECT_EQ(word_limit_refusal(49), QStringLiteral("지문이 너무 짧습니다. 50단어 이상이 필요합니다. (현재 49 단어)"));
    EXPECT_EQ(word_limit_refusal(801), QStringLiteral("지문이 너무 깁니다. 800단어 미만가 필요합니다. (현재 801 단어)"));
    EXPECT_FALSE(word_limit_refusal(50));
    EXPECT_FALSE(word_limit_refusal(800));
}

namespace {

QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("w%1").arg(i);
    return w.join(u' ');
}

class ReviewFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        state::reset_values();
        host.view = &view;
        host.state_ = &st;
        host.book = {
            {"대기열", {{"P1", words(60)}, {"P2", words(49)}, {"P3", words(60)}}},
            {"어휘3단계_Hard", {{"P1", "b", "Q", "②④", "② x\nExplanation: ④"}, {"P2", "b", "Q", "②", "②"}}},
            {"빈칸추론_Normal", {{"P2", "b", "Q", "①", "E"}, {"P1", "b", "Q", "①", "E"}}},
            {"실전모의고사 1회", {{"P1 // 추론_Hard", "b", "Q", "①", "E"}, {"P1 // 빈칸추론_Normal", "b", "Q", "①", "E"}}},
            {"주제_Normal", {{"P3", "b", "Q", "①", "E"}}},
            {"기출문제세트1", {{"P1 // 추론_Hard", "b", "Q2", "②", "E2"}}},
        };
    }
    void TearDown() override { state::reset_values(); }
    testing_support::TempHome home;
    ReviewState st;
    FakeView view;
    FakeHost host;
};

}  // namespace

TEST_F(ReviewFlowTest, WordLimitsOf대기열OnlyInSaveAndCloseAndNotForExemptAccounts) {
    host.open("대기열", 1);  // 49 words
    EXPECT_FALSE(save_edit(host, view, st));
    EXPECT_EQ(host.boxes, QStringList{"error|오류|지문이 너무 짧습니다. 50단어 이상이 필요합니다. (현재 49 단어)"});
    EXPECT_FALSE(view.closed);
    // the stepping save of the same row goes through
    EXPECT_TRUE(save_edit_without_destroying(host, view, st, SaveBy::ReviewStep));
    // an exempt account saves any length
    host.limits = false;
    host.boxes.clear();
    host.save_roads.clear();
    EXPECT_TRUE(save_edit(host, view, st));
    EXPECT_TRUE(view.closed);
    EXPECT_TRUE(host.boxes.isEmpty());
    EXPECT_EQ(host.save_roads, std::vector<SaveBy>{SaveBy::ReviewClose});  // its question names the closing
}

TEST_F(ReviewFlowTest, NumberCheckNoKeepsTheWindowAndTheRow) {
    host.open("어휘3단계_Hard", 0);
    view.boxes[size_t(Box::Explanation)] = "② only\nExplanation: ④";  // ④ missing before "Explanation:"
    view.boxes[size_t(Box::Question)] = "Q changed";
    host.answer_yes = false;
    EXPECT_FALSE(save_edit(host, view, st));
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(host.boxes[0].startsWith("question|불일치 경고|" + kMismatchHeadSave));
    EXPECT_TRUE(host.boxes[0].contains("해설에 없는 정답 번호: ④"));
    EXPECT_FALSE(view.closed);
    EXPECT_EQ(host.table[0][2], "Q");  // the row unsaved
    EXPECT_EQ(host.saves, 0);
    // the stepping save stopped the same way: no step
    host.boxes.clear();
    run_step(host, view, st, Step::NextRow);
    EXPECT_EQ(host.selection, 0);
    EXPECT_EQ(host.saves, 0);
    // closing asks with the closing head line; No keeps the window
    host.boxes.clear();
    cancel_edit(host, view, st);
    EXPECT_TRUE(host.boxes.value(0).startsWith("question|불일치 경고|" + kMismatchHeadClose));
    EXPECT_FALSE(view.closed);
}

TEST_F(ReviewFlowTest, ChangedMockTypeAsksBeforeSaving) {
    host.open("실전모의고사 1회", 0);
    EXPECT_EQ(view.text(Box::Id), "P1");
    view.mock_t = "주제";  // the teacher changed the type menu
    st.실모유형변경flag = true;
    host.answer3 = Answer3::Cancel;
    EXPECT_FALSE(save_edit(host, view, st));
    EXPECT_EQ(host.boxes, QStringList{"question3|주의|" + kTypeChangedText});
    EXPECT_FALSE(st.실모유형변경flag);
    EXPECT_EQ(host.table[0][0], "P1 // 주제_Hard");  // the table row holds the new values
    EXPECT_EQ(host.book[3].second[0][0], "P1 // 추론_Hard");  // the workbook does not
    EXPECT_FALSE(view.closed);
    // Yes starts the re-make and saves nothing
    st.실모유형변경flag = true;
    host.answer3 = Answer3::Yes;
    EXPECT_FALSE(save_edit(host, view, st));
    EXPECT_EQ(host.regenerations, 1);
    EXPECT_EQ(host.saves, 0);
    // No saves
    st.실모유형변경flag = true;
    host.answer3 = Answer3::No;
    EXPECT_TRUE(save_edit(host, view, st));
    EXPECT_EQ(host.book[3].second[0][0], "P1 // 주제_Hard");
}

TEST_F(ReviewFlowTest, TheWindowClosesOnlyWhenTheSheetWasWritten) {
    for (const SaveOutcome outcome : {SaveOutcome::Refused, SaveOutcome::Failed, SaveOutcome::NoFile}) {
        host.boxes.clear();
        view.closed = false;
        host.open("빈칸추론_Normal", 0);
        view.boxes[size_t(Box::Question)] = "Q new";
        host.forced = outcome;
        EXPECT_FALSE(save_edit(host, view, st));
        EXPECT_FALSE(view.closed);
        EXPECT_EQ(view.text(Box::Question), "Q new");
        EXPECT_EQ(host.boxes.size(), 1) << host.boxes.join("\n").toStdString();
        if (outcome == SaveOutcome::Failed) {
            EXPECT_EQ(host.boxes[0], "error|Error|sheet part does not parse");
        }
        if (outcome == SaveOutcome::NoFile) {
            EXPECT_EQ(host.boxes[0], "error|Error|파일을 찾을 수 없습니다: /book.xlsx");
        }
        // closing with Yes keeps the window too
        host.answer3 = Answer3::Yes;
        cancel_edit(host, view, st);
        EXPECT_FALSE(view.closed);
        // the stepping save returns false, so the step does not happen
        view.boxes[size_t(Box::Question)] = "Q newer";
        state::unsaved_changes_edit = true;
        run_step(host, view, st, Step::NextRow);
        EXPECT_EQ(host.selection, 0);
        EXPECT_EQ(view.text(Box::Id), "P2");
        EXPECT_TRUE(state::unsaved_changes_edit);
        host.forced.reset();
    }
    EXPECT_EQ(host.book[2].second[0][2], "Q");
}

TEST_F(ReviewFlowTest, ClosingAsksOnChangesOrAServerResult) {
    host.open("빈칸추론_Normal", 1);
    cancel_edit(host, view, st);  // nothing changed
    EXPECT_TRUE(view.closed);
    EXPECT_TRUE(host.boxes.isEmpty());
    view.closed = false;
    state::unsaved_changes_edit = true;  // a server result filled the boxes with equal texts
    host.answer3 = Answer3::Cancel;
    cancel_edit(host, view, st);
    EXPECT_EQ(host.boxes, QStringList{"question3|Save Changes|" + kSaveChangesText});
    EXPECT_FALSE(view.closed);
    host.answer3 = Answer3::No;
    cancel_edit(host, view, st);
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(host.saves, 0);
}

// What an end nobody can be asked at keeps of the window: the row as the window's save would
// write it, while the window holds changes whose values differ from the row's; nothing for a
// window whose texts are the row's (untouched, blanks around a text, the memo box alone,
// which is never saved, a server result equal to the row). While a server action runs, the
// row as she had it when it started: its placeholders and emptied boxes are never hers.
TEST_F(ReviewFlowTest, TheRowTheWindowHoldsIsWhatDiffersFromItsRow) {
    struct Case {
        const char* what;
        std::function<void()> change;
        QString kept_question;  // empty: nothing kept
    };
    auto box = [this](Box b) -> QString& { return view.boxes[size_t(b)]; };
    // an action starts on the boxes as they are, then puts its placeholder in
    auto action = [this, box](Box placeholder_box, const QString& placeholder, bool empties) {
        st.action_started({{}, box_texts(view)});
        if (empties) {
            box(Box::Answer).clear();
            box(Box::Explanation).clear();
        }
        box(placeholder_box) = placeholder;
    };
    const std::vector<Case> cases = {
        {"untouched", [] {}, {}},
        {"blanks around the question", [box] { box(Box::Question) = "  Q\n"; }, {}},
        {"the memo box alone", [box] { box(Box::Memo) = "a note"; }, {}},
        {"a server result equal to the row", [] { state::unsaved_changes_edit = true; }, {}},
        {"the question typed into", [box] { box(Box::Question) = "Q typed "; }, "Q typed"},
        {"문제 재출제 running, nothing typed", [action] { action(Box::Question, kRegeneratingText, true); }, {}},
        {"해설 재시도 running, nothing typed", [action] { action(Box::Explanation, kReexplainingText, false); }, {}},
        {"추가선지 제작 running, nothing typed", [action] { action(Box::Memo, kExtraChoicesText, false); }, {}},
        {"typed, then 문제 재출제 running",
         [box, action] {
             box(Box::Question) = "Q typed ";
             action(Box::Question, kRegeneratingText, true);
         },
         "Q typed"},
        {"typed, then 해설 재시도 running, its result shown before its last step",
         [box, action] {
             box(Box::Question) = "Q typed ";
             action(Box::Explanation, kReexplainingText, false);
             box(Box::Explanation) = "the server's explanation";
             state::unsaved_changes_edit = true;
         },
         "Q typed"},
        {"a new question in, the action's last step run: the boxes as they now are",
         [this, box, action] {
             action(Box::Question, kRegeneratingText, false);
             box(Box::Question) = "the server's question";
             state::unsaved_changes_edit = true;
             st.action_ended();
         },
         "the server's question"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state::unsaved_changes_edit = false;
        st.action_ended();
        host.open("빈칸추론_Normal", 1);
        c.change();
        const std::optional<RowInEdit> kept = row_in_edit(host, view, st);
        if (c.kept_question.isEmpty()) {
            EXPECT_FALSE(kept.has_value());
            continue;
        }
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->row, 1);
        EXPECT_EQ(kept->values, (TableRow{"P1", "b", c.kept_question, "①", "E"}));
        EXPECT_EQ(host.table[1][2], "Q");  // the table keeps its row
    }
}

TEST_F(ReviewFlowTest, RowStepsStopAtTheEndsAndWalkIntoPadding) {
    host.open("빈칸추론_Normal", 0);
    run_step(host, view, st, Step::PrevRow);
    EXPECT_EQ(host.boxes, QStringList{"info|Info|첫 번째 지문입니다."});
    EXPECT_EQ(host.selection, 0);
    host.boxes.clear();
    run_step(host, view, st, Step::LastRow);
    EXPECT_EQ(host.selection, 1);
    EXPECT_EQ(view.text(Box::Id), "P1");
    run_step(host, view, st, Step::NextRow);
    EXPECT_EQ(host.boxes, QStringList{"info|Info|마지막 지문입니다."});
    host.boxes.clear();
    host.selection.reset();
    run_step(host, view, st, Step::NextRow);
    EXPECT_EQ(host.boxes, QStringList{"error|Error|No row selected."});
    EXPECT_EQ(host.saves, 0);  // nothing changed, nothing written
    host.is_busy = true;
    host.boxes.clear();
    run_step(host, view, st, Step::FirstRow);
    EXPECT_EQ(host.boxes, QStringList{"info|Info|" + kBusyText});
}

TEST_F(ReviewFlowTest, PreviousTypeOnTheFirstSheetNamesTheIdAndKeepsTheRow) {
    host.open("대기열", 0);
    view.boxes[size_t(Box::Memo)] = "memo";
    run_step(host, view, st, Step::PrevType);
    EXPECT_EQ(host.boxes, QStringList{"error|Error|지문번호 'P1'가 존재하는 첫 번째 유형입니다."});
    EXPECT_EQ(host.selector, "대기열");
    EXPECT_EQ(host.selection, 0);
    EXPECT_EQ(view.text(Box::Memo), "memo");
    EXPECT_EQ(view.guidance, "대기열");
}

TEST_F(ReviewFlowTest, NextTypeFindsTheIdOrReturnsToTheStart) {
    host.open("어휘3단계_Hard", 1);  // P2
    view.boxes[size_t(Box::Memo)] = "memo";
    run_step(host, view, st, Step::NextType);
    EXPECT_EQ(host.selector, "빈칸추론_Normal");
    EXPECT_EQ(host.selection, 0);
    EXPECT_EQ(view.type, "빈칸추론_Normal");
    EXPECT_TRUE(host.boxes.isEmpty());
    // no later sheet holds P2: every later sheet is walked, then back to the start
    const int loads = host.loads;
    run_step(host, view, st, Step::NextType);
    EXPECT_EQ(host.boxes, QStringList{"error|Error|지문번호 'P2'가 존재하는 마지막 유형입니다."});
    EXPECT_EQ(host.selector, "빈칸추론_Normal");
    EXPECT_EQ(state::sheet_name.get(), "빈칸추론_Normal");
    EXPECT_EQ(view.type, "빈칸추론_Normal");
    EXPECT_EQ(view.guidance, "빈칸추론_Normal");
    EXPECT_EQ(host.selection, 0);
    EXPECT_EQ(view.text(Box::Id), "P2");
    EXPECT_EQ(view.text(Box::Memo), "memo");
    EXPECT_EQ(host.loads - loads, 3 + 1);  // three later sheets, the return
}

TEST_F(ReviewFlowTest, MockRowsFindOnlyTheSameKeyAndPlainRowsNoMockSheet) {
    host.open("실전모의고사 1회", 0);
    run_step(host, view, st, Step::NextType);
    EXPECT_EQ(host.selector, "기출문제세트1");
    EXPECT_EQ(view.text(Box::Question), "Q2");
    EXPECT_EQ(view.text(Box::Id), "P1 // 추론_Hard");  // a past-exam sheet has no mock menus
    host.open("대기열", 0);
    host.boxes.clear();
    run_step(host, view, st, Step::LastType);  // P1: the last sheet holding it as a plain id
    EXPECT_EQ(host.selector, "빈칸추론_Normal");
    EXPECT_EQ(host.selection, 1);
    run_step(host, view, st, Step::FirstType);
    EXPECT_EQ(host.selector, "대기열");
    EXPECT_EQ(host.selection, 0);
    EXPECT_TRUE(host.boxes.isEmpty());
}

TEST_F(ReviewFlowTest, EveryWalkEnds) {
    host.open("빈칸추론_Normal", 0);
    // the selector's sheet is gone from the workbook: one message, the start kept
    host.book[2].first = "빈칸추론_Normal_old";
    run_step(host, view, st, Step::NextType);
    EXPECT_EQ(host.boxes, QStringList{"error|Error|선택된 유형이 없습니다."});
    EXPECT_EQ(host.selector, "빈칸추론_Normal");
    EXPECT_EQ(host.selection, 0);
    EXPECT_EQ(view.text(Box::Id), "P2");
    // the sheet names cannot be read: the walk ends on the start
    host.book[2].first = "빈칸추론_Normal";
    host.boxes.clear();
    host.throw_on_names = true;
    run_step(host, view, st, Step::PrevType);
    run_step(host, view, st, Step::LastType);
    EXPECT_EQ(host.selector, "빈칸추론_Normal");
    EXPECT_EQ(host.selection, 0);
    EXPECT_EQ(view.guidance, "빈칸추론_Normal");
}

// A row step fills the table from the file: an edit the table held before (whatever road
// made it) is written first, as the teacher's own save, even when the shown row is
// unchanged; a save that does not write stops the step, the edit still in the table.
TEST_F(ReviewFlowTest, AStepWritesAnEditTheTableHeldBeforeFillingItFromTheFile) {
    host.open("빈칸추론_Normal", 0);
    run_step(host, view, st, Step::NextRow);  // nothing held, the row unchanged: nothing written
    EXPECT_EQ(host.saves, 0);
    EXPECT_EQ(host.selection, 1);

    host.open("빈칸추론_Normal", 0);
    host.held_edit = true;
    run_step(host, view, st, Step::NextRow);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.save_roads, std::vector<SaveBy>{SaveBy::ReviewStep});  // its question names the step
    EXPECT_EQ(host.selection, 1);
    // a type step's save names going to another type's sheet
    host.open("빈칸추론_Normal", 0);
    host.save_roads.clear();
    run_step(host, view, st, Step::NextType);
    EXPECT_EQ(host.save_roads, std::vector<SaveBy>{SaveBy::ReviewTypeStep});

    host.open("빈칸추론_Normal", 0);
    host.forced = SaveOutcome::ChangedOnDisk;
    const int loads = host.loads;
    run_step(host, view, st, Step::NextRow);
    EXPECT_EQ(host.selection, 0);
    EXPECT_EQ(host.loads, loads);  // the table not filled over the edit
}
