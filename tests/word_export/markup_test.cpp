// The question markup as runs, the boxes and their borders, read back by python-docx.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "converter_helpers.h"

using nlohmann::json;
using word_export::ExcelToWordConverter;

namespace {

// One expected run: its text and whether it is bold, italic or underlined. The flags default to
// false, so a plain run is written as {"text"}.
struct R {
    const char* text;
    bool bold = false, italic = false, underline = false;
};
// These let expected runs read as {"틀린", B, _, U}. Position in the initializer picks bold, italic,
// underline, and _ fills a skipped slot with false.
constexpr bool B = true, I = true, U = true, _ = false;

using Renderer = std::function<void(const ExcelToWordConverter&, docx::Document&, const QString&)>;

// Each factory returns a Renderer that adds one paragraph for one input text through a different
// converter entry point, so a single case table can drive all of them.
Renderer formatting() {
    return [](auto& c, auto& d, auto& t) { c.add_paragraph_with_formatting(d, t); };
}
// apply is a pointer to a converter member. The renderer first creates a bordered paragraph, then
// passes the text to it as a one-line list. Most such cases expect Normal_modified_box, but the
// source line "* 출처: 교과서" reads back as Normal_right.
Renderer box(void (ExcelToWordConverter::*apply)(docx::Paragraph, const QStringList&) const) {
    return [apply](auto& c, auto& d, auto& t) { (c.*apply)(c.create_bordered_paragraph(d), QStringList{t}); };
}
// first is passed as the last argument. In the table, with true, "괄호 한 부분과" is rewritten to "밑줄 친
// 부분과" and "모두" is bold underlined; with false, "모두" stays plain.
Renderer same_form(bool first) {
    return [first](auto& c, auto& d, auto& t) { c.add_paragraph_with_formatting동형문제(d, t, QStringLiteral("Normal_modified"), false, first); };
}
Renderer without() {
    return [](auto& c, auto& d, auto& t) { c.add_paragraph_without_formatting(d, t); };
}
Renderer textbook() {
    return [](auto& c, auto& d, auto& t) { c.add_paragraph_for_교재제작(d, t); };
}
// Wraps a static converter function. The paragraph itself is added here with style
// Normal_modified, so the function only fills in its runs.
Renderer on_paragraph(void (*fn)(docx::Paragraph, const QString&)) {
    return [fn](auto&, auto& d, auto& t) { fn(d.body().add_paragraph({}, QStringLiteral("Normal_modified")), t); };
}

json runs_of(std::initializer_list<R> runs) {
    json out = json::array();
    for (const R& r : runs)
        out.push_back({r.text, r.bold, r.italic, r.underline ? json("single") : json(nullptr), nullptr});
    return out;
}

// The temporary directory holding the saved .docx is removed when Written is destroyed; read keeps
// the parsed result.
struct Written {
    QTemporaryDir dir;
    json read;
};

// Writes into one document styled by the converter and reads it back.
std::unique_ptr<Written> write(const std::function<void(const ExcelToWordConverter&, docx::Document&)>& fill) {
    auto w = std::make_unique<Written>();
    const converter_test::ConverterOptions o = converter_test::required_options(QStringLiteral("/nonexistent-base"));
    const ExcelToWordConverter c(o, o);
    auto doc = docx::Document::create();
    // Styles are defined before fill so that names such as Normal_modified_box and Normal_right
    // exist. The blank document's own paragraph is then removed so body[i] is the i-th paragraph
    // that fill adds.
    c.define_styles(*doc);
    doc->body().last_paragraph().remove();
    fill(c, *doc);
    const QString path = w->dir.filePath(QStringLiteral("markup.docx"));
    doc->save(path);
    w->read = converter_test::read_docx(path);
    return w;
}

// Expected border entry for one side: a single black line, with the same two numeric attributes on
// every side of every box.
json border(const char* side) { return json::array({side, "single", "5", "6", "000000"}); }

}  // namespace

// All cases are rendered into one document in table order and compared by index, so each renderer
// must add exactly one body paragraph. The cases cover unmatched, empty and doubled brackets,
// non-breaking and zero-width spaces, and word matching.
TEST(Markup, EveryRendererOnTheEdgeCases) {
    const auto bu = box(&ExcelToWordConverter::apply_bold_underline_to_paragraph);
    const auto rm = box(&ExcelToWordConverter::apply_remove_brackets_to_paragraph);
    const auto it = box(&ExcelToWordConverter::apply_italic_to_paragraph);
    const auto brackets = on_paragraph(&ExcelToWordConverter::테이블없는본문_괄호에볼드밑줄더하기);
    const auto counts = on_paragraph(&ExcelToWordConverter::테이블없는본문_영작단어수에볼드밑줄더하기);
    // style is checked alongside the runs because some renderers choose the style from the text,
    // as the source line going to Normal_right shows.
    const struct Case {
        Renderer render;
        const char* input;
        const char* style;
        json runs;
    } cases[] = {
        {formatting(), "다음 중 어법상 틀린 것은?", "Normal_modified", runs_of({{"다음 중 어법상 "}, {"틀린", B, _, U}, {" 것은?"}})},
        {formatting(), "① 옳지 않은 것", "Normal_modified", runs_of({{"① 옳지 않은 것"}})},
        {formatting(), "(3) 옳지 않은 것", "Normal_modified", runs_of({{"(3) 옳지 않은 것"}})},
        {bu, "① 옳지 않은 것", "Normal_modified_box", runs_of({{"① 옳지 "}, {"않은", B, _, U}, {" 것"}})},
        {formatting(), "[A] 다음에 이어질 [B]", "Normal_modified", runs_of({{"[A]"}, {" 다음에 이어질 "}, {"[B]"}})},
        {formatting(), "[go/went]", "Normal_modified", runs_of({{"[go/went]", B}})},
        {formatting(), "[보기] <보기>", "Normal_modified", runs_of({{"[보기]", B}, {" "}, {"<보기>", B}})},
        {formatting(), "[the {key} idea]", "Normal_modified",
         runs_of({{"the ", B, _, U}, {"key", B, I, U}, {" idea", B, _, U}})},
        {formatting(), "[the {} idea]", "Normal_modified", runs_of({{"the {} idea", B, _, U}})},
        {formatting(), "(3)❮ ■ rise / □ raise ❯", "Normal_modified", runs_of({{"(3)❮ ■ rise / □ raise ❯", B}})},
        {formatting(), "❮ rise / raise ❯", "Normal_modified", runs_of({{"❮ rise / raise ❯"}})},
        {formatting(), "<>", "Normal_modified", runs_of({{"", B, _, U}})},
        {formatting(), "[]", "Normal_modified", runs_of({{"", B, _, U}})},
        {formatting(), "{}", "Normal_modified", runs_of({{"", _, I}})},
        {formatting(), "<a> [[b c]] {d}", "Normal_modified",
         runs_of({{"a", B, _, U}, {" "}, {"b c", B, _, U}, {" "}, {"d", _, I}})},
        {formatting(), "[[ab]", "Normal_modified", runs_of({{"[ab", B, _, U}})},
        {formatting(), "a\u00A0b <c\u00A0d>", "Normal_modified", runs_of({{"a b "}, {"c\u00A0d", B, _, U}})},
        {formatting(), "a\u200Bb\uFEFFc", "Normal_modified", runs_of({{"a b c"}})},
        // plain text is composed (NFC) before the words are sought
        {formatting(), "\u1112\u1161\u11AB 틀린", "Normal_modified", runs_of({{"한 "}, {"틀린", B, _, U}})},
        // longest word first, no overlap
        {formatting(), "두 개와 2개가 다른", "Normal_modified",
         runs_of({{"두 개", B, _, U}, {"와 "}, {"2개", B, _, U}, {"가 "}, {"다른", B, _, U}})},
        {bu, "* 출처: 교과서", "Normal_right", runs_of({{"* 출처: 교과서"}})},
        {rm, "<A> and [B] and {C}", "Normal_modified_box", runs_of({{"A"}, {" and "}, {"B"}, {" and {C}"}})},
        {rm, "[[x]] <>", "Normal_modified_box", runs_of({{"[x"}, {"] "}})},
        {it, "an {apple} and {}", "Normal_modified_box", runs_of({{"an "}, {"apple", _, I}, {" and {}"}})},
        {same_form(true), "괄호 한 부분과 <x>", "Normal_modified", runs_of({{"밑줄 친 부분과 <x>"}})},
        {same_form(true), "모두 고르시오 {x}", "Normal_modified", runs_of({{"모두", B, _, U}, {" 고르시오 "}, {"x", _, I}})},
        {same_form(false), "모두 고르시오 {}", "Normal_modified", runs_of({{"모두 고르시오 "}, {"", _, I}})},
        {same_form(true), "① 모두 [틀린]", "Normal_modified", runs_of({{"① 모두 [틀린]"}})},
        {without(), "②[was] and (b)[were] and [is]", "Normal_modified",
         runs_of({{"②"}, {"was", B, _, U}, {" and "}, {"(b)"}, {"were", B, _, U}, {" and [is]"}})},
        {without(), "(가)[a {b}] <c> {d}", "Normal_modified",
         runs_of({{"(가)"}, {"a ", B, _, U}, {"b", B, I, U}, {" <c> "}, {"d", _, I}})},
        {textbook(), "{a} and {} [b]", "Normal_modified", runs_of({{"a", _, I}, {" and "}, {"", _, I}, {" [b]"}})},
        {brackets, "밑줄 친 [[a big fish]]가 의미하는 바는?", "Normal_modified",
         runs_of({{"밑줄 친 "}, {"a big fish", B, _, U}, {"가 의미하는 바는?"}})},
        {brackets, "a [b", "Normal_modified", runs_of({{"a [b"}})},
        {brackets, "[x] then [[y]] and [z]", "Normal_modified",
         runs_of({{"[x] then "}, {"y", B, _, U}, {" and "}, {"z", B, _, U}})},
        {counts, "(총 12단어)", "Normal_modified", runs_of({{"(총 "}, {"12단어", B, _, U}, {")"}})},
        {counts, "100단어", "Normal_modified", runs_of({{"1"}, {"00단어", B, _, U}})},
    };
    // Every case shares one converter and one set of styles, so one case's output can shift the
    // indices of every later case.
    const auto w = write([&](const ExcelToWordConverter& c, docx::Document& doc) {
        for (const Case& k : cases) k.render(c, doc, QString::fromUtf8(k.input));
    });
    const json& body = w->read["body"];
    // A renderer that adds or drops a paragraph makes every later index wrong; this assertion
    // catches it first.
    ASSERT_EQ(body.size(), std::size(cases));  // one paragraph each
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Failures are traced by input text, since the loop index alone does not say which case it
        // is.
        SCOPED_TRACE(cases[i].input);
        EXPECT_EQ(body[i]["style"], cases[i].style);
        EXPECT_EQ(body[i]["runs"], cases[i].runs);
    }
}

// A box spans its lines: the first line gets the top border, the last gets the bottom, and every
// line gets left and right. A single line gets all four. An empty list adds nothing, and inside a
// table cell the text goes into the cell's own paragraph.
TEST(Markup, BoxesCloseAroundTheirLinesAndReplaceThePlaceholder) {
    const auto w = write([](const ExcelToWordConverter& c, docx::Document& doc) {
        doc.body().add_paragraph(QStringLiteral("before"));
        // A one-line box reads back as body[1], with all four borders.
        c.apply_bold_underline_to_paragraph(c.create_bordered_paragraph(doc), {QStringLiteral("one")});
        // Three lines become body[2] (top), body[3] (the empty middle line, left and right only)
        // and body[4] (the source line, bottom border, style Normal_right).
        c.apply_remove_brackets_to_paragraph(c.create_bordered_paragraph(doc),
                                             {QStringLiteral("first"), QString(), QStringLiteral("* 출처: 교과서")});
        c.apply_italic_to_paragraph(c.create_bordered_paragraph(doc), {});  // no box, no placeholder
        doc.body().add_paragraph(QStringLiteral("after"));
        // in a table cell the lines go to the cell
        docx::Table t = doc.body().add_table(1, 1, 4000);
        // The text goes into the cell's existing first paragraph. cells[0] stays at one paragraph
        // and gets all four borders.
        c.apply_italic_to_paragraph(t.cell(0, 0).first_paragraph(), {QStringLiteral("cell {line}")});
        docx::Table empty = doc.body().add_table(1, 1, 4000);
        c.apply_italic_to_paragraph(empty.cell(0, 0).first_paragraph(), {});
        docx::Run r = doc.body().add_paragraph().add_run(QStringLiteral("blank"));
        r.set_color(QStringLiteral("FFFFFF"));
        r.set_underline(QStringLiteral("double"));
        ExcelToWordConverter::set_underline_color(r);
        ExcelToWordConverter::set_underline_color(doc.body().add_paragraph().add_run(QStringLiteral("red")),
                                                  QStringLiteral("FF0000"));
    });
    const json& body = w->read["body"];
    // Eight paragraphs: before, the one-line box, the three-line box, after, and the two
    // underline-colour runs. The empty italic call adds none, and table contents are reported
    // under cells, not body.
    ASSERT_EQ(body.size(), 8u);
    EXPECT_EQ(body[0]["text"], "before");
    const json all4 = json::array({border("top"), border("left"), border("bottom"), border("right")});
    EXPECT_EQ(body[1]["borders"], all4);
    EXPECT_EQ(body[1]["style"], "Normal_modified_box");
    EXPECT_EQ(body[2]["borders"], json::array({border("top"), border("left"), border("right")}));
    EXPECT_EQ(body[3]["borders"], json::array({border("left"), border("right")}));
    EXPECT_EQ(body[3]["text"], "");
    EXPECT_EQ(body[4]["borders"], json::array({border("left"), border("bottom"), border("right")}));
    EXPECT_EQ(body[4]["style"], "Normal_right");
    EXPECT_EQ(body[4]["text"], "* 출처: 교과서");
    // Every box line, including the empty middle one, has the same indentation pair and zero
    // spacing.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(body[i]["ind"], json::array({"100", "100"})) << i;
        EXPECT_EQ(body[i]["spacing"], json::array({"0", "0"})) << i;
    }
    EXPECT_EQ(body[5]["text"], "after");
    EXPECT_EQ(body[6]["runs"], json::array({json::array({"blank", false, false, "single", "000000"})}));
    EXPECT_EQ(body[7]["runs"], json::array({json::array({"red", false, false, "single", "FF0000"})}));

    const json& cells = w->read["cells"];
    ASSERT_EQ(cells.size(), 2u);
    ASSERT_EQ(cells[0].size(), 1u);
    EXPECT_EQ(cells[0][0]["runs"], runs_of({{"cell "}, {"line", _, I}}));
    EXPECT_EQ(cells[0][0]["borders"], all4);
    ASSERT_EQ(cells[1].size(), 1u);  // a cell keeps its one paragraph
}

// A text with a newline stays one paragraph, and the break reads back as its own "\n" run. Each
// line keeps its own rule: the question line bolds 틀린, while the line starting with ① leaves it
// plain. The given style Normal_left is used, and spacing reads back as 120/120.
TEST(Markup, LinesOfOneParagraphKeepTheirOwnChoiceRuleAndMargins) {
    const auto w = write([](const ExcelToWordConverter& c, docx::Document& doc) {
        c.add_paragraph_with_formatting(doc, QStringLiteral("틀린 것은?\n① 틀린"), QStringLiteral("Normal_left"), true);
    });
    const json& p = w->read["body"][0];
    EXPECT_EQ(p["style"], "Normal_left");
    EXPECT_EQ(p["spacing"], json::array({"120", "120"}));
    EXPECT_EQ(p["runs"], runs_of({{"틀린", B, _, U}, {" 것은?"}, {"\n"}, {"① 틀린"}}));
}
