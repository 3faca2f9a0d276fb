/*
 * Shared helpers for the .docx tests. They run a python3 reference reader and parse its JSON, read
 * files, make PNGs with QImage, delegate LibreOffice conversion to package_oracle, and read PDF
 * text and word boxes with poppler. Another helper fills a document with styles, formatted runs, a
 * table, a picture, breaks and three sections. On failure the helpers record a non-fatal gtest
 * failure and return an empty value, so the calling test runs on and its own comparisons fail
 * against that empty result.
 */
#include "docx_helpers.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <poppler-qt6.h>

#include "package_oracle_helpers.h"
#include "support/test_support.h"

namespace docx_test {

// Runs fixtures/docx_oracle.py with the given arguments. A non-zero exit is reported with stderr.
// A failed run or blank stdout gives a null JSON value instead of reaching parse, which throws on
// input that is not JSON.
nlohmann::json oracle(const QStringList& args) {
    auto r = testing_support::run_process(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QDir(testing_support::fixtures_dir()).filePath(QStringLiteral("docx_oracle.py"))} + args);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    if (r.exit_code != 0 || r.out.trimmed().isEmpty()) return nlohmann::json();
    return nlohmann::json::parse(r.out.toStdString());
}

// A missing or unreadable file yields an empty array, not a test failure; callers see it as a byte
// mismatch.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Each pixel gets the same colour, and the PNG is encoded into memory through QBuffer rather than
// a file.
QByteArray make_png(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 160));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

QString soffice_convert(const QString& input, const QString& out_dir, const QString& format) {
    // The output name replaces only the last suffix: for input /t/a.b.docx and "pdf", the path is
    // out_dir/a.b.pdf.
    const QString out = QDir(out_dir).filePath(QFileInfo(input).completeBaseName() + u'.' + format);
    if (!package_oracle::soffice_convert(input, out_dir, format)) return {};
    EXPECT_TRUE(QFileInfo::exists(out)) << "soffice wrote no " << out.toStdString();
    // Gives an empty string both when the conversion reports failure and when the expected file is
    // missing.
    return QFileInfo::exists(out) ? out : QString();
}

// For each page, it collects the size in points, the whole text (an empty QRectF asks poppler for
// the full page) and every word with its box. A file that cannot be loaded, or is locked, gives an
// empty vector.
std::vector<PdfPage> read_pdf(const QString& path) {
    std::vector<PdfPage> pages;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked()) {
        ADD_FAILURE() << "poppler cannot read " << path.toStdString();
        return pages;
    }
    for (int i = 0; i < doc->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        PdfPage p;
        p.width = page->pageSizeF().width();
        p.height = page->pageSizeF().height();
        p.text = page->text(QRectF());
        for (auto& box : page->textList()) p.words.push_back({box->text(), box->boundingBox()});
        pages.push_back(std::move(p));
    }
    return pages;
}

void build_feature_document(docx::Document& doc) {
    using namespace docx;
    // Styles are changed and added before any body paragraph names them. Heading_ans is based on
    // Heading 2, and Normal_modified on Normal.
    Styles styles = doc.styles();
    Style h1 = styles.get(QStringLiteral("Heading 1"));
    h1.set_font(QStringLiteral("나눔고딕"));
    h1.set_size(16);
    h1.set_color(QStringLiteral("#1F3864"));
    h1.set_bold(true);
    h1.paragraph_format().set_line_spacing(1.2);
    h1.paragraph_format().set_alignment(Alignment::Justify);
    h1.paragraph_format().set_space_before(0);
    h1.paragraph_format().set_space_after(0);
    Style normal = styles.get(QStringLiteral("Normal"));
    normal.set_font(QStringLiteral("나눔고딕"));
    normal.set_size(8);
    Style ans = styles.add_paragraph_style(QStringLiteral("Heading_ans"), QStringLiteral("Heading 2"));
    ans.set_font(QStringLiteral("나눔고딕"));
    ans.set_size(13);
    ans.set_color(QStringLiteral("C00000"));
    Style body_style = styles.add_paragraph_style(QStringLiteral("Normal_modified"), QStringLiteral("Normal"));
    body_style.set_font(QStringLiteral("나눔명조"));
    body_style.set_size(10.5);
    body_style.set_color(QStringLiteral("333333"));
    body_style.paragraph_format().set_line_spacing(1.6);

    std::vector<Section> sections = doc.sections();
    Section first = sections.front();
    first.set_margins(twips_from_cm(2.0), twips_from_cm(2.0), twips_from_cm(1.27), twips_from_cm(1.27));
    Footer footer = first.footer();
    Paragraph fp = footer.paragraphs().front();
    fp.remove_content();
    fp.set_alignment(Alignment::Center);
    fp.add_simple_field(QStringLiteral(" PAGE "), QStringLiteral("1")).set_size(10);
    for (int i = 0; i < 3; ++i) doc.settings().set_mirror_margins(true);

    Body body = doc.body();
    // Removing it makes kTitle the first body paragraph.
    body.last_paragraph().remove();  // the blank package's empty paragraph
    body.add_paragraph(kTitle, QStringLiteral("Heading 1"));
    body.add_paragraph(QStringLiteral("정답 Heading"), QStringLiteral("Heading_ans"));

    Paragraph p = body.add_paragraph({}, QStringLiteral("Normal_modified"));
    p.set_alignment(Alignment::Justify);
    p.set_space_before(0);
    p.set_space_after(6);
    p.set_line_spacing(1.5);
    p.set_indent_left(360);
    p.set_indent_right(180);
    p.add_left_tab_stop(2880);
    // The tab stops are added out of order: 2 inches before 1 inch, in twips.
    p.add_left_tab_stop(1440);
    for (BorderSide s : {BorderSide::Top, BorderSide::Left, BorderSide::Bottom, BorderSide::Right})
        p.set_border(s, Border{QStringLiteral("single"), 5, 6, QStringLiteral("000000")});
    Run bold = p.add_run(QStringLiteral(" 굵은 밑줄 "));
    bold.set_font(QStringLiteral("나눔고딕"));
    bold.set_bold(true);
    bold.set_underline(QStringLiteral("single"), QStringLiteral("FF0000"));
    Run it = p.add_run(QStringLiteral("기울임 italic"));
    it.set_italic(true);
    it.set_size(11);
    it.set_color(QStringLiteral("0000FF"));
    it.set_shading(QStringLiteral("FFFF00"));

    Paragraph lines = body.add_paragraph();
    // Line break and tab inside one run; the layer writes them as w:br and w:tab between text
    // pieces.
    lines.add_run(QStringLiteral("첫 줄\n둘째 줄\t탭 뒤"));

    Table t = body.add_table(4, 4, 2000);
    // Column 0 is narrowed to 1500 after every column was created at 2000.
    t.set_column_width(0, 1500);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            Cell cell = t.cell(r, c);
            cell.first_paragraph().add_run(QStringLiteral("칸%1-%2").arg(r).arg(c));
            for (BorderSide s : {BorderSide::Top, BorderSide::Left, BorderSide::Bottom, BorderSide::Right,
                                 BorderSide::InsideH, BorderSide::InsideV})
                cell.set_border(s, Border{QStringLiteral("single"), 5, 0, QStringLiteral("auto")});
            cell.set_margins(2, 5.5, 2, 5.5);
            if (r == 0) cell.set_shading(QStringLiteral("D9D9D9"));
            cell.set_vertical_alignment(VerticalAlignment::Center);
        }

    // 300 by 150 pixels, placed 2 inches wide in EMUs.
    body.add_paragraph().add_run().add_picture(make_png(300, 150), 2 * kEmuPerInch);
    // The break before kSecondPage puts that text at the top of page two.
    body.add_page_break();
    body.add_paragraph(kSecondPage);

    Section two = doc.add_section(SectionStart::NewPage);
    two.set_columns(2, true, twips_from_cm(1.0));
    body.add_paragraph(kLeftColumn);
    Paragraph right = body.add_paragraph();
    Run r = right.add_run();
    // The column break starts kRightColumn in the second column, after kLeftColumn.
    r.add_break(BreakType::Column);
    r.add_text(kRightColumn);

    // The odd-page section goes back to one column for kOddStart.
    Section three = doc.add_section(SectionStart::OddPage);
    three.set_columns(1);
    body.add_paragraph(kOddStart);
}

}  // namespace docx_test
