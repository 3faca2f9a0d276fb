// The textbook passage block "n. 본문정리" on fixture workbooks, read back by python-docx:
// the passage box or table, the subsections, table mode's sections, the sentence drills.
#include <gtest/gtest.h>

#include <set>

#include "converter_helpers.h"
#include "export_fixture_helpers.h"
#include "platform/xlsx/workbook.h"
#include "word_export/textbook_blocks.h"

using nlohmann::json;
using word_export::ExcelToWordConverter;
using word_export::ExportCheckboxState;
using strings = std::vector<std::string>;

namespace {

// Two passages of two sentences each, used as the source text in every fixture row.
const char* kP1 = "The sun rose. Birds sang.";
const char* kP2 = "Rain fell. We stayed in.";

// One sheet row: the passage id, the passage, the block's content and two optional trailing cells
// that default to empty.
json row(const char* a, const char* b, const std::string& c, const char* d = "", const char* e = "") {
    return json::array({a, b, c, d, e});
}

// `pages` holds the options, converter, log capture and output path; `passages` supplies the id
// list to extract; `rows_order` sets the order in which subsections are written.
class TextbookBlock : public ::testing::Test {
protected:
    export_test::SectionPages pages;
    converter_test::FakePassages passages;
    QStringList rows_order = {"지문분석", "한글해석", "직독직해", "단어정리", "한줄해석연습", "한줄영작연습"};

    // The id source is hooked into the options before any converter is built, so every later
    // `make_converter` sees it.
    TextbookBlock() { pages.options.global_text_input_to_extract = &passages; }

    // Sets the converter's column mode first, then writes block number 3, which gives the heading
    // "3. 본문정리". Answer entries are collected into `pages.sections`.
    json write(const json& sheets, const ExportCheckboxState& state, bool two_columns_now = false) {
        return pages.run(sheets, [&](ExcelToWordConverter& c, docx::Document& doc, xlsx::Workbook& wb) {
            c.current_column_mode = two_columns_now;
            c.write_textbook_block(doc, wb, state, rows_order, 3, pages.sections);
        });
    }
};

std::vector<json> tables(const json& body) {
    std::vector<json> out;
    for (const json& b : body)
        if (b["kind"] == "tbl") out.push_back(b);
    return out;
}

}  // namespace

// Numbers go inside each paragraph instead of starting new lines. A blank line keeps the count
// going, CR LF becomes LF, and a whitespace-only line is kept as it is.
TEST(TextbookNumbering, InlineKeepsParagraphs) {
    EXPECT_EQ(word_export::number_sentences_inline(QStringLiteral("He met Mr. Kim. It rained!\n\nYes.")),
              QStringLiteral("①He met Mr. Kim. ②It rained!\n\n③Yes."));
    EXPECT_EQ(word_export::number_sentences_inline(QStringLiteral("A.\r\n  \r\nB. C.")),
              QStringLiteral("①A.\n  \n②B. ③C."));
}

// The id list repeats 18 and names a missing id. The repeat is logged and written only once, while
// the missing id logs an error yet still gets an answer entry of blank placeholders. The loop runs
// in one and then two columns.
TEST_F(TextbookBlock, OnlyWordListPerPassage) {
    passages.ids = QStringLiteral("23-03-고2-18\n23-03-고2-19\n23-03-고2-18\nnowhere");
    const json sheets = {{"단어정리", {row("23-03-고2-18", kP1, "sun : 해\nbird : 새"), row("23-03-고2-19", kP2, "rain : 비")}}};
    for (int two : {0, 1}) {
        SCOPED_TRACE(two);
        pages.options.two_column = two;
        pages.make_converter();
        // Clears the collected entries so the second pass does not see the first pass's ids.
        pages.sections = {};
        const json body = write(sheets, {{"단어정리", true}});
        const strings texts = export_test::body_texts(body);
        const std::string table1 = two ? "[tbl] ☐ sun | 해 | ☐ bird | 새 |" : "[tbl] ☐ sun | 해 | ☐ bird | 새 |";
        ASSERT_GE(texts.size(), 9u);
        EXPECT_EQ(texts[0], "3. 본문정리");
        EXPECT_EQ(texts[1], "23-03-고2-18");
        EXPECT_EQ(texts[3], "► 단어정리");
        EXPECT_EQ(texts[5], "<PB>");  // the subsection's break, taken over by the passage's own
        EXPECT_EQ(texts[6], "23-03-고2-19");
        EXPECT_EQ(texts[8], "► 단어정리");
        const std::vector<json> t = tables(body);
        ASSERT_EQ(t.size(), 2u);
        // The vocabulary table has two columns in a two-column layout and four otherwise.
        EXPECT_EQ(t[0]["grid"].size(), two ? 2u : 4u);
        EXPECT_EQ(body[0]["style"], "Heading 1");
        EXPECT_EQ(body[1]["style"], "Heading_num");
        EXPECT_TRUE(body[3]["runs"][0][1].get<bool>());  // the subsection heading is bold
        EXPECT_EQ(body[3]["runs"][0][4], 9.0);           // size_text + 1
        // the missing id: the exact log line, and an entry like every other id
        EXPECT_TRUE(pages.cap.messages(logging::Level::Error).contains(QStringLiteral("[에러★] 'nowhere' 지문을 찾을 수 없습니다.")));
        EXPECT_TRUE(pages.cap.messages(logging::Level::Info)
                        .contains(QStringLiteral("●[오류] 지문번호 중복: 23-03-고2-18\n첫 번째 지문만 추출됩니다.")));
        const word_export::AnswerEntries* entries = pages.sections.find(QStringLiteral("3. 본문정리"));
        ASSERT_TRUE(entries);
        EXPECT_EQ(*entries, (word_export::AnswerEntries{{"23-03-고2-18", " ", " "},
                                                        {"23-03-고2-19", " ", " "},
                                                        {"nowhere", " ", " "}}));
    }
}

// With the translation on the right, each passage becomes a two-cell table with no separate 한글해석
// subsection. An analysis is shown only up to its "#" structure heading, and the rest is written
// as markdown below. A translation starting with "Error:" leaves its cell empty, and passage B,
// whose analysis has no heading, shows its plain passage.
TEST_F(TextbookBlock, TranslationBesideThePassage) {
    passages.ids = QStringLiteral("A\nB");
    pages.options.jimun_analysis_interpretation_right = 1;
    pages.make_converter();
    const std::string analysis = "① The sun rose. ② Birds sang.\n# 1. 전체 지문의 내용 구조 정리\n- 해가 뜸";
    const json sheets = {
        {"지문분석", {row("A", kP1, analysis), row("B", kP2, "plain analysis")}},
        {"한글해석", {row("A", kP1, "해가 떴다. 새가 울었다."), row("B", kP2, "Error: server")}},
    };
    const json body = write(sheets, {{"지문분석", true}, {"한글해석", true}});
    const std::vector<json> t = tables(body);
    ASSERT_EQ(t.size(), 2u);
    // the shown passage is the analysis text before its structure heading
    EXPECT_EQ(t[0]["rows"][0][0]["text"], "① The sun rose. ② Birds sang.");
    EXPECT_EQ(t[0]["rows"][0][1]["text"], "①해가 떴다.\n②새가 울었다.");
    EXPECT_EQ(t[1]["rows"][0][0]["text"], kP2);
    EXPECT_EQ(t[1]["rows"][0][1]["text"], "");
    const strings texts = export_test::body_texts(body);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "► 한글해석"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "► 지문분석"), 2);
    // the markdown starts at the structure heading
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1. 전체 지문의 내용 구조 정리"), texts.end());
}

// Swaps the write order. Without the right-hand mode, the translation is written as its own
// subsection, numbered inline.
TEST_F(TextbookBlock, TranslationBlockNumberedInline) {
    passages.ids = QStringLiteral("A");
    const json sheets = {
        {"지문분석", {row("A", kP1, "analysis")}},
        {"한글해석", {row("A", kP1, "해가 떴다. 새가 울었다.\n\n끝.")}},
    };
    rows_order = {"한글해석", "지문분석"};
    const json body = write(sheets, {{"지문분석", true}, {"한글해석", true}});
    const strings texts = export_test::body_texts(body);
    // 한글해석 first (the export window's order), its sentences numbered inside the paragraphs
    const auto h = std::find(texts.begin(), texts.end(), "► 한글해석");
    const auto a = std::find(texts.begin(), texts.end(), "► 지문분석");
    ASSERT_NE(h, texts.end());
    ASSERT_NE(a, texts.end());
    EXPECT_LT(h, a);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "①해가 떴다. ②새가 울었다."), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "③끝."), texts.end());
}

// The block starts in a two-column section after a "before" paragraph. Each of the three passages
// then produces a one-column section followed by a return to two columns, giving seven sections
// that alternate 2 and 1. A "?" stands for a section that reads back no column count.
TEST_F(TextbookBlock, TableModeSectionsInTwoColumns) {
    passages.ids = QStringLiteral("A\nB\nC");
    pages.options.jimun_analysis_interpretation_right = 1;
    pages.options.two_column = 1;
    pages.make_converter();
    const json sheets = {{"직독직해", {row("A", kP1, "The sun / rose."), row("B", kP2, "Rain / fell."), row("C", kP1, "x / y")}}};
    pages.run(sheets, [&](ExcelToWordConverter& c, docx::Document& doc, xlsx::Workbook& wb) {
        doc.body().add_paragraph(QStringLiteral("before"));
        c.set_columns(doc.sections().back(), true);
        c.current_column_mode = true;
        c.write_textbook_block(doc, wb, {{"직독직해", true}}, rows_order, 1, pages.sections);
    });
    const json doc = converter_test::read_docx(pages.docx_path);
    strings cols;
    for (const json& s : doc["sections"]) cols.push_back(s["cols"][0].is_null() ? "?" : s["cols"][0].get<std::string>());
    EXPECT_EQ(cols, (strings{"2", "1", "2", "1", "2", "1", "2"}));
    EXPECT_EQ(doc["sections"][2]["cols"][1], "1");  // two columns with the line between
}

// Without answers, each [영어] group gets the instruction, its sentence, an arrow and an empty line.
// The unnumbered "note" passes through, the [해석] part is left out, and the drill ends with a page
// break. The first three texts are the heading, id and passage.
TEST_F(TextbookBlock, TranslationDrillWithoutAnswers) {
    passages.ids = QStringLiteral("A");
    pages.options.hanjul_interpretation_include_answer = 0;
    pages.make_converter();
    const std::string drill = "[영어]\n1. The sun rose.\nnote\n[해석]\n1. 해가 떴다.\n[영어]\n2. Birds sang.";
    const json body = write({{"한줄해석연습", {row("A", kP1, drill)}}}, {{"한줄해석연습", true}});
    const strings texts = export_test::body_texts(body);
    const strings expected = {"► 한줄해석연습", "다음 주어진 문장의  한글 해석을 쓰세요.", "1. The sun rose.", "→", "", "note",
                              "다음 주어진 문장의  한글 해석을 쓰세요.", "2. Birds sang.", "→", "<PB>"};
    ASSERT_GE(texts.size(), 3 + expected.size());
    EXPECT_EQ(strings(texts.begin() + 3, texts.begin() + 3 + static_cast<long>(expected.size())), expected);

    // with answers: a page break and the Korean part under its heading
    pages.options.hanjul_interpretation_include_answer = 1;
    pages.make_converter();
    const strings with = export_test::body_texts(write({{"한줄해석연습", {row("A", kP1, drill)}}}, {{"한줄해석연습", true}}));
    const auto at = std::find(with.begin(), with.end(), "[한줄해석연습 정답]");
    ASSERT_NE(at, with.end());
    EXPECT_EQ(*(at - 1), "<PB>");
    EXPECT_EQ(*(at + 1), "1. 해가 떴다.");
}

namespace {
// "W1 w2 … wn." — a sentence of exactly n words, so the tests control the word count.
std::string words(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (i > 1 ? " w" : "W") + std::to_string(i);
    return s + ".";
}
// The number of empty paragraphs after each "→".
std::vector<int> gaps_after_arrows(const strings& texts) {
    std::vector<int> out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] != "→") continue;
        // Counts consecutive empty strings after the arrow, stopping at the end of the list.
        int n = 0;
        while (i + 1 + n < texts.size() && texts[i + 1 + n].empty()) ++n;
        out.push_back(n);
    }
    return out;
}
}  // namespace

TEST_F(TextbookBlock, WritingDrillModesHintsAndGaps) {
    passages.ids = QStringLiteral("A");
    const std::string drill = "[영어]\n" + words(16) + "\n" + words(26) + "\n" + words(36) +
                              "\n1. I met Tom [at the park].\n[해석]\n하나\n둘\n셋";
    const json sheets = {{"한줄영작연습", {row("A", kP1, drill)}}};
    pages.options.two_column = 1;
    pages.options.hanjul_writing_word_form_change = 1;
    pages.options.hanjul_writing_korean_only = 1;
    pages.make_converter();
    const strings texts = export_test::body_texts(write(sheets, {{"한줄영작연습", true}}));
    EXPECT_TRUE(pages.cap.messages(logging::Level::Warning)
                    .contains(QStringLiteral("한줄영작연습: Korean sentences (3) != English sentences (4). Padding shorter list.")));
    const strings headings = {"► 한줄영작연습 (1)", "► 한줄영작연습 (2)", "► 한줄영작연습 (3)"};
    for (const auto& h : headings) EXPECT_NE(std::find(texts.begin(), texts.end(), h), texts.end()) << h;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "► 한줄영작연습"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "다음 주어진 단어를 올바른 순서로 배열하여 영어로 영작하세요."), 1);
    // scramble: the 4th pair (empty Korean sentence) has the hint with "I" kept, brackets stripped
    std::string hint;
    // Takes the first parenthesised line holding both "at the park" and the lowercased "tom" as
    // the scrambled hint.
    for (const auto& t : texts)
        if (t.find("at the park") != std::string::npos && t.front() == '(' && t.find("tom") != std::string::npos && hint.empty()) hint = t;
    ASSERT_FALSE(hint.empty());
    for (const char* tok : {"(", "I", "met", " / "}) EXPECT_NE(hint.find(tok), std::string::npos) << hint;
    EXPECT_EQ(hint.find('['), std::string::npos);
    // empty paragraphs after "→": two columns 5, 7, 9 for 16, 26, 36 words (the third gap
    // also holds the 4th pair's empty Korean sentence); a break drops one trailing blank
    const std::vector<int> gaps = gaps_after_arrows(texts);
    ASSERT_EQ(gaps.size(), 12u);
    EXPECT_EQ(std::vector<int>(gaps.begin(), gaps.begin() + 4), (std::vector<int>{5, 7, 9 + 1, 3 - 1}));
    // word form: counts without the leading number; one more gap above 20 words
    EXPECT_NE(std::find(texts.begin(), texts.end(), "하나 (총 16단어)"), texts.end());
    // The fourth sentence counts 6 words because its leading "1." is not counted: I, met, Tom, at,
    // the, park.
    EXPECT_NE(std::find(texts.begin(), texts.end(), " (총 6단어)"), texts.end());
    EXPECT_EQ(std::vector<int>(gaps.begin() + 4, gaps.begin() + 8), (std::vector<int>{1, 2, 2, 1 - 1}));
    EXPECT_EQ(std::vector<int>(gaps.begin() + 8, gaps.end()), (std::vector<int>{1, 2, 2 + 1, 1 - 1}));
    const auto answers = std::find(texts.begin(), texts.end(), "[한줄영작연습 정답]");
    ASSERT_NE(answers, texts.end());
    EXPECT_EQ(*(answers - 1), "<PB>");
    EXPECT_EQ(*(answers + 1), words(16));
    EXPECT_EQ(*(answers + 4), "1. I met Tom [at the park].");

    // one column: 2 and 4 empty paragraphs for 21 and 41 words
    pages.options = converter_test::required_options(pages.dir.filePath("base"));
    pages.options.app_logger = &pages.log;
    pages.options.global_text_input_to_extract = &passages;
    pages.make_converter();
    const std::string long_drill = "[영어]\n" + words(21) + "\n" + words(41) + "\n[해석]\n하나\n둘";
    const strings one = export_test::body_texts(write({{"한줄영작연습", {row("A", kP1, long_drill)}}}, {{"한줄영작연습", true}}));
    EXPECT_EQ(gaps_after_arrows(one), (std::vector<int>{2, 4 - 1}));
}

// With scramble off and the other modes left at their defaults, nothing of the drill is written —
// only the heading, id, passage and page break.
TEST_F(TextbookBlock, WritingDrillAllModesOff) {
    passages.ids = QStringLiteral("A");
    pages.options.hanjul_writing_word_scramble = 0;
    pages.make_converter();
    const strings texts = export_test::body_texts(
        write({{"한줄영작연습", {row("A", kP1, "[영어]\n1. Go.\n[해석]\n가라.")}}}, {{"한줄영작연습", true}}));
    EXPECT_EQ(texts, (strings{"3. 본문정리", "A", kP1, "<PB>"}));
}

// Each new converter shuffles the hint separately. Three exports must give at least two different
// hints, which allows one repeat by chance. The hint is the line after the Korean sentence "열넷".
TEST_F(TextbookBlock, TwoExportsShuffleTheHintDifferently) {
    passages.ids = QStringLiteral("A");
    const std::string drill = "[영어]\n" + words(14) + "\n[해석]\n열넷";
    std::set<std::string> hints;
    for (int i = 0; i < 3; ++i) {
        pages.make_converter();
        const strings texts = export_test::body_texts(write({{"한줄영작연습", {row("A", kP1, drill)}}}, {{"한줄영작연습", true}}));
        const auto k = std::find(texts.begin(), texts.end(), "열넷");
        ASSERT_NE(k, texts.end());
        hints.insert(*(k + 1));
    }
    EXPECT_GE(hints.size(), 2u);
}
