// The converter's styles and page setup, read back by python-docx and laid out by
// LibreOffice.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "converter_helpers.h"
#include "docx_helpers.h"
#include "support/test_support.h"

using nlohmann::json;
using word_export::ConverterError;
using word_export::ExcelToWordConverter;
using converter_test::ConverterOptions;

namespace {

// The layout these tests share: one font name per role and separate text and explanation colours,
// so each style's values show which option fed them.
ConverterOptions styled_options() {
    ConverterOptions o = converter_test::required_options(QStringLiteral("/nonexistent-base"));
    o.selected_font_for_title = QStringLiteral("제목체");
    o.selected_font_for_num = QStringLiteral("번호체");
    o.selected_font_for_text = QStringLiteral("본문체");
    o.selected_font_for_exp = QStringLiteral("해설체");
    o.size_text = 8.75;  // 17.5 half-points: the half is dropped
    o.color_text = word_export::Color(QStringLiteral("#112233"));
    o.color_exp = word_export::Color(QStringLiteral("#445566"));
    o.line_text = 1.5;
    return o;
}

}  // namespace

// define_styles writes each font to the ascii, hAnsi and eastAsia slots alike. Sizes are
// half-points: 24 is 12 pt, the 8.75 pt text size gives 17, and Normal_right comes out two
// half-points smaller at 15. Line spacing is in 240ths of a line under the auto rule, so 1.5 gives
// 360 and 288 means 1.2. A null colour, bold or alignment means the style lacks that attribute.
TEST(ConverterStyles, TheTenStylesAsPythonDocxReadsThem) {
    QTemporaryDir dir;
    const ConverterOptions o = styled_options();
    const ExcelToWordConverter c(o, o);
    auto doc = docx::Document::create();
    c.define_styles(*doc);
    const QString path = dir.filePath(QStringLiteral("styles.docx"));
    doc->save(path);
    const json styles = converter_test::read_docx(path)["styles"];

    auto fonts = [](const char* f) { return json::array({f, f, f}); };
    const json nil;
    const struct {
        const char* name;
        json base, fonts, sz, color, bold, line, jc;
    } rows[] = {
        {"Heading 1", nil, fonts("제목체"), "24", "335581", true, "288", "both"},
        {"Heading_ans", "Heading 2", fonts("제목체"), "24", "335581", true, "288", "both"},
        {"Heading_num", "Heading 2", fonts("번호체"), "20", "4B76B0", true, "288", nil},
        {"Normal", nil, fonts("나눔고딕"), "16", nil, nil, "288", "both"},
        {"Normal_modified", "Normal", fonts("본문체"), "17", "112233", nil, "360", "both"},
        {"Normal_modified_box", "Normal", fonts("본문체"), "17", "112233", nil, "360", "both"},
        {"Normal_code_block", "Normal", fonts("본문체"), "17", "112233", nil, "360", "left"},
        {"Normal_left", "Normal", fonts("본문체"), "17", "112233", nil, "360", "left"},
        {"Normal_right", "Normal", fonts("본문체"), "15", "112233", nil, "360", "right"},
        {"Normal_exp", "Normal", fonts("해설체"), "14", "445566", nil, "264", "left"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(styles.contains(r.name));
        const json& s = styles[r.name];
        // Heading 1 and Normal list no expected base, so their base is not checked.
        if (!r.base.is_null()) {
            EXPECT_EQ(s["base"], r.base);
        }
        EXPECT_EQ(s["fonts"], r.fonts);
        EXPECT_EQ(s["sz"], r.sz);
        EXPECT_EQ(s["color"], r.color);
        EXPECT_EQ(s["bold"], r.bold);
        EXPECT_EQ(s["line"], r.line);
        EXPECT_EQ(s["line_rule"], "auto");
        EXPECT_EQ(s["before"], "0");
        EXPECT_EQ(s["after"], "0");
        EXPECT_EQ(s["jc"], r.jc);
    }
}

// define_styles refuses with a ConverterError naming the clash when a style it would add already
// exists. It refuses before changing anything, so Heading 1 keeps its own font.
TEST(ConverterStyles, FailsOnADocumentThatHoldsAnExportStyleOrLacksABaseStyle) {
    const ConverterOptions o = styled_options();
    const ExcelToWordConverter c(o, o);
    auto doc = docx::Document::create();
    doc->styles().add_paragraph_style(QStringLiteral("Normal_exp"), QStringLiteral("Normal"));
    try {
        c.define_styles(*doc);
        ADD_FAILURE() << "a second Normal_exp was accepted";
    } catch (const ConverterError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Normal_exp"))) << e.what();
    }
    // nothing was changed before the refusal
    EXPECT_NE(doc->styles().get(QStringLiteral("Heading 1")).font_ascii(), QStringLiteral("제목체"));

    // a cover whose styles lack Heading 2
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no-heading2.docx"));
    // python-docx builds a document whose styles lack Heading 2, the base of Heading_ans and
    // Heading_num, and define_styles throws on that too.
    auto r = testing_support::run_python(
        QStringLiteral("import docx, sys\n"
                       "d = docx.Document()\n"
                       "s = d.styles['Heading 2'].element\n"
                       "s.getparent().remove(s)\n"
                       "d.save(sys.argv[1])\n"),
        {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    auto cover = docx::Document::open(path);
    EXPECT_THROW(c.define_styles(*cover), ConverterError);
}

// Margins are given in centimetres and written in twips: 2 cm is 2 / 2.54 × 1440 ≈ 1133.9, giving
// 1134 at the top, and 2.5 cm ≈ 1417.3 gives 1417 on the left. Every section gets A4 (11907 ×
// 16839 twips) and these margins, and the settings hold one mirrorMargins.
TEST(ConverterPageSetup, BreaksSectionsColumnsFooterAndMirrorMargins) {
    QTemporaryDir dir;
    ConverterOptions o = styled_options();
    o.margin_top = 2;
    o.margin_left = 2.5;
    o.enable_mirror_margins = true;
    const ExcelToWordConverter c(o, o);
    auto doc = docx::Document::create();
    c.define_styles(*doc);
    docx::Section first = doc->sections().front();
    ExcelToWordConverter::set_a4(first);
    c.setup_section(*doc, first, false);
    // Only the first section gets a footer of its own, a centred PAGE field at size 20 (10 pt);
    // the later sections link to it.
    ExcelToWordConverter::_add_page_number_footer(first);

    docx::Body body = doc->body();
    body.last_paragraph().remove();  // the blank document's empty paragraph
    body.add_paragraph(QStringLiteral("FIRSTPAGE 제목"), QStringLiteral("Heading 1"));
    for (const char* style : {"Heading_ans", "Heading_num", "Normal_modified", "Normal_code_block", "Normal_left",
                              "Normal_right", "Normal_exp"})
        body.add_paragraph(QString::fromUtf8(style) + QStringLiteral(" 본문"), QString::fromUtf8(style));
    // A bordered box of two lines, whose last line must end the first page.
    c.apply_bold_underline_to_paragraph(c.create_bordered_paragraph(*doc),
                                        {QStringLiteral("상자 첫 줄"), QStringLiteral("* 출처: 교과서")});
    body.add_paragraph();  // a blank line, dropped by the break
    ExcelToWordConverter::add_page_break(*doc);
    ExcelToWordConverter::add_page_break(*doc);  // right after a page break: still one
    body.add_paragraph(QStringLiteral("SECONDPAGE"));
    // A page break directly followed by a section break is removed, which leaves one page break
    // and two section-ending paragraphs.
    ExcelToWordConverter::add_page_break(*doc);
    docx::Section second = ExcelToWordConverter::add_section_break(*doc);  // only the section break stays
    c.setup_section(*doc, second, false);
    body.add_paragraph(QStringLiteral("THIRDPAGE"));
    docx::Section third = ExcelToWordConverter::add_section_break(*doc);
    // true gives the third section two columns with a separator and 720 twips between them.
    c.setup_section(*doc, third, true);
    body.add_paragraph(QStringLiteral("ALPHA"));
    // A column break between the two words pushes OMEGA into the right column.
    body.add_paragraph().add_run().add_break(docx::BreakType::Column);
    body.add_paragraph(QStringLiteral("OMEGA"));
    const QString path = dir.filePath(QStringLiteral("setup.docx"));
    doc->save(path);

    const json read = converter_test::read_docx(path);
    int page_breaks = 0, section_ends = 0;
    for (const json& p : read["body"]) {
        page_breaks += p["page_break"].get<bool>();
        section_ends += p["sect"].get<bool>();
        // Paragraphs that carry a page or section break hold no text of their own.
        if (p["page_break"].get<bool>() || p["sect"].get<bool>()) {
            EXPECT_TRUE(QString::fromStdString(p["text"].get<std::string>()).trimmed().isEmpty()) << p.dump();
        }
    }
    EXPECT_EQ(page_breaks, 1);
    EXPECT_EQ(section_ends, 2);
    // the blank paragraph before the first break is gone: the box's last line comes right before it
    const json& body_read = read["body"];
    for (size_t i = 0; i + 1 < body_read.size(); ++i)
        if (body_read[i + 1]["page_break"].get<bool>()) {
            EXPECT_EQ(body_read[i]["text"], "* 출처: 교과서");
        }

    const json& secs = read["sections"];
    ASSERT_EQ(secs.size(), 3u);
    for (const json& s : secs) {
        EXPECT_EQ(s["pg"], json::array({"11907", "16839"}));
        EXPECT_EQ(s["mar"], json::array({"1134", "907", "1417", "1077"}));
    }
    EXPECT_EQ(secs[0]["cols"], json::array({"1", nullptr, nullptr}));
    EXPECT_EQ(secs[1]["cols"], json::array({"1", nullptr, nullptr}));
    EXPECT_EQ(secs[2]["cols"], json::array({"2", "1", "720"}));
    EXPECT_TRUE(secs[0]["footer_own"].get<bool>());
    EXPECT_FALSE(secs[1]["footer_own"].get<bool>());
    EXPECT_FALSE(secs[2]["footer_own"].get<bool>());
    ASSERT_EQ(secs[0]["footer"].size(), 1u);
    EXPECT_EQ(secs[0]["footer"][0]["jc"], "center");
    EXPECT_EQ(secs[0]["footer"][0]["fields"], json::array({" PAGE "}));
    EXPECT_EQ(secs[0]["footer"][0]["sizes"], json::array({"20"}));
    EXPECT_EQ(read["mirror"], 1);

    // LibreOffice lays it out on four A4 pages, numbered, two columns on the last
    const QString pdf = docx_test::soffice_convert(path, dir.path(), QStringLiteral("pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    const auto pages = docx_test::read_pdf(pdf);
    ASSERT_EQ(pages.size(), 4u);
    // A4 in points: 11907 / 20 ≈ 595.3 by 16839 / 20 ≈ 841.9.
    EXPECT_NEAR(pages[0].width, 595.3, 1.0);
    EXPECT_NEAR(pages[0].height, 841.9, 1.0);
    EXPECT_TRUE(pages[0].text.contains(QStringLiteral("FIRSTPAGE")));
    EXPECT_TRUE(pages[0].text.contains(QStringLiteral("상자 첫 줄")));
    EXPECT_TRUE(pages[1].text.contains(QStringLiteral("SECONDPAGE")));
    EXPECT_TRUE(pages[2].text.contains(QStringLiteral("THIRDPAGE")));
    // Every page shows its number, since the later sections reuse the first section's footer.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pages[i].text.contains(QString::number(i + 1))) << i;
    QRectF alpha, omega;
    for (const auto& w : pages[3].words) {
        if (w.text == u"ALPHA") alpha = w.box;
        if (w.text == u"OMEGA") omega = w.box;
    }
    ASSERT_FALSE(alpha.isNull());
    ASSERT_FALSE(omega.isNull());
    // ALPHA ends left of the page's middle and OMEGA starts right of it, so the text really lies
    // in two columns.
    EXPECT_GT(omega.left(), pages[3].width / 2);
    EXPECT_LT(alpha.right(), pages[3].width / 2);
}
