// Sentence cuts, tokens and base forms, the passage table and cells, and the word tables,
// read back by python-docx.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <numeric>

#include "converter_helpers.h"
#include "platform/nlp/nlp.h"
#include "textbook_helpers.h"
#include "word_export/textbook_blocks.h"

using nlohmann::json;
using word_export::ExcelToWordConverter;

namespace {

// Builds a converter from the required test options and a fresh document with the converter's
// styles defined, lets `fill` write into it, saves it in a temporary directory and returns the
// body blocks that python-docx reads back. The directory lives until the function returns, so the
// file still exists while the reader runs.
json write_and_read(const std::function<void(ExcelToWordConverter&, docx::Document&)>& fill) {
    QTemporaryDir dir;
    const converter_test::ConverterOptions o = converter_test::required_options(QStringLiteral("/nonexistent-base"));
    ExcelToWordConverter c(o, o);
    auto doc = docx::Document::create();
    c.define_styles(*doc);
    // Removes the document's last paragraph so that the body read back holds only what `fill`
    // wrote. Exact counts such as the two blocks in PassageBox depend on this.
    doc->body().last_paragraph().remove();
    fill(c, *doc);
    const QString path = dir.filePath(QStringLiteral("blocks.docx"));
    doc->save(path);
    // When the python run fails, `read_blocks` records the failure and returns an empty value, so
    // this gives a null body rather than throwing.
    return textbook_test::read_blocks(path)["body"];
}

// Keeps only the table blocks, in document order, so tests can index tables whatever paragraphs
// lie between them.
json tables_of(const json& body) {
    json out = json::array();
    for (const json& b : body)
        if (b["kind"] == "tbl") out.push_back(b);
    return out;
}

}  // namespace

// Abbreviations such as "Mr.", "U.S." and "Jan." do not end a sentence, but "3." before the next
// capital does. Each sentence starts a new line with the next circled number.
TEST(Sentences, NumberedSentencesKeepAbbreviationsAndParagraphs) {
    EXPECT_EQ(word_export::add_circled_numbers_to_sentences(
                  QStringLiteral("He met Mr. Kim in the U.S. on Jan. 3. It rained! Did it? Yes. Fine.")),
              QStringLiteral("①He met Mr. Kim in the U.S. on Jan. 3.\n②It rained!\n③Did it?\n④Yes.\n⑤Fine."));
    // A sentence end inside closing quotes cuts after the quote, so "and left." becomes a sentence
    // of its own.
    EXPECT_EQ(word_export::add_circled_numbers_to_sentences(QStringLiteral("She said 'Go!' and left.")),
              QStringLiteral("①She said 'Go!'\n②and left."));
    // a blank line between paragraphs stays; the count goes on; CR LF is a line break
    EXPECT_EQ(word_export::add_circled_numbers_to_sentences(QStringLiteral("One. Two?\r\n\r\nThree (yes.) Four 5 ft. tall.")),
              QStringLiteral("①One.\n②Two?\n\n③Three (yes.)\n④Four 5 ft. tall."));
    // a bullet of the translation stays a bullet
    EXPECT_EQ(word_export::add_circled_numbers_to_sentences(QStringLiteral("• 요점 하나. 둘.")),
              QStringLiteral("①• 요점 하나.\n②둘."));
    // Builds "S1. S2. … S51." on one line. Circled numbers cover ① to ㊿, so sentences 20, 21 and
    // 50 get ⑳, ㉑ and ㊿, and the 51st falls back to "(51)".
    QStringList many;
    for (int i = 1; i <= 51; ++i) many << QStringLiteral("S%1.").arg(i);
    const QStringList lines = word_export::add_circled_numbers_to_sentences(many.join(u' ')).split(u'\n');
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines[19], QStringLiteral("⑳S20."));
    EXPECT_EQ(lines[20], QStringLiteral("㉑S21."));
    EXPECT_EQ(lines[49], QStringLiteral("㊿S50."));
    EXPECT_EQ(lines[50], QStringLiteral("(51)S51."));
}

// A line break goes before every circled number except one at the very start. The space before
// each number stays at the end of the previous line, and the parenthesised ⑴ is not treated as a
// circled number.
TEST(Sentences, LineBreakBeforeCircledNumbers) {
    EXPECT_EQ(word_export::split_text_at_circled_numbers(QStringLiteral("① A ② B ③ C")),
              QStringLiteral("① A \n② B \n③ C"));
    EXPECT_EQ(word_export::split_text_at_circled_numbers(QStringLiteral("x ㉑ y ㊿ z ⑴")), QStringLiteral("x \n㉑ y \n㊿ z ⑴"));
}

// With no pipeline, bracketed groups stay whole, punctuation is cut off ("twice," becomes "twice")
// and the digit-only "2" is dropped. Base forms are then just lowercased plain words, with the
// bracket groups keeping their case. Whitespace-only input gives an empty list.
TEST(Tokens, WithoutThePipeline) {
    const QString s = QStringLiteral("I [have been] to <Seoul> twice, 2 times.");
    EXPECT_EQ(word_export::_tokenize_keep_brackets(s, nullptr),
              (QStringList{"I", "[have been]", "to", "<Seoul>", "twice", "times"}));
    EXPECT_EQ(word_export::_lemmatize_tokens(s, nullptr),
              (QStringList{"i", "[have been]", "to", "<seoul>", "twice", "times"}).replaceInStrings("<seoul>", "<Seoul>"));
    EXPECT_TRUE(word_export::_tokenize_keep_brackets(QStringLiteral("  "), nullptr).isEmpty());
}

// The test stops with the loader's error text if the pipeline cannot be loaded. With the pipeline,
// words get base forms ("gave" to "give", "children" to "child", "was" to "be"), the capitalised
// "Paris" keeps its case, and the pronoun and articles are expected to drop out.
TEST(Tokens, BaseFormsWithTheRealPipeline) {
    QString error;
    ASSERT_TRUE(nlp::load(&error)) << error.toStdString();
    const nlp::Pipeline* p = &nlp::pipeline();
    EXPECT_EQ(word_export::_tokenize_keep_brackets(QStringLiteral("I [have been] to <Seoul> twice, 2 times."), p),
              (QStringList{"I", "[have been]", "to", "<Seoul>", "twice", "times"}));
    EXPECT_EQ(word_export::_lemmatize_tokens(QStringLiteral("She gave the children an apple in [London] yesterday."), p),
              (QStringList{"give", "child", "apple", "in", "[London]", "yesterday"}));
    EXPECT_EQ(word_export::_lemmatize_tokens(QStringLiteral("Paris was running."), p), (QStringList{"Paris", "be", "run"}));
}

// On A4 (21 cm wide) with 1.9 cm side margins the usable width is 21 − 3.8 = 17.2 cm. A 7:3 split
// gives 12.04 cm and 5.16 cm, which the grid holds in twips.
TEST(PassageTable, SevenToThreeOfTheUsableWidthAndTheCellForms) {
    const json body = write_and_read([](ExcelToWordConverter& c, docx::Document& doc) {
        ExcelToWordConverter::set_a4(doc.sections().back());
        c.setup_section(doc, doc.sections().back(), false);  // 1.9 cm side margins
        auto [left, right] = c.create_two_column_passage_table(doc);
        // In the first line, [[…]] and {…} mark underlined words and <…> and […] mark bold ones;
        // the marks themselves are dropped. The empty "<>" in the second line disappears, leaving
        // "둘째 줄".
        c.apply_jimun_analysis_formatting_to_cell(left, {QStringLiteral("[[Its]] {key} <idea> [is]"), QStringLiteral("둘째 <>줄")});
        c.apply_hanjul_haesuk_formatting_to_cell(right, {QStringLiteral("해석")});
    });
    const json t = tables_of(body).at(0);
    EXPECT_TRUE(t["fixed"]);
    ASSERT_EQ(t["grid"].size(), 2u);
    // 567 twips are taken as one centimetre, which is why the tolerance is 0.01 cm.
    EXPECT_NEAR(t["grid"][0].get<int>() / 567.0, 12.04, 0.01);
    EXPECT_NEAR(t["grid"][1].get<int>() / 567.0, 5.16, 0.01);
    const json& l = t["rows"][0][0];
    const json& r = t["rows"][0][1];
    EXPECT_EQ(l["width"], t["grid"][0]);
    EXPECT_EQ(r["width"], t["grid"][1]);
    // The analysis cell gets a single black border of size 10 and a 100-twip margin on each of its
    // four edges.
    for (const char* e : {"top", "left", "bottom", "right"}) {
        EXPECT_EQ(l["borders"][e], json::array({"single", "10", "0", "000000"})) << e;
        EXPECT_EQ(l["mar"][e], json::array({"100", "dxa"})) << e;
    }
    ASSERT_EQ(l["paras"].size(), 2u);
    // «Its» and «key» underlined, «idea» and «is» bold, marks dropped; 8 pt 나눔고딕 black
    EXPECT_EQ(l["paras"][0]["text"], "Its key idea is");
    const json runs = l["paras"][0]["runs"];
    const json want = json::array({json::array({"Its", false, false, true, 8.0, "나눔고딕", "000000"}),
                                   json::array({" ", false, false, false, 8.0, "나눔고딕", "000000"}),
                                   json::array({"key", false, false, true, 8.0, "나눔고딕", "000000"}),
                                   json::array({" ", false, false, false, 8.0, "나눔고딕", "000000"}),
                                   json::array({"idea", true, false, false, 8.0, "나눔고딕", "000000"}),
                                   json::array({" ", false, false, false, 8.0, "나눔고딕", "000000"}),
                                   json::array({"is", true, false, false, 8.0, "나눔고딕", "000000"})});
    EXPECT_EQ(runs, want);
    // The analysis paragraph uses a line value of 288 with no space before, while the translation
    // cell below uses 240.
    EXPECT_EQ(l["paras"][0]["line"], "288");
    EXPECT_EQ(l["paras"][0]["before"], "0");
    EXPECT_EQ(l["paras"][1]["text"], "둘째 줄");
    EXPECT_EQ(l["paras"][1]["style"], "Normal");
    EXPECT_EQ(r["paras"][0]["runs"][0][4], 6.0);  // the translation's size
    EXPECT_EQ(r["paras"][0]["line"], "240");
}

// With the page margins element removed, the usable width cannot be computed and the table falls
// back to 16 cm. The 1:1 ratio then gives each column exactly half.
TEST(PassageTable, SixteenCentimetresWhenTheWidthIsUnreadable) {
    const json body = write_and_read([](ExcelToWordConverter& c, docx::Document& doc) {
        doc.sections().back().node().remove_child("w:pgMar");
        c.create_two_column_passage_table(doc, 1, 1);
    });
    const json t = tables_of(body).at(0);
    EXPECT_EQ(t["grid"][0].get<int>() + t["grid"][1].get<int>(), docx::twips_from_cm(16));
    EXPECT_EQ(t["grid"][0], docx::twips_from_cm(16) / 2);
}

// In the bordered paragraph, nested marks such as "[c {d}]" are stripped at every level. Every
// run, including the Korean text and the source line starting with "*", is 8 pt 나눔고딕. The source
// line is right-aligned through the Normal_right style.
TEST(PassageBox, EveryRunInTheAnalysisFont) {
    const json body = write_and_read([](ExcelToWordConverter& c, docx::Document& doc) {
        c.apply_jimun_analysis_formatting(c.create_bordered_paragraph(doc),
                                          {QStringLiteral("A <b> [c {d}] 틀린 것"), QStringLiteral("*출처")});
    });
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0]["text"], "A b c d 틀린 것");
    EXPECT_EQ(body[0]["line"], "288");
    for (const json& p : body)
        for (const json& r : p["runs"]) {
            EXPECT_EQ(r[4], 8.0) << r.dump();
            EXPECT_EQ(r[5], "나눔고딕") << r.dump();
        }
    EXPECT_EQ(body[1]["style"], "Normal_right");
}

// The header and separator rows are skipped, a short row keeps only its cells ("fast", "빠른"), and
// a blank line becomes an empty row. That gives four rows: big, fast, empty and keen.
TEST(WordTables, SynonymAndDefinitionTables) {
    const auto rows = word_export::parse_data(QStringLiteral(
        "| word | 뜻 | 동의어 | 반의어 |\n|---|---|---|---|\n| big | 큰 | large, huge | small |\n| fast | 빠른 |\n\n"
        "| keen | 열심인 | eager | reluctant |"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (QStringList{"fast", "빠른"}));
    EXPECT_TRUE(rows[2].isEmpty());
    // without outer "|" the first and last cells are lost
    const auto inner = word_export::parse_data(QStringLiteral("a | b\n-|-\nx | y | z\nonly"));
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0], QStringList{"y"});
    EXPECT_TRUE(inner[1].isEmpty());

    // the text width of the default page, and of a Letter page with other margins
    int width = 0, other_width = 0;
    // Records the text width of the default section, then adds a 12240-twip Letter section whose
    // third and fourth margin arguments are the side margins: 12240 − 2000 − 700 = 9540.
    const json body = write_and_read([&](ExcelToWordConverter&, docx::Document& doc) {
        const docx::Section s = doc.sections().back();
        width = s.page_width() - *s.margin(docx::BorderSide::Left) - *s.margin(docx::BorderSide::Right);
        word_export::insert_data_into_table(doc, rows);
        word_export::insert_data_into_table_영영정의(doc, {{"apt", "적절한", "suitable for the purpose"}});
        // An empty row list writes no table, which is why four tables are expected from five
        // calls.
        word_export::insert_data_into_table(doc, {});
        word_export::insert_data_into_table_영영정의(doc, {{"x", "y"}});  // two columns: two names
        docx::Section letter = doc.add_section(docx::SectionStart::NewPage);
        letter.set_page_size(12240, 15840);
        letter.set_margins(1440, 1440, 2000, 700);
        other_width = 12240 - 2000 - 700;
        word_export::insert_data_into_table(doc, rows);
    });
    const json tables = tables_of(body);
    ASSERT_EQ(tables.size(), 4u);
    // the columns in their ratio, together the text width
    auto expect_columns = [](const json& grid, int text_width, const std::vector<int>& shares) {
        ASSERT_EQ(grid.size(), shares.size()) << grid.dump();
        const int total = std::accumulate(shares.begin(), shares.end(), 0);
        int sum = 0;
        for (size_t c = 0; c < shares.size(); ++c) {
            EXPECT_NEAR(grid[c].get<int>(), double(text_width) * shares[c] / total, 1.0) << grid.dump();
            sum += grid[c].get<int>();
        }
        EXPECT_EQ(sum, text_width) << grid.dump();
    };
    const json& syn = tables[0];
    // The synonym table uses no table style, and its header reads "영어" in place of the source's
    // "word". Its five rows are the header plus big, fast, the empty row and keen; the short
    // "fast" row leaves its synonym cell empty.
    EXPECT_EQ(syn["style"], nullptr);
    expect_columns(syn["grid"], width, {1, 1, 3, 3});
    expect_columns(tables[3]["grid"], other_width, {1, 1, 3, 3});
    ASSERT_EQ(syn["rows"].size(), 5u);
    std::vector<std::string> header;
    for (const json& c : syn["rows"][0]) header.push_back(c["text"]);
    EXPECT_EQ(header, (std::vector<std::string>{"영어", "뜻", "동의어", "반의어"}));
    EXPECT_EQ(syn["rows"][1][2]["text"], "large, huge");
    EXPECT_EQ(syn["rows"][2][2]["text"], "");
    // Every cell's width matches its grid column, and its borders come in top, left, bottom, right
    // order, single, size 5, automatic colour. Margins are 60 twips above and below and 100 at the
    // sides, and each cell's first paragraph uses Normal.
    for (const json& row : syn["rows"])
        for (size_t c = 0; c < row.size(); ++c) {
            EXPECT_EQ(row[c]["width"], syn["grid"][c]);
            EXPECT_EQ(row[c]["border_order"], json::array({"top", "left", "bottom", "right"}));
            EXPECT_EQ(row[c]["borders"]["top"], json::array({"single", "5", "0", "auto"}));
            EXPECT_EQ(row[c]["mar"], json({{"top", {"60", "dxa"}}, {"left", {"100", "dxa"}},
                                           {"bottom", {"60", "dxa"}}, {"right", {"100", "dxa"}}}));
            EXPECT_EQ(row[c]["paras"][0]["style"], "Normal");
        }
    // A three-cell definition table splits 1:1:6 with "영영정의" as its third header. A two-cell row
    // gives a two-column table headed "뜻" that splits 1:1.
    const json& def = tables[1];
    expect_columns(def["grid"], width, {1, 1, 6});
    EXPECT_EQ(def["rows"][0][2]["text"], "영영정의");
    EXPECT_EQ(def["rows"][1][2]["text"], "suitable for the purpose");
    ASSERT_EQ(tables[2]["rows"][0].size(), 2u);
    EXPECT_EQ(tables[2]["rows"][0][1]["text"], "뜻");
    expect_columns(tables[2]["grid"], width, {1, 1});
}

// Each line splits at its first colon and both sides are trimmed, so "cherry :  체리 : 빨강" gives "체리
// : 빨강". Blank lines and "apple - 사과" (no colon) are skipped, and text with no colon at all writes
// no table. That leaves three entries: two pairs per row in four columns (two rows, the last half
// empty) or one per row in two columns (three rows).
TEST(WordTables, VocabularyTables) {
    const QString vocab = QStringLiteral("apple : 사과\n\nbanana:바나나\napple - 사과\n  cherry :  체리 : 빨강  ");
    const json body = write_and_read([&](ExcelToWordConverter& c, docx::Document& doc) {
        c.create_vocabulary_table_4col(doc, vocab);
        c.create_vocabulary_table_2col(doc, vocab);
        c.create_vocabulary_table_4col(doc, QStringLiteral("no colon here"));
    });
    const json tables = tables_of(body);
    ASSERT_EQ(tables.size(), 2u);
    const json& four = tables[0];
    ASSERT_EQ(four["rows"].size(), 2u);
    auto texts = [](const json& row) {
        std::vector<std::string> out;
        for (const json& c : row) out.push_back(c["text"]);
        return out;
    };
    EXPECT_EQ(texts(four["rows"][0]), (std::vector<std::string>{"☐ apple", "사과", "☐ banana", "바나나"}));
    EXPECT_EQ(texts(four["rows"][1]), (std::vector<std::string>{"☐ cherry", "체리 : 빨강", "", ""}));
    const json& cell = four["rows"][0][0];
    EXPECT_EQ(cell["paras"][0]["style"], "Normal_modified");
    EXPECT_EQ(cell["paras"][0]["runs"][0][4], 7.0);
    EXPECT_EQ(cell["borders"]["right"], json::array({"single", "5", "0", "auto"}));
    EXPECT_EQ(four["rows"][1][3]["mar"]["left"], json::array({"100", "dxa"}));
    const json& two = tables[1];
    ASSERT_EQ(two["rows"].size(), 3u);
    EXPECT_EQ(texts(two["rows"][2]), (std::vector<std::string>{"☐ cherry", "체리 : 빨강"}));
}

// In two columns with a 720-twip gap, each column is (text width − 720) / 2. Every table, whatever
// its ratio, must fit within that and lose at most 2 twips to rounding.
TEST(WordTables, TablesInATwoColumnSectionFitOneColumn) {
    int column = 0;
    const json body = write_and_read([&](ExcelToWordConverter& c, docx::Document& doc) {
        docx::Section s = doc.sections().back();
        s.set_columns(2, true, 720);
        column = (s.page_width() - *s.margin(docx::BorderSide::Left) - *s.margin(docx::BorderSide::Right) - 720) / 2;
        c.create_vocabulary_table_2col(doc, QStringLiteral("apple : 사과"));
        c.create_two_column_passage_table(doc, 6, 4);
        word_export::insert_data_into_table_영영정의(doc, {{"apt", "적절한", "suitable"}});
    });
    const json tables = tables_of(body);
    ASSERT_EQ(tables.size(), 3u);
    for (const json& t : tables) {
        int total = 0;
        for (const json& w : t["grid"]) total += w.get<int>();
        EXPECT_LE(total, column);
        EXPECT_GE(total, column - 2);
    }
}

// Covers the cell helpers one by one: header font, merged border calls, tabbed and marked text,
// and margins.
TEST(CellOperations, HeaderFontBordersAndTabbedText) {
    const json body = write_and_read([](ExcelToWordConverter&, docx::Document& doc) {
        docx::Table t = doc.body().add_table(1, 2, 2000);
        t.cell(0, 0).first_paragraph().add_run(QStringLiteral("번호"));
        word_export::set_cell_font_hdr(t.cell(0, 0), QStringLiteral("맑은 고딕"), 9);
        word_export::set_cell_border(t.cell(0, 0), {{docx::BorderSide::Bottom, {QStringLiteral("double"), 12, 1, QStringLiteral("FF0000")}}});
        // The second call adds top and insideV borders while keeping the first call's bottom
        // border. The borders read back in top, bottom, insideV order rather than call order.
        word_export::set_cell_border(t.cell(0, 0), {{docx::BorderSide::Top, {}}, {docx::BorderSide::InsideV, {}}});
        t.cell(0, 1).add_paragraph(QStringLiteral("old"));
        // The existing "old" paragraph is replaced, leaving one paragraph. "{italic}" becomes an
        // italic run, and the tab stops 0.5 and 1.5 become 720 and 2160 twips, at 1440 per unit.
        word_export::add_formatted_text_to_cell(t.cell(0, 1), QStringLiteral("(1)\t{italic} plain"), std::vector<double>{0.5, 1.5});
        // Arguments are taken as top, bottom, left, right at 20 twips each: 1, 2, 3, 4 read back
        // as top 20, bottom 40, left 60 and right 80.
        word_export::set_cell_margins(t.cell(0, 1), 1, 2, 3, 4);
    });
    const json tables = tables_of(body);
    const json& row = tables[0]["rows"][0];
    const json& hdr = row[0];
    EXPECT_EQ(hdr["paras"][0]["runs"][0], json::array({"번호", true, false, false, 10.0, "맑은 고딕", nullptr}));
    EXPECT_EQ(hdr["paras"][0]["line"], "264");
    EXPECT_EQ(hdr["border_order"], json::array({"top", "bottom", "insideV"}));
    EXPECT_EQ(hdr["borders"]["bottom"], json::array({"double", "12", "1", "FF0000"}));
    const json& text = row[1];
    ASSERT_EQ(text["paras"].size(), 1u);
    EXPECT_EQ(text["text"], "(1)\titalic plain");
    EXPECT_EQ(text["paras"][0]["runs"][1], json::array({"italic", false, true, false, nullptr, nullptr, nullptr}));
    EXPECT_EQ(text["paras"][0]["tabs"], json::array({json::array({720, "LEFT"}), json::array({2160, "LEFT"})}));
    EXPECT_EQ(text["mar"], json({{"top", {"20", "dxa"}}, {"left", {"60", "dxa"}}, {"bottom", {"40", "dxa"}}, {"right", {"80", "dxa"}}}));
}
