// Hand marking without windows: the keys of the store, the check of the marks by type,
// the 요약 split and composition, and the workbook passage an editor starts from.
#include <gtest/gtest.h>

#include <QDir>

#include "generation/run_selection.h"
#include "question_options/manual_placement.h"
#include "support/test_support.h"

using namespace question_options;

namespace {

// These warning texts are compared for exact equality with what check_manual_marks returns, so any
// change to the checker's wording must be copied here.
const QString k어휘3단계경고 = QStringLiteral(
    "정답(반의어)으로 출제할 단어 1개에 <   >, 오답(동의어)으로 출제할 단어 4개에 [   ]를 표시하세요. (반의어만 표시해도 됩니다) "
    "출제시 난이도는 Normal를 선택하세요.");
const QString k순서경고 = QStringLiteral(
    "Normal 유형으로 출제할 경우 3군데, Hard 유형으로 출제할 경우 4군데에 // 를 표시하세요. (한 군데에 슬래시 2개씩)");
const QString k요약경고 = QStringLiteral("아래 창에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[  ]]로 표시하세요.");

// One row of the mark table. The three C strings are UTF-8 literals that go through
// QString::fromUtf8 before the call. An empty warning means the checker must return no value,
// because the loop compares value_or(QString()) with it.
struct MarkCase {
    const char* type;
    const char* passage;
    const char* summary;
    QString warning;  // empty: passes
};

}  // namespace

// The key joins the passage id and the type with " // ", and a level adds "_Hard" to the type.
// ManualEditedTexts::key gives the same form as manual_text_key called without a level. remove
// reports true only when the key was present, so a second remove of "P1 // 빈칸추론" returns false and
// leaves the "_Hard" entry with its value "b".
TEST(ManualTextKey, NormalRunAndComposerRowAndRemove) {
    EXPECT_EQ(manual_text_key("P1", "빈칸추론"), "P1 // 빈칸추론");
    EXPECT_EQ(manual_text_key("P1", "빈칸추론", "Hard"), "P1 // 빈칸추론_Hard");
    EXPECT_EQ(ManualEditedTexts::key("P1", "순서"), "P1 // 순서");
    ManualEditedTexts store;
    store.set("P1 // 빈칸추론", "a");
    store.set("P1 // 빈칸추론_Hard", "b");
    EXPECT_TRUE(store.remove("P1 // 빈칸추론"));
    EXPECT_FALSE(store.remove("P1 // 빈칸추론"));
    EXPECT_FALSE(store.contains("P1 // 빈칸추론"));
    EXPECT_EQ(store.value("P1 // 빈칸추론_Hard"), "b");
}

TEST(ManualMarks, ChecksByType) {
    // The 어휘3단계 rows show that one "<" passes whatever the "[" count is, and so do exactly four
    // "[". "<a> <b> [c] [d] [e]" fails with two "<" and three "[". For 순서, "a /// b // c // d"
    // passes because "///" counts as a single "//", which gives three.
    const std::vector<MarkCase> cases = {
        // 어휘3단계: exactly four "[" or exactly one "<"
        {"어휘3단계", "a <big> word", "", {}},
        {"어휘3단계", "[a] [b] [c] [d] words", "", {}},
        {"어휘3단계", "<a> [b] [c] words", "", {}},
        {"어휘3단계", "<a> <b> [c] [d] [e]", "", k어휘3단계경고},
        {"어휘3단계", "no marks", "", k어휘3단계경고},
        // 순서: three or four "//", counted without overlap
        {"순서", "a // b // c // d", "", {}},
        {"순서", "a // b // c // d // e", "", {}},
        {"순서", "a /// b // c // d", "", {}},
        {"순서", "a // b // c // d // e // f", "", k순서경고},
        {"순서", "a // b", "", k순서경고},
        // the double-bracket types
        {"빈칸추론", "a [[b]] c", "", {}},
        {"빈칸추론", "a [[b c", "", QStringLiteral("빈칸으로 출제할 부분을 [[  ]]로 표시하세요.")},
        {"함축의미", "a b]] c", "", QStringLiteral("함축의미 문제를 출제할 어구를 [[  ]]로 표시하세요.")},
        {"삽입", "no marks", "", QStringLiteral("주어진 문장으로 사용할 문장을 [[   ]]로 표시하세요. (대괄호 2개씩)")},
        {"삽입", "[[One.]] Two.", "", {}},
        // 요약: the summary with exactly two "[[" and two "]]"
        {"요약", "passage", "The [[a]] and [[b]].", {}},
        {"요약", "passage", "   ", k요약경고},
        {"요약", "passage", "The [[a]] only.", k요약경고},
        {"요약", "passage", "[[a]] [[b]] [[c]]", k요약경고},
        {"요약", "passage", "이곳에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[  ]]로 표시하세요.", k요약경고},
        // 영작1 and 영작2: anything
        {"영작1", "plain", "", {}},
        {"영작2", "", "", {}},
    };
    // Each row is checked on its own. The streamed type, passage and summary name the failing row
    // in the test output.
    for (const MarkCase& c : cases) {
        const auto got = check_manual_marks(QString::fromUtf8(c.type), QString::fromUtf8(c.passage), QString::fromUtf8(c.summary));
        EXPECT_EQ(got.value_or(QString()), c.warning) << c.type << " | " << c.passage << " | " << c.summary;
    }
    // Counting does not overlap and moves past each match: "///" holds one "//" and "////" holds
    // two, so the total is 3.
    EXPECT_EQ(count_occurrences("a///b////c", "//"), 3);
}

// Each double-bracket type's instruction must show three blanks inside "[[   ]]". 어휘3단계 has a
// two-line instruction of its own, with "<   >" and "[   ]" marks.
TEST(ManualMarks, InstructionsHoldThreeBlanksBetweenTheBrackets) {
    for (const char* t : {"함축의미", "빈칸추론", "삽입", "요약", "영작1", "영작2"})
        EXPECT_TRUE(manual_instruction(QString::fromUtf8(t)).contains("[[   ]]로 표시하세요. (대괄호 2개씩)")) << t;
    EXPECT_EQ(manual_instruction("어휘3단계").split('\n').size(), 2);
    EXPECT_TRUE(manual_instruction("어휘3단계").contains("<   >, 오답(동의어)으로 출제할 단어 4개에 [   ]를"));
    // value(1) returns an empty string when the instruction has only one line, so a missing second
    // line fails the comparison and does not index out of range.
    EXPECT_EQ(manual_instruction("영작2").split('\n').value(1), "(영작2는 어형변화, 단어추가 가능 유형입니다.)");
    // A type outside manual placement, such as 주제, gets an empty instruction.
    // is_manual_placement_type accepts 요약 but rejects 주제영작.
    EXPECT_TRUE(manual_instruction("주제").isEmpty());
    EXPECT_TRUE(is_manual_placement_type("요약"));
    EXPECT_FALSE(is_manual_placement_type("주제영작"));
}

TEST(Summary, ComposedTextSplitsBackAndOddTextsStayWhole) {
    // compose_summary_text puts one blank line between the passage and the summary.
    // split_summary_text undoes this and sets split to true.
    const QString stored = compose_summary_text("Line one.\nLine two.", "The [[x]] and [[y]].");
    EXPECT_EQ(stored, "Line one.\nLine two.\n\nThe [[x]] and [[y]].");
    SummarySplit s = split_summary_text(stored);
    EXPECT_TRUE(s.split);
    EXPECT_EQ(s.passage, "Line one.\nLine two.");
    EXPECT_EQ(s.summary, "The [[x]] and [[y]].");
    // lines stripped, blanks dropped, lines after the summary dropped
    s = split_summary_text("  A.  \n\n   \nThe [[x]] and [[y]].  \nafter");
    EXPECT_EQ(s.passage, "A.");
    EXPECT_EQ(s.summary, "The [[x]] and [[y]].");
    // three "[[": whole
    const QString three = "A [[p]].\n\nThe [[x]] and [[y]].";
    s = split_summary_text(three);
    EXPECT_FALSE(s.split);
    EXPECT_EQ(s.passage, three);
    EXPECT_TRUE(s.summary.isEmpty());
    // a plain workbook passage: whole
    EXPECT_FALSE(split_summary_text("Just a passage.").split);
}

// The workbook is built with openpyxl through Python. Ids must match column A exactly: the numeric
// cell 1 matches "1", "P1 " with its trailing blank is a different id, and the first "P1" row wins
// over the later duplicate. An empty column B, an unknown id, an empty id, an empty path, a sheet
// not named 대기열, a missing file and a non-zip file all give "".
TEST(LoadTextFromExcel, FindsColumnBByExactIdOnTheQueueSheet) {
    testing_support::TempHome home;
    const QString path = QDir(home.path()).filePath("수업.xlsx");
    const QString no_queue = QDir(home.path()).filePath("other.xlsx");
    auto r = testing_support::run_python(
        "import sys, openpyxl\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '대기열'\n"
        "ws.append(['P1', 'First passage.'])\n"
        "ws.append([1, 'Numeric id passage.'])\n"
        "ws.append(['P1 ', 'Not this one.'])\n"
        "ws.append(['P4', None])\n"
        "ws.append(['P1', 'A later duplicate.'])\n"
        "wb.save(sys.argv[1])\n"
        "wb2 = openpyxl.Workbook(); wb2.active.title = 'Sheet'; wb2.active.append(['P1', 'x']); wb2.save(sys.argv[2])\n",
        {path, no_queue});
    // If openpyxl is missing or the script fails, the test stops here and prints Python's stderr.
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(load_text_from_excel(path, "P1"), "First passage.");
    EXPECT_EQ(load_text_from_excel(path, "1"), "Numeric id passage.");
    EXPECT_EQ(load_text_from_excel(path, "P1 "), "Not this one.");
    EXPECT_EQ(load_text_from_excel(path, "P4"), "");
    EXPECT_EQ(load_text_from_excel(path, "P9"), "");
    EXPECT_EQ(load_text_from_excel(path, ""), "");
    EXPECT_EQ(load_text_from_excel("", "P1"), "");
    EXPECT_EQ(load_text_from_excel(no_queue, "P1"), "");
    EXPECT_EQ(load_text_from_excel(QDir(home.path()).filePath("missing.xlsx"), "P1"), "");
    const QString garbage = QDir(home.path()).filePath("garbage.xlsx");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    f.close();
    EXPECT_EQ(load_text_from_excel(garbage, "P1"), "");
}
