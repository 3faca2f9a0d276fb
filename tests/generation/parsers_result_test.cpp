// The result parsers against exact texts, and the dispatch by sheet type.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <ostream>

#include "generation/process_result_from_flask.h"
#include "platform/log.h"
#include "core/app_state.h"
#include "support/log_capture.h"
#include "support/test_support.h"

// Without these overloads gtest prints QString and QStringList as raw bytes in failure messages;
// these print them as quoted UTF-8 text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
static void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "[";
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << "]";
}

namespace {

using Parser = std::function<ResultParts(const QString&)>;

// Builds the three expected parts in the order the parsers return them; in the cases below that is
// question, answer, explanation.
QStringList P(const QString& a, const QString& b, const QString& c) { return {a, b, c}; }

// One parser case: name goes to SCOPED_TRACE, result is the model text fed to the parser, expected
// the exact parts it must return.
struct Case {
    const char* name;
    Parser parser;
    QString result;
    QStringList expected;
};

// EXPECT_EQ rather than an assertion, so every case runs and reports even after an earlier one
// fails.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.parser(c.result), c.expected);
    }
}

}  // namespace

// Dispatch by sheet type must reach the same parser as a direct call; sheets whose names start
// like another's (요약문 and 요약, 동반의어 and 동반의어문제, 영영정의 and 영영정의문제, 내용일치(한) and 내용일치) must each land
// on their own row.
TEST(ResultParsers, DispatchPicksTheParserByTheFirstMatchingRow) {
    testing_support::TempHome home;  // 영작 parsers read the options file
    // The input holds many parsers' markers at once (Questions:, Answer:, Explanation:, Original
    // expression, Option Analysis, Answers:, Explanations:, [전문해석], Step 1: and Step 2:), so each
    // parser finds something to split.
    const QString r = QStringLiteral(
        "Questions: (1) a \"gets\" x\n① a ② b\nAnswer: ② (B) - (A) - (C)\nExplanation: ex <Original expression: oe>\n"
        "1. Option Analysis: oa\nAnswers:\n(1) True. x\n(2) ③\nExplanations: ee\n[전문해석] tr\nStep 1: s1 Step 2: s2");
    const QString passage = QStringLiteral("He gets up.");
    // Sheets that are not split get the whole text back as a single part.
    const auto raw = [](const QString& x) { return ResultParts{x}; };
    struct Route {
        QString sheet;
        Parser parser;
    };
    // Parsers that need more than the text are wrapped: 어법2단계 and 주제영작 also take the sheet name,
    // 어휘종합 and 내용종합 also take the passage.
    const std::vector<Route> routes{
        {"어휘1단계_Normal", result가공_어휘12단계},
        {"어휘2단계_Hard", result가공_어휘12단계},
        {"어법1단계_Normal", result가공_어법1단계},
        {"어법2단계_Hard", [](const QString& x) { return result가공_어법2단계(x, "어법2단계_Hard"); }},
        {"어휘3단계_Normal", result가공_어휘3단계},
        {"내용일치(한)_Hard", result가공_내용일치},
        {"내용일치_Normal", result가공_내용일치},
        {"밑줄의미_Normal", result가공_옵션anal말고exp},
        {"함축의미_Normal", result가공_3단분리},
        {"무관한문장_Hard", result가공_옵션anal말고exp},
        {"빈칸추론_Hard", result가공_빈칸추론},
        {"추론불가_Normal", result가공_문제만},
        {"추론_Hard", result가공_문제만},
        {"순서_Normal", result가공_순서},
        {"삽입_Normal", result가공_삽입},
        {"주제_Normal", result가공_문제만},
        {"제목_Normal", result가공_문제만},
        {"요지_Normal", result가공_옵션anal말고exp},
        {"연결어_Hard", result가공_연결어},
        {"요약문_Normal", raw},
        {"요약_Normal", result가공_문제만},
        {"빈칸암기_Hard", raw},
        {"영작1_Normal", result가공_영작1},
        {"영작2_Hard", result가공_영작2},
        {"주제영작_Hard", [](const QString& x) { return result가공_주제영작(x, "주제영작_Hard"); }},
        {"동형문제", result가공_동형문제},
        {"어휘종합_Normal", [&](const QString& x) { return result가공_어휘종합(passage, x); }},
        {"내용종합_Normal", [&](const QString& x) { return result가공_내용종합(passage, x); }},
        {"동반의어_Normal", raw},
        {"동반의어문제1_Normal", result가공_동반의어문제},
        {"동반의어문제2_Normal", result가공_동반의어문제},
        {"영영정의_Normal", raw},
        {"영영정의문제_Normal", result가공_영영정의문제},
        {"커스텀", result가공_커스텀},
        {"한글해석", raw},
        {"한줄영작연습", raw},
        {"지문분석", raw},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.sheet.toStdString());
        EXPECT_EQ(process_result_based_on_sheet_type(r, route.sheet, passage), route.parser(r));
    }
    // the routes above are told apart: the parsers give different parts for this text
    EXPECT_NE(result가공_문제만(r), result가공_빈칸추론(r));
    EXPECT_NE(result가공_문제만(r), result가공_옵션anal말고exp(r));
    EXPECT_NE(result가공_3단분리(r), result가공_옵션anal말고exp(r));
    // 요약문 passes the text through whole while 요약 splits it in three, so these two names, one a
    // prefix of the other, really reach different parsers.
    EXPECT_EQ(process_result_based_on_sheet_type(r, "요약문_Normal", passage).size(), 1);
    EXPECT_EQ(process_result_based_on_sheet_type(r, "요약_Normal", passage).size(), 3);
}

TEST(ResultParsers, 순서AnswerHeadersSentinelsAndLogLines) {
    testing_support::LogCapture log(QStringLiteral("app"), logging::Level::Info);
    // The answer header may use any letter case, a full-width colon or a space before the colon; a
    // circled number on a later line wins and text after it is dropped; with no answer token the
    // first line is taken whole; with no header the trimmed text is the question; the
    // too-few-sentences notice replaces everything with a fixed message even when an answer is
    // present.
    run_cases({
        {"full-width colon, lower case, labels", result가공_순서,
         "Q text\n(A) one (B) two\nanswer： (B) - (A) - (C)\n1. Option Analysis: because",
         P("Q text\n(A) one (B) two", "(B) - (A) - (C)", "because")},
        {"digit and Korean word", result가공_순서, "Q\nAnswer: 3 번\n\n[전문해석] 번역문",
         P("Q", "3", "[전문해석] 번역문")},
        {"circled number on a later line", result가공_순서, "Q\nANSWER :\n\n  ④ (C)-(A)-(B)\nmore",
         P("Q", "④", "")},
        {"four labels, tight dashes", result가공_순서, "Q\nAnswer: (C)-(A)-(D)-(B) 순서\n1.Option Analysis:  x ",
         P("Q", "(C)-(A)-(D)-(B)", "x")},
        {"no token: first line", result가공_순서, "Q\nAnswer: none here\nsecond", P("Q", "none here", "")},
        {"no header", result가공_순서, "  just a question  ", P("just a question", "", "")},
        {"Korean labels", result가공_순서, "Q\nAnswer: (가) - (다) - (나)", P("Q", "(가) - (다) - (나)", "")},
        {"too few sentences wins over a question", result가공_순서,
         "Q\nAnswer: ②\n(문제 미출제: 문장이 부족합니다)", P("문제 미출제 (문장 수 부족)", "", "")},
        {"Error", result가공_순서, "Error", P("Error", "", "")},
    });
    // Only the too-few-sentences case and the Error case write a line, once each and in that
    // order; the other cases log nothing.
    EXPECT_EQ(log.messages(), (QStringList{"문장 수 부족으로 순서 문제가 생성되지 않았습니다.",
                                           "순서 문제 출제 중 오류가 발생했습니다."}));
    // Both lines are logged at Info level.
    for (const auto& r : log.records()) EXPECT_EQ(r.level, logging::Level::Info);
}

// The question runs from after Questions: up to Answers:, each "(n) True." or "(n) False." line
// becomes "(n) T" or "(n) F", the "(3) True." after [해석] isn't counted, and the explanation is
// everything after Answers:, trimmed. The mock variant only removes the ❮ T / F ❯ boxes, leaving
// the space before them. A leading Error collapses to "Error", and without Questions: the trimmed
// text before Answers: becomes the question.
TEST(ResultParsers, 내용일치VerdictsAndTheMockVariant) {
    const QString r = QStringLiteral(
        "Passage text\nQuestions:\n(1) He left. ❮ T / F ❯\n(2) She won. ❮ T / F ❯\nAnswers:\n"
        "(1) True. He left early.\n(2) False. She lost.\n [3] not a verdict\n[해석]\n(3) True. not counted");
    const QString expl = QStringLiteral(
        "(1) True. He left early.\n(2) False. She lost.\n [3] not a verdict\n[해석]\n(3) True. not counted");
    run_cases({
        {"verdicts", result가공_내용일치, r,
         P("(1) He left. ❮ T / F ❯\n(2) She won. ❮ T / F ❯", "(1) T\n(2) F", expl)},
        {"mock: boxes removed", result가공_내용일치_실모, r, P("(1) He left. \n(2) She won. ", "(1) T\n(2) F", expl)},
        {"begins with Error", result가공_내용일치, "  Error - Claude 정책위반", P("Error", "", "")},
        {"no Answers:", result가공_내용일치, "Questions: (1) x", P("Questions: (1) x", "", "")},
        {"no Questions:", result가공_내용일치, "  (1) x\nAnswers: (1) True.", P("(1) x", "(1) T", "(1) True.")},
    });
}

TEST(ResultParsers, ChoiceFamilies) {
    // Trace: the question ends at Answer:, the answer is the circled ③, and the explanation is the
    // text inside <...> behind an "Original expression: " label, dropping " more", with the option
    // analysis on the next line; "Explanation: see" is not kept.
    const QString blank_full = QStringLiteral(
        "Fill the blank.\nAnswer: ③\nExplanation: see\n<Original expression: keeps going> more\n"
        "1. Option Analysis: ① wrong\n③ right");
    // Rules shown below: 빈칸추론 without Answer: gives a lower-case "error"; an original expression
    // whose closing bracket isn't on its line is dropped; 3단분리 takes a circled answer after one
    // blank or a line break but not after two blanks, and without Answer: gives three empty parts;
    // 연결어 needs Explanation: to keep its answer; 삽입 needs spaced dashes between labels where 순서
    // does not; 옵션anal말고exp treats an Explanation: before Answer: as part of the question.
    run_cases({
        {"빈칸추론 without Answer:", result가공_빈칸추론, "Question only ①", P("error", "", "")},
        {"빈칸추론 Error", result가공_빈칸추론, "Error", P("Error", "", "")},
        {"빈칸추론 both pieces", result가공_빈칸추론, blank_full,
         P("Fill the blank.", "③", "Original expression: keeps going\n① wrong\n③ right")},
        {"빈칸추론 label before the brackets (the server's form)", result가공_빈칸추론,
         "Q ____\nAnswer: ③\nOriginal expression: <keep calm>\n1. Option Analysis: ① wrong",
         P("Q ____", "③", "Original expression: keep calm\n① wrong")},
        {"빈칸추론 label without a closing bracket on its line", result가공_빈칸추론,
         "Q\nAnswer: ②\nOriginal expression: <open\n> later\n1. Option Analysis: ② ok", P("Q", "②", "② ok")},
        {"빈칸추론 neither piece", result가공_빈칸추론, "Q\nAnswer:\n ⑤ because\n", P("Q", "⑤", "⑤ because")},
        {"옵션anal말고exp", result가공_옵션anal말고exp, "Q\nAnswer: ② x\nExplanation:  why \n", P("Q", "②", "why")},
        {"옵션anal말고exp no Answer:", result가공_옵션anal말고exp, " Q ", P("Q", "", "")},
        {"옵션anal말고exp Explanation before Answer", result가공_옵션anal말고exp, "Explanation: e\nQ\nAnswer: ①",
         P("Explanation: e\nQ", "①", "")},
        {"3단분리 one blank before ②", result가공_3단분리, "Q\nAnswer: ②\n1. Option Analysis: oa", P("Q", "②", "oa")},
        {"3단분리 two blanks before ② is no answer", result가공_3단분리, "Q\nAnswer:  ②", P("Q", "", "")},
        {"3단분리 ① after a line break", result가공_3단분리, "Q\nAnswer:\n①", P("Q", "①", "")},
        {"3단분리 no Answer:", result가공_3단분리, "Q only", P("", "", "")},
        {"문제만 several answers", result가공_문제만, "Q\nAnswer: ②④ and\n1. Option Analysis: x", P("Q", "②④", "x")},
        {"문제만 Error", result가공_문제만, "Error", P("Error", "", "")},
        {"연결어", result가공_연결어, "Q\nAnswer: However\nExplanation: contrast", P("Q", "However", "contrast")},
        {"연결어 none", result가공_연결어, "연결어 없음", P("연결어 없음", "", "")},
        {"연결어 without Explanation:", result가공_연결어, "Q\nAnswer: However", P("Q", "", "")},
        {"커스텀", result가공_커스텀, "Make it\nAnswer: yes\nExplanation: ok", P("Make it", "yes", "ok")},
        {"커스텀 no Answer:", result가공_커스텀, " free text ", P("free text", "", "")},
        {"삽입 labels with blanks", result가공_삽입, "Q\nAnswer: (A) - (B) - (C) - (D)\n[전문해석] t",
         P("Q", "(A) - (B) - (C) - (D)", "[전문해석] t")},
        {"삽입 circled + analysis", result가공_삽입, "Q\nAnswer:  ④\n1. Option Analysis: why", P("Q", "④", "why")},
        {"삽입 tight labels are no answer", result가공_삽입, "Q\nAnswer: (A)-(B)-(C)", P("Q", "", "")},
        {"어휘12단계 no translation", result가공_어휘12단계, "  whole result \n", P("whole result", "", "")},
        {"어법1단계 translation", result가공_어법1단계, "Q\n[전문해석]\n번역 ", P("Q", "", "[전문해석]\n번역")},
        {"내용종합", [](const QString& x) { return result가공_내용종합("unused", x); },
         "(1) q\n(2) q\nAnswers:\n(1) ② because\n(2) ⑤ no\n(3)  ① no\n(12) ④ yes",
         P("(1) q\n(2) q", "(1) ②\n(12) ④", "(1) ② because\n(2) ⑤ no\n(3)  ① no\n(12) ④ yes")},
    });
}

// Trace: the question runs from after Step 1: to Step 2:, the answer keeps only circled numbers,
// so "②, ⑫" becomes "②⑫", and the explanation repeats the raw answer text, then "Explanation:" and
// its text on separate lines; text with no markers comes back trimmed as the question.
TEST(ResultParsers, 어휘3단계Sections) {
    run_cases({
        {"full", result가공_어휘3단계,
         "intro\nStep 1: Which is wrong?\n① a ② b\nStep 2: fix\nAnswer: ②, ⑫\nExplanation: because",
         P("Which is wrong?\n① a ② b", "②⑫", "②, ⑫\nExplanation:\nbecause")},
        {"Error", result가공_어휘3단계, "Error", P("Error", "", "")},
        {"no markers at all", result가공_어휘3단계, "  text ", P("text", "", "")},
    });
}

// The first part joins the trimmed passage and question with "\n\n[Question]\n"; sections out of
// order and a missing section give two different error texts, each as the first part with empty
// answer and explanation.
TEST(ResultParsers, 동형문제Sections) {
    run_cases({
        {"in order", result가공_동형문제,
         "[Passage]\n P \n[Question]\nQ?\n[Answer]\n ③ \n[Explanation]\n E ", P("P\n\n[Question]\nQ?", "③", "E")},
        {"answer before question", result가공_동형문제, "[Passage] P [Answer] A [Question] Q [Explanation] E",
         P("Error: Pattern matching failed", "", "")},
        {"no explanation", result가공_동형문제, "[Passage] P [Question] Q [Answer] A",
         P("Error: Missing sections", "", "")},
    });
}

// The question ends at the first Answers:, the answer at Explanations:, and the explanation at a
// second header of either kind; without Explanations: the whole trimmed text is the question, and
// a leading Error collapses to "Error".
TEST(ResultParsers, QuizSplits) {
    run_cases({
        {"동반의어문제", result가공_동반의어문제, "(1) q\nAnswers:\n(1) ②\nExplanations:\n(1) 뜻\n",
         P("(1) q", "(1) ②", "(1) 뜻")},
        {"second Explanations: ends it", result가공_영영정의문제, "Q\nAnswers: A\nExplanations: E1\nExplanations: E2",
         P("Q", "A", "E1")},
        {"second Answers: ends it", result가공_영영정의문제, "Q\nAnswers: A1\nAnswers: A2\nExplanations: E",
         P("Q", "A1", "E")},
        {"lacking Explanations:", result가공_동반의어문제, "Q\nAnswers: A", P("Q\nAnswers: A", "", "")},
        {"begins with Error", result가공_동반의어문제, " Error: x Answers: Explanations:", P("Error", "", "")},
    });
}

// The question marks each word with a circled number and the word in brackets; explanations
// rewrite each form line as "number word > form" using that bracketed word, so "① goes" becomes "①
// go > goes".
TEST(ResultParsers, 어법2단계Roads) {
    const auto normal = [](const QString& r) { return result가공_어법2단계(r, "어법2단계_Normal"); };
    const auto hard = [](const QString& r) { return result가공_어법2단계(r, "어법2단계_Hard"); };
    const QString q = QStringLiteral("He ①[go] home and ②[eat] it ③[quickly].");
    // On Normal the answer keeps only the circled numbers ("① ②" gives "①②") and text after the
    // form line follows after a blank line, each line trimmed, as with " 둘째 " giving "둘째"; on Hard
    // the answer is everything between Answer: and the Original form line with all whitespace
    // removed, giving "①go→goes,③".
    run_cases({
        {"Normal, two answers with a blank, one form line", normal,
         q + "\nAnswer: ① ②\nOriginal form:\n① goes\n\n[전문해석]\n그는", 
         P(q, "①②", "① go > goes\n\n[전문해석]\n그는")},
        {"Normal, one answer, one form line", normal, q + "\nAnswer: ②\nOriginal form: ② ate\n추가 설명\n 둘째 ",
         P(q, "②", "② eat > ate\n\n추가 설명\n둘째")},
        {"Normal, one answer, no additional content", normal, q + "\nAnswer: ③ \nOriginal form:\n③ quick",
         P(q, "③", "③ quickly > quick\n\n")},
        {"Normal, one answer, several form lines", normal,
         q + "\nAnswer: ①\nOriginal form:\n① goes\n③ quick\nlonely", P(q, "①", "① go > goes\n③ quickly > quick")},
        {"Hard, answer up to the Original form line", hard,
         q + "\nAnswer:  ① go → goes, ③ \nOriginal form:\n① goes\n③ quick",
         P(q, "①go→goes,③", "① go > goes\n③ quickly > quick")},
        {"Hard, no form list", hard, q + "\nAnswer: ② ③", P(q, "②③", "")},
        {"Error", normal, " Error - openAI 정책위반", P("Error", "", "")},
        {"no Answer:", hard, "only question", P("only question", "", "")},
    });
}

// Trace: each quoted phrase is marked as "(n)[phrase]" at its first occurrence, so "cat" marks
// "The cat" and leaves the later "Cat" and "Cats" alone; "ran, and" loses its comma to match "ran
// and"; only the first quote in (3), "gave", is used; "dog" isn't in the passage and marks
// nothing. The marked passage, a newline and the trimmed question text form the first part.
TEST(ResultParsers, 어휘종합MarksTheFirstWholeWordOccurrence) {
    const QString passage = QStringLiteral("The cat sat. Then the Cat ran and it gave up. Cats sleep.");
    const QString r = QStringLiteral(
        "(1) 밑줄 친 \"cat\"의 의미는?\n"
        "(2) 다음 \"ran, and\" 표현\n"
        "(3) 문맥상 \"gave\" in \"It gave up!\"\n"
        "(4) 없는 \"dog\"\n"
        "Answers:\n(1) ② 설명\n(2) ④ 설명");
    const QStringList parts = result가공_어휘종합(passage, r);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], QStringLiteral("The (1)[cat] sat. Then the Cat (2)[ran and] it (3)[gave] up. Cats sleep.\n") +
                            r.left(r.indexOf("Answers:")).trimmed());
    EXPECT_EQ(parts[1], "(1) ②\n(2) ④");
    EXPECT_EQ(parts[2], "(1) ② 설명\n(2) ④ 설명");
    EXPECT_EQ(result가공_어휘종합(passage, "Error"), P("Error", "", ""));
}

// Here the stretch is "finally made up with", so "made up" is marked inside it, while the later
// "made up a story" stays unmarked.
TEST(ResultParsers, 어휘종합FallsBackToTheStretchAroundTheShortPhrase) {
    // the long phrase is not in the passage; the short one with one word each side is
    const QString passage = QStringLiteral("We finally made up with them, and they made up a story.");
    const QString r = QStringLiteral("(1) 의미 \"made up\" in \"so they finally made up with everyone\"\nAnswers:");
    EXPECT_EQ(result가공_어휘종합(passage, r)[0],
              QStringLiteral("We finally (1)[made up] with them, and they made up a story.\n") + r.left(r.indexOf("Answers:")).trimmed());
}
