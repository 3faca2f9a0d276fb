// Result rows and type sheets: the row rule, the sheet lookup with numbered 동형문제
// sheets, the row and premade writers (read back with openpyxl), cleaning, and the local
// quizzes.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <ostream>

#include "generation/process_result_from_flask.h"
#include "generation/result_rows.h"
#include "platform/log.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "support/log_capture.h"
#include "support/test_support.h"

// Lets gtest print a QString in a failed expectation as quoted UTF-8 text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace result_rows;

// Fills rows from 1 with the given A, B, C texts.
void fill(xlsx::Sheet& sheet, const std::vector<QStringList>& rows) {
    // Entry r of the vector goes to sheet row r + 1 and entry c of a row to column c + 1, so {"1",
    // "p", "Q"} fills A1, B1 and C1; cells past a list's end are not touched.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) sheet.set_text(static_cast<int>(r) + 1, c + 1, rows[r][c]);
}

// openpyxl's view of a saved workbook: sheet names, and per sheet its rows, widths and wrap
// flags.
QJsonObject read_back(const QString& path) {
    // Reads the saved file with openpyxl in a separate Python process: the first five columns of
    // every row up to max_row, the widths of A to E and each cell's wrap flag. A script failure is
    // reported, and the test goes on with an empty object.
    const auto r = testing_support::run_python(R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "data": {}}
for ws in wb.worksheets:
    rows, wrap = [], []
    for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=5):
        rows.append([c.value for c in row])
        wrap.append([bool(c.alignment.wrap_text) for c in row])
    widths = {k: ws.column_dimensions[k].width for k in "ABCDE"}
    out["data"][ws.title] = {"rows": rows, "wrap": wrap, "widths": widths}
print(json.dumps(out))
)PY",
                                               {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// Row and column are 1-based. An empty cell reads back as JSON null and becomes an empty QString;
// an index past the arrays gives an undefined value, whose toString is also empty.
QString cell(const QJsonObject& wb, const QString& sheet, int row, int col) {
    const QJsonValue v = wb["data"].toObject()[sheet].toObject()["rows"].toArray()[row - 1].toArray()[col - 1];
    return v.isNull() ? QString() : v.toString();
}

class ResultRows : public ::testing::Test {
protected:
    // Swaps in an ImmediateUiPoster for each test and puts a QtUiPoster back afterwards.
    void SetUp() override { set_ui_poster(std::make_shared<ImmediateUiPoster>()); }
    void TearDown() override { set_ui_poster(std::make_shared<QtUiPoster>()); }
    QString path(const QString& name) const { return QDir(home_.path()).filePath(name); }

    testing_support::TempHome home_;
};

}  // namespace

TEST_F(ResultRows, RowRuleForNewAndExistingIds) {
    auto wb = xlsx::Workbook::create("대기열");
    xlsx::Sheet& s = wb->append_sheet("주제_Normal");
    EXPECT_EQ(should_insert_result("1", s), (RowDecision{true, 1}));  // empty sheet

    // After this, row 3 holds only blanks in A to C, row 7's id carries a trailing blank, and C
    // ranges over a question, error texts, two fixed messages and a blank.
    fill(s, {{"1", "p", "Q"}, {"2", "p", " Error "}, {"", " ", ""}, {"4", "p", "error"}, {"5", "p", "연결어 없음"},
             {"6", "p", "문제 미출제 (문장 수 부족)"}, {"7 ", "p", "Q"}, {"8", "p", "  "}});

    testing_support::LogCapture log(QStringLiteral("app"), logging::Level::Info);
    struct Case {
        QString id;
        RowDecision expected;
    };
    // Traced: a row with a finished C gives {false, 0}; " Error " after trimming, or a blank C,
    // redoes that row; lower-case "error" and the two fixed messages count as done. A new id takes
    // the first row blank in A to C, row 3, while "7", listed among the ids but matched to no row,
    // is appended after the last used row 8.
    for (const Case& c : std::vector<Case>{{"1", {false, 0}},
                                           {"2", {true, 2}},    // "Error" is redone in place
                                           {"4", {false, 0}},   // "error" counts as done
                                           {"5", {false, 0}},
                                           {"6", {false, 0}},
                                           {"8", {true, 8}},    // blank C
                                           {"9", {true, 3}},    // first row blank in A-C
                                           {"7", {true, 9}}}) { // blanks around the id: appended
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(should_insert_result(c.id, s), c.expected);
    }
    // Only the unmatched id logs, once, at Warning; the other seven decisions write nothing at
    // Info or above.
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, logging::Level::Warning);
    EXPECT_EQ(log.records()[0].message, "Passage ID '7' is in existing_passage_ids but not found in the sheet.");

    // With row 3 filled, a new id also goes to last used row 8 + 1 = 9.
    s.set_text(3, 3, "x");  // no blank row left: after the last
    EXPECT_EQ(should_insert_result("9", s), (RowDecision{true, 9}));
}

TEST_F(ResultRows, ANumberInColumnAIsNeverAnId) {
    const QString file = path("numbers.xlsx");
    // openpyxl stores 12 as a number and " 3-1 " as text; row 3 is left empty, and row 4 has A and
    // C but no B.
    const auto r = testing_support::run_python(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "대기열"
t = wb.create_sheet("요지_Normal")
t["A1"] = 12; t["A2"] = " 3-1 "; t["A4"] = "x"; t["C4"] = "done"
wb.save(sys.argv[1])
)PY",
                                               {file});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    auto wb = xlsx::Workbook::open(file);
    // Row 2 is not blank because its A holds text, so the first row blank in A to C is 3.
    xlsx::Sheet& s = wb->sheet("요지_Normal");
    // a number in A is not the id "12": the id is new and takes the first blank row
    EXPECT_EQ(should_insert_result("12", s), (RowDecision{true, 3}));
}

TEST_F(ResultRows, 동형문제SheetNumbering) {
    struct Case {
        QStringList names;
        QString expected;
        bool renames;
    };
    // Traced: the next number is one more than the largest N among names of the exact form "동형문제
    // N회"; a bare "동형문제" counts as 1 and is renamed only when no numbered sheet exists yet. Names
    // with a suffix or without the space are ignored, and with nothing counted the bare name is
    // used.
    for (const Case& c : std::vector<Case>{
             {{"대기열"}, "동형문제", false},
             {{"대기열", "동형문제"}, "동형문제 2회", true},
             {{"대기열", "동형문제 1회", "동형문제 3회"}, "동형문제 4회", false},
             {{"대기열", "동형문제", "동형문제 2회"}, "동형문제 3회", false},
             {{"대기열", "동형문제 2회 복사본", "동형문제2회", "동형문제 5회"}, "동형문제 6회", false},
             {{"대기열", "동형문제 2회 복사본"}, "동형문제", false},
             // numbers past any machine integer go on counting
             {{"대기열", "동형문제 9223372036854775807회"}, "동형문제 9223372036854775808회", false},
             {{"동형문제 99999999999999999999999회", "동형문제 2회"}, "동형문제 100000000000000000000000회", false},
         }) {
        SCOPED_TRACE(c.names.join(",").toStdString());
        const auto next = next_동형문제_sheet_name(c.names);
        EXPECT_EQ(next.name, c.expected);
        EXPECT_EQ(next.rename.has_value(), c.renames);
    }

    // three runs on a real file: "동형문제", then the rename and "2회", then "3회"
    const QString file = path("동형.xlsx");
    auto wb = xlsx::Workbook::create("대기열");
    wb->save_as(file);
    int refreshes = 0;
    // The callback runs once for each sheet get_or_create_sheet makes.
    ResultRowWriter writer([&] { ++refreshes; });
    for (const char* expected : {"동형문제", "동형문제 2회", "동형문제 3회"}) {
        // Each of these calls makes a new sheet: the first the bare one, the second renames it to
        // 1회 and makes 2회, the third makes 3회; versioned_name holds the name last made.
        xlsx::Sheet& s = writer.get_or_create_sheet(*wb, "동형문제", file, SavedInto::not_open());
        EXPECT_EQ(s.name(), expected);
        EXPECT_EQ(writer.versioned_name.get(), expected);
    }
    EXPECT_EQ(refreshes, 3);
    // each creation saved the file at once
    EXPECT_EQ(read_back(file)["sheets"].toArray().toVariantList(),
              (QVariantList{"대기열", "동형문제 1회", "동형문제 2회", "동형문제 3회"}));

    // other types: the sheet type itself, created once
    xlsx::Sheet& a = writer.get_or_create_sheet(*wb, "빈칸추론_Normal", file, SavedInto::not_open());
    xlsx::Sheet& b = writer.get_or_create_sheet(*wb, "빈칸추론_Normal", file, SavedInto::not_open());
    // Other types are looked up by name: the second call returns the same Sheet and makes nothing,
    // so the count stays 4.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(refreshes, 4);
}

TEST_F(ResultRows, WrittenRowsReadBackWithTheirPassagesWidthsAndWrapping) {
    const QString file = path("rows.xlsx");
    auto wb = xlsx::Workbook::create("대기열");
    wb->save_as(file);
    ResultRowWriter writer;
    testing_support::LogCapture log(QStringLiteral("app"), logging::Level::Info);

    xlsx::Sheet& topic = writer.get_or_create_sheet(*wb, "주제_Normal", file, SavedInto::not_open());
    // Row 1 as read back: the question before "Answer:" goes to C, the mark after it to D, the
    // text after "1. Option Analysis:" to E, and the non-empty paraphrase replaces the passage in
    // B.
    writer.insert_result_into_sheet(topic, 1, "1", "User passage.", "Q\nAnswer: ②\n1. Option Analysis: x", "주제_Normal",
                                    true, "Paraphrased passage.");
    // An empty paraphrase leaves the user passage in B.
    writer.insert_result_into_sheet(topic, 2, "2", "User passage.", "Q\nAnswer: ①", "주제_Normal", true, "");

    xlsx::Sheet& blank = writer.get_or_create_sheet(*wb, "빈칸추론_Normal", file, SavedInto::not_open());
    // For this type B takes only the part before "[해석]", and C loses the two characters the
    // workbook cannot hold, which logs one [SANITIZE] line.
    writer.insert_result_into_sheet(blank, 1, "3", "English part.\n[해석]\n한국어", "a\u000Bb\uFFFEc\nAnswer: ③",
                                    "빈칸추론_Normal", true, "Paraphrased passage.");

    xlsx::Sheet& korean = writer.get_or_create_sheet(*wb, "한글해석", file, SavedInto::not_open());
    korean.set_text(1, 4, "old D");
    // For 한글해석 in this call, B and C take the passage and result whole, and D, set before, is left
    // as it was.
    writer.insert_result_into_sheet(korean, 1, "4", "English.\n[해석]\n번역", "whole result", "한글해석", false, "");

    xlsx::Sheet& same = writer.get_or_create_sheet(*wb, "동형문제", file, SavedInto::not_open());
    // When original_passage is set, it goes to B in place of the joined text; set to "" before row
    // 6, it lets B take the given passage.
    writer.original_passage.set("The user's own passage.");
    writer.insert_result_into_sheet(same, 1, "5", "Sample joined\n\nThe user's own passage.",
                                    "[Passage] P [Question] Q [Answer] A [Explanation] E", "동형문제", false, "");
    writer.original_passage.set("");
    // The result is split on its [Passage], [Question], [Answer] and [Explanation] tags, C taking
    // the passage, a blank line and the question tag with its text; with [Answer] before
    // [Question], C gets the error text instead.
    writer.insert_result_into_sheet(same, 2, "6", "Given passage.", "[Passage] P [Answer] A [Question] Q [Explanation] E",
                                    "동형문제", false, "");
    wb->save();

    const QJsonObject back = read_back(file);
    EXPECT_EQ(cell(back, "주제_Normal", 1, 2), "Paraphrased passage.");
    EXPECT_EQ(cell(back, "주제_Normal", 1, 3), "Q");
    EXPECT_EQ(cell(back, "주제_Normal", 1, 4), "②");
    EXPECT_EQ(cell(back, "주제_Normal", 1, 5), "x");
    EXPECT_EQ(cell(back, "주제_Normal", 2, 2), "User passage.");  // empty paraphrase
    EXPECT_EQ(cell(back, "빈칸추론_Normal", 1, 2), "English part.");
    EXPECT_EQ(cell(back, "빈칸추론_Normal", 1, 3), "abc");
    EXPECT_EQ(cell(back, "한글해석", 1, 2), "English.\n[해석]\n번역");
    EXPECT_EQ(cell(back, "한글해석", 1, 3), "whole result");
    EXPECT_EQ(cell(back, "한글해석", 1, 4), "old D");
    EXPECT_EQ(cell(back, "동형문제", 1, 2), "The user's own passage.");
    EXPECT_EQ(cell(back, "동형문제", 1, 3), "P\n\n[Question]\nQ");
    EXPECT_EQ(cell(back, "동형문제", 2, 2), "Given passage.");
    EXPECT_EQ(cell(back, "동형문제", 2, 3), "Error: Pattern matching failed");

    const QJsonObject s = back["data"].toObject()["주제_Normal"].toObject();
    const QJsonObject w = s["widths"].toObject();
    EXPECT_EQ(w["A"].toDouble(), 10);
    EXPECT_EQ(w["B"].toDouble(), 80);
    EXPECT_EQ(w["C"].toDouble(), 80);
    EXPECT_EQ(w["D"].toDouble(), 20);
    EXPECT_EQ(w["E"].toDouble(), 50);
    for (const QJsonValue& v : s["wrap"].toArray()[0].toArray()) EXPECT_TRUE(v.toBool());

    // Of the rows written, only the 빈칸추론 result held characters to remove, so exactly one
    // [SANITIZE] warning naming both is expected.
    int sanitize_lines = 0;
    for (const auto& r : log.records()) {
        if (!r.message.startsWith("[SANITIZE]")) continue;
        ++sanitize_lines;
        EXPECT_EQ(r.level, logging::Level::Warning);
        EXPECT_EQ(r.message, "[SANITIZE] 오류 문자(\\x0b, \\xfffe) 2개 제거됨");
    }
    EXPECT_EQ(sanitize_lines, 1);
}

TEST_F(ResultRows, SanitizeRemovesWhatTheWorkbookCannotHold) {
    testing_support::LogCapture log(QStringLiteral("app"), logging::Level::Info);
    EXPECT_EQ(_sanitize_excel_value("a\u000Bb\uFFFEc"), "abc");
    // Tab, newline and carriage return stay; NUL, the C1 controls 0x85 and 0x9F, and the
    // noncharacters U+FFFE and U+FFFF go.
    EXPECT_EQ(_sanitize_excel_value(QString("x") + QChar(0) + "\u0085\u009F\uFFFF\ty\n\r"), "x\ty\n\r");
    EXPECT_EQ(_sanitize_excel_value("clean\ttext\n"), "clean\ttext\n");
    // Each call that removes something logs one warning listing the removed characters as
    // lower-case hex, in the order met, with their count; the clean string logs nothing, so three
    // calls give two records.
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0].message, "[SANITIZE] 오류 문자(\\x0b, \\xfffe) 2개 제거됨");
    EXPECT_EQ(log.records()[1].message, "[SANITIZE] 오류 문자(\\x00, \\x85, \\x9f, \\xffff) 4개 제거됨");
}

TEST_F(ResultRows, PremadeResultFillsTheSectionsPresent) {
    // Text before the first ColumnXdata: marker is ignored, as is the rest of a marker's own line
    // ("x" is lost); a section runs to the next marker.
    EXPECT_EQ(parse_column_data_result("ignored\nColumnCdata: x\nc1\nc2\nColumnEdata:\ne1"),
              (std::map<char, QString>{{'C', "c1\nc2"}, {'E', "e1"}}));
    // A repeated marker keeps its last section, so D is "new".
    EXPECT_EQ(parse_column_data_result("ColumnDdata:\nold\nColumnCdata:\nc\nColumnDdata:\nnew"),
              (std::map<char, QString>{{'C', "c"}, {'D', "new"}}));
    // An empty section is left out of the map.
    EXPECT_EQ(parse_column_data_result("ColumnCdata:\nColumnDdata:\nd"), (std::map<char, QString>{{'D', "d"}}));

    const QString file = path("premade.xlsx");
    auto wb = xlsx::Workbook::create("대기열");
    wb->save_as(file);
    ResultRowWriter writer;
    xlsx::Sheet& s = writer.get_or_create_sheet(*wb, "어휘3단계_Normal", file, SavedInto::not_open());
    s.set_text(2, 4, "D kept");
    // A premade result writes the id to A, the passage whole to B (not cut at [해석]) and only the
    // sections present: D, set beforehand, is kept, and E is cleaned of U+000B.
    writer.insert_premade_result_into_sheet(s, 2, "12", "Passage [해석] 번역", "header\nColumnCdata:\nline 1\nline 2\nColumnEdata:\n해설\u000B");
    // Once set, original_passage goes to B instead of the joined passage.
    writer.original_passage.set("Original");
    writer.insert_premade_result_into_sheet(s, 3, "13", "Joined", "ColumnCdata:\nc");
    wb->save();
    const QJsonObject back = read_back(file);
    EXPECT_EQ(cell(back, "어휘3단계_Normal", 2, 1), "12");
    EXPECT_EQ(cell(back, "어휘3단계_Normal", 2, 2), "Passage [해석] 번역");
    EXPECT_EQ(cell(back, "어휘3단계_Normal", 2, 3), "line 1\nline 2");
    EXPECT_EQ(cell(back, "어휘3단계_Normal", 2, 4), "D kept");
    EXPECT_EQ(cell(back, "어휘3단계_Normal", 2, 5), "해설");
    EXPECT_EQ(cell(back, "어휘3단계_Normal", 3, 2), "Original");
}

TEST(LocalQuizzes, SynonymQuizKeepsWordsWithThreeSynonymsAndAntonyms) {
    // The header, the separator and lines without bars are skipped; a word needs at least three
    // synonyms and three antonyms, so happy and fast qualify.
    const QString table =
        "| Word | 뜻 | Synonyms | Antonyms |\n|---|---|---|---|\n"
        "| happy | 행복한 | glad, joyful, cheerful | sad, unhappy, gloomy |\n"
        "\n"
        "no bars at all\n"
        "| big | 큰 | large, huge, vast | small, tiny |\n"
        "| fast | 빠른 | quick, rapid, swift, speedy | slow, sluggish, leisurely |\n";
    for (const QString kind : {"type1", "type2"}) {
        SCOPED_TRACE(kind.toStdString());
        const QString quiz = 동반의어문제출제(table, kind);
        const QStringList parts = result가공_동반의어문제(quiz);
        ASSERT_EQ(parts.size(), 3);
        const QString prompt = kind == "type1" ? "다음 단어의 동의어를 고르시오: " : "다음 단어의 동의어가 아닌 것을 고르시오: ";
        // Each question is "(n) prompt: word" then four choices separated by tabs, ending in a tab
        // and newline or at the end of the question part; static keeps one compiled pattern across
        // iterations.
        static const QRegularExpression q_re(
            "\\((\\d)\\) (.+): (\\w+)\\n① (\\w+)\\t② (\\w+)\\t③ (\\w+)\\t④ (\\w+)(?:\\t\\n|$)");
        auto it = q_re.globalMatch(parts[0]);
        QStringList answers, meanings, words;
        int n = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            ++n;
            EXPECT_EQ(m.captured(1), QString::number(n));
            EXPECT_EQ(m.captured(2) + ": ", prompt);
            const QString word = m.captured(3);
            words << word;
            const QStringList syn = word == "happy" ? QStringList{"glad", "joyful", "cheerful"}
                                                    : QStringList{"quick", "rapid", "swift", "speedy"};
            const QStringList ant = word == "happy" ? QStringList{"sad", "unhappy", "gloomy"}
                                                    : QStringList{"slow", "sluggish", "leisurely"};
            const QStringList choices{m.captured(4), m.captured(5), m.captured(6), m.captured(7)};
            EXPECT_EQ(QSet<QString>(choices.begin(), choices.end()).size(), 4);
            // For type1 exactly one choice is a synonym and three are antonyms; type2 swaps the
            // pools, so the single antonym is the answer.
            const QStringList& right_pool = kind == "type1" ? syn : ant;
            const QStringList& other_pool = kind == "type1" ? ant : syn;
            int correct = -1;
            for (int c = 0; c < 4; ++c) {
                if (right_pool.contains(choices[c])) {
                    EXPECT_EQ(correct, -1);
                    correct = c;
                } else {
                    EXPECT_TRUE(other_pool.contains(choices[c])) << choices[c].toStdString();
                }
            }
            // U+2460 is the circled digit one, so index 2 gives ③, the form the answer part uses.
            answers << QString("(%1) ").arg(n) + QChar(0x2460 + correct);
            meanings << QString("(%1) ").arg(n) + (word == "happy" ? "행복한" : "빠른");
        }
        EXPECT_EQ(n, 2);  // "big" has only two antonyms
        EXPECT_EQ(QSet<QString>(words.begin(), words.end()), (QSet<QString>{"happy", "fast"}));
        EXPECT_EQ(parts[1], answers.join("\n"));
        EXPECT_EQ(parts[2], meanings.join("\n"));
    }
    // the exact text of a one-word quiz
    const QString one = 동반의어문제출제(
        "| W | 뜻 | S | A |\n|-|-|-|-|\n| happy | 행복한 | glad, joyful, cheerful | sad, unhappy, gloomy |", "type2");
    // The full text: the question, a blank line, then the Answers and Explanations sections, each
    // line numbered (n).
    EXPECT_TRUE(QRegularExpression("^\\(1\\) 다음 단어의 동의어가 아닌 것을 고르시오: happy\\n① \\w+\\t② \\w+\\t③ \\w+\\t"
                                   "④ \\w+\\t\\n\\nAnswers:\\n\\(1\\) [①②③④]\\nExplanations:\\n\\(1\\) 행복한$")
                    .match(one)
                    .hasMatch())
        << one.toStdString();
    // no word qualifies: empty parts, so the row counts as not done
    EXPECT_EQ(동반의어문제출제("| a | b |\n|-|-|", "type1"), "\nAnswers:\n\nExplanations:\n");
    // A word with one synonym and one antonym qualifies no more than a header-only table does.
    EXPECT_EQ(result가공_동반의어문제(동반의어문제출제("| a | b |\n|-|-|\n| big | 큰 | large | small |", "type1")),
              (QStringList{"", "", ""}));
}

TEST(LocalQuizzes, DefinitionQuizListsWordsAndMatchingDefinitions) {
    const QString table =
        "| Word | 뜻 | Definition |\n|---|---|---|\n| brave | 용감한 | ready to face danger |\n"
        "| calm | 침착한 | not excited or nervous |\n| odd | 이상한 | strange | extra |\n| eager | 열망하는 | wanting something very much |";
    // A row with a fourth cell, like odd's, is left out of both the word list and the definitions.
    const QString quiz = 영영정의문제출제(table);
    const QStringList lines = quiz.split('\n');
    ASSERT_TRUE(lines[0].startsWith("[보기] "));
    // "[보기] " is five characters, so mid(5) leaves the " / "-joined words.
    const QStringList words = lines[0].mid(5).split(" / ");
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()), (QSet<QString>{"brave", "calm", "eager"}));
    EXPECT_EQ(lines[1], "아래 주어진 정의에 해당하는 단어를 위 [보기]에서 골라 쓰시오.");
    const QStringList parts = result가공_영영정의문제(quiz);
    const QMap<QString, QPair<QString, QString>> entries{{"ready to face danger", {"brave", "용감한"}},
                                                         {"not excited or nervous", {"calm", "침착한"}},
                                                         {"wanting something very much", {"eager", "열망하는"}}};
    const QStringList defs = parts[0].split('\n').mid(2);
    const QStringList answers = parts[1].split('\n');
    const QStringList meanings = parts[2].split('\n');
    ASSERT_EQ(defs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString prefix = QString("(%1) ").arg(i + 1);
        ASSERT_TRUE(defs[i].startsWith(prefix));
        // Each definition is looked up by its text, so any order of definitions passes as long as
        // the answer and meaning lines share it.
        const auto entry = entries.value(defs[i].mid(prefix.size()));
        EXPECT_EQ(answers[i], prefix + entry.first);
        EXPECT_EQ(meanings[i], prefix + entry.second);
    }
}
