// The quick-answer grids, read back with python-docx.
#include <gtest/gtest.h>

#include "answer_pages_helpers.h"

using answer_test::AnswerPages;
using answer_test::tables;
using answer_test::texts;
using nlohmann::json;
using word_export::SectionsDict;

namespace {
using Rows = std::vector<std::vector<std::string>>;
}

// Twenty-three entries with numeric passage numbers fill three grids of ten columns each. Row 0
// holds the numbers and row 1 the answers. The third grid fills columns 0-2 and leaves 3-9 empty,
// and the grids follow one another directly.
TEST_F(AnswerPages, GridsOfTwentyThreeEntries) {
    options.passage_number_numeric = 1;
    SectionsDict d;
    // Entry i has title "i. Pi", answer i % 5 + 1 and explanation "x"; for example, i = 23 gives
    // "23. P23" with answer 4.
    for (int i = 1; i <= 23; ++i)
        d[QStringLiteral("1. 빈칸추론_Normal")].push_back(
            {QStringLiteral("%1. P%1").arg(i), QStringLiteral("%1").arg(i % 5 + 1), QStringLiteral("x")});
    const json doc = grids(d);
    // The section heading is the section name with "_정답" appended.
    EXPECT_EQ(doc["body"][1]["text"], "1. 빈칸추론_Normal_정답");
    const auto ts = tables(doc);
    ASSERT_EQ(ts.size(), 3u);
    for (const auto& t : ts) {
        ASSERT_EQ(t["rows"].size(), 2u);
        ASSERT_EQ(t["rows"][0].size(), 10u);
        for (int r = 0; r < 2; ++r)
            for (const auto& c : t["rows"][r]) {
                // In a ten-column grid each cell is 1008 wide; the five-column grids below read
                // back as 2016.
                EXPECT_EQ(c["w"], 1008);
                EXPECT_EQ(c["valign"], "top");
                EXPECT_EQ(c["mar"]["left"], 100);
                EXPECT_EQ(c["borders"]["bottom"], json::array({"single", 8, "auto"}));
                EXPECT_EQ(c["paras"][0]["style"], "Normal_exp");
                EXPECT_EQ(c["paras"][0]["jc"], "center");
                // the numbers stay on the page of their answers (a grid split after its top
                // row printed the numbers at a page's foot and the answers on the next)
                EXPECT_EQ(c["paras"][0]["keep_next"], r == 0);
                if (r == 0) {
                    EXPECT_EQ(c["shd"], json::array({"clear", "auto", "D9D9D9"}));
                    for (const auto& run : c["paras"][0]["runs"]) EXPECT_EQ(run["bold"], true);
                } else {
                    EXPECT_TRUE(c["shd"].is_null());
                }
            }
    }
    // With passage_number_numeric = 1, the header keeps only the leading number and its dot, so
    // "1. P1" becomes "1.".
    EXPECT_EQ(ts[0]["rows"][0][0]["text"], "1.");
    EXPECT_EQ(ts[2]["rows"][0][2]["text"], "23.");
    for (int c = 3; c < 10; ++c) {
        EXPECT_EQ(ts[2]["rows"][0][c]["text"], "");
        EXPECT_EQ(ts[2]["rows"][1][c]["text"], "");
    }
    // nothing between the tables
    int i = 0;
    while (doc["body"][i]["k"] != "t") ++i;
    EXPECT_EQ(doc["body"][i + 1]["k"], "t");
    EXPECT_EQ(doc["body"][i + 2]["k"], "t");
}

// Each section type gets its own grid shape or text. 빈칸암기 gets a "'정답 및 해설' 참조" line instead of a
// grid, and 8. 지문분석 gets neither a heading nor a grid, which leaves six tables for seven headings.
TEST_F(AnswerPages, GridShapesAndShortenings) {
    options.passage_number_numeric = 0;
    SectionsDict d;
    d[QStringLiteral("1. 빈칸암기_Normal")] = {{QStringLiteral("P1"), QStringLiteral("[a]"), QString()}};
    // The 어휘2단계 answer is cut back to its number and circled letter: "1. ⓑ peculiar (=strange)"
    // becomes "1. ⓑ".
    d[QStringLiteral("2. 어휘2단계_Normal")] = {{QStringLiteral("P1"), QStringLiteral("1. ⓑ peculiar (=strange)"), {}}};
    // For 연결어, each line keeps only its label and choice mark: "(A) ③ however" becomes "(A) ③".
    d[QStringLiteral("3. 연결어_Normal")] = {{QStringLiteral("P1"), QStringLiteral("(A) ③ however\n(B) ① thus"), {}}};
    // 주제영작 grids show the explanation, not the answer. "정답:" is stripped, along with the
    // parenthesised gloss and everything from [전문해석] on. The second entry's "Why (왜)\nwe sleep"
    // becomes "Whywe sleep", so the line break leaves no space.
    d[QStringLiteral("4. 주제영작_Normal")] = {
        {QStringLiteral("P1"), QStringLiteral("ignored"), QStringLiteral("정답: Why we sleep (우리가 자는 이유) [전문해석] 번역")},
        {QStringLiteral("P2"), QString(), QStringLiteral("Why (왜)\nwe sleep")}};
    // The 영영정의문제 answer is kept whole, in a five-column grid that is left-aligned even in its
    // number row.
    d[QStringLiteral("5. 영영정의문제")] = {{QStringLiteral("P1"), QStringLiteral("ⓑ to walk (걷다)"), {}}};
    d[QStringLiteral("6. 실전모의고사 1회")] = {{QStringLiteral("2. 23-03-고2-18"), QStringLiteral("②"), {}}};
    d[QStringLiteral("7. 제목_Normal")] = {{QStringLiteral("23-03-고2-18"), QStringLiteral("④"), {}}};
    d[QStringLiteral("8. 지문분석")] = {{QStringLiteral("P1"), QStringLiteral("x"), {}}};
    const json doc = grids(d);
    std::vector<std::string> paras;
    for (const auto& b : doc["body"])
        if (b["k"] == "p" && b["text"] != "") paras.push_back(b["text"]);
    EXPECT_EQ(paras, (std::vector<std::string>{"1. 빈칸암기_Normal_정답", "'정답 및 해설' 참조", "2. 어휘2단계_Normal_정답",
                                               "3. 연결어_Normal_정답", "4. 주제영작_Normal_정답", "5. 영영정의문제_정답",
                                               "6. 실전모의고사 1회_정답", "7. 제목_Normal_정답"}));
    const auto ts = tables(doc);
    ASSERT_EQ(ts.size(), 6u);
    EXPECT_EQ(ts[0]["rows"][1][0]["text"], "1. ⓑ");
    EXPECT_EQ(ts[1]["rows"][1][0]["text"], "(A) ③\n(B) ①");
    ASSERT_EQ(ts[2]["rows"][0].size(), 5u);
    EXPECT_EQ(ts[2]["rows"][1][0]["text"], "Why we sleep");
    EXPECT_EQ(ts[2]["rows"][1][1]["text"], "Whywe sleep");
    EXPECT_EQ(ts[2]["rows"][0][0]["w"], 2016);
    EXPECT_EQ(ts[2]["rows"][1][0]["paras"][0]["jc"], "left");
    ASSERT_EQ(ts[3]["rows"][0].size(), 5u);
    EXPECT_EQ(ts[3]["rows"][1][0]["text"], "ⓑ to walk (걷다)");
    EXPECT_EQ(ts[3]["rows"][0][0]["paras"][0]["jc"], "left");
    EXPECT_EQ(ts[4]["rows"][0][0]["text"], "2.");
    EXPECT_EQ(ts[5]["rows"][0][0]["text"], "23-03-고2-18");
    EXPECT_EQ(ts[5]["rows"][0].size(), 10u);
}

// For an 어법 section, each answer line is cut after its first circled letter, while a 빈칸추론 answer
// is unchanged. shorten_writing_explanation trims spaces, the "정답:" prefix and the trailing
// newline, but keeps the parenthesised gloss.
TEST(QuickAnswerRules, Shortenings) {
    using word_export::shorten_quick_answer;
    using word_export::shorten_writing_explanation;
    EXPECT_EQ(shorten_quick_answer(QStringLiteral("1. 어법1단계_Normal"), QStringLiteral("x ⓐ y ⓑ z\nno mark")),
              QStringLiteral("x ⓐ\nno mark"));
    EXPECT_EQ(shorten_quick_answer(QStringLiteral("1. 빈칸추론_Normal"), QStringLiteral("ⓐ stays")),
              QStringLiteral("ⓐ stays"));
    EXPECT_EQ(shorten_writing_explanation(QStringLiteral("영작1"), QStringLiteral("  정답:  I run (나는 달린다)\n")),
              QStringLiteral("I run (나는 달린다)"));
}
