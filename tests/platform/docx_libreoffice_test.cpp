// Our documents through LibreOffice (headless, to PDF read by poppler-qt6), and documents
// made by python-docx and by LibreOffice opened as the base of ours.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "docx_helpers.h"
#include "package_oracle_helpers.h"
#include "platform/docx/document.h"

using namespace docx;
using namespace docx_test;
using nlohmann::json;

namespace {

const PdfWord* find_word(const PdfPage& page, const QString& text) {
    for (const PdfWord& w : page.words)
        if (w.text == text) return &w;
    return nullptr;
}

// The page-number footer: a word holding only the number in the lowest tenth of the page.
bool has_page_number(const PdfPage& page, int number) {
    for (const PdfWord& w : page.words)
        if (w.text == QString::number(number) && w.box.top() > page.height * 0.9) return true;
    return false;
}

// Appends new paragraphs, a table and a section to an opened document and saves it.
void append_new_content(Document& doc) {
    Body body = doc.body();
    body.add_paragraph(QStringLiteral("NEWPARA 새 문단"));
    Table t = body.add_table(2, 3, 1500);
    t.cell(1, 2).first_paragraph().add_run(QStringLiteral("새 표"));
    doc.add_section(SectionStart::NewPage).set_columns(2, true, 567);
    body.add_paragraph(QStringLiteral("NEWSECTION 새 구역"));
}

std::vector<std::string> paragraph_texts(const json& seen) {
    std::vector<std::string> out;
    for (const json& item : seen["body"])
        if (item["kind"] == "p" && !QString::fromStdString(item["text"]).trimmed().isEmpty()) out.push_back(item["text"]);
    return out;
}

// Entries of `before` that must come back unchanged in `after`, stored bytes and local
// header alike: all but the parts a document with appended content rewrites.
void expect_untouched_entries_identical(const QString& before, const QString& after) {
    json a = package_oracle::zip_view(before);
    json b = package_oracle::zip_view(after);
    ASSERT_TRUE(a.is_object() && b.is_object());
    int compared = 0;
    for (auto& [name, entry] : a.items()) {
        if (name == "word/document.xml" || name == "word/_rels/document.xml.rels" || name == "[Content_Types].xml")
            continue;
        ASSERT_TRUE(b.contains(name)) << name;
        EXPECT_EQ(b[name]["raw"], entry["raw"]) << name;
        ++compared;
    }
    EXPECT_GE(compared, 5);
}

}  // namespace

TEST(DocxLibreOffice, FeatureDocumentPagesColumnsAndKoreanText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("features.docx");
    {
        auto doc = Document::create();
        build_feature_document(*doc);
        doc->save(path);
    }
    const QString pdf = soffice_convert(path, dir.path(), "pdf");
    ASSERT_FALSE(pdf.isEmpty());
    std::vector<PdfPage> pages = read_pdf(pdf);
    // 1: title, table, picture; page break; 2: second page; new section, 3: two columns;
    // the odd-page section skips page 4 (LibreOffice leaves that empty page out of the PDF)
    // and starts on page 5
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(pages[0].text.contains(QStringLiteral("문제지 제목"))) << pages[0].text.toStdString();
    EXPECT_TRUE(pages[0].text.contains(QStringLiteral("2-3")));
    EXPECT_FALSE(pages[0].text.contains(QStringLiteral("SECONDPAGE")));
    EXPECT_TRUE(pages[1].text.contains(QStringLiteral("SECONDPAGE")));
    EXPECT_TRUE(has_page_number(pages[0], 1));
    EXPECT_TRUE(has_page_number(pages[1], 2));

    const PdfWord* left = find_word(pages[2], kLeftColumn);
    const PdfWord* right = find_word(pages[2], kRightColumn);
    ASSERT_TRUE(left && right) << pages[2].text.toStdString();
    EXPECT_LT(left->box.right(), pages[2].width / 2);
    EXPECT_GT(right->box.left(), pages[2].width / 2);
    EXPECT_NEAR(left->box.top(), right->box.top(), 5.0);  // side by side, not one under the other

    EXPECT_TRUE(has_page_number(pages[2], 3));
    EXPECT_TRUE(pages[3].text.contains(QStringLiteral("ODDSTART")));
    EXPECT_TRUE(pages[3].text.contains(QStringLiteral("홀수")));
    EXPECT_TRUE(has_page_number(pages[3], 5)) << pages[3].text.toStdString();
}

TEST(DocxLibreOffice, PythonDocxCoverTakesAppendedContent) {
    QTemporaryDir dir;
    const QString png = dir.filePath("logo.png");
    {
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(make_png(64, 32));
    }
    const QString cover = dir.filePath("cover.docx");
    oracle({"cover", cover, png});
    const QString out = dir.filePath("built.docx");
    {
        auto doc = Document::open(cover);
        append_new_content(*doc);
        doc->save(out);
    }
    json seen = oracle({"read", out});
    ASSERT_TRUE(seen.is_object());
    EXPECT_EQ(paragraph_texts(seen),
              (std::vector<std::string>{"2025 학교이름 ㅇ학년 ㅇ학기", "ㅇㅇ고사 내신대비", "ㅇ주차 숙제", "표지 끝",
                                        "둘째 쪽", "NEWPARA 새 문단", "NEWSECTION 새 구역"}));
    ASSERT_EQ(seen["sections"].size(), 2u);
    EXPECT_EQ(seen["sections"][1]["cols"], "2");
    EXPECT_EQ(seen["inline_shapes"].size(), 1u);
    expect_untouched_entries_identical(cover, out);

    // the cover's first page, and its placeholders replaced as one run each
    const QString first_page = dir.filePath("first_page.docx");
    {
        auto doc = Document::open(cover);
        bool cut = false;
        for (BlockItem item : doc->body().items()) {
            if (!cut && item.is_paragraph() && item.paragraph().has_page_break()) cut = true;
            if (cut) item.remove();
        }
        for (Paragraph p : doc->body().paragraphs()) {
            if (p.style_name() == "Examtype" && p.text().contains(QStringLiteral("ㅇㅇ고사 내신대비")))
                p.set_text(p.text().replace(QStringLiteral("ㅇㅇ고사 내신대비"), QStringLiteral("기말고사 대비")));
        }
        doc->save(first_page);
    }
    seen = oracle({"read", first_page});
    EXPECT_EQ(paragraph_texts(seen), (std::vector<std::string>{"2025 학교이름 ㅇ학년 ㅇ학기", "기말고사 대비",
                                                                "ㅇ주차 숙제", "표지 끝"}));
    for (const json& item : seen["body"])
        if (item["kind"] == "p" && item["style"] == "Examtype") {
            ASSERT_EQ(item["runs"].size(), 1u);
            EXPECT_EQ(item["runs"][0]["bold"], nullptr);
        }

    std::vector<PdfPage> pages = read_pdf(soffice_convert(out, dir.path(), "pdf"));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[2].text.contains(QStringLiteral("NEWSECTION")));
    pages = read_pdf(soffice_convert(first_page, dir.path(), "pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].text.contains(QStringLiteral("기말고사")));
    EXPECT_TRUE(pages[0].text.contains(QStringLiteral("표지 머리글")));  // the cover's header
}

TEST(DocxLibreOffice, DocumentResavedByLibreOfficeTakesAppendedContent) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("ours"));
    QDir().mkpath(dir.filePath("lo"));
    const QString ours = dir.filePath("ours/resaved.docx");
    {
        auto doc = Document::create();
        build_feature_document(*doc);
        doc->save(ours);
    }
    const QString resaved = soffice_convert(ours, dir.filePath("lo"), "docx");
    ASSERT_FALSE(resaved.isEmpty());
    const QString out = dir.filePath("appended.docx");
    {
        auto doc = Document::open(resaved);
        EXPECT_EQ(doc->sections().size(), 3u);
        append_new_content(*doc);
        doc->save(out);
    }
    json seen = oracle({"read", out});
    ASSERT_TRUE(seen.is_object());
    std::vector<std::string> texts = paragraph_texts(seen);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), kTitle.toStdString());
    EXPECT_EQ(texts[texts.size() - 2], "NEWPARA 새 문단");
    EXPECT_EQ(texts.back(), "NEWSECTION 새 구역");
    EXPECT_EQ(seen["sections"].size(), 4u);
    expect_untouched_entries_identical(resaved, out);

    const QString pdf = soffice_convert(out, dir.path(), "pdf");
    ASSERT_FALSE(pdf.isEmpty());
    std::vector<PdfPage> pages = read_pdf(pdf);
    // the new paragraph and table follow the last section's text; the new section opens a page
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_TRUE(pages[3].text.contains(QStringLiteral("ODDSTART")));
    EXPECT_TRUE(pages[3].text.contains(QStringLiteral("NEWPARA")));
    EXPECT_TRUE(pages[4].text.contains(QStringLiteral("NEWSECTION")));
}
