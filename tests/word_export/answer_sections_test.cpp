// The answers-and-explanations pages, written from hand-built section maps and read back
// with python-docx.
#include <gtest/gtest.h>

#include "answer_pages_helpers.h"

using answer_test::AnswerPages;
using answer_test::tables;
using answer_test::texts;
using nlohmann::json;
using word_export::AnswerEntries;
using word_export::SectionsDict;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Column widths in twips, taken from the w value of each cell in row 0, the header row every table
// here starts with; 1440 is one inch.
std::vector<int> widths(const json& table) {
    std::vector<int> out;
    for (const auto& c : table["rows"][0]) out.push_back(c["w"].get<int>());
    return out;
}

// Row 0 is the header, so the first entry's cells are in row 1.
const json& cell(const json& table, int r, int c) { return table["rows"][r][c]; }

}  // namespace

// answer_section_type strips the leading number and the trailing _Normal, _Hard or round suffix,
// as the four cases show; answer_section_name keeps the level. reflow_vocabulary leaves text
// before [지문어휘] alone and puts an empty line before the marker. After it, blank and space-only
// lines are dropped and the words are laid out three per tab-separated row, padding the last row:
// seven words give w1-w3, w4-w6, then w7 and two empty fields.
TEST(AnswerSectionRules, SectionTypeTitlePartsAndReflow) {
    EXPECT_EQ(word_export::answer_section_type(QStringLiteral("5. 동형문제 2회")), QStringLiteral("동형문제"));
    EXPECT_EQ(word_export::answer_section_type(QStringLiteral("3. 내용일치(한)_Normal")), QStringLiteral("내용일치(한)"));
    EXPECT_EQ(word_export::answer_section_type(QStringLiteral("4. 영작1_Hard")), QStringLiteral("영작1"));
    EXPECT_EQ(word_export::answer_section_type(QStringLiteral("7. 실전모의고사 2회")), QStringLiteral("실전모의고사"));
    EXPECT_EQ(word_export::answer_section_name(QStringLiteral("3. 빈칸추론_Hard")), QStringLiteral("빈칸추론_Hard"));
    using P = std::pair<QString, QString>;
    // With the numeric flag the leading number is split off as the first part; without it, or when
    // the title has no number, the whole title comes back with an empty second part.
    EXPECT_EQ(word_export::extract_title_parts(QStringLiteral("3. 23-03-고2-18"), true),
              P(QStringLiteral("3."), QStringLiteral("23-03-고2-18")));
    EXPECT_EQ(word_export::extract_title_parts(QStringLiteral("3. 23-03-고2-18"), false),
              P(QStringLiteral("3. 23-03-고2-18"), QString()));
    EXPECT_EQ(word_export::extract_title_parts(QStringLiteral("23-03-고2-18"), true),
              P(QStringLiteral("23-03-고2-18"), QString()));
    EXPECT_EQ(word_export::reflow_vocabulary(QStringLiteral("번역문\n\n[지문어휘]\nw1\nw2\n \nw3\nw4\nw5\nw6\nw7\n"), 3),
              QStringLiteral("번역문\n\n[지문어휘]\nw1\tw2\tw3\nw4\tw5\tw6\nw7\t\t"));
    EXPECT_EQ(word_export::reflow_vocabulary(QStringLiteral("no vocabulary"), 3), QStringLiteral("no vocabulary"));
}

// Five entries fill two number/answer column pairs top to bottom: three rows, entries 1-3 on the
// left, 4-5 on the right and an empty slot after 5. Both number modes run, and with the numeric
// flag the number cell holds only the '1.' part of the title.
TEST_F(AnswerPages, CompactGridOfFiveEntries) {
    for (int numeric : {1, 0}) {
        SCOPED_TRACE(numeric);
        options.passage_number_numeric = numeric;
        SectionsDict d;
        for (int i = 1; i <= 5; ++i)
            d[QStringLiteral("1. 어휘1단계_Normal")].push_back(
                {numeric ? QStringLiteral("%1. P%1").arg(i) : QStringLiteral("P%1").arg(i),
                 QStringLiteral("ⓐ a%1").arg(i), QStringLiteral("no translation")});
        const json doc = sections(d);
        // body[0] is the blank document's own empty paragraph, so the heading (the section name
        // plus _정답) comes second.
        EXPECT_EQ(doc["body"][1]["text"], "1. 어휘1단계_Normal_정답");
        EXPECT_EQ(doc["body"][1]["style"], "Heading_ans");
        const auto ts = tables(doc);
        ASSERT_EQ(ts.size(), 1u);
        const std::string n1 = numeric ? "1." : "P1", n3 = numeric ? "3." : "P3", n4 = numeric ? "4." : "P4",
                          n5 = numeric ? "5." : "P5", n2 = numeric ? "2." : "P2";
        EXPECT_EQ(texts(ts[0]), (Rows{{"번호", "정답", "번호", "정답"},
                                      {n1, "ⓐ a1", n4, "ⓐ a4"},
                                      {n2, "ⓐ a2", n5, "ⓐ a5"},
                                      {n3, "ⓐ a3", "", ""}}));
        // One inch for each number column and two and a half inches for each answer column.
        EXPECT_EQ(widths(ts[0]), (std::vector<int>{1440, 3600, 1440, 3600}));
    }
}

// A 빈칸추론 section gets a number, answer and explanation table. With the numeric flag the rest of
// the title is appended to the explanation in parentheses on a new line; without it the whole
// title is the number and nothing is appended.
TEST_F(AnswerPages, ThreeColumnTableRestLineReflowAndCellFormatting) {
    const QString exp = QStringLiteral("번역문\n[지문어휘]\nw1\nw2\nw3\nw4\nw5\nw6\nw7");
    for (int numeric : {1, 0}) {
        SCOPED_TRACE(numeric);
        options.passage_number_numeric = numeric;
        SectionsDict d;
        d[QStringLiteral("1. 빈칸추론_Normal")] = {
            {numeric ? QStringLiteral("3. 23-03-고2-18") : QStringLiteral("23-03-고2-18"), QStringLiteral("②"), exp}};
        const json t = tables(sections(d)).at(0);
        // A narrow 0.3-inch answer column, leaving 8208 twips for the explanation.
        EXPECT_EQ(widths(t), (std::vector<int>{1440, 432, 8208}));
        const std::string reflowed = "번역문\n\n[지문어휘]\nw1\tw2\tw3\nw4\tw5\tw6\nw7\t\t";
        EXPECT_EQ(texts(t), (Rows{{"번호", "정답", "해설"},
                                  {numeric ? "3." : "23-03-고2-18", "②",
                                   numeric ? reflowed + "\n(23-03-고2-18)" : reflowed}}));
        // Tab stops at 1.5 and 3 inches line up the three reflowed words of each vocabulary row.
        EXPECT_EQ(cell(t, 1, 2)["paras"][0]["tabs"], json::array({2160, 4320}));
        // header cells: bold, the explanation font, margins 1 pt; body: Normal_exp, 5 pt
        for (int c = 0; c < 3; ++c) {
            const json& h = cell(t, 0, c);
            for (const auto& r : h["paras"][0]["runs"]) {
                EXPECT_EQ(r["bold"], true);
                EXPECT_EQ(r["font"], "해설체");
                EXPECT_EQ(r["font_ea"], "해설체");
            }
            EXPECT_EQ(h["paras"][0]["jc"], "center");
            EXPECT_EQ(h["mar"], (json{{"top", 20}, {"left", 20}, {"bottom", 20}, {"right", 20}}));
            const json& b = cell(t, 1, c);
            EXPECT_EQ(b["paras"][0]["style"], "Normal_exp");
            EXPECT_EQ(b["mar"], (json{{"top", 100}, {"left", 100}, {"bottom", 100}, {"right", 100}}));
            // Every side of every header and body cell has a single border of size 8, in eighths
            // of a point, so one point.
            for (const json* x : {&h, &b})
                for (const char* side : {"top", "left", "bottom", "right"})
                    EXPECT_EQ((*x)["borders"][side], json::array({"single", 8, "auto"}));
        }
        // No table style: all the formatting checked above is set directly on the cells.
        EXPECT_TRUE(t["style"].is_null());
    }
}

// One explanation holding [전문해석] switches the whole section to the wider 1:2:4 layout, so rows
// without it get the same widths. In that layout the vocabulary reflows two words per row with a
// single tab stop at 2.5 inches, and the marker moves onto its own line: '해설[전문해석]...' becomes
// '해설\n[전문해석]...'.
TEST_F(AnswerPages, OneFullTranslationSwitchesTheWholeSection) {
    SectionsDict d;
    auto& e = d[QStringLiteral("1. 어휘2단계_Normal")];
    for (int i = 1; i <= 10; ++i)
        e.push_back({QStringLiteral("P%1").arg(i), QStringLiteral("ⓑ w%1").arg(i),
                     i == 4 ? QStringLiteral("해설[전문해석]전문 번역[지문어휘]\na\nb\nc") : QStringLiteral("해설 %1").arg(i)});
    const json t = tables(sections(d)).at(0);
    EXPECT_EQ(widths(t), (std::vector<int>{1440, 2880, 5760}));
    // The header row plus all ten entries.
    EXPECT_EQ(t["rows"].size(), 11u);
    EXPECT_EQ(cell(t, 4, 2)["text"], "해설\n[전문해석]전문 번역\n\n[지문어휘]\na\tb\nc\t");
    EXPECT_EQ(cell(t, 4, 2)["paras"][0]["tabs"], json::array({3600}));
    EXPECT_EQ(cell(t, 1, 2)["text"], "해설 1");
}

// When the explanation starts with the marker, the newline put before it leaves an empty first
// line; 순서 sections use a half-inch answer column.
TEST_F(AnswerPages, TranslationCellStartingWithTheTranslationBeginsWithAnEmptyLine) {
    SectionsDict d;
    d[QStringLiteral("2. 순서_Normal")] = {{QStringLiteral("P1"), QStringLiteral("(B)-(A)-(C)"),
                                            QStringLiteral("[전문해석]전문 번역")}};
    const json t = tables(sections(d)).at(0);
    EXPECT_EQ(cell(t, 1, 2)["text"], "\n[전문해석]전문 번역");
    EXPECT_EQ(widths(t), (std::vector<int>{1440, 720, 7920}));
}

// 삽입 gets a number/answer table. 영작1 also gets two columns, but the answer column shows the
// reflowed explanation and the entry's own answer text is not written. A space-only explanation
// leaves its row blank and raises one 'Error' prompt naming the type and title, and the entries
// after it are still written.
TEST_F(AnswerPages, TwoColumnAndWritingTables) {
    SectionsDict d;
    d[QStringLiteral("1. 삽입_Normal")] = {{QStringLiteral("P1"), QStringLiteral("③"), QStringLiteral("설명")}};
    d[QStringLiteral("2. 영작1_Normal")] = {
        {QStringLiteral("P1"), QStringLiteral("hidden answer"), QStringLiteral("I go.[지문어휘]\nx\ny")},
        {QStringLiteral("P2"), QStringLiteral("a"), QStringLiteral("  ")},
        {QStringLiteral("P3"), QStringLiteral("a"), QStringLiteral("Done.")}};
    const auto ts = tables(sections(d));
    ASSERT_EQ(ts.size(), 2u);
    EXPECT_EQ(texts(ts[0]), (Rows{{"번호", "정답"}, {"P1", "③"}}));
    EXPECT_EQ(texts(ts[1]),
              (Rows{{"번호", "정답"}, {"P1", "I go.\n\n[지문어휘]\nx\ty\t"}, {"P2", ""}, {"P3", "Done."}}));
    // A single six-inch explanation column beside the one-inch number column.
    EXPECT_EQ(widths(ts[1]), (std::vector<int>{1440, 8640}));
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0].title, QStringLiteral("Error"));
    EXPECT_EQ(prompts.errors[0].text, QStringLiteral("영작1 - P2: 해설 부분이 비어 있습니다. 해당 문제를 재출제하세요."));
}

// An empty explanation in a three-column section is written as an empty cell and stops that
// section: P3 is never written, but the next section still is. This prompt is titled 오류 and tells
// how to remake the question, unlike the 'Error' prompt for a space-only 영작 explanation.
TEST_F(AnswerPages, EmptyExplanationEndsTheSectionAndTheNextFollows) {
    SectionsDict d;
    d[QStringLiteral("1. 주제_Hard")] = {{QStringLiteral("P1"), QStringLiteral("①"), QStringLiteral("ok")},
                                        {QStringLiteral("P2"), QStringLiteral("②"), QString()},
                                        {QStringLiteral("P3"), QStringLiteral("③"), QStringLiteral("never")}};
    d[QStringLiteral("2. 제목_Normal")] = {{QStringLiteral("P9"), QStringLiteral("④"), QStringLiteral("next")}};
    const json doc = sections(d);
    const auto ts = tables(doc);
    ASSERT_EQ(ts.size(), 2u);
    EXPECT_EQ(texts(ts[0]), (Rows{{"번호", "정답", "해설"}, {"P1", "①", "ok"}, {"P2", "②", ""}}));
    EXPECT_EQ(texts(ts[1]), (Rows{{"번호", "정답", "해설"}, {"P9", "④", "next"}}));
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0].title, QStringLiteral("오류"));
    EXPECT_EQ(prompts.errors[0].text,
              QStringLiteral("오류: '주제_Hard' 유형의 'P2' 지문에서 문제 오류가 발견되었습니다.\n(오류내용: '해설'칸이 비어 있음)\n"
                             "해당 문제를 삭제하거나 재출제하세요.\n\n(재출제 방법: 해당 유형, 해당 지문번호의 '문제' 칸을 "
                             "더블클릭하여 내용을 지운 후 다시 'Make Questions' → '출제 시작'을 클릭하세요.)"));
    // a page break after each section (new_page_per_section defaults on)
    int breaks = 0;
    // Comparisons yield 0 or 1, so this counts the body paragraphs that carry a page break.
    for (const auto& b : doc["body"]) breaks += b["k"] == "p" && b["page_break"] == true;
    EXPECT_EQ(breaks, 2);
}

// An empty map writes nothing, and document.xml stays byte for byte as created. Each of the two
// entry points raises its own nothing-to-export prompt, and the two texts differ only in the
// character after 없습니다. close_export_popup turns on only when the prompt's callback runs.
TEST_F(AnswerPages, NothingToExportOpensTheWindowAndWritesNothing) {
    auto c = converter();
    auto doc = docx::Document::create();
    const QByteArray before = doc->part_bytes(QStringLiteral("word/document.xml"));
    c->process_sections_dict_해설지(*doc, {});
    c->빠른정답찾기용(*doc, {});
    EXPECT_EQ(doc->part_bytes(QStringLiteral("word/document.xml")), before);
    ASSERT_EQ(prompts.nothing_to_export.size(), 2u);
    EXPECT_EQ(prompts.nothing_to_export[0],
              QStringLiteral("-추출할 지문이 없습니다-\n'추출할 지문번호 입력'창에 추출할 지문번호가 올바르게 입력되어 있는지 확인하세요."));
    EXPECT_EQ(prompts.nothing_to_export[1],
              QStringLiteral("-추출할 지문이 없습니다.\n'추출할 지문번호 입력'창에 추출할 지문번호가 올바르게 입력되어 있는지 확인하세요."));
    EXPECT_FALSE(c->close_export_popup);
    prompts.ok();
    EXPECT_TRUE(c->close_export_popup);
    // reset destroys the converter first, so the second call checks that the callback copes with a
    // converter that no longer exists.
    c.reset();
    prompts.ok();  // the window outliving its converter changes nothing
}

// With two_column on, the two consecutive 빈칸암기 sections share one two-column section with a
// separator and half-inch spacing, and the following 주제 section returns to one column. Both start
// on a new page even with new_page_per_section off.
TEST_F(AnswerPages, BlankMemorisationSectionsTwoColumnsAndHiddenWords) {
    options.two_column = 1;
    options.new_page_per_section = 0;
    SectionsDict d;
    d[QStringLiteral("1. 빈칸암기_Normal")] = {
        {QStringLiteral("P1"), QStringLiteral("The [cat] sat\non [] the {mat}"), QStringLiteral("설명 줄")}};
    d[QStringLiteral("2. 빈칸암기_Hard")] = {{QStringLiteral("P2"), QStringLiteral("one line"), QString()}};
    d[QStringLiteral("3. 주제_Normal")] = {{QStringLiteral("P3"), QStringLiteral("①"), QStringLiteral("x")}};
    const json doc = sections(d);
    // the default section, the two-column one for both 빈칸암기 sections, then one column
    ASSERT_EQ(doc["sections"].size(), 3u);
    EXPECT_EQ(doc["sections"][1]["cols"], "2");
    EXPECT_EQ(doc["sections"][1]["sep"], "1");
    EXPECT_EQ(doc["sections"][1]["space"], "720");
    EXPECT_EQ(doc["sections"][2]["cols"], "1");
    EXPECT_EQ(doc["sections"][1]["start"], "NEW_PAGE");
    EXPECT_EQ(doc["sections"][2]["start"], "NEW_PAGE");

    std::vector<json> ps;
    for (const auto& b : doc["body"])
        if (b["k"] == "p") ps.push_back(b);
    // heading, number, two boxed lines, explanation, empty line, ...
    auto at = [&](const std::string& text) -> const json& {
        for (const auto& p : ps)
            if (p["text"] == text) return p;
        static const json none;
        ADD_FAILURE() << "no paragraph " << text;
        return none;
    };
    EXPECT_EQ(at("P1")["style"], "Heading_num");
    EXPECT_EQ(at("P1")["runs"][0]["font"], "번호체");
    EXPECT_EQ(at("P1")["runs"][0]["font_ea"], "번호체");
    // Each answer line is its own boxed paragraph. [cat] becomes the runs 'The ', 'cat', four
    // underlined spaces and ' sat', so the line reads 'The cat', five spaces (the four blanks plus
    // the original one), then 'sat'.
    const json& first = at("The cat     sat");
    EXPECT_EQ(first["style"], "Normal_modified_box");
    EXPECT_EQ(first["borders"], (json{{"top", 5}, {"left", 5}, {"right", 5}}));
    EXPECT_EQ(first["ind"], json::array({100, 100}));
    // The hidden word is black on a white shading with a black underline.
    const json& hidden = first["runs"][1];
    EXPECT_EQ(hidden["text"], "cat");
    EXPECT_EQ(hidden["color"], "000000");
    EXPECT_EQ(hidden["shd"], "FFFFFF");
    EXPECT_EQ(hidden["u"], "single");
    EXPECT_EQ(hidden["u_color"], "000000");
    EXPECT_EQ(first["runs"][2]["text"], "    ");
    EXPECT_EQ(first["runs"][2]["u"], "single");
    // Only the first line has a top border and only the last a bottom one, so the lines form one
    // box. [] gives just the four blanks and {mat} an italic run: 'on ', the blanks, ' the ',
    // 'mat'.
    const json& second = at("on      the mat");
    EXPECT_EQ(second["borders"], (json{{"left", 5}, {"bottom", 5}, {"right", 5}}));
    EXPECT_EQ(second["runs"][1]["text"], "    ");  // the empty span: the blanks only
    EXPECT_EQ(second["runs"][3]["text"], "mat");
    EXPECT_EQ(second["runs"][3]["italic"], true);
    // The explanation under the box is an unboxed Normal_modified paragraph.
    EXPECT_EQ(at("설명 줄")["style"], "Normal_modified");
    // A one-line answer has all four borders.
    EXPECT_EQ(at("one line")["borders"], (json{{"top", 5}, {"left", 5}, {"bottom", 5}, {"right", 5}}));
}

// With border_flag off the answer lines are Normal_modified paragraphs with no borders, spaced 1
// before the first line and 6 after the last, as the reader reports them.
TEST_F(AnswerPages, BlankMemorisationWithoutBorders) {
    options.border_flag = 0;
    SectionsDict d;
    d[QStringLiteral("1. 빈칸암기_Normal")] = {{QStringLiteral("P1"), QStringLiteral("a\nb"), QString()}};
    const json doc = sections(d);
    std::vector<json> ps;
    for (const auto& b : doc["body"])
        if (b["k"] == "p" && (b["text"] == "a" || b["text"] == "b")) ps.push_back(b);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0]["style"], "Normal_modified");
    EXPECT_EQ(ps[0]["before"], 1.0);
    EXPECT_EQ(ps[1]["after"], 6.0);
    EXPECT_TRUE(ps[0]["borders"].empty());
    EXPECT_EQ(doc["sections"].size(), 1u);  // two_column off: no section of its own
}

// A 실전모의고사 section numbers rows by the title's leading number and adds '(지문: rest of title)' on a
// new line under the explanation. An empty explanation leaves only that line, as one run, and
// raises no error. {it} becomes an italic second run.
TEST_F(AnswerPages, MockAndPastExamTables) {
    SectionsDict d;
    d[QStringLiteral("1. 실전모의고사 2회")] = {
        {QStringLiteral("1. 22-11-고1-20"), QStringLiteral("③"), QStringLiteral("해설 {it}")},
        {QStringLiteral("2. 23-03-고2-18"), QStringLiteral("②"), QString()}};
    // A 기출문제세트 section writes the title as given, adds no source line and accepts an empty
    // explanation without a prompt.
    d[QStringLiteral("2. 기출문제세트1")] = {{QStringLiteral("1"), QStringLiteral("⑤"), QStringLiteral("풀이")},
                                           {QStringLiteral("2"), QStringLiteral("①"), QString()}};
    const json doc = sections(d);
    const auto ts = tables(doc);
    ASSERT_EQ(ts.size(), 2u);
    EXPECT_EQ(texts(ts[0]), (Rows{{"번호", "정답", "해설"},
                                  {"1.", "③", "해설 it\n(지문: 22-11-고1-20)"},
                                  {"2.", "②", "(지문: 23-03-고2-18)"}}));
    EXPECT_EQ(cell(ts[0], 2, 2)["paras"][0]["runs"].size(), 1u);
    EXPECT_EQ(cell(ts[0], 1, 2)["paras"][0]["runs"][1]["italic"], true);
    EXPECT_EQ(widths(ts[0]), (std::vector<int>{1440, 432, 8208}));
    EXPECT_EQ(texts(ts[1]), (Rows{{"번호", "정답", "해설"}, {"1", "⑤", "풀이"}, {"2", "①", ""}}));
    // 0.3 : 0.3 : 6.7 across the text width (A4 less two 1-inch margins: 9026 twips), not 7.3 inches
    EXPECT_EQ(widths(ts[1]), (std::vector<int>{371, 371, 8284}));
    EXPECT_TRUE(prompts.errors.empty());
}

// 지문분석 sections are left out entirely, heading included, while 동반의어문제1 gets its heading but no
// table. With new_page_per_section off no break paragraphs are added.
TEST_F(AnswerPages, SkippedAndUnconfiguredSections) {
    options.new_page_per_section = 0;
    SectionsDict d;
    d[QStringLiteral("1. 지문분석")] = {{QStringLiteral("P1"), QStringLiteral("a"), QStringLiteral("b")}};
    d[QStringLiteral("2. 동반의어문제1_Normal")] = {{QStringLiteral("P1"), QStringLiteral("a"), QStringLiteral("[전문해석]x")}};
    const json doc = sections(d);
    ASSERT_EQ(doc["body"].size(), 2u);  // the first empty paragraph, the heading of the second section
    EXPECT_EQ(doc["body"][1]["text"], "2. 동반의어문제1_Normal_정답");
}
