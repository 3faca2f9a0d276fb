// The .docx layer read back by an independent reader (Debian's python3-docx), and the
// schema order of everything it writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "docx_helpers.h"
#include "platform/docx/document.h"
#include "platform/docx/schema_order.h"
#include "platform/ooxml/package.h"

using namespace docx;
using docx_test::oracle;
using nlohmann::json;

namespace {

// Every element under `root` that has an order table: its children known and in order.
// Returns the offending places ("w:rPr: w:b after w:sz").
std::vector<std::string> order_faults(pugi::xml_node root) {
    std::vector<std::string> faults;
    // The walker is a std::function so that the lambda can call itself; it captures faults by
    // reference and appends every fault it finds to that one list.
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
        if (schema::has_order(n.name())) {
            // last starts at -1, so the first known child, whose rank is 0 or more, is never out
            // of order. A child with rank below 0 is reported as unknown and does not move last,
            // so the next known child is compared with the last known one.
            int last = -1;
            std::string last_name;
            for (pugi::xml_node c : n.children()) {
                // Text, comments and other non-element nodes are skipped, so whitespace between
                // tags never counts.
                if (c.type() != pugi::node_element) continue;
                int r = schema::child_rank(n.name(), c.name());
                if (r < 0)
                    faults.push_back(std::string(n.name()) + ": unknown child " + c.name());
                else if (r < last)
                    faults.push_back(std::string(n.name()) + ": " + c.name() + " after " + last_name);
                // Equal ranks are not faults, so repeated children of the same rank pass in any
                // number.
                if (r >= 0) last = r, last_name = c.name();
            }
        }
        // Every element is descended into, whether or not it has an order table, so ordered
        // elements nested under unordered ones are still checked.
        for (pugi::xml_node c : n.children())
            if (c.type() == pugi::node_element) walk(c);
    };
    walk(root);
    return faults;
}

std::vector<std::string> order_faults_of(const std::string& xml) {
    pugi::xml_document d;
    // The whole string is parsed and checked from its root element.
    d.load_string(xml.c_str());
    return order_faults(d.document_element());
}

// This is a linear search on the "name" key over the style objects the reader reports. The first
// match wins, and nullptr means there is no such style.
const json* find_style(const json& styles, const std::string& name) {
    for (const json& s : styles)
        if (s["name"] == name) return &s;
    return nullptr;
}

}  // namespace

TEST(DocxDocument, BlankPackageIsA4WithItsStyles) {
    auto doc = Document::create();
    for (const char* name : {"Normal", "Heading 1", "Heading 2", "Normal Table"}) EXPECT_TRUE(doc->styles().find(name)) << name;
    EXPECT_EQ(doc->styles().get("Heading 2").based_on(), "Normal");
    ASSERT_EQ(doc->sections().size(), 1u);
    // 11906 × 16838 twips is A4 portrait at 1440 twips per inch.
    EXPECT_EQ(doc->sections()[0].page_width(), 11906);
    EXPECT_EQ(doc->sections()[0].page_height(), 16838);
    EXPECT_EQ(doc->body().paragraphs().size(), 1u);
    EXPECT_EQ(doc->body().last_paragraph().style_name(), "Normal");
    // 1.27 cm is half an inch, hence 720 twips.
    EXPECT_EQ(twips_from_cm(1.27), 720);
    EXPECT_EQ(twips_from_cm(2.0), 1134);
    EXPECT_EQ(twips_from_cm(0.99), 561);  // cut toward zero

    QTemporaryDir dir;
    const QString path = dir.filePath("blank.docx");
    doc->save(path);
    // oracle hands the saved path to the independent reader and returns its JSON report of body,
    // sections and styles.
    json seen = oracle({"read", path});
    ASSERT_TRUE(seen.is_object());
    // The blank package's single paragraph is the only body item the reader sees.
    EXPECT_EQ(seen["body"].size(), 1u);
    EXPECT_EQ(seen["sections"][0]["page_width"], 11906);
    EXPECT_NE(find_style(seen["styles"], "Heading 1"), nullptr);
    EXPECT_NE(find_style(seen["styles"], "Normal Table"), nullptr);
}

TEST(DocxDocument, EveryFeatureReadBackByPythonDocx) {
    QTemporaryDir dir;
    const QString path = dir.filePath("features.docx");
    {
        auto doc = Document::create();
        docx_test::build_feature_document(*doc);
        doc->save(path);
    }
    json seen = oracle({"read", path});
    ASSERT_TRUE(seen.is_object());
    const json& body = seen["body"];

    // paragraphs, their styles and texts, in order; the section breaks are paragraphs too
    std::vector<std::pair<std::string, std::string>> texts;
    // Only paragraph items are collected, as (text, style) pairs. Tables are skipped, so these
    // indexes count paragraphs alone.
    for (const json& item : body)
        if (item["kind"] == "p") texts.emplace_back(item["text"], item["style"]);
    ASSERT_GE(texts.size(), 9u);
    // The positions follow build_feature_document's order: title, answer heading, the
    // modified-normal paragraph, then the two-line paragraph.
    EXPECT_EQ(texts[0], (std::pair<std::string, std::string>{docx_test::kTitle.toStdString(), "Heading 1"}));
    EXPECT_EQ(texts[1], (std::pair<std::string, std::string>{"정답 Heading", "Heading_ans"}));
    EXPECT_EQ(texts[2].second, "Normal_modified");
    EXPECT_EQ(texts[3].first, "첫 줄\n둘째 줄\t탭 뒤");  // line break and tab inside one run

    // body[2] indexes all body items, tables included. It matches texts[2] only while no table
    // comes before it.
    const json& p = body[2];
    EXPECT_EQ(p["text"], " 굵은 밑줄 기울임 italic");  // blanks kept
    EXPECT_EQ(p["tab_stops"], json({1440, 2880}));
    // Alignment is reported as the enum's name together with its value.
    EXPECT_EQ(p["alignment"], "JUSTIFY (3)");
    EXPECT_DOUBLE_EQ(p["line_spacing"].get<double>(), 1.5);
    EXPECT_EQ(p["space_before"], 0.0);
    EXPECT_EQ(p["space_after"], 6.0);
    ASSERT_EQ(p["runs"].size(), 2u);
    const json& r0 = p["runs"][0];
    EXPECT_EQ(r0["bold"], true);
    EXPECT_EQ(r0["underline"], "single");
    EXPECT_EQ(r0["underline_color"], "FF0000");
    EXPECT_EQ(r0["fonts"], json({"나눔고딕", "나눔고딕", "나눔고딕"}));
    const json& r1 = p["runs"][1];
    EXPECT_EQ(r1["italic"], true);
    // null means the run sets no bold at all, which is distinct from false.
    EXPECT_EQ(r1["bold"], nullptr);
    EXPECT_EQ(r1["size"], 11.0);
    EXPECT_EQ(r1["color"], "0000FF");
    EXPECT_EQ(r1["shading"], "FFFF00");

    // the table: texts, grid and cell widths, fixed layout
    const json* table = nullptr;
    // If the body held several tables, the last one would be the one checked.
    for (const json& item : body)
        if (item["kind"] == "tbl") table = &item;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)["cells"][2][3], "칸2-3");
    EXPECT_EQ((*table)["grid"], json({1500, 2000, 2000, 2000}));
    // widths holds one list of cell widths per row; row 3 must match the grid.
    EXPECT_EQ((*table)["widths"][3], json({1500, 2000, 2000, 2000}));
    EXPECT_TRUE((*table)["fixed"].get<bool>());

    // one inline picture, 2 inches wide, height in proportion (300 × 150 pixels)
    ASSERT_EQ(seen["inline_shapes"].size(), 1u);
    // At 914400 EMU per inch, 2 inches gives 1828800. A 300 × 150 picture keeps its 2:1 ratio, so
    // its height is 914400.
    EXPECT_EQ(seen["inline_shapes"][0]["width"], 1828800);
    EXPECT_EQ(seen["inline_shapes"][0]["height"], 914400);

    // sections: start types, columns, the first one's own footer with the PAGE field
    const json& sections = seen["sections"];
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0]["start"], "NEW_PAGE (2)");
    EXPECT_EQ(sections[1]["start"], "NEW_PAGE (2)");
    EXPECT_EQ(sections[2]["start"], "ODD_PAGE (4)");
    EXPECT_EQ(sections[1]["cols"], "2");
    EXPECT_EQ(sections[1]["cols_sep"], "1");
    EXPECT_EQ(sections[2]["cols"], "1");
    // Only the first section has its own footer; the later ones are linked to the footer before
    // them.
    EXPECT_FALSE(sections[0]["footer_linked"].get<bool>());
    EXPECT_EQ(sections[0]["footer_field"], " PAGE ");
    EXPECT_TRUE(sections[1]["footer_linked"].get<bool>());
    EXPECT_TRUE(sections[2]["footer_linked"].get<bool>());
    // the later sections copy the first one's page setup
    for (const json& s : sections) {
        // 1134 and 720 twips are the 2 cm and 1.27 cm values converted by twips_from_cm.
        EXPECT_EQ(s["margins"], json({1134, 1134, 720, 720}));
        EXPECT_EQ(s["page_width"], 11906);
    }
    EXPECT_EQ(seen["mirror_margins"], 1);

    // styles: changed in place and added with their bases
    const json* h1 = find_style(seen["styles"], "Heading 1");
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ((*h1)["font"], "나눔고딕");
    EXPECT_EQ((*h1)["east_asia"], "나눔고딕");
    EXPECT_EQ((*h1)["size"], 16.0);
    EXPECT_EQ((*h1)["color"], "1F3864");
    EXPECT_EQ((*h1)["bold"], true);
    EXPECT_DOUBLE_EQ((*h1)["line_spacing"].get<double>(), 1.2);
    const json* ans = find_style(seen["styles"], "Heading_ans");
    ASSERT_NE(ans, nullptr);
    EXPECT_EQ((*ans)["base"], "Heading 2");
    EXPECT_EQ((*ans)["color"], "C00000");
    const json* mod = find_style(seen["styles"], "Normal_modified");
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ((*mod)["base"], "Normal");
    EXPECT_EQ((*mod)["font"], "나눔명조");
    EXPECT_EQ((*mod)["size"], 10.5);
    const json* normal = find_style(seen["styles"], "Normal");
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ((*normal)["size"], 8.0);
}

TEST(DocxSchemaOrder, SavedDocumentStandsInSchemaOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("order.docx");
    {
        auto doc = Document::create();
        docx_test::build_feature_document(*doc);
        // properties set against the schema's order still come out in it
        docx::Run r = doc->body().add_paragraph().add_run(QStringLiteral("역순"));
        r.set_shading("EEEEEE");
        r.set_underline("double", "00FF00");
        r.set_size(9);
        r.set_color("112233");
        r.set_italic(true);
        r.set_bold(false);
        r.set_font(QStringLiteral("나눔고딕"));
        Paragraph p = doc->body().add_paragraph();
        p.set_alignment(Alignment::Right);
        p.set_indent_left(100);
        p.set_line_spacing(1.2);
        p.add_left_tab_stop(720);
        // Right is set before Top, so order inside the paragraph's border group is exercised.
        p.set_border(BorderSide::Right, {});
        p.set_border(BorderSide::Top, {});
        p.set_style("Heading 2");
        Table t = doc->body().add_table(1, 2, 1000);
        t.set_borders({});
        t.set_cell_margins(1, 2, 3, 4);
        t.set_style("Table Grid");
        Cell c = t.cell(0, 1);
        c.set_vertical_alignment(VerticalAlignment::Bottom);
        c.set_margins(1, 1, 1, 1);
        c.set_shading("ABCDEF");
        c.set_border(BorderSide::InsideV, {});
        c.set_border(BorderSide::Top, {});
        c.set_width(900);
        // The last section gets width and height swapped and its properties set after body content
        // already exists.
        Section s = doc->sections().back();
        s.set_columns(2, false, 300);
        s.set_margins(100, 100, 100, 100);
        s.set_page_size(16838, 11906);
        s.set_start(SectionStart::EvenPage);
        Style st = doc->styles().get("Heading_ans");
        st.paragraph_format().set_alignment(Alignment::Center);
        st.set_based_on("Normal");
        doc->save(path);
    }
    auto package = ooxml::Package::open(path);
    int walked = 0;
    for (const std::string& name : package->entries()) {
        // The docProps parts and the content-types listing are not checked by this walk.
        if (!name.ends_with(".xml") || name.starts_with("docProps") || name == "[Content_Types].xml") continue;
        // The part name is printed when any fault is found.
        EXPECT_EQ(order_faults_of(package->read(name)), std::vector<std::string>{}) << name;
        ++walked;
    }
    // At least four parts must have been walked, so a package lacking them cannot pass with
    // nothing checked.
    EXPECT_GE(walked, 4);  // document, styles, settings, footer

    // the walker itself finds what stands out of order
    EXPECT_EQ(order_faults_of(R"(<w:rPr xmlns:w="x"><w:sz/><w:b/></w:rPr>)"),
              std::vector<std::string>{"w:rPr: w:b after w:sz"});
    // insideH before left gives exactly one fault, so left ranks ahead of insideH in tcBorders.
    EXPECT_EQ(order_faults_of(R"(<w:tcBorders xmlns:w="x"><w:insideH/><w:left/></w:tcBorders>)").size(), 1u);
}

TEST(DocxDocument, ParagraphTextsAndEdits) {
    auto doc = Document::create();
    Body body = doc->body();
    Paragraph p = body.add_paragraph();
    p.add_run(QStringLiteral("  앞 "));
    docx::Run r = p.add_run(QStringLiteral("뒤\r\n다음\x01줄  "));
    r.set_bold(true);
    // The \r\n pair becomes a single \n and \x01 is dropped, so the second run reads as 뒤\n다음줄
    // with its trailing blanks.
    EXPECT_EQ(p.text(), QStringLiteral("  앞 뒤\n다음줄  "));  // control characters left out
    EXPECT_FALSE(p.has_page_break());
    // set_text replaces all runs with one plain run, so the old run's bold is gone and reads as
    // nullopt, not false.
    p.set_text(QStringLiteral("하나의 런"));
    ASSERT_EQ(p.runs().size(), 1u);
    EXPECT_EQ(p.runs()[0].bold(), std::nullopt);
    EXPECT_EQ(p.text(), QStringLiteral("하나의 런"));

    // A page-break paragraph holds no visible text, so it counts as blank.
    Paragraph brk = body.add_page_break();
    EXPECT_TRUE(brk.has_page_break());
    EXPECT_TRUE(brk.is_blank());
    body.add_paragraph(QStringLiteral("   "));
    EXPECT_TRUE(body.last_paragraph().is_blank());
    // Removing the blank paragraph leaves the page break last again.
    body.last_paragraph().remove();
    EXPECT_TRUE(body.last_paragraph().has_page_break());

    EXPECT_THROW(body.add_paragraph("x", "No such style"), Error);
    // The three paragraphs are the initial one, p and the page break.
    EXPECT_EQ(body.paragraphs().size(), 3u);  // nothing added by the failed call
    try {
        doc->styles().get("없는 스타일");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::NoSuchStyle);
    }
    // Colours are hex values such as 112233; a colour name is refused.
    EXPECT_THROW(r.set_color("red"), Error);
    // A table with zero rows is refused.
    EXPECT_THROW(body.add_table(0, 2, 100), Error);

    // a second add of a style gives the same one; the stored lower-case name is found too
    Style a = doc->styles().add_paragraph_style("Normal_left", "Normal");
    // The second call passes no base and still gets the same style id.
    EXPECT_EQ(doc->styles().add_paragraph_style("Normal_left").style_id(), a.style_id());
    EXPECT_EQ(doc->styles().get("heading 1").name(), "Heading 1");

    // body items in order, tables among paragraphs
    body.add_table(2, 2, 500).cell(1, 1).first_paragraph().add_run("셀");
    auto items = body.items();
    // The four items are the initial paragraph, p, the page break and the table.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].is_paragraph());
    EXPECT_TRUE(items[3].is_table());
    EXPECT_EQ(items[3].table().cell(1, 1).text(), "셀");
    // Row 2 is past the end of a two-row table, so cell throws.
    EXPECT_THROW(items[3].table().cell(2, 0), Error);
}

TEST(DocxDocument, SectionsAddedAndJoined) {
    auto doc = Document::create();
    Section first = doc->sections().front();
    first.set_margins(1000, 900, 800, 700);
    first.set_columns(2, true, 567);
    doc->body().add_paragraph(QStringLiteral("하나"));
    // The new section copies the current one's margins and columns, while its start type is the
    // one passed in.
    Section second = doc->add_section(SectionStart::OddPage);
    EXPECT_EQ(second.start(), SectionStart::OddPage);
    EXPECT_EQ(second.margin(BorderSide::Top), 1000);
    EXPECT_EQ(second.column_count(), 2);
    doc->body().add_paragraph(QStringLiteral("둘"));
    std::vector<Section> all = doc->sections();
    ASSERT_EQ(all.size(), 2u);
    // The first section keeps its own right margin.
    EXPECT_EQ(all[0].margin(BorderSide::Right), 700);
    // the break paragraph stands between the two texts
    EXPECT_EQ(doc->body().paragraphs().size(), 4u);

    // After the join, one section remains and it carries the later section's start type, OddPage.
    EXPECT_TRUE(doc->remove_last_section_break());
    EXPECT_EQ(doc->sections().size(), 1u);
    EXPECT_EQ(doc->sections()[0].start(), SectionStart::OddPage);
    // With one section left there is no break to remove, so the call returns false.
    EXPECT_FALSE(doc->remove_last_section_break());
    // Paragraph 2 is the former break paragraph. It stays in the body but loses its w:pPr.
    EXPECT_FALSE(doc->body().paragraphs()[2].node().child("w:pPr"));
}

TEST(DocxDocument, PicturesMustBePng) {
    auto doc = Document::create();
    docx::Run r = doc->body().add_paragraph().add_run();
    const QByteArray png = docx_test::make_png(40, 30);
    // The four refused inputs are a JPEG signature, the first 20 bytes of a real PNG, empty data
    // and 64 filler bytes.
    for (const QByteArray& bad : {QByteArray("\xFF\xD8\xFF\xE0 not a png at all, a jpeg header"), png.left(20),
                                  QByteArray(), QByteArray(64, 'x')}) {
        try {
            r.add_picture(bad, kEmuPerInch);
            ADD_FAILURE() << "took " << bad.size() << " bytes";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::NotPng);
        }
    }
    // No media part is written for a refused picture.
    EXPECT_FALSE(doc->part_names().contains("word/media/image1.png"));
    // A 40 × 30 PNG set 4 inches wide gives cx = 4 × 914400 = 3657600 and cy = 3657600 × 30 / 40 =
    // 2743200.
    r.add_picture(png, 4 * kEmuPerInch);
    r.add_picture(png, kEmuPerInch);
    // The second picture is stored as image2.png, so media names count up.
    EXPECT_TRUE(doc->part_names().contains("word/media/image2.png"));
    const QString xml = QString::fromUtf8(doc->part_bytes("word/document.xml"));
    EXPECT_TRUE(xml.contains(R"(<wp:extent cx="3657600" cy="2743200"/>)")) << xml.toStdString();
    // Drawing ids count up too, so id 2 must be present.
    EXPECT_TRUE(xml.contains(R"(<wp:docPr id="2")"));
    // The content-types part must register the png extension.
    EXPECT_TRUE(QString::fromUtf8(doc->part_bytes("[Content_Types].xml")).contains(R"(Extension="png")"));
}
