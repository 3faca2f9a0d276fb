// The per-type editing functions against exact texts: the table of keys, the key rules, one
// case per function, the mock 내용일치 answer key, the failure road of process_question_part
// and the two-choice shuffles over seeded draws.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <ostream>
#include <random>
#include <set>

#include "platform/log.h"
#include "platform/random.h"
#include "core/type_tables.h"
#include "word_export/editing_functions.h"

using word_export::EditedRow;
using word_export::EditingTexts;
using word_export::FUNCTION_MAP;
using word_export::process_question_part;

// Lets gtest print a QString as quoted UTF-8 in failure messages instead of raw bytes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
namespace word_export {
// Declared in word_export so that argument-dependent lookup finds it when gtest prints an
// EditedRow.
static void PrintTo(const EditedRow& r, std::ostream* os) {
    *os << "{title \"" << r.title.toStdString() << "\", passage \"" << r.passage.toStdString() << "\", line \""
        << r.question_line.toStdString() << "\", question \"" << r.question_part.toStdString() << "\", answer \""
        << r.answer_part.toStdString() << "\", explanation \"" << r.explanation_part.toStdString() << "\"}";
}
}  // namespace word_export

namespace {

// Reads a literal as UTF-8, so Korean keys and texts compare equal to the QStrings the functions
// build.
QString S(const char* s) { return QString::fromUtf8(s); }

// Collects the records of a logger of its own while alive.
struct LogCapture {
    // Raises the level to Debug so that Info and Warning records reach the sink as well as Error
    // records.
    LogCapture() : log(logging::get(QStringLiteral("word_export_test"))) {
        log.set_level(logging::Level::Debug);
        // The sink id is kept so the destructor can remove the sink; the lambda holds this, so it
        // must not outlive the capture.
        id = log.add_sink([this](const logging::Record& r) { records.push_back(r); });
    }
    ~LogCapture() { log.remove_sink(id); }
    // Keeps only records of exactly the given level, in the order they were logged.
    QStringList messages(logging::Level level) const {
        QStringList out;
        for (const auto& r : records)
            if (r.level == level) out << r.message;
        return out;
    }
    logging::Logger& log;
    int id;
    std::vector<logging::Record> records;
};

// Passes no document, so the functions return texts only, and the capture's logger receives
// whatever they log.
EditedRow run(const char* key, const EditingTexts& in, LogCapture& cap) {
    return process_question_part(nullptr, S(key), in, cap.log);
}
// For cases whose log is not checked; the capture lives only for the call.
EditedRow run(const char* key, const EditingTexts& in) {
    LogCapture cap;
    return run(key, in, cap);
}

// The title is always T1. The passage defaults to the placeholder "COLUMN B", which appears in an
// expected row wherever a function keeps the stored passage.
EditingTexts row(const char* result, const char* answer = "ANS", const char* explanation = "EXP",
                 const char* passage = "COLUMN B") {
    return {S("T1"), S(passage), S(result), S(answer), S(explanation)};
}

// Builds the expected row in the same field order, with the same T1 title and the same ANS and EXP
// defaults as row().
EditedRow out(const char* passage, const char* line, const char* question, const char* answer = "ANS",
              const char* explanation = "EXP") {
    return {S("T1"), S(passage), S(line), S(question), S(answer), S(explanation)};
}

struct Case {
    const char* key;
    EditingTexts in;
    EditedRow expected;
};

// Besides the row, each case requires that no Error record was logged, so a function that logs an
// error cannot pass even if its output matches.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        LogCapture cap;
        EXPECT_EQ(run(c.key, c.in, cap), c.expected);
        EXPECT_TRUE(cap.messages(logging::Level::Error).isEmpty()) << cap.messages(logging::Level::Error).join("|").toStdString();
    }
}

// Seeds the engine that the shuffles draw from, so the next box's draw is repeatable.
void reseed(unsigned seed) {
    rng::with_engine([&](rng::Engine& e) { e.seed(seed); });
}
// Whether the first draw after reseed(seed) swaps a box.
bool first_draw_swaps(unsigned seed) {
    // Rebuilds an engine with the same seed and repeats one uniform draw in [0, 1), taking a value
    // above 0.5 as a swap. If the shuffle draws differently, the seeds chosen here no longer give
    // the expected order.
    rng::Engine e(seed);
    return std::uniform_real_distribution<double>(0.0, 1.0)(e) > 0.5;
}
// Tries seeds from 1 upward and returns the first whose draw gives the wanted outcome.
unsigned seed_that_swaps(bool swaps) {
    unsigned s = 1;
    while (first_draw_swaps(s) != swaps) ++s;
    return s;
}

}  // namespace

// ---- the table and the key rules ------------------------------------------------------------------

TEST(EditingFunctions, TheTableHoldsExactlyThe81Keys) {
    // 41 plain keys, then 20 mock keys and 20 past-exam keys, with the counts asserted along the
    // way so that a slip in a list fails before the comparison.
    QStringList expected;
    for (const char* t : {"어휘1단계", "어휘2단계", "어법1단계", "어휘3단계", "어법2단계", "밑줄의미", "함축의미",
                          "빈칸추론", "순서", "삽입", "연결어", "어휘종합", "내용종합", "동형문제", "영영정의문제",
                          "빈칸암기", "빈칸암기_정답", "동반의어문제1", "동반의어문제2", "지문분석", "한글해석",
                          "직독직해", "단어정리", "한줄해석연습", "한줄영작연습", "내용일치", "내용일치한",
                          "무관한문장", "추론", "추론불가", "주제", "제목", "요지", "요약", "영작1", "영작2", "주제영작",
                          "동반의어", "영영정의", "요약문", "커스텀"})
        expected << S(t) + S("_편집");
    ASSERT_EQ(expected.size(), 41);
    for (const char* t : {"어휘3단계", "어법2단계", "내용일치", "내용일치한", "밑줄의미", "함축의미", "무관한문장",
                          "빈칸추론", "추론", "추론불가", "순서", "삽입", "주제", "제목", "요지", "요약", "영작1", "영작2",
                          "주제영작", "동형문제"})
        expected << S(t) + S("_편집_실모");
    for (const char* t : {"목적", "심경", "주장", "요지", "주제", "제목", "함축의미", "일치", "안내문", "어법", "어휘",
                          "빈칸추론", "연결어", "도표", "무관한문장", "순서", "삽입", "요약", "장문독해1", "장문독해2"})
        expected << S(t) + S("_편집_기출");
    ASSERT_EQ(expected.size(), 81);
    expected.sort();
    QStringList actual;
    // Every entry must hold a function. Both lists are sorted, so the map's own order does not
    // matter.
    for (const auto& [key, f] : FUNCTION_MAP()) {
        actual << key;
        EXPECT_NE(f.fn, nullptr) << key.toStdString();
    }
    actual.sort();
    EXPECT_EQ(actual, expected);
}

// The 20 past-exam keys share 11 distinct functions. Only nine plain keys take the document, and
// only 연결어_편집 takes the two-column flag.
TEST(EditingFunctions, SharedKeysShareOneFunctionAndOnlyTheirEntriesTakeDocumentOrColumns) {
    const auto& m = FUNCTION_MAP();
    auto fn = [&](const char* k) { return m.at(S(k)).fn; };
    // A set of function pointers counts each shared function once.
    std::set<word_export::EditingFn> past;
    for (const auto& [key, f] : m)
        if (key.endsWith(S("_편집_기출"))) past.insert(f.fn);
    EXPECT_EQ(past.size(), 11u);
    EXPECT_EQ(fn("목적_편집_기출"), fn("제목_편집_기출"));
    EXPECT_EQ(fn("일치_편집_기출"), fn("안내문_편집_기출"));
    EXPECT_EQ(fn("도표_편집_기출"), fn("무관한문장_편집_기출"));
    EXPECT_EQ(fn("장문독해1_편집_기출"), fn("장문독해2_편집_기출"));
    EXPECT_EQ(fn("동형문제_편집_실모"), fn("동형문제_편집"));
    EXPECT_EQ(fn("내용일치한_편집_실모"), fn("내용일치_편집_실모"));

    QStringList with_document, with_columns;
    for (const auto& [key, f] : m) {
        if (f.takes_document) with_document << key;
        if (f.takes_two_column) with_columns << key;
    }
    with_document.sort();
    QStringList nine{S("어휘1단계_편집"), S("어휘2단계_편집"), S("빈칸암기_편집"), S("빈칸암기_정답_편집"),
                     S("연결어_편집"), S("동반의어문제1_편집"), S("동반의어문제2_편집"), S("영영정의문제_편집"),
                     S("어법1단계_편집")};
    nine.sort();
    EXPECT_EQ(with_document, nine);
    EXPECT_EQ(with_columns, QStringList{S("연결어_편집")});
}

// The level suffix, spaces and parentheses are dropped ("내용일치(한)_Normal" gives 내용일치한), and so is a
// trailing round ("동형문제 3회"). Mock and past sheets take their type from the item after " // ",
// trimmed, with _편집_실모 or _편집_기출 added.
TEST(EditingFunctions, KeyOfARow) {
    using word_export::editing_key;
    struct K {
        const char* sheet;
        const char* item;
        const char* key;
    };
    for (const K& k : std::vector<K>{
             {"빈칸추론_Hard", "", "빈칸추론_편집"},
             {"내용일치(한)_Normal", "", "내용일치한_편집"},
             {"무관한 문장_Normal", "", "무관한문장_편집"},
             {"동형문제", "", "동형문제_편집"},
             {"동형문제 3회", "", "동형문제_편집"},
             {"지문분석", "", "지문분석_편집"},
             {"한줄영작연습", "", "한줄영작연습_편집"},
             {"실전모의고사 1회", "23-03-고2-18 // 빈칸추론_Hard", "빈칸추론_편집_실모"},
             {"실전모의고사 2회", "P-7 //  내용일치(한)_Normal ", "내용일치한_편집_실모"},
             {"기출문제세트1", "2024-06-고3-35 // 무관한 문장_Normal", "무관한문장_편집_기출"},
             {"기출문제세트12", "2023-09-고1-41 // 장문독해1_Normal", "장문독해1_편집_기출"},
         }) {
        SCOPED_TRACE(k.sheet);
        EXPECT_EQ(editing_key(S(k.sheet), S(k.item)), S(k.key));
    }
    // The two item-only forms give the same keys as editing_key does for mock and past sheets.
    EXPECT_EQ(word_export::mocktest_editing_key(S("23-03-고2-18 // 빈칸추론_Hard")), S("빈칸추론_편집_실모"));
    EXPECT_EQ(word_export::past_exam_editing_key(S("x // 무관한 문장_Normal")), S("무관한문장_편집_기출"));
    // The answer-key variant of 빈칸암기 has its own constant and must have an entry in the map.
    EXPECT_EQ(word_export::k빈칸암기정답Key, S("빈칸암기_정답_편집"));
    EXPECT_TRUE(FUNCTION_MAP().count(word_export::k빈칸암기정답Key));
}

TEST(EditingFunctions, EverySheetKindAndMockTypeFindsItsFunction) {
    // The two container sheets are skipped because their keys come from items. Textbook rows and
    // 동형문제 use the bare sheet name, other types take _Normal, and types that have a hard level are
    // checked with _Hard too.
    for (const QString& type : tables::DEFAULT_ROWS_ORDER) {
        if (type == S("실전모의고사") || type == S("기출문제세트")) continue;
        const QString sheet = tables::교재rows.contains(type) || type == S("동형문제") ? type : type + S("_Normal");
        EXPECT_TRUE(FUNCTION_MAP().count(word_export::editing_key(sheet))) << sheet.toStdString();
        if (tables::문제rows_with_hard_level.contains(type)) {
            EXPECT_TRUE(FUNCTION_MAP().count(word_export::editing_key(type + S("_Hard")))) << type.toStdString();
        }
    }
    // Each mock row type, at both levels, must map to a function through an item string.
    for (const QString& type : tables::실모rows)
        for (const char* level : {"_Normal", "_Hard"}) {
            const QString key = word_export::editing_key(S("실전모의고사 1회"), S("P1 // ") + type + S(level));
            EXPECT_TRUE(FUNCTION_MAP().count(key)) << key.toStdString();
        }
}

// ---- the plain family -------------------------------------------------------------------------------

TEST(EditingFunctions, PlainFamily) {
    // Each function cuts the stored text at its marker and trims the parts. 어법2단계 adds "모두" when
    // the answer holds two circled numbers (②④). 밑줄의미 maps either English wording to one Korean
    // question. 삽입 takes the ❮ ❯ box as the passage, which is empty without a box. 연결어 turns
    // bracketed words into blanks in the question only. 어휘종합 and 내용종합 put blank lines between
    // numbered items. 빈칸암기 copies the question into the answer, and an empty or blank explanation
    // becomes one space.
    run_cases({
        {"어휘3단계_편집",
         row("Cats ①[sleep] a lot.\n\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오."),
         out("Cats ①[sleep] a lot.", "", "밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.")},
        {"어법2단계_편집",
         row("He ①[go] and ②[went].\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.\n", "②④"),
         out("He ①[go] and ②[went].", "", "밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.", "②④")},
        {"어법2단계_편집",
         row("He ①[go] and ②[went].\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.\n", "②"),
         out("He ①[go] and ②[went].", "", "밑줄 친 부분 중 어법상 틀린 것을 고르시오.", "②")},
        {"밑줄의미_편집",
         row("A ⓐ[b] c.\nWhich of the following understanding for ⓐ-ⓔ is NOT correct?\n① ⓐ: x"),
         out("A ⓐ[b] c.", "", "밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.\n① ⓐ: x")},
        {"밑줄의미_편집",
         row("A ⓐ[b] c.\nWhich of the following interpretations of ⓐ-ⓔ is NOT correct?\n① ⓐ: x"),
         out("A ⓐ[b] c.", "", "밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.\n① ⓐ: x")},
        {"함축의미_편집",
         row("He said [[break the ice]] first.\nWhich of the following is the most appropriate meaning of the "
             "bracketed expression?\n① start talking"),
         out("He said [[break the ice]] first.", "",
             "밑줄 친 [[break the ice]]가 다음 글에서 의미하는 바로 가장 적절한 것은?\n① start talking")},
        {"빈칸추론_편집", row("It is ________.\n\nWhich of the following best fits the blank?\n① a\n② b"),
         out("It is ________.", "", "Which of the following best fits the blank?\n① a\n② b")},
        {"순서_편집", row("Given text.\n\n(A) aaa\n(B) bbb\n(C) ccc"),
         out("Given text.", "", "(A) aaa\n(B) bbb\n(C) ccc")},
        {"삽입_편집", row("❮ But it failed. ❯\nFirst ( ① ) then ( ② ).\n"),
         out("But it failed.", "", "First ( ① ) then ( ② ).")},
        {"삽입_편집", row("No sentence box here ( ① )."), out("", "", "No sentence box here ( ① ).")},
        {"연결어_편집", row("Tom was tired. [However], he ran.\nHe won. [Thus] he smiled.\n\n(1) However (2) Thus"),
         out("Tom was tired. [However], he ran.\nHe won. [Thus] he smiled.", "",
             "Tom was tired. ______, he ran.\nHe won. ______ he smiled.\n(1) However (2) Thus")},
        {"어휘종합_편집", row("  The passage.\n\n(1) first\n(2) second\n"),
         out("  The passage.", "", "(1) first\n\n(2) second")},
        {"내용종합_편집", row("Statements:\n(1) a\n(2) b\n"), out("COLUMN B", "", "Statements:\n\n(1) a\n\n(2) b")},
        {"동형문제_편집", row("The passage.\n[Question]\nWhat is it?\n[Question]"),
         out("The passage.", "", "What is it?")},
        {"영영정의문제_편집", row("ample / brief\n아래 주어진   정의에 맞는 단어를 쓰시오."),
         out("ample / brief", "", "아래 주어진 정의에 맞는 단어를 쓰시오.")},
        {"영영정의문제_편집", row(" definitions only \n"), out("COLUMN B", "", "definitions only")},
        {"빈칸암기_편집", row("The ____ sat.", "unused", "  "), out("COLUMN B", "", "The ____ sat.", "The ____ sat.", " ")},
        {"빈칸암기_정답_편집", row("cat", "cat", ""), out("COLUMN B", "", "cat", "cat", " ")},
        {"빈칸암기_편집", row("x", "x", "why"), out("COLUMN B", "", "x", "x", "why")},
        // with no document the writers write nothing and return their inputs
        {"동반의어문제1_편집", row("1. big - large\n2. 아닌 것"), out("COLUMN B", "", "1. big - large\n2. 아닌 것")},
        {"동반의어문제2_편집", row("a\n\nb"), out("COLUMN B", "", "a\n\nb")},
    });
    // These six keys only trim the stored text into the question part and keep the passage column.
    for (const char* t : {"지문분석", "한글해석", "직독직해", "단어정리", "한줄해석연습", "한줄영작연습"}) {
        const std::string key = std::string(t) + "_편집";
        run_cases({{key.c_str(), row("\n  S1 / S2 \n\n"), out("COLUMN B", "", "S1 / S2")}});
    }
    // These keys return the stored text untouched, with its spaces and newline, as the question
    // part.
    for (const char* t : {"내용일치", "내용일치한", "무관한문장", "추론", "추론불가", "주제", "제목", "요지", "요약",
                          "영작1", "영작2", "주제영작", "동반의어", "영영정의", "요약문", "커스텀"}) {
        const std::string key = std::string(t) + "_편집";
        run_cases({{key.c_str(), row(" stored \n"), out("COLUMN B", "", " stored \n")}});
    }
}

// A stored text without the marker its function cuts at keeps all of it: the whole text is the
// question part and the passage stays column B (순서 and 장문독해 fail instead, below).
TEST(EditingFunctions, ATextWithoutItsCutMarkerKeepsAllOfIt) {
    // Even without its marker, the mock 빈칸추론 still sets its fixed question line, and the past 제목
    // keeps its heading inside the question part.
    run_cases({
        {"어휘3단계_편집", row("  Only the passage ①[x].  "), out("COLUMN B", "", "Only the passage ①[x].")},
        {"연결어_편집", row("No [choices] here.\n"), out("COLUMN B", "", "No [choices] here.")},
        {"동형문제_편집", row("No question heading."), out("COLUMN B", "", "No question heading.")},
        {"빈칸추론_편집_실모", row("Blank [here] ________.\n"),
         out("COLUMN B", "다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오.", "Blank [here] ________.")},
        {"제목_편집_기출", row("다음 글의 제목으로 가장 적절한 것은?\nNo choices."),
         out("COLUMN B", "", "다음 글의 제목으로 가장 적절한 것은?\nNo choices.")},
    });
}

// ---- the mock family ------------------------------------------------------------------------------

TEST(EditingFunctions, MockFamily) {
    // The mock family puts a fixed Korean question in the line and leaves the choices as the
    // question part. 함축의미 copies the [[ ]] expression into the line, and gives [[]] when there is
    // none. 추론 maps "(Choose Two)" to 2개. The 영작 keys take the line up to the first parenthesised
    // condition and keep the whole text as the question, but leave the line empty when the
    // instruction spans two lines.
    run_cases({
        {"어휘3단계_편집_실모", row("P ①[a].\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.\n"),
         out("P ①[a].", "다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것은?", "")},
        {"어법2단계_편집_실모", row("P ①[a].\n밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.\n"),
         out("P ①[a].", "다음 글의 밑줄 친 부분 중, 어법상 적절하지 않은 것을 모두 고르시오.", "")},
        {"어법2단계_편집_실모", row("P ①[a].\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.\n"),
         out("P ①[a].", "다음 글의 밑줄 친 부분 중, 어법상 적절하지 않은 것은?", "")},
        {"밑줄의미_편집_실모",
         row("A ⓐ[b].\nWhich of the following understanding for ⓐ-ⓔ is NOT correct?\n① ⓐ: x\n② ⓑ: y"),
         out("A ⓐ[b].", "밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.", "① ⓐ: x\n② ⓑ: y")},
        {"함축의미_편집_실모",
         row("He said [[break the ice]].\nWhich of the following is the most appropriate meaning of the bracketed "
             "expression?\n① start"),
         out("He said [[break the ice]].", "밑줄 친 [[break the ice]]가 다음 글에서 의미하는 바로 가장 적절한 것은?",
             "① start")},
        {"함축의미_편집_실모",
         row("He said [it].\nWhich of the following is the most appropriate meaning of the bracketed expression?\n① a"),
         out("He said [it].", "밑줄 친 [[]]가 다음 글에서 의미하는 바로 가장 적절한 것은?", "① a")},
        {"무관한문장_편집_실모", row("① A. ② B.\n\n윗글에서 전체 흐름과 관계 없는 문장은?\n"),
         out("① A. ② B.", "다음 글에서 전체 흐름과 관계 없는 문장은?", "")},
        {"빈칸추론_편집_실모",
         row("It is [________].\nWhich of the following best fits the blank?\n① a\nWhich of the following x\n② b"),
         out("It is ________.", "다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오.", "① a\n② b")},
        {"추론_편집_실모", row("Which of the following can be inferred? (Choose Two)\n① a\n② b"),
         out("COLUMN B", "다음 글을 바탕으로 추론할 수 있는 것을 2개 고르시오.\n", "① a\n② b")},
        {"추론_편집_실모", row("Which of the following can be inferred? (Choose Three)\n① a"),
         out("COLUMN B", "다음 글을 바탕으로 추론할 수 있는 것을 3개 고르시오.\n", "① a")},
        {"추론불가_편집_실모", row("  Which of the following cannot be inferred?\n① a\n"),
         out("COLUMN B", "다음 글을 바탕으로 추론할 수 없는 것을 고르시오.\n", "① a")},
        {"순서_편집_실모", row("Given.\n(A) a\n(B) b"),
         out("Given.", "주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.", "(A) a\n(B) b")},
        {"삽입_편집_실모", row("❮But it failed.❯\nFirst ( ① )."),
         out("But it failed.", "글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오.", "First ( ① ).")},
        {"주제_편집_실모", row("What is the most appropriate topic?\n① a\n② b"),
         out("COLUMN B", "다음 글의 주제로 가장 적절한 것은?", "① a\n② b")},
        {"제목_편집_실모", row("What is the most suitable title?\n① a"),
         out("COLUMN B", "다음 글의 제목으로 가장 적절한 것은?", "① a")},
        {"요지_편집_실모", row("윗글의 요지로 가장 적절한 것은?\n① a"),
         out("COLUMN B", "다음 글의 요지로 가장 적절한 것은?", "① a")},
        {"요약_편집_실모", row("(A) ____ (B) ____\n① a - b"),
         out("COLUMN B", "다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?",
             "(A) ____ (B) ____\n① a - b")},
        {"영작1_편집_실모", row("다음의 밑줄 친 우리말을 영작하시오. (8단어) 그리고 (x)\n____"),
         out("COLUMN B", "다음의 밑줄 친 우리말을 영작하시오. (8단어)", "다음의 밑줄 친 우리말을 영작하시오. (8단어) 그리고 (x)\n____")},
        {"영작1_편집_실모", row("다음의 밑줄 친 우리말을\n영작하시오. (8단어)"),
         out("COLUMN B", "", "다음의 밑줄 친 우리말을\n영작하시오. (8단어)")},
        {"영작2_편집_실모", row("[보기]에 주어진 단어를 배열하시오. (조건 참고)\n____"),
         out("COLUMN B", "[보기]에 주어진 단어를 배열하시오. (조건 참고)", "[보기]에 주어진 단어를 배열하시오. (조건 참고)\n____")},
        {"주제영작_편집_실모", row("윗글의 주제를 영작하시오. (10단어)\n____"),
         out("COLUMN B", "다음 글의 주제를 영작하시오. (10단어)", "윗글의 주제를 영작하시오. (10단어)\n____")},
        {"동형문제_편집_실모", row("The passage.\n[Question]\nWhat?"), out("The passage.", "", "What?")},
    });
}

// The answer marks five statements T or F, and the count of true ones picks the question. Two true
// (1 and 3) asks for the matching ones with answer ①③; four true asks for the one not matching
// (④). Stored numbers such as "(2)" become circled in the printed text and the explanation.
TEST(EditingFunctions, Mock내용일치AnswerKeyFollowsTheTrueStatements) {
    const char* question = "(1) Tom is tall. ❮ T / F ❯\n(2) He runs. ❮ T / F ❯\n(3) He is 9. ❮ T / F ❯";
    const char* printed = "① Tom is tall.\n② He runs.\n③ He is 9.";
    run_cases({
        {"내용일치_편집_실모", row(question, "(1) T\n(2) F\n(3) T\n(4) F\n(5) F", "(2) is wrong; (3) is right."),
         out("COLUMN B", "다음 글의 내용과 일치하는 것을 2개 고르시오.", printed, "①③", "② is wrong; ③ is right.")},
        {"내용일치_편집_실모", row(question, "(1) T\n(2) T\n(3) T\n(4) F\n(5) T"),
         out("COLUMN B", "다음 글의 내용과 일치하지 않는 것을 고르시오.", printed, "④")},
        {"내용일치한_편집_실모", row(question, "(1) F\n(2) F\n(3) F\n(4) F\n(5) T"),
         out("COLUMN B", "다음 글의 내용과 일치하는 것을 고르시오.", printed, "⑤")},
        {"내용일치_편집_실모", row(question, "(1) T\n(2) F\n(3) T\n(4) F\n(5) T"),
         out("COLUMN B", "다음 글의 내용과 일치하지 않는 것을 2개 고르시오.", printed, "②④")},
    });
    // All five true, fewer than five lines, a line without "(n)" and a number past five each fail.
    // The passage column stays, the line and question are empty, and the answer part holds the
    // stored answer unchanged.
    for (const char* bad : {"(1) T\n(2) T\n(3) T\n(4) T\n(5) T", "(1) F\n(2) F", "T F\n(2) F", "(1) T\n(7) T"}) {
        SCOPED_TRACE(bad);
        LogCapture cap;
        EXPECT_EQ(run("내용일치_편집_실모", row(question, bad), cap), out("COLUMN B", "", "", bad));
        ASSERT_EQ(cap.messages(logging::Level::Error).size(), 1);
        // The error is logged once, in the "Error executing <key>: " frame.
        EXPECT_TRUE(cap.messages(logging::Level::Error)[0].startsWith(S("Error executing 내용일치_편집_실모: ")));
    }
}

// ---- the past family ------------------------------------------------------------------------------

TEST(EditingFunctions, PastFamily) {
    run_cases({
        {"목적_편집_기출", row("다음 글의 목적으로 가장 적절한 것은?\nDear [Sir], we write.\n① to ask\n② to thank"),
         out("Dear Sir, we write.", "다음 글의 목적으로 가장 적절한 것은?", "① to ask\n② to thank")},
        {"함축의미_편집_기출",
         row("밑줄 친 a piece of cake가 다음 글에서 의미하는 바로 가장 적절한 것은?\nIt was [a piece of cake].\n① easy"),
         out("It was [a piece of cake].", "밑줄 친 [a piece of cake]가 다음 글에서 의미하는 바로 가장 적절한 것은?",
             "① easy")},
        {"안내문_편집_기출", row("Summer Camp\n다음 안내문의 내용과 일치하지 않는 것은?\n[Date]: May\n① a"),
         out("Summer Camp\nDate: May", "다음 안내문의 내용과 일치하지 않는 것은?", "① a")},
        {"어법_편집_기출", row("다음 글의 밑줄 친 부분 중, 어법상 틀린 것은?\nHe ①[go] home.\n"),
         out("He ①[go] home.", "다음 글의 밑줄 친 부분 중, 어법상 틀린 것은?", "")},
        {"빈칸추론_편집_기출", row("다음 빈칸에 들어갈 말로 가장 적절한 것은?\nIt is [____].\n① a"),
         out("It is ____.", "다음 빈칸에 들어갈 말로 가장 적절한 것은?", "① a")},
        {"연결어_편집_기출",
         row("다음 글의 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\nHe ran. [(A)], he won.\n\n(A) - (B)\n① However - Thus"),
         out("He ran. (A), he won.", "다음 글의 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?", "(A) - (B)\n① However - Thus")},
        {"도표_편집_기출", row("다음 도표의 내용과 일치하지 않는 것은?\nThe chart shows ① a."),
         out("", "다음 도표의 내용과 일치하지 않는 것은?", "The chart shows ① a.")},
        {"무관한문장_편집_기출", row("다음 글에서 전체 흐름과 관계 없는 문장은?\n① A. ② B."),
         out("", "다음 글에서 전체 흐름과 관계 없는 문장은?", "① A. ② B.")},
        {"순서_편집_기출", row("주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.\nGiven.\n(A) a\n(B) b"),
         out("Given.", "주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.", "(A) a\n(B) b")},
        {"삽입_편집_기출",
         row("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오.\n[[But it failed.]]\nFirst ( ① )."),
         out("But it failed.", "글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오.", "First ( ① ).")},
        {"요약_편집_기출",
         row("다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\nText (A)__ in "
             "passage.\n* cue: a sign\nWe (A)__ and (B)__.\n① a - b",
             "ANS", "EXP", "The passage."),
         out("The passage.\n* cue: a sign",
             "다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?",
             "We (A)__ and (B)__.\n① a - b")},
        {"요약_편집_기출", row("No summary line."),
         out("COLUMN B", "다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?", "")},
        {"장문독해2_편집_기출", row("다음 글을 읽고, 물음에 답하시오.\nLong text.\n문제1 title?\n① a"),
         out("Long text.", "다음 글을 읽고, 물음에 답하시오.", "문제1 title?\n① a")},
    });
}

// ---- process_question_part ------------------------------------------------------------------------

TEST(EditingFunctions, FailuresLogTheirLineAndKeepTheOtherTexts) {
    {
        // An unknown key leaves the line and question empty but keeps the passage, answer and
        // explanation.
        LogCapture cap;
        EXPECT_EQ(run("없는유형_편집", row("Q"), cap), out("COLUMN B", "", ""));
        EXPECT_EQ(cap.messages(logging::Level::Error), QStringList{S("Function 없는유형_편집 not found in FUNCTION_MAP.")});
    }
    // A 순서 text without "(A) " fails in all three families with the same Korean reason quoting the
    // missing marker.
    for (const char* key : {"순서_편집", "순서_편집_실모", "순서_편집_기출"}) {
        SCOPED_TRACE(key);
        LogCapture cap;
        EXPECT_EQ(run(key, row("Given.\n(B) b\n(C) c"), cap), out("COLUMN B", "", ""));
        EXPECT_EQ(cap.messages(logging::Level::Error),
                  QStringList{S("Error executing %1: '문제' 칸에 \"(A) \"이(가) 없습니다").arg(S(key))});
    }
    // A long-reading text without "문제1" fails in the same way.
    for (const char* key : {"장문독해1_편집_기출", "장문독해2_편집_기출"}) {
        LogCapture cap;
        EXPECT_EQ(run(key, row("다음 글을 읽고, 물음에 답하시오.\nText."), cap), out("COLUMN B", "", ""));
        EXPECT_EQ(cap.messages(logging::Level::Error),
                  QStringList{S("Error executing %1: '문제' 칸에 \"문제1\"이(가) 없습니다").arg(S(key))});
    }
}

// Whatever an editing function fails on, the line in the log pane says why in Korean: the
// lines' frames are fixed texts, the reason after them is ours. Quoted pieces (the stored
// text's own words and markers) do not count as the reason's language.
TEST(EditingFunctions, EveryFailureSaysWhyInKorean) {
    // The three frame shapes that error lines may take; the captured group is the reason that must
    // be Korean.
    static const QRegularExpression frames[] = {
        QRegularExpression(S("^Error executing \\S+: (.*)$"), QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(S("^Error processing word '.*?': (.*)$"), QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(S("^어휘 2단계 Error: (.*) - 어휘2단계 문제가 형식에 맞지 않습니다\\.$"),
                           QRegularExpression::DotMatchesEverythingOption),
    };
    // Removes single- and double-quoted pieces, so Korean that appears only inside a quote does
    // not count.
    static const QRegularExpression quoted(S("\"[^\"]*\"|'[^']*'"));
    static const QRegularExpression hangul(S("[가-힣]"));
    // Inputs that make at least some functions fail: missing markers, bad 내용일치 answers and faulty
    // Original Words lists.
    const std::vector<EditingTexts> failing = {
        row("Given.\n(B) b\n(C) c"),
        row("다음 글을 읽고, 물음에 답하시오.\nText."),
        row("Q", "(1) T\n(2) T\n(3) T\n(4) T\n(5) T"),
        row("Q", "T F\n(2) F"),
        row("Q", "(1) T\n(7) T"),
        row("A (1)❮ ■ a / □ b ❯\nOriginal Words:"),
        row("A (1)❮ ■ a / □ b ❯\nOriginal Words: (1) x (y) z"),
        row("A (1)❮ ■ a / □ b ❯\nOriginal Words: (1) x\nOriginal Words: (1) x"),
    };
    int failures = 0;
    // Every key meets every failing input, so a function's error line is checked even for inputs
    // meant for another type.
    for (const auto& entry : FUNCTION_MAP()) {
        for (const EditingTexts& in : failing) {
            LogCapture cap;
            process_question_part(nullptr, entry.first, in, cap.log);
            for (const QString& line : cap.messages(logging::Level::Error)) {
                ++failures;
                QString why;
                for (const QRegularExpression& frame : frames)
                    if (const QRegularExpressionMatch m = frame.match(line); m.hasMatch()) why = m.captured(1);
                // An empty reason means the line matched no frame.
                EXPECT_FALSE(why.isEmpty()) << "a line without its frame: " << line.toStdString();
                EXPECT_TRUE(QString(why).remove(quoted).contains(hangul)) << line.toStdString();
            }
        }
    }
    // Requires at least one failure, so the loop cannot pass while checking nothing.
    EXPECT_GT(failures, 0);
}

// ---- the two-choice shuffles ----------------------------------------------------------------------

TEST(EditingFunctions, ShuffleSwapsAboutHalfAndTheLetterAlwaysNamesTheMarkedChoice) {
    // ■ marks the right choice. Each output box gets a running number and the letters ⓐ and ⓑ, and
    // the answer names the letter where the marked word landed.
    const auto in = row("I ❮ ■ adapt / □ adopt ❯ it and ❮ ■ rise / □ raise ❯ now.");
    int first_as_a = 0, second_as_a = 0;
    const int draws = 2000;
    // Each seed gives one repeatable run; 2000 runs give a count for each box.
    for (unsigned seed = 1; seed <= draws; ++seed) {
        reseed(seed);
        const EditedRow r = run("어휘1단계_편집", in);
        const bool a1 = r.question_part.contains(S("(1)❮ ⓐ adapt / ⓑ adopt ❯"));
        const bool b1 = r.question_part.contains(S("(1)❮ ⓐ adopt / ⓑ adapt ❯"));
        const bool a2 = r.question_part.contains(S("(2)❮ ⓐ rise / ⓑ raise ❯"));
        const bool b2 = r.question_part.contains(S("(2)❮ ⓐ raise / ⓑ rise ❯"));
        // Exactly one of the two orders must appear in each box.
        ASSERT_TRUE(a1 != b1 && a2 != b2) << r.question_part.toStdString();
        ASSERT_EQ(r.answer_part, S("1. %1\n2. %2").arg(a1 ? S("ⓐ") : S("ⓑ"), a2 ? S("ⓐ") : S("ⓑ")));
        first_as_a += a1;
        second_as_a += a2;
    }
    // a fair coin over 2000 draws stays within 45-55% far beyond chance
    EXPECT_GT(first_as_a, draws * 45 / 100);
    EXPECT_LT(first_as_a, draws * 55 / 100);
    EXPECT_GT(second_as_a, draws * 45 / 100);
    EXPECT_LT(second_as_a, draws * 55 / 100);
}

TEST(EditingFunctions, ShuffleExactTextsAndUnmarkedBoxes) {
    // the first draw decides the first marked box
    reseed(seed_that_swaps(false));
    // Without a swap the marked word stays first and the answer is ⓐ; the spaces around the text
    // are trimmed.
    EXPECT_EQ(run("어휘1단계_편집", row(" I ❮ ■ adapt / □ adopt ❯ it. ")),
              out("COLUMN B", "", "I (1)❮ ⓐ adapt / ⓑ adopt ❯ it.", "1. ⓐ"));
    reseed(seed_that_swaps(true));
    EXPECT_EQ(run("어휘1단계_편집", row("I ❮ ■ adapt / □ adopt ❯ it.")),
              out("COLUMN B", "", "I (1)❮ ⓐ adopt / ⓑ adapt ❯ it.", "1. ⓑ"));

    // a box without both marks stays as it is, and the numbers skip it
    LogCapture cap;
    reseed(seed_that_swaps(false));
    // The unmarked box stays as it is and logs a warning quoting it, and the marked box becomes
    // (2).
    EXPECT_EQ(run("어휘1단계_편집", row("❮ a / b ❯ then ❮ ■ c / □ d ❯."), cap),
              out("COLUMN B", "", "❮ a / b ❯ then (2)❮ ⓐ c / ⓑ d ❯.", "2. ⓐ"));
    EXPECT_EQ(cap.messages(logging::Level::Warning), QStringList{S("Pattern not found in bracket: ❮ a / b ❯")});

    // two boxes with the same text are both numbered, in text order
    const EditedRow twice = run("어휘1단계_편집", row("❮ ■ x / □ y ❯ and ❮ ■ x / □ y ❯"));
    EXPECT_TRUE(twice.question_part.startsWith(S("(1)❮ ")));
    EXPECT_TRUE(twice.question_part.contains(S(" and (2)❮ ")));
    EXPECT_EQ(twice.answer_part.split('\n').size(), 2);

    // no boxes: the text unchanged, no answer
    EXPECT_EQ(run("어휘1단계_편집", row("No boxes.")), out("COLUMN B", "", "No boxes.", ""));

    // 어법1단계 marks its unmarked boxes first (right choice first)
    reseed(seed_that_swaps(true));
    // 어법1단계 takes the first word of an unmarked box as the right one; after a swap it sits at ⓑ.
    EXPECT_EQ(run("어법1단계_편집", row("She ❮ went / goed ❯ home.")),
              out("COLUMN B", "", "She (1)❮ ⓐ goed / ⓑ went ❯ home.", "1. ⓑ"));
    reseed(seed_that_swaps(false));
    // The spacing inside the box is kept as written, so a box without inner spaces prints as ❮ⓐ
    // went / ⓑ goed❯.
    EXPECT_EQ(run("어법1단계_편집", row("She ❮went/goed❯ home.")),
              out("COLUMN B", "", "She (1)❮ⓐ went / ⓑ goed❯ home.", "1. ⓐ"));
}

// The Original Words list is cut from the question. Each answer line adds "(=word)" after the
// letter and the marked word, and "(2)ban" without a space still reads as ban.
TEST(EditingFunctions, 어휘2단계AnswerLinesNameTheOriginalWords) {
    const char* text =
        "He (1)❮ ■ helped / □ hindered ❯ us, (2)❮ ■ banned / □ allowed ❯ it, (3)❮ ■ hint / □ clue ❯.\n\n"
        "Original Words: (1) aid (2)ban (3) cue";
    // With no swap on the first draw, the first answer line is exactly "1. ⓐ helped (=aid)".
    reseed(seed_that_swaps(false));
    LogCapture cap;
    const EditedRow r = run("어휘2단계_편집", row(text), cap);
    EXPECT_FALSE(r.question_part.contains(S("Original Words")));
    EXPECT_FALSE(r.question_part.contains(S("aid")));
    EXPECT_TRUE(r.question_part.startsWith(S("He (1)❮ ⓐ helped / ⓑ hindered ❯ us, (2)❮ ")));
    const QStringList lines = r.answer_part.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], S("1. ⓐ helped (=aid)"));
    EXPECT_TRUE(lines[1].startsWith(S("2. ")) && lines[1].endsWith(S(" banned (=ban)"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(S("3. ")) && lines[2].endsWith(S(" hint (=cue)"))) << lines[2].toStdString();
    EXPECT_TRUE(cap.records.empty());

    // stored numbers are replaced by the running number; the last numbers differ: one info line
    LogCapture mismatch;
    // The stored (2) and (4) become (1) and (2). The first answer takes x, the second gets an
    // empty "(=)", and the last numbers, 4 and 5, differ, which logs one Info line.
    const EditedRow m = run("어휘2단계_편집",
                            row("A (2)❮ ■ a / □ b ❯ (4)❮ ■ c / □ d ❯\nOriginal Words: (2) x (5) y"), mismatch);
    EXPECT_TRUE(m.question_part.startsWith(S("A (1)❮ "))) << m.question_part.toStdString();
    EXPECT_TRUE(m.question_part.contains(S(" (2)❮ ")));
    EXPECT_TRUE(m.answer_part.split('\n')[0].endsWith(S("(=x)")));
    EXPECT_TRUE(m.answer_part.split('\n')[1].endsWith(S("(=)")));
    EXPECT_EQ(mismatch.messages(logging::Level::Info),
              QStringList{S("T1: Error! The last number in the passage (4) does not match the last number in the "
                            "original words (5).")});

    // "Original Words:" twice (or missing): error line and five empty texts
    for (const char* bad : {"A (1)❮ ■ a / □ b ❯\nOriginal Words: (1) x\nOriginal Words: (1) x", "A (1)❮ ■ a / □ b ❯"}) {
        LogCapture c;
        EXPECT_EQ(run("어휘2단계_편집", row(bad), c), EditedRow{});
        ASSERT_EQ(c.messages(logging::Level::Error).size(), 1);
        EXPECT_TRUE(c.messages(logging::Level::Error)[0].startsWith(S("어휘 2단계 Error: ")));
        EXPECT_TRUE(c.messages(logging::Level::Error)[0].endsWith(S(" - 어휘2단계 문제가 형식에 맞지 않습니다.")));
    }

    // a malformed list entry is skipped with its error line
    LogCapture skipped;
    // The malformed "(y) z" entry is skipped with its own error line, while x is still used for
    // box 1.
    const EditedRow s = run("어휘2단계_편집", row("A (1)❮ ■ a / □ b ❯\nOriginal Words: (1) x (y) z"), skipped);
    EXPECT_TRUE(s.answer_part.endsWith(S("(=x)")));
    ASSERT_EQ(skipped.messages(logging::Level::Error).size(), 1);
    EXPECT_TRUE(skipped.messages(logging::Level::Error)[0].startsWith(S("Error processing word 'y) z': ")));

    // boxes with an empty word list fail the edit
    LogCapture empty;
    // An empty word list fails the whole edit. Only the last error line is checked, as earlier
    // ones may come from the list reading.
    EXPECT_EQ(run("어휘2단계_편집", row("A (1)❮ ■ a / □ b ❯\nOriginal Words:"), empty), out("COLUMN B", "", ""));
    EXPECT_TRUE(empty.messages(logging::Level::Error).last().startsWith(S("Error executing 어휘2단계_편집: ")));

    // no numbered boxes: a warning
    LogCapture none;
    // Without numbered boxes the text stays as the question and the answer is empty, with a
    // warning prefixed by the title.
    EXPECT_EQ(run("어휘2단계_편집", row("Plain text.\nOriginal Words: (1) x"), none), out("COLUMN B", "", "Plain text.", ""));
    EXPECT_EQ(none.messages(logging::Level::Warning), QStringList{S("T1: Warning! No brackets found in the passage.")});
}
