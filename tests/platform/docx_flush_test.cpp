// The .docx layer's run text as exact XML, and a body written out while it is built
// (Document::flush_finished_body) saving the very bytes of one kept whole.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "docx_helpers.h"
#include "package_oracle_helpers.h"
#include "platform/docx/document.h"
#include "platform/ooxml/package.h"
#include "platform/ooxml/xml.h"

using namespace docx;

namespace {

std::string xml_of(pugi::xml_node n) {
    std::string out;
    ooxml::serialize_node_to(n, [&](std::string_view s) { out.append(s); });
    return out;
}

std::string document_part(const QString& path) { return ooxml::Package::open(path)->read("word/document.xml"); }

}  // namespace

TEST(DocxRunText, WrittenAsExactXml) {
    struct Case {
        QString text;
        std::string xml;
    };
    const QString lone_high = QString(QChar(0xD800)) + u'a';
    const QString lone_low = u'b' + QString(QChar(0xDC00));
    const Case cases[] = {
        {QString(), "<w:r/>"},
        {QStringLiteral("  앞 "), R"(<w:r><w:t xml:space="preserve">  앞 </w:t></w:r>)"},
        {QStringLiteral("a\r\nb\rc\nd\te"),
         "<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br/><w:t>d</w:t><w:tab/><w:t>e</w:t></w:r>"},
        {QStringLiteral("\r\n\r\n\t"), "<w:r><w:br/><w:br/><w:tab/></w:r>"},
        {QStringLiteral("끝\r"), "<w:r><w:t>끝</w:t><w:br/></w:r>"},
        // characters XML cannot hold are left out; a blank next to a break is kept
        {QStringLiteral("x\x01\x0by \n z") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0) + u'!',
         R"(<w:r><w:t xml:space="preserve">xy </w:t><w:br/><w:t xml:space="preserve"> z!</w:t></w:r>)"},
        // a pair of surrogates is one character, a lone half the replacement character
        {QString::fromUcs4(U"😀한"), "<w:r><w:t>\xF0\x9F\x98\x80\xED\x95\x9C</w:t></w:r>"},
        {lone_high + lone_low, "<w:r><w:t>\xEF\xBF\xBD" "ab\xEF\xBF\xBD</w:t></w:r>"},
        {QStringLiteral("\u3000넓은 공백"), "<w:r><w:t xml:space=\"preserve\">\xE3\x80\x80넓은 공백</w:t></w:r>"},
        {QStringLiteral("<&>\"'"), "<w:r><w:t>&lt;&amp;&gt;\"'</w:t></w:r>"},
    };
    auto doc = Document::create();
    Paragraph p = doc->body().add_paragraph();
    for (const Case& c : cases) {
        docx::Run r = p.add_run();
        r.add_text(c.text);
        EXPECT_EQ(xml_of(r.node()), c.xml) << c.text.toStdString();
    }
}

namespace {

// A document built front to back, as an export builds one; `checkpoint` is called between
// its pieces (where an export lets finished content go).
void build_in_pieces(Document& doc, const std::function<void()>& checkpoint) {
    docx_test::build_feature_document(doc);
    checkpoint();
    Body body = doc.body();
    const QByteArray png = docx_test::make_png(20, 10);
    for (int i = 0; i < 30; ++i) {
        Paragraph p = body.add_paragraph(QStringLiteral("%1. 문제 \r원문 그대로").arg(i), QStringLiteral("Normal_modified"));
        p.add_run(QStringLiteral(" 굵게")).set_bold(true);
        if (i % 7 == 0) p.add_run().add_picture(png, kEmuPerInch / 2);
        if (i % 5 == 0) body.add_table(2, 3, 900).cell(1, 2).first_paragraph().add_run(QStringLiteral("칸 %1").arg(i));
        body.add_paragraph();  // a blank after each passage
        if (i % 10 == 9) doc.add_section(SectionStart::NewPage);
        if (i % 3 == 0) checkpoint();
    }
    // trailing blank paragraphs and a table after the last text
    body.add_paragraph(QStringLiteral("마지막 글"));
    body.add_table(1, 1, 500);
    body.add_paragraph(QStringLiteral("   "));
    body.add_paragraph();
    checkpoint();
}

}  // namespace

TEST(DocxFlush, WrittenOutBodySavesTheSameBytes) {
    QTemporaryDir dir;
    auto whole = Document::create();
    build_in_pieces(*whole, [] {});
    auto flushed = Document::create();
    int flushes = 0;
    build_in_pieces(*flushed, [&] {
        flushed->flush_finished_body();
        ++flushes;
    });
    ASSERT_GT(flushes, 5);

    // what the export looks at after a flush is all still there
    EXPECT_LT(flushed->body().items().size(), whole->body().items().size() / 4);
    EXPECT_EQ(flushed->sections().size(), whole->sections().size());
    EXPECT_EQ(flushed->body().last_paragraph().node().first_child().type(),
              whole->body().last_paragraph().node().first_child().type());
    EXPECT_TRUE(flushed->body().last_paragraph().is_blank());
    EXPECT_FALSE(flushed->body().paragraphs().empty());

    EXPECT_EQ(flushed->part_bytes("word/document.xml"), whole->part_bytes("word/document.xml"));
    const QString a = dir.filePath("whole.docx"), b = dir.filePath("flushed.docx");
    whole->save(a);
    flushed->save(b);
    EXPECT_EQ(document_part(b), document_part(a));
    EXPECT_EQ(package_oracle::zip_view(b)["word/document.xml"]["text"], document_part(a));

    // more content after a save, another flush, the last section break joined, pictures
    // numbered on from the written ones; saved again
    for (Document* doc : {whole.get(), flushed.get()}) {
        doc->body().add_paragraph(QStringLiteral("저장 뒤")).add_run().add_picture(docx_test::make_png(8, 8), kEmuPerInch);
        if (doc == flushed.get()) doc->flush_finished_body();
        EXPECT_TRUE(doc->remove_last_section_break());
        doc->body().add_paragraph(QStringLiteral("끝"));
        doc->save(doc == whole.get() ? a : b);
    }
    EXPECT_EQ(document_part(b), document_part(a));
    EXPECT_NE(document_part(a).find("<wp:docPr id=\"7\""), std::string::npos);

    // python-docx reads the written-out document as the whole one
    const nlohmann::json read_a = docx_test::oracle({QStringLiteral("read"), a});
    EXPECT_EQ(docx_test::oracle({QStringLiteral("read"), b}), read_a);
}

TEST(DocxFlush, NothingGoesWithoutAParagraphOfText) {
    auto doc = Document::create();
    doc->body().add_table(1, 1, 500);
    doc->body().add_paragraph(QStringLiteral("  "));
    const QByteArray before = doc->part_bytes("word/document.xml");
    doc->flush_finished_body();
    EXPECT_EQ(doc->body().items().size(), 3u);  // the blank package's paragraph, the table, the blank
    EXPECT_EQ(doc->part_bytes("word/document.xml"), before);
}
