// The question document end to end on fixture workbooks: base document and cover, the walk
// (headings, sections, columns, breaks, warnings), the abandon road, the layouts that
// decide an answer, the three answer roads and the failure roads; read back by python-docx
// and converted by LibreOffice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "answer_pages_helpers.h"
#include "converter_helpers.h"
#include "docx_helpers.h"
#include "export_fixture_helpers.h"
#include "package_oracle_helpers.h"
#include "support/test_support.h"
#include "textbook_helpers.h"
#include "word_export/excel_to_word.h"

using nlohmann::json;
using word_export::ExcelToWordConverter;
using word_export::ExportCheckboxState;
using word_export::ExportWarning;
using strings = std::vector<std::string>;

namespace {

// Same A-to-E row shape as the exam tests, with answer ② and explanation 풀이 by default.
json row(const std::string& a, const std::string& c, const std::string& d = "②", const std::string& e = "풀이",
         const std::string& b = "The passage.") {
    return json::array({a, b, c, d, e});
}
// A blank question with three choices on one line.
const std::string kBlank = "The passage ____.\n① a ② b ③ c";

bool has(const strings& texts, const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); }

// passages stands in for the passage list: its ids, joined by newlines, are the passages chosen
// for export. result is empty when the export is abandoned or fails; otherwise it holds the
// warnings.
class ExcelToWord : public ::testing::Test {
protected:
    export_test::SectionPages pages;
    converter_test::FakePassages passages;
    answer_test::PromptRecorder prompts;
    QString book, out;
    std::optional<std::vector<ExportWarning>> result;

    ExcelToWord() {
        pages.options.global_text_input_to_extract = &passages;
        // base_path lets the converter find the bundled cover assets under the source tree.
        pages.options.base_path = testing_support::source_dir();
        book = pages.dir.filePath(QStringLiteral("book.xlsx"));
        out = pages.dir.filePath(QStringLiteral("out.docx"));
    }

    // Writes the workbook, sets the chosen ids and runs the whole export from the "대기열" sheet. The
    // converter is returned so tests can read flags such as close_export_popup.
    ExcelToWordConverter& run(const json& sheets, const QStringList& ids, const ExportCheckboxState& state,
                              const QStringList& order) {
        export_test::make_workbook(book, sheets);
        passages.ids = ids.join(u'\n');
        ExcelToWordConverter& c = pages.make_converter();
        c.prompts = &prompts;
        result = word_export::excel_to_word(c, book, QStringLiteral("대기열"), out, state, order);
        return c;
    }
    json blocks() { return textbook_test::read_blocks(out)["body"]; }
    strings texts() { return export_test::body_texts(blocks()); }
    json document() { return converter_test::read_docx(out); }
    // The question part: the body up to the answer part's "정답 및 해설" heading.
    strings question_texts() {
        // The cut is the five-newline paragraph placed just before that heading. Without it, every
        // text comes back.
        strings all = texts();
        auto at = std::find(all.begin(), all.end(), "\n\n\n\n\n");
        return strings(all.begin(), at);
    }
    strings headings() {
        strings out;
        for (const json& b : blocks())
            if (b["kind"] == "p" && b["style"] == "Heading 1") out.push_back(b["text"]);
        return out;
    }
};

// sheet_type is ignored. The rows are P1 to Pn, each holding kBlank.
json five_rows([[maybe_unused]] const std::string& sheet_type, int n = 5) {
    json rows = json::array();
    for (int i = 1; i <= n; ++i) rows.push_back(row("P" + std::to_string(i), kBlank));
    return rows;
}

}  // namespace

TEST_F(ExcelToWord, DefaultsGiveA4WithTheOptionMargins) {
    pages.options.two_column = 1;
    // A full export succeeds and asks for the export popup to close.
    ASSERT_TRUE(run({{"빈칸추론_Normal", five_rows("빈칸추론", 2)}}, {"P1", "P2"}, {{"빈칸추론_Normal", true}}, {"빈칸추론"}).close_export_popup);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->empty());
    const json doc = document();
    const json& first = doc["sections"][0];
    // Margins and page size are in twips. 11907 by 16839 is A4 at 567 twips a cm.
    EXPECT_EQ(first["mar"], json::array({"850", "907", "1077", "1077"}));
    EXPECT_EQ(first["pg"], json::array({"11907", "16839"}));
    EXPECT_FALSE(first["footer_own"].get<bool>());
    EXPECT_EQ(doc["mirror"], 0);
    // Two columns spaced 720 twips.
    EXPECT_EQ(first["cols"], json::array({"2", "1", "720"}));
    EXPECT_TRUE(pages.cap.messages(logging::Level::Info)
                    .contains(QStringLiteral("-------------------\n편집본 추출 완료\n-------------------\n편집본 경로: ") + out));
    // LibreOffice opens it
    EXPECT_FALSE(docx_test::soffice_convert(out, pages.dir.filePath(QStringLiteral("pdf")), QStringLiteral("pdf")).isEmpty());
}

TEST_F(ExcelToWord, CoverRoads) {
    const QString covers = testing_support::source_dir() + QStringLiteral("/assets/bookcovers_default/");
    // a cover without a page break at its end gets one
    auto cover = docx::Document::create();
    cover->body().last_paragraph().set_text(QStringLiteral("COVER TITLE"));
    cover->body().add_paragraph(QStringLiteral("학교"));
    const QString plain_cover = pages.dir.filePath(QStringLiteral("plain.docx"));
    cover->save(plain_cover);
    // one with a break followed by blank paragraphs keeps the break only
    cover->body().add_page_break();
    cover->body().add_paragraph(QStringLiteral("  "));
    cover->body().add_paragraph();
    const QString broken_cover = pages.dir.filePath(QStringLiteral("broken.docx"));
    cover->save(broken_cover);
    const json sheets = {{"빈칸추론_Normal", five_rows("빈칸추론", 1)}};
    pages.options.applyoption = true;
    // Both covers give the same start, a single break before the first heading: the missing break
    // is added, and blank paragraphs after an existing break are dropped.
    for (const QString& path : {plain_cover, broken_cover}) {
        SCOPED_TRACE(path.toStdString());
        pages.options.book_cover_path = path;
        run(sheets, {"P1"}, {{"빈칸추론_Normal", true}}, {"빈칸추론"});
        ASSERT_TRUE(result.has_value());
        const strings t = texts();
        ASSERT_GE(t.size(), 5u);
        EXPECT_EQ(strings(t.begin(), t.begin() + 4), (strings{"COVER TITLE", "학교", "<PB>", "1. 빈칸추론_Normal"}));
    }
    // two columns: the cover page keeps its single column, the questions get a section of
    // their own that goes on after the cover's page break
    pages.options.two_column = 1;
    run(sheets, {"P1"}, {{"빈칸추론_Normal", true}}, {"빈칸추론"});
    const json two = document();
    ASSERT_GE(two["sections"].size(), 2u);
    EXPECT_NE(two["sections"][0]["cols"][0], "2");
    EXPECT_EQ(two["sections"][1]["cols"][0], "2");
    // Reset so the later cover runs are single-column.
    pages.options.two_column = {};
    // "no cover": a blank A4 page with the page-number footer
    pages.options.book_cover_path = covers + QStringLiteral("no cover.docx");
    run(sheets, {"P1"}, {{"빈칸추론_Normal", true}}, {"빈칸추론"});
    const json doc = document();
    EXPECT_EQ(doc["sections"][0]["pg"], json::array({"11907", "16839"}));
    EXPECT_TRUE(doc["sections"][0]["footer_own"].get<bool>());
    EXPECT_EQ(doc["sections"][0]["footer"][0]["fields"], json::array({" PAGE "}));
    EXPECT_EQ(texts().front(), "1. 빈칸추론_Normal");
}

// Printed pages: the blank start and the factory cover are A4 pages, and the settings keep a
// justified line that ends in a manual break at its natural width. Read back from the XML
// and from the PDF LibreOffice makes of each.
TEST_F(ExcelToWord, A4PagesAndLinesBeforeAManualBreakAreNotStretched) {
    // the question part is one justified paragraph; its middle line is short and ends in a break
    const json sheets = {{"어휘3단계_Normal",
                          {row("P1", "The passage ①[alpha] ②[beta].\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.\n"
                                     "SHORTLINE ENDWORD\n① alpha ② beta ③ gamma ④ delta ⑤ epsilon",
                               "②")}}};
    // The factory cover bundled with the sources.
    const QString cover = testing_support::source_dir() + QStringLiteral("/assets/bookcovers_default/default_bookcover01.docx");
    QStringList docs;
    for (const bool from_cover : {false, true}) {
        // applyoption false takes the blank start, true takes the cover; book_cover_path is set
        // either way.
        pages.options.applyoption = from_cover;
        pages.options.book_cover_path = cover;
        run(sheets, {"P1"}, {{"어휘3단계_Normal", true}}, {"어휘3단계"});
        ASSERT_TRUE(result.has_value());
        docs << pages.dir.filePath(from_cover ? QStringLiteral("cover.docx") : QStringLiteral("blank.docx"));
        // Each output is renamed so the next run does not overwrite it.
        ASSERT_TRUE(QFile::rename(out, docs.last()));
    }
    // For each document, the script prints its doNotExpandShiftReturn flags (or "none") and each
    // section's size, one line per document.
    const auto r = testing_support::run_python(QStringLiteral(R"PY(
import sys, docx
from docx.oxml.ns import qn
for path in sys.argv[1:]:
    d = docx.Document(path)
    compat = d.settings.element.find(qn("w:compat"))
    flags = [] if compat is None else [c.tag.split("}")[1] for c in compat if c.tag == qn("w:doNotExpandShiftReturn")]
    print(",".join(flags) or "none", " ".join("%sx%s" % (s.page_width.twips, s.page_height.twips) for s in d.sections))
)PY"),
                                               docs);
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    const QString pdf_dir = pages.dir.filePath(QStringLiteral("pdf"));
    // One LibreOffice call converts both documents. Each PDF is named after its docx base name.
    ASSERT_TRUE(package_oracle::soffice_convert(docs, pdf_dir, QStringLiteral("pdf")));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(docs[i].toStdString());
        const QStringList fields = lines[i].split(u' ');
        // The flag that keeps a justified line before a manual break at its natural width.
        EXPECT_EQ(fields[0], "doNotExpandShiftReturn");
        for (const QString& size : fields.mid(1)) {
            const QStringList wh = size.split(u'x');
            ASSERT_EQ(wh.size(), 2);
            // A4: 21 × 29.7 cm (11906 × 16838 twips; the blank start's 567 twips a cm give one more)
            EXPECT_NEAR(wh[0].toInt(), 11906, 1) << size.toStdString();
            EXPECT_NEAR(wh[1].toInt(), 16838, 1) << size.toStdString();
        }

        const auto pdf_pages = docx_test::read_pdf(QDir(pdf_dir).filePath(QFileInfo(docs[i]).completeBaseName() + ".pdf"));
        ASSERT_FALSE(pdf_pages.empty());
        std::optional<QRectF> end_word, start_word;
        for (const auto& page : pdf_pages) {
            // 595.3 by 841.9 pt is A4.
            EXPECT_NEAR(page.width, 595.3, 1.0);  // pt
            EXPECT_NEAR(page.height, 841.9, 1.0);
            for (const auto& w : page.words) {
                if (w.text == QStringLiteral("ENDWORD")) end_word = w.box;
                if (w.text == QStringLiteral("SHORTLINE")) start_word = w.box;
            }
        }
        ASSERT_TRUE(end_word && start_word);
        // stretched, the line's last word would end at the right margin (about 541 pt); at its
        // natural width it follows the first word after one space
        EXPECT_LT(end_word->left() - start_word->right(), 10.0);
        EXPECT_LT(end_word->right(), 300.0);
    }
}

// A teacher's cover may bring a zoom without the percent Word's schema requires (python-docx's
// own template does): the question document and the answer key made from it carry a valid
// one, and every other setting of the cover stays as it was.
TEST_F(ExcelToWord, ACoversZoomIsMadeValidAndItsOtherSettingsKept) {
    struct Case {
        const char* zoom;  // the cover's w:zoom ("" for none)
        json want;         // its attributes in both documents (null: no w:zoom)
    };
    const Case cases[] = {
        {R"(<w:zoom w:val="bestFit"/>)", {{"val", "bestFit"}, {"percent", "100"}}},
        {R"(<w:zoom w:val="fullPage" w:percent=""/>)", {{"val", "fullPage"}, {"percent", "100"}}},
        {R"(<w:zoom w:percent="150"/>)", {{"percent", "150"}}},
        {"", nullptr},
    };
    // the cover: python-docx's template with the zoom of the case and a tab stop of its own
    const QString make = QStringLiteral(R"PY(
import sys, docx
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls, qn
path, zoom = sys.argv[1], sys.argv[2]
d = docx.Document()
s = d.settings.element
s.remove(s.find(qn("w:zoom")))
if zoom:
    s.insert(0, parse_xml(zoom.replace("<w:zoom", "<w:zoom " + nsdecls("w"))))
s.find(qn("w:defaultTabStop")).set(qn("w:val"), "777")
d.add_paragraph("COVER")
d.save(path)
)PY");
    // per document: the zoom's attributes and the settings' children, in order
    const QString read = QStringLiteral(R"PY(
import json, sys, docx
from docx.oxml.ns import qn
out = []
for path in sys.argv[1:]:
    s = docx.Document(path).settings.element
    z = s.find(qn("w:zoom"))
    out.append({"zoom": None if z is None else {k.split("}")[1]: v for k, v in z.attrib.items()},
                "children": [c.tag.split("}")[1] + ("=" + c.get(qn("w:val")) if c.tag == qn("w:defaultTabStop") else "")
                             for c in s]})
print(json.dumps(out))
)PY");
    // applyoption makes the cover the base, and the separate key also writes out_정답지.docx, so both
    // documents are checked.
    pages.options.applyoption = true;
    pages.options.separate_answer_key = 1;
    const json sheets = {{"빈칸추론_Normal", five_rows("빈칸추론", 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        const QString cover = pages.dir.filePath(QStringLiteral("zoom_cover.docx"));
        // The cover is rebuilt for each case with its zoom and a default tab stop of 777.
        const auto made = testing_support::run_python(make, {cover, QString::fromUtf8(c.zoom)});
        ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
        pages.options.book_cover_path = cover;
        run(sheets, {"P1"}, {{"빈칸추론_Normal", true}}, {"빈칸추론"});
        ASSERT_TRUE(result.has_value());
        const QString answers = pages.dir.filePath(QStringLiteral("out_정답지.docx"));
        // got[0] is the cover; got[1] and got[2] are the question document and the answer key.
        const auto r = testing_support::run_python(read, {cover, out, answers});
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        const json got = json::parse(r.out.toStdString());
        ASSERT_EQ(got.size(), 3u);
        for (size_t i = 1; i < 3; ++i) {
            // A zoom without a percent gets 100. An existing percent of 150 is kept and no val is
            // added. A cover without zoom stays without one.
            EXPECT_EQ(got[i]["zoom"], c.want) << i;
            // the cover's settings, in their order (the export's compatibility flag goes into the
            // cover's own w:compat)
            EXPECT_EQ(got[i]["children"], got[0]["children"]) << i;
        }
    }
}

TEST_F(ExcelToWord, WalkHeadingsNumbersAndWarnings) {
    // B in 빈칸추론 and C in 순서 carry error texts ("재출제 중..." counts as one). C is missing from 빈칸추론
    // and B from 순서.
    const json sheets = {{"빈칸추론_Normal", {row("A", kBlank), row("B", "Error: timeout")}},
                         {"순서_Normal", {row("A", "(A) one (B) two\n① (A)-(B)"), row("C", "재출제 중...")}}};
    const ExportCheckboxState all = {{"빈칸추론_Normal", true}, {"실전모의고사 1회", true}, {"순서_Normal", true}};
    // The mock sheet is ticked but missing from the workbook.
    run(sheets, {"A", "B", "C"}, all, {"빈칸추론", "실전모의고사 1회", "순서"});
    ASSERT_TRUE(result.has_value());
    const strings h = headings();
    ASSERT_GE(h.size(), 2u);
    // The missing mock sheet still takes number 2, so 순서 is 3.
    EXPECT_EQ(strings(h.begin(), h.begin() + 2), (strings{"1. 빈칸추론_Normal", "3. 순서_Normal"}));
    const std::vector<ExportWarning> expected = {
        {"빈칸추론_Normal", "B", "출제 오류: Error: timeout"},
        {"빈칸추론_Normal", "C", "지문이 해당 유형에 존재하지 않음"},
        {"순서_Normal", "B", "지문이 해당 유형에 존재하지 않음"},
        {"순서_Normal", "C", "출제 오류: 재출제 중..."},
    };
    EXPECT_EQ(*result, expected);
    EXPECT_TRUE(pages.cap.messages(logging::Level::Error).contains(QStringLiteral("Sheet 실전모의고사 1회 does not exist in the workbook.")));
    EXPECT_TRUE(pages.cap.messages(logging::Level::Error)
                    .contains(QStringLiteral("[에러★] '빈칸추론_Normal' 유형에 'C' 지문이 없음. (추출할 유형과 지문번호를 다시 확인해보세요)")));

    // Tag removal drops the level suffix from headings. The numeric option prints "1." in place of
    // the id "A".
    pages.options.tagremoval_flag = 1;
    pages.options.passage_number_numeric = 1;
    run(sheets, {"A", "B", "C"}, all, {"빈칸추론", "실전모의고사 1회", "순서"});
    EXPECT_EQ(headings().front(), "1. 빈칸추론");
    const strings t = texts();
    EXPECT_TRUE(has(t, "1."));
    EXPECT_FALSE(has(t, "A"));
}

TEST_F(ExcelToWord, PageBreaksLevelsAndSectionBreaks) {
    pages.options.page_break_after_passages_enabled = true;
    pages.options.page_break_after_passages_count = 2;
    run({{"빈칸추론_Normal", five_rows("빈칸추론")}}, {"P1", "P2", "P3", "P4", "P5"}, {{"빈칸추론_Normal", true}}, {"빈칸추론"});
    strings marks;
    for (const auto& t : question_texts())
        if (t == "<PB>" || (t.size() == 2 && t[0] == 'P')) marks.push_back(t);
    // A break follows every second item but not the last one.
    EXPECT_EQ(marks, (strings{"P1", "P2", "<PB>", "P3", "P4", "<PB>", "P5"}));

    // both levels: two sections with their own numbers and a section break between them,
    // also when the Hard sheet is missing
    pages.options.page_break_after_passages_enabled = false;
    run({{"빈칸추론_Normal", five_rows("빈칸추론", 1)}, {"빈칸추론_Hard", five_rows("빈칸추론", 1)}}, {"P1"},
        {{"빈칸추론_Normal", true}, {"빈칸추론_Hard", true}}, {"빈칸추론"});
    const strings h = headings();
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(strings(h.begin(), h.begin() + 2), (strings{"1. 빈칸추론_Normal", "2. 빈칸추론_Hard"}));
    const json b = blocks();
    auto section_end_before = [&](const std::string& heading) {
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i]["kind"] == "p" && b[i]["text"] == heading) return i > 0 && !b[i - 1]["sect"].is_null();
        return false;
    };
    // The Hard heading follows a block that ends a section.
    EXPECT_TRUE(section_end_before("2. 빈칸추론_Hard"));
    // The Hard sheet is ticked but absent.
    run({{"빈칸추론_Normal", five_rows("빈칸추론", 1)}, {"순서_Normal", five_rows("순서", 1)}}, {"P1"},
        {{"빈칸추론_Normal", true}, {"빈칸추론_Hard", true}, {"순서_Normal", true}}, {"빈칸추론", "순서"});
    // Normal's closing break and the row's own: the Hard section that never came stays empty
    const json doc = document();
    // The missing Hard sheet takes no number, so 순서_Normal is second.
    EXPECT_EQ(headings().at(1), "2. 순서_Normal");
    EXPECT_GE(doc["sections"].size(), 3u);
}

TEST_F(ExcelToWord, ColumnChangesOpenSectionsWithoutExtraBreaks) {
    pages.options.two_column = 1;
    pages.options.separate_answer_key = 1;
    // A markdown table as the question cell of the 동반의어 row.
    const json table = "| 영어 | 뜻 | 동의어 | 반의어 |\n|---|---|---|---|\n| happy | 행복한 | glad | sad |";
    run({{"빈칸추론_Normal", five_rows("빈칸추론", 1)}, {"동반의어_Normal", {json::array({"P1", "x", table, "", ""})}},
         {"순서_Normal", five_rows("순서", 1)}},
        {"P1"}, {{"빈칸추론_Normal", true}, {"동반의어_Normal", true}, {"순서_Normal", true}}, {"빈칸추론", "동반의어", "순서"});
    ASSERT_TRUE(result.has_value());
    strings cols;
    const json doc = document();
    for (const json& s : doc["sections"]) cols.push_back(s["cols"][0].get<std::string>());
    // The table row gets a one-column section between the two-column ones, and no other sections
    // are added.
    EXPECT_EQ(cols, (strings{"2", "1", "2"}));
    EXPECT_TRUE(QFile::exists(pages.dir.filePath(QStringLiteral("out_정답지.docx"))));
    EXPECT_TRUE(pages.cap.messages(logging::Level::Info)
                    .contains(QStringLiteral("-------------------\n편집본 추출 완료 (정답지 분리)\n-------------------\n문제 파일: ") +
                              out + QStringLiteral("\n정답지: ") + pages.dir.filePath(QStringLiteral("out_정답지.docx"))));
}

TEST_F(ExcelToWord, TextbookBlockOnceAndNothingToExport) {
    const json sheets = {{"직독직해", {row("P1", "The sun / rose.")}}, {"단어정리", {row("P1", "sun : 해")}},
                         {"빈칸추론_Normal", five_rows("빈칸추론", 1)}};
    // The two textbook sheets share one "본문정리" heading. 빈칸추론 is in the order but not ticked, so it
    // is not exported.
    run(sheets, {"P1"}, {{"직독직해", true}, {"단어정리", true}}, {"직독직해", "빈칸추론", "단어정리"});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(headings(), (strings{"1. 본문정리"}));
    // only textbook material: no answer part, the trailing blanks and the last section break go
    const json doc = document();
    EXPECT_EQ(doc["sections"].size(), 1u);
    const strings t = texts();
    EXPECT_FALSE(has(t, "정답 및 해설"));
    EXPECT_NE(t.back(), "");
    EXPECT_NE(t.back(), "<PB>");

    // nothing ticked in the passage list: every level section skipped, no warnings
    run(sheets, {}, {{"빈칸추론_Normal", true}}, {"빈칸추론"});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->empty());
    EXPECT_TRUE(pages.cap.messages(logging::Level::Info)
                    .contains(QStringLiteral("[스킵] '빈칸추론_Normal' 섹션에 유효한 지문이 없어 섹션을 건너뜁니다.")));
    EXPECT_TRUE(headings().empty());
}

TEST_F(ExcelToWord, AnEmptyAnswerAbandonsTheExport) {
    const json sheets = {{"빈칸추론_Normal", {row("23-03-고2-18", kBlank, "")}},
                         {"커스텀_Normal", {row("23-03-고2-18", "자유 질문", "")}}};
    // Both rows have empty answers. The custom row comes first in the order yet raises nothing;
    // the blank-inference row stops the export.
    ExcelToWordConverter& c = run(sheets, {"23-03-고2-18"}, {{"커스텀_Normal", true}, {"빈칸추론_Normal", true}},
                                  {"커스텀", "빈칸추론"});
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(c.close_export_popup);
    // No document is written, and the popup stays open.
    EXPECT_FALSE(QFile::exists(out));
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0].title, QStringLiteral("오류"));
    EXPECT_EQ(prompts.errors[0].text,
              QStringLiteral("오류: '빈칸추론_Normal' 유형의 '23-03-고2-18' 지문에서 문제 오류가 발견되었습니다.\n(정답이 비어 있음)"));
}

TEST_F(ExcelToWord, AnswersAppendedWithTheirPages) {
    run({{"빈칸추론_Normal", five_rows("빈칸추론", 2)}}, {"P1", "P2"}, {{"빈칸추론_Normal", true}}, {"빈칸추론"});
    ASSERT_TRUE(result.has_value());
    const json b = blocks();
    size_t lines = 0;
    while (lines < b.size() && b[lines]["text"] != "\n\n\n\n\n") ++lines;
    ASSERT_LT(lines + 3, b.size());
    EXPECT_FALSE(b[lines - 1]["sect"].is_null());  // the answer part opens a section
    EXPECT_EQ(b[lines + 1]["text"], "정답 및 해설");
    EXPECT_EQ(b[lines + 1]["jc"], "center");
    // The heading's first run records 20.0 in its fifth field.
    EXPECT_EQ(b[lines + 1]["runs"][0][4], 20.0);
    EXPECT_EQ(b[lines + 2]["page_breaks"], 1);
    bool grids = false;
    for (size_t i = lines; i < b.size(); ++i)
        if (b[i]["kind"] == "p" && b[i]["text"] == "빠른 정답 찾기") {
            grids = true;
            EXPECT_EQ(b[i - 1]["sect"], "oddPage");
        }
    EXPECT_TRUE(grids);
    const json doc = document();
    EXPECT_EQ(doc["sections"].back()["cols"][0], "1");
    // Prints the start type names of the last two sections.
    const auto starts = testing_support::run_python(
        QStringLiteral("import docx,sys\nprint(' '.join(str(s.start_type).split('.')[-1].split(' ')[0] for s in docx.Document(sys.argv[1]).sections[-2:]))"),
        {out});
    EXPECT_EQ(starts.out.trimmed(), "ODD_PAGE ODD_PAGE");
}

TEST_F(ExcelToWord, FailureRoads) {
    const json sheets = {{"빈칸추론_Normal", five_rows("빈칸추론", 1)}};
    // a folder that does not exist: the exact line and no file
    export_test::make_workbook(book, sheets);
    passages.ids = QStringLiteral("P1");
    // The parent folder does not exist, and the export must not create it.
    const QString nowhere = pages.dir.filePath(QStringLiteral("missing/out.docx"));
    ExcelToWordConverter& c = pages.make_converter();
    EXPECT_FALSE(word_export::excel_to_word(c, book, {}, nowhere, {{"빈칸추론_Normal", true}}, {"빈칸추론"}).has_value());
    const QStringList errors = pages.cap.messages(logging::Level::Error);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.back().startsWith(QStringLiteral("Failed to save Word document '") + nowhere + QStringLiteral("': ")));
    EXPECT_FALSE(QDir(pages.dir.filePath(QStringLiteral("missing"))).exists());
    EXPECT_FALSE(c.close_export_popup);

    // an unreadable workbook
    const QString junk = pages.dir.filePath(QStringLiteral("junk.xlsx"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Bytes that are not a workbook must fail at load with the path in the message.
    f.write("not a workbook");
    f.close();
    EXPECT_FALSE(word_export::excel_to_word(pages.make_converter(), junk, {}, out, {}, {}).has_value());
    EXPECT_TRUE(pages.cap.messages(logging::Level::Error).back().startsWith(QStringLiteral("Failed to load workbook '") + junk + QStringLiteral("': ")));
    // no 대기열
    const auto r = testing_support::run_python(QStringLiteral("import openpyxl,sys\nwb=openpyxl.Workbook(); wb.active.title='x'; wb.save(sys.argv[1])"), {junk});
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_FALSE(word_export::excel_to_word(pages.make_converter(), junk, {}, out, {}, {}).has_value());
    EXPECT_EQ(pages.cap.messages(logging::Level::Error).back(), QStringLiteral("Sheet '대기열' does not exist in the workbook."));
    EXPECT_FALSE(QFile::exists(out));
}

// ---- layouts that decide the printed form -----------------------------------------------------

namespace {

class Layouts : public ExcelToWord {
protected:
    // One row of one sheet exported alone (answers in the separate key): the body as read.
    json layout(const std::string& sheet, const std::string& c, const std::string& d = "②",
                const std::string& b = "The passage.") {
        pages.options.separate_answer_key = 1;
        const std::string type = sheet.substr(0, sheet.find('_'));
        run({{sheet, {row("P1", c, d, "풀이", b)}}}, {"P1"}, {{QString::fromStdString(sheet), true}}, {QString::fromStdString(type)});
        EXPECT_TRUE(result.has_value());
        return blocks();
    }
    // Returns the first paragraph with exactly that text, or null.
    static const json* find(const json& body, const std::string& text) {
        for (const json& b : body)
            if (b["kind"] == "p" && b["text"] == text) return &b;
        return nullptr;
    }
};

}  // namespace

TEST_F(Layouts, FiveChoiceContentMatch) {
    QString answer = QStringLiteral("(1) T\n(2) T\n(3) F\n(4) T\n(5) T"), explanation = QStringLiteral("(3) 틀림 (1) 맞음");
    ExcelToWordConverter::convert_naeyongilchi_answer(answer, explanation);
    // One F among five: the answer is its number, ③. Markers in the explanation become circled
    // digits.
    EXPECT_EQ(answer, QStringLiteral("③"));
    EXPECT_EQ(explanation, QStringLiteral("③ 틀림 ① 맞음"));
    answer = QStringLiteral("(1) T\n(2) F\n(3) T\n(4) F\n(5) T");
    ExcelToWordConverter::convert_naeyongilchi_answer(answer, explanation);
    // Three Ts (1, 3, 5): the answer lists them, and the question asks for three matching
    // statements.
    EXPECT_EQ(answer, QStringLiteral("①③⑤"));

    const std::string statements = "(1) A. ❮ T / F ❯\n\n(2) B. ❮ T / F ❯\n(3) C. ❮ T / F ❯\n(4) D. ❮ T / F ❯\n(5) E. ❮ T / F ❯";
    // The five-choice form turns statements into circled choices and drops the T/F marks.
    pages.options.naeyongilchi_question_type = word_export::NaeyongilchiForm::FiveChoices;
    strings t = export_test::body_texts(layout("내용일치_Normal", statements, "(1) T\n(2) T\n(3) F\n(4) T\n(5) T"));
    EXPECT_TRUE(has(t, "다음 중 윗글의 내용과 일치하지 않는 것을 고르시오"));
    // blank statement lines are dropped
    const auto first = std::find(t.begin(), t.end(), "① A.");
    ASSERT_NE(first, t.end());
    // The blank line after (1) is dropped, so ② directly follows ①.
    EXPECT_EQ(*(first + 1), "② B.");
    t = export_test::body_texts(layout("내용일치_Normal", statements, "(1) T\n(2) F\n(3) T\n(4) F\n(5) T"));
    EXPECT_TRUE(has(t, "다음 중 윗글의 내용과 일치하는 것을 3개 고르시오"));
    // The true/false form prints the statements unchanged, with no choice question.
    pages.options.naeyongilchi_question_type = word_export::NaeyongilchiForm::TrueFalse;
    t = export_test::body_texts(layout("내용일치_Normal", statements, "(1) T"));
    EXPECT_TRUE(has(t, "(1) A. ❮ T / F ❯"));
    EXPECT_FALSE(has(t, "다음 중 윗글의 내용과 일치하는 것을 고르시오"));
}

TEST_F(Layouts, IrrelevantSentenceHardLosesBrackets) {
    const std::string c = "First [sentence] here. ① Second.\n윗글에서 전체 흐름과 관계 없는 문장은?";
    const json hard = layout("무관한문장_Hard", c);
    // Both levels print the sentence without brackets; only Normal's formatting is checked.
    EXPECT_TRUE(find(hard, "First sentence here. ① Second."));
    const json normal = layout("무관한문장_Normal", c);
    const json* p = find(normal, "First sentence here. ① Second.");
    ASSERT_TRUE(p);  // rendered: the bracket text bold and underlined
    bool bold = false;
    for (const json& r : (*p)["runs"]) bold = bold || (r[0] == "sentence" && r[1].get<bool>());
    EXPECT_TRUE(bold);
    EXPECT_TRUE(find(normal, "윗글에서 전체 흐름과 관계 없는 문장은?"));
}

TEST_F(Layouts, ConnectiveOptionsInRowsAndTabStops) {
    pages.options.two_column = 1;
    const std::string c = "Body [However] text.\n(1) 빈칸 (A)에 알맞은 것은?\nHowever\nTherefore\nIn addition\nAs a result\n"
                          "(2) 빈칸 (B)에 알맞은 것은?\na\nb\nc\nd\ne";
    const json body = layout("연결어_Normal", c);
    // Four options print two to a row, with one left tab stop at 2160 twips.
    const json* r1 = find(body, "However\tTherefore");
    const json* r2 = find(body, "In addition\tAs a result");
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ((*r1)["tabs"], json::array({json::array({2160, "LEFT"})}));
    const json* five = find(body, "a\tb\tc\td\te");
    ASSERT_TRUE(five);
    EXPECT_EQ((*five)["tabs"].size(), 4u);
    // Five options go on one row with four stops, the last at 8640, four times 2160.
    EXPECT_EQ((*five)["tabs"][3][0], 8640);
    EXPECT_TRUE(find(body, "(2) 빈칸 (B)에 알맞은 것은?"));
}

TEST_F(Layouts, HiddenWordBlanks) {
    const json normal = layout("빈칸암기_Normal", "I ate an [apple] today.", "x");
    // The blanked word is followed by an extra space, so the text reads "apple  today".
    const json* p = find(normal, "I ate an apple  today.");
    ASSERT_TRUE(p);
    const json& runs = (*p)["runs"];
    ASSERT_GE(runs.size(), 5u);
    // Normal shows the first letter in black and whites out "pple" and the space after it, on a
    // white-shaded paragraph.
    EXPECT_EQ(runs[1][0], "a");
    EXPECT_EQ(runs[1][6], "000000");
    EXPECT_EQ(runs[2][0], "pple");
    EXPECT_EQ(runs[2][6], "FFFFFF");
    EXPECT_TRUE(runs[2][3].get<bool>());
    EXPECT_EQ(runs[3][0], " ");
    EXPECT_EQ(runs[3][6], "FFFFFF");
    EXPECT_EQ((*p)["shd"][2], "FFFFFF");
    const json hard = layout("빈칸암기_Hard", "I ate an [apple] today.", "x");
    const json* h = find(hard, "I ate an apple  today.");
    ASSERT_TRUE(h);
    // Hard whites out the whole word.
    EXPECT_EQ((*h)["runs"][1][0], "apple");
    EXPECT_EQ((*h)["runs"][1][6], "FFFFFF");
}

TEST_F(Layouts, SummaryStaysFramedAndWritingLines) {
    // The border flag is off, yet the summary line keeps the boxed style while the passage stays
    // unboxed.
    pages.options.border_flag = 0;
    const std::string c = "윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n"
                          "People (A) when they (B).\n(A) - (B)\n① rest - sleep\n② run - walk";
    const json body = layout("요약_Normal", c);
    const json* summary = find(body, "People (A) when they (B).");
    ASSERT_TRUE(summary);
    EXPECT_EQ((*summary)["style"], "Normal_modified_box");
    // The (A)/(B) header and each choice pair are laid out with tabs.
    EXPECT_TRUE(find(body, "          (A)\t\t       (B)"));
    EXPECT_TRUE(find(body, "① rest\t...\t sleep"));
    const json* passage = find(body, "The passage.");
    ASSERT_TRUE(passage);
    EXPECT_EQ((*passage)["style"], "Normal_modified");

    const std::string w = "다음의 밑줄 친 우리말을 영작하시오. (8단어)\nThe body.\n[보기]\n(1) 하나\n(2) 둘\n(3) 셋";
    for (int two : {0, 1}) {
        SCOPED_TRACE(two);
        pages.options.two_column = two;
        const strings t = export_test::body_texts(layout("영작1_Normal", w, ""));
        for (int i = 1; i <= 3; ++i) EXPECT_TRUE(has(t, "→ (" + std::to_string(i) + ")" + std::string(two ? 45 : 92, '_')));
        EXPECT_TRUE(has(t, "다음의 밑줄 친 우리말을 영작하시오. (8단어)"));
        // two columns: an empty paragraph after each answer line
        const auto at = std::find(t.begin(), t.end(), "→ (1)" + std::string(two ? 45 : 92, '_'));
        ASSERT_NE(at, t.end());
        EXPECT_EQ(*(at + 1), two ? "" : "→ (2)" + std::string(92, '_'));
    }
}
