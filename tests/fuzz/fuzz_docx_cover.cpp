// The .docx reader on any file, as an export takes a book cover: open it, read what the
// converter reads (the body's paragraphs, runs and tables, the sections and their footers,
// the styles), end the cover with a page break, add a styled paragraph and a section, set
// margins, save, and open what was saved. Every failure is a docx::Error; what opened
// saves and reads back with the added paragraph.
#include <cstdlib>

#include "fuzz_common.h"
#include "platform/docx/document.h"

namespace {

void read_container(const docx::BlockContainer& c, int depth = 0) {
    for (const docx::BlockItem& item : c.items()) {
        if (item.is_paragraph()) {
            const docx::Paragraph p = item.paragraph();
            (void)p.text();
            (void)p.style_name();
            (void)p.is_blank();
            (void)p.has_page_break();
            (void)p.alignment();
            for (const docx::Run& r : p.runs()) {
                (void)r.text();
                (void)r.bold();
                (void)r.size();
                (void)r.font_east_asia();
            }
        } else if (item.is_table() && depth < 4) {
            const docx::Table t = item.table();
            (void)t.column_widths();
            const int rows = std::min(t.row_count(), 8), columns = std::min(t.column_count(), 8);
            for (int r = 0; r < rows; ++r)
                for (int col = 0; col < columns; ++col) {
                    try {
                        read_container(t.cell(r, col), depth + 1);
                    } catch (const docx::Error&) {  // a row shorter than the grid
                    }
                }
        }
    }
}

void read_document(docx::Document& doc) {
    read_container(doc.body());
    for (docx::Section s : doc.sections()) {
        (void)s.start();
        (void)s.page_width();
        (void)s.margin(docx::BorderSide::Top);
        (void)s.column_count();
        (void)s.column_space();
        (void)s.footer_linked_to_previous();
    }
    for (const docx::Style& s : doc.styles().all()) {
        (void)s.name();
        (void)s.based_on();
        (void)s.paragraph_format().line_spacing();
    }
    (void)doc.settings().mirror_margins();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::scratch_file("cover.docx");
    fuzz::write_file(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QString marker = QStringLiteral("표지 뒤 첫 문단");
    try {
        auto doc = docx::Document::open(path);
        read_document(*doc);
        // the cover's road: blank paragraphs at its end go, a page break ends it
        for (int i = 0; i < 4; ++i) {
            docx::Paragraph last = doc->body().last_paragraph();
            if (!last.valid() || !last.is_blank() || last.has_page_break()) break;
            last.remove();
        }
        doc->body().add_page_break();
        docx::Style style = doc->styles().add_paragraph_style(QStringLiteral("Fuzz Heading"));
        style.set_size(14);
        doc->body().add_paragraph(marker, QStringLiteral("Fuzz Heading")).add_run(QStringLiteral(" run")).set_bold(true);
        std::vector<docx::Section> sections = doc->sections();
        if (!sections.empty()) sections.front().set_margins(1134, 1134, 1134, 1134);
        doc->settings().set_mirror_margins(true);
        doc->settings().complete_zoom();
        docx::Section added = doc->add_section(docx::SectionStart::NewPage);
        added.set_columns(2, true, 720);
        added.footer().add_paragraph(QStringLiteral("쪽"));
        const QString out = fuzz::scratch_file("out.docx");
        doc->save(out);
        auto again = docx::Document::open(out);
        read_document(*again);
        bool found = false;
        for (const docx::Paragraph& p : again->body().paragraphs()) found = found || p.text() == marker + QStringLiteral(" run");
        if (!found) std::abort();
    } catch (const docx::Error&) {
    }
    return 0;
}
