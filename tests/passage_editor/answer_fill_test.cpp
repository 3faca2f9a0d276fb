/*
 * Checks fill_answers, which turns one pasted exam item into its passage with the answer filled in
 * and reports a message instead of text when it cannot. The helpers fill and filled set only
 * FillOptions::title_strings, and filled folds both outcomes into one string so each case is a
 * single EXPECT_EQ. The items cover a marked or keyed blank, a(n) agreement, sentence insertion,
 * correction, the irrelevant sentence, part order and content match. They also cover how title
 * lines are tidied ("[문제] [3점]" becomes "문제"), the notices appended for a missing answer or
 * correction, and the refusals when several items are seen.
 */
#include <gtest/gtest.h>

#include "passage_editor/text_tools.h"

using namespace passage_editor;

namespace {
// The cases hold Korean text, circled digits and a soft hyphen, so literals are decoded as UTF-8
// rather than Latin-1.
QString Q(const char* s) { return QString::fromUtf8(s); }
// An empty titles argument leaves title_strings empty, and these cases rely on "[문제]" lines being
// taken as titles anyway.
ToolResult fill(const char* text, const char* titles = "") {
    FillOptions o;
    o.title_strings = Q(titles);
    return fill_answers(Q(text), o);
}
// When r.text is empty the result is "<unchanged> " plus the message, so a case expecting text
// fails with the tool's message in view.
std::string filled(const char* text, const char* titles = "") {
    const ToolResult r = fill(text, titles);
    return r.text ? r.text->toStdString() : ("<unchanged> " + r.message.toStdString());
}
}  // namespace

TEST(AnswerFill, Items) {
    struct Case {
        const char* name;
        const char* in;
        const char* titles;
        const char* out;
    };
    // An answer is given either by a trailing "ㅁ" on a choice or by a "정답 N" line. For example,
    // the insertion item keyed ④ puts "But it rained." into slot ④, after "We hid.", and drops
    // every "( n )" marker. In the correction items, "increased > decreased" replaces the third
    // bracketed word, whether the marks are circled digits or (a)…(e).
    const std::vector<Case> cases{
        {"marked blank", "다음 빈칸에 들어갈 말로 가장 적절한 것은?\nShe was ____ by the news.\n① happy\n② sad\n③ surprisedㅁ\n④ bored\n⑤ angry",
         "", "She was surprised by the news."},
        {"keyed blank", "다음 빈칸에 들어갈 말로 가장 적절한 것은?\nShe was ____ by the news.\n① happy ② sad ③ surprised ④ bored ⑤ angry\n정답 3",
         "", "She was surprised by the news."},
        {"a(n) vowel", "[문제]\nIt was a(n) ____ day.\n① awfulㅁ\n② great", "", "문제\nIt was an awful day."},
        {"a(n) consonant", "[문제]\nIt was a(n) ____ day.\n① awful\n② greatㅁ", "", "문제\nIt was a great day."},
        {"insertion", "[문제]\nBut it rained.\nWe went out. ( ① ) It was sunny. ( ② ) We ran. ( ③ ) We hid. ( ④ ) We got wet. ( ⑤ )\n정답 ④",
         "", "문제\nWe went out. It was sunny. We ran. We hid. But it rained. We got wet."},
        {"correction keyed",
         "[문제]\n다음 글의 밑줄 친 부분 중, 어법상 틀린 것은?\nPrices ①[rose] and sales ②[fell], so profits ③[increased] and jobs ④[grew] as ⑤[expected].\n정답 3\nincreased > decreased",
         "", "문제\nPrices rose and sales fell, so profits decreased and jobs grew as expected."},
        {"correction letters",
         "[문제]\nPrices (a)[rose] and sales (b)[fell], so profits (c)[increased] and jobs (d)[grew] as (e)[expected].\n정답 3\nincreased > decreased",
         "", "문제\nPrices rose and sales fell, so profits decreased and jobs grew as expected."},
        {"correction empty before",
         "[문제]\nPrices ①[rose] and ②[fell] and ③[increased].\n정답 3\n> decreased", "",
         "문제\nPrices rose and fell and increased.\n\n수정할 표현이 발견되지 않았습니다. 어떤 표현을 어떻게 고쳐야 하는지 문재 아래에 다음과 같이 적어주세요.\ninclude -> exclude"},
        {"irrelevant", "[문제]\n다음 글에서 전체 흐름과 관계 없는 문장은?\nIntro. ① One. ② Two.\n③ Three. ④ Four. ⑤ Five.\n정답 3",
         "", "문제\nIntro. One. Two. Four. Five."},
        {"order of three", "[문제]\n주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.\nGiven text.\n(A) Part a.\n(B) Part b.\n(C) Part c.\n① (A)-(C)-(B) ② (B)-(A)-(C)ㅁ ③ (B)-(C)-(A)",
         "[문제]", "문제\nGiven text. Part b. Part a. Part c."},
        {"order of three without answer", "[문제]\nGiven text.\n(A) Part a.\n(B) Part b.\n(C) Part c.",
         "[문제]",
         "문제\nGiven text. Part a. Part b. Part c.\n\n정답이 발견되지 않았습니다. 각 문제마다 지문 아래에 다음과 같이 정답을 적어주세요\n정답: 3"},
        {"order after (A)", "Q20\nGiven line.\n(A) Start.\n(B) Bee.\n(C) Cee.\n(D) Dee.\n정답 ③", "Q",
         "Q20\nGiven line.\nStart.\nCee.\nDee.\nBee."},
        {"content match", "[문제]\nThe city is old.\n이 도시에 관한 다음 글의 내용과 일치하지 않는 것은?\nIt is big.", "",
         "문제\nThe city is old.\nIt is big."},
        {"titles Q", "Q18\nFirst passage is long enough here.\nQ19\nSecond passage is long enough too.", "Q",
         "Q18\nFirst passage is long enough here.\nQ19\nSecond passage is long enough too."},
        {"3점 and soft hyphen", "[문제] [3점]\nA well\u00ADknown text of some length.", "", "문제\nA well-known text of some length."},
    };
    // The case name is streamed so a failure shows which item broke.
    for (const auto& c : cases) EXPECT_EQ(filled(c.in, c.titles), std::string(c.out)) << c.name;
}

// The notice for a missing answer is appended only when the unanswered blank item is the last
// section, and the blank stays as "____".
TEST(AnswerFill, NoticesAndWarnings) {
    // a blank item without answer: the notice only when it is the last section
    EXPECT_EQ(filled("[문제]\nA ____ day.\n① good\n② bad"),
              "문제\nA ____ day.\n\n정답이 발견되지 않았습니다. 각 문제마다 지문 아래에 다음과 같이 정답을 적어주세요\n정답: 3");
    // Here a second "[문제]" section follows, so the first keeps its blank and no notice is added.
    EXPECT_EQ(filled("[문제]\nA ____ day.\n① good\n② bad\n[문제]\nAnother passage of some length."),
              "문제\nA ____ day.\n문제\nAnother passage of some length.");
    // With no title lines, two blank items are refused as a whole: no text comes back, only the
    // message.
    const ToolResult two = fill("A ___ day. ① a ② b\nB ___ day. ① c ② d");
    EXPECT_FALSE(two.text);
    EXPECT_TRUE(two.message.startsWith(Q("빈칸추론 문제가 2개 이상 인식되었습니다."))) << two.message.toStdString();
    // A blank line followed by an (A)(B)(C) line, with no title, also counts as two items.
    const ToolResult mixed = fill("A ___ day.\n(A) x (B) y (C) z\nsome more text");
    EXPECT_TRUE(mixed.message.startsWith(Q("제목이 없는 채로 2개 이상의 문제가 인식되었습니다."))) << mixed.message.toStdString();
    // A line that matches no item type gives no text.
    EXPECT_FALSE(fill("just a line").text);
}

// With Q titles and no answer, the parts keep their given order and the missing-answer notice is
// appended.
TEST(AnswerFill, OrdersWithoutAnswerKeepGivenOrder) {
    EXPECT_EQ(filled("Q21\nGiven line.\n(A) Start.\n(B) Bee.\n(C) Cee.\n(D) Dee.", "Q"),
              "Q21\nGiven line.\nStart.\nBee.\nCee.\nDee.\n\n정답이 발견되지 않았습니다. 각 문제마다 지문 아래에 다음과 같이 정답을 적어주세요\n정답: 3");
    // an answer whose order names a missing part: the parts stay in their order, no notice
    EXPECT_EQ(filled("Q22\nGiven line.\n(A) Start.\n(D) Dee.\n(B) Bee.\n① (B)-(D)-(C)ㅁ", "Q"),
              "Q22\nGiven line.\nStart.\nBee.\nDee.");
    // an insertion item too short for its cut is passed on
    EXPECT_EQ(filled("[문제]\nOnly ( ① ) one line here"), "문제\nOnly ( ① ) one line here");
}
