// The converter's options, cover lookup, styles, page setup and section predicates.
#include "word_export/converter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log.h"

namespace word_export {

namespace {

const QString kDefaultFont = QStringLiteral("나눔고딕");
const QString kDefaultCover = QStringLiteral("default_bookcover01.docx");

// Font sizes go into the file as whole half-points; a remainder below half a point is dropped.
double half_points(double points) { return std::trunc(points * 2) / 2; }

}  // namespace

// ---- cover lookup ---------------------------------------------------------------------------

QString bookcovers_dir_under(const QString& base_path) {
    // Builds base_path/assets/bookcovers by joining paths only; nothing here checks that the
    // folder exists.
    return QDir(QDir(base_path).filePath(QStringLiteral("assets"))).filePath(QStringLiteral("bookcovers"));
}

// Makes two passes over the folder's .docx files, sorted by name. With "a.docx" and "01_a.docx"
// both present, target "a.docx" returns "a.docx". With only "01_a.docx" and "02_a.docx", name
// order picks "01_a.docx".
std::optional<QString> find_book_cover(const QString& bookcovers_dir, const QString& target) {
    const QDir dir(bookcovers_dir);
    // An empty target, or a path that is not a directory, returns none before any listing.
    if (target.isEmpty() || !QFileInfo(bookcovers_dir).isDir()) return std::nullopt;
    const QStringList names = dir.entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name);
    for (const QString& n : names)
        if (n == target) return dir.filePath(n);
    for (const QString& n : names) {
        // indexOf finds the first underscore, so "01_x_a.docx" splits into "01" and "x_a.docx" and
        // matches only target "x_a.docx".
        const qsizetype cut = n.indexOf(u'_');
        // cut <= 0 rejects a name with no underscore (-1) or one starting with "_" (0), so the
        // prefix always has at least one character.
        if (cut <= 0 || n.mid(cut + 1) != target) continue;
        bool digits = true;
        // Only ASCII 0 to 9 count, so any other character in the prefix rejects the name.
        for (QChar c : n.left(cut)) digits = digits && c >= u'0' && c <= u'9';
        if (digits) return dir.filePath(n);
    }
    return std::nullopt;
}

std::optional<QString> ExcelToWordConverter::_find_book_cover_by_basename(const QString& target_file_name) const {
    return find_book_cover(bookcovers_dir_under(base_path), target_file_name);
}

// ---- constructor ------------------------------------------------------------------------------

ExcelToWordConverter::ExcelToWordConverter(const LayoutOptions& layout, const ExportContext& context)
    : LayoutOptions(layout),
      base_path(context.base_path),
      app_logger(context.app_logger ? context.app_logger : &logging::get(QStringLiteral("app"))),
      global_text_input_to_extract(context.global_text_input_to_extract),
      applyoption(context.applyoption),
      base_url(context.base_url),
      nlp(context.nlp),
      user_token(context.user_token) {
    // Only an empty path is replaced; a non-empty path is kept even if no file is there. When the
    // lookup finds nothing, the default name under the cover folder is used, whether or not it
    // exists.
    if (book_cover_path.isEmpty()) {
        auto found = _find_book_cover_by_basename(kDefaultCover);
        book_cover_path = found ? *found : QDir(bookcovers_dir_under(base_path)).filePath(kDefaultCover);
    }
}

// ---- styles -------------------------------------------------------------------------------------

void ExcelToWordConverter::define_styles(docx::Document& doc) const {
    using docx::Alignment;
    // All three base styles are checked before anything changes, so a document that fails is left
    // unstyled rather than half-styled.
    docx::Styles styles = doc.styles();
    for (const char* needed : {"Heading 1", "Normal", "Heading 2"})
        if (!styles.find(QString::fromUtf8(needed)))
            throw ConverterError(QStringLiteral("문서에 '%1' 스타일이 없어 서식을 정의할 수 없습니다.").arg(QString::fromUtf8(needed)));
    const QStringList added = {QStringLiteral("Heading_ans"),        QStringLiteral("Heading_num"),
                               QStringLiteral("Normal_modified"),    QStringLiteral("Normal_modified_box"),
                               QStringLiteral("Normal_code_block"),  QStringLiteral("Normal_left"),
                               QStringLiteral("Normal_right"),       QStringLiteral("Normal_exp")};
    // This check also runs before any style is touched, so a cover already holding one of these
    // names is refused unchanged.
    for (const QString& name : added)
        if (styles.find(name))
            throw ConverterError(QStringLiteral("문서에 '%1' 스타일이 이미 있습니다. 내보낸 문서로 만든 표지는 쓸 수 없습니다.").arg(name));

    struct Spec {
        QString font;
        double size;
        std::optional<QString> color;
        bool bold;
        double line;
        std::optional<Alignment> align;
    };
    // Every style gets zero space before and after. Colour and alignment are set only when given,
    // so Heading_num keeps the alignment of its base style and Normal keeps its colour.
    auto apply = [](docx::Style s, const Spec& spec) {
        s.set_font(spec.font);
        // Worked example: 10.7 pt becomes 21.4 half-points, truncated to 21, so 10.5 pt is
        // written.
        s.set_size(half_points(spec.size));
        if (spec.color) s.set_color(*spec.color);
        if (spec.bold) s.set_bold(true);
        docx::ParagraphFormat pf = s.paragraph_format();
        pf.set_space_before(0);
        pf.set_space_after(0);
        pf.set_line_spacing(spec.line);
        if (spec.align) pf.set_alignment(*spec.align);
    };
    try {
        // Heading 1 and Heading_ans share this spec: bold, justified, in the title font and
        // heading size and colour.
        const Spec title{selected_font_for_title, size_heading, color_heading.hex(), true, 1.2, Alignment::Justify};
        apply(styles.get(QStringLiteral("Heading 1")), title);
        apply(styles.add_paragraph_style(QStringLiteral("Heading_ans"), QStringLiteral("Heading 2")), title);
        apply(styles.add_paragraph_style(QStringLiteral("Heading_num"), QStringLiteral("Heading 2")),
              {selected_font_for_num, size_num, color_num.hex(), true, 1.2, std::nullopt});
        // Normal is fixed at 8 pt in kDefaultFont whatever the layout says; each body style based
        // on it overrides font, size, colour and spacing.
        apply(styles.get(QStringLiteral("Normal")), {kDefaultFont, 8, std::nullopt, false, 1.2, Alignment::Justify});
        auto body = [&](const QString& name, double size, Alignment a) {
            apply(styles.add_paragraph_style(name, QStringLiteral("Normal")),
                  {selected_font_for_text, size, color_text.hex(), false, line_text, a});
        };
        body(QStringLiteral("Normal_modified"), size_text, Alignment::Justify);
        body(QStringLiteral("Normal_modified_box"), size_text, Alignment::Justify);
        body(QStringLiteral("Normal_code_block"), size_text, Alignment::Left);
        body(QStringLiteral("Normal_left"), size_text, Alignment::Left);
        // One point below body text; for example, size_text 10 gives 9 pt before halving.
        body(QStringLiteral("Normal_right"), size_text - 1, Alignment::Right);
        apply(styles.add_paragraph_style(QStringLiteral("Normal_exp"), QStringLiteral("Normal")),
              {selected_font_for_exp, size_exp, color_exp.hex(), false, line_exp, Alignment::Left});
        // The body styles are justified and a question part is one paragraph with manual line
        // breaks: without this setting Word and LibreOffice stretch each line before a break
        // letter by letter across the page.
        doc.settings().set_do_not_expand_shift_return(true);
        // a cover's settings may hold a zoom Word's schema rejects
        doc.settings().complete_zoom();
    } catch (const docx::Error& e) {
        // Wrapping docx errors means callers only ever see ConverterError from this method.
        throw ConverterError(QStringLiteral("문서 서식을 정의할 수 없습니다: ") + e.message());
    }
}

// The "#" is optional: "#1A2B3C" and "1a2b3c" both give (26, 43, 60).
std::tuple<int, int, int> ExcelToWordConverter::hex_to_rgb(const QString& color) {
    // Allocated once on first call and never deleted, so the static outlives every caller,
    // including calls during program exit.
    static const auto& hex = *new QRegularExpression(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    if (!hex.match(color).hasMatch()) throw ConverterError(QStringLiteral("색상 값이 올바르지 않습니다: ") + color);
    const QString h = color.startsWith(u'#') ? color.mid(1) : color;
    // The pattern has already ensured six hex digits, so each two-digit base-16 parse gives 0 to
    // 255.
    return {h.mid(0, 2).toInt(nullptr, 16), h.mid(2, 2).toInt(nullptr, 16), h.mid(4, 2).toInt(nullptr, 16)};
}

// 567 is about 1440 twips per inch divided by 2.54. For example, 2.54 cm gives 1440.18, cut to
// 1440, and -1.5 cm gives -850.5, cut to -850.
int ExcelToWordConverter::cm_to_twips(double cm) {
    const double twips = std::trunc(cm * 567.0);
    // far beyond any page (about 30 m); the file could not hold it
    if (!std::isfinite(twips) || std::fabs(twips) > 1.0e6)
        throw ConverterError(QStringLiteral("여백 값이 너무 큽니다: %1 cm").arg(cm));
    // The 1e6 bound keeps this cast within int range.
    return static_cast<int>(twips);
}

// ---- page setup ------------------------------------------------------------------------------------

void ExcelToWordConverter::set_a4(docx::Section section) { section.set_page_size(cm_to_twips(21.0), cm_to_twips(29.7)); }

// Margins go in as top, bottom, left, right. Mirror margins are a document-wide setting, so every
// section opened re-applies them to the whole document.
void ExcelToWordConverter::setup_section(docx::Document& doc, docx::Section section, bool two_columns) const {
    section.set_margins(cm_to_twips(margin_top), cm_to_twips(margin_bottom), cm_to_twips(margin_left),
                        cm_to_twips(margin_right));
    _apply_mirror_margins(doc);
    set_columns(section, two_columns);
}

void ExcelToWordConverter::set_columns(docx::Section section, bool two_columns) const {
    // A negative gap is clamped to 0; the true argument asks for the line between the columns.
    if (two_columns)
        section.set_columns(2, true, std::max(0, cm_to_twips(col_spacing)));
    else
        section.set_columns(1);
}

// When the option is off the setting is left as the cover had it, never cleared.
void ExcelToWordConverter::_apply_mirror_margins(docx::Document& doc) const {
    if (enable_mirror_margins) doc.settings().set_mirror_margins(true);
}

// Reuses the footer's first paragraph and empties it, so repeated calls leave one page number
// instead of a stack; any later footer paragraphs stay.
void ExcelToWordConverter::_add_page_number_footer(docx::Section section) {
    docx::Footer footer = section.footer();
    std::vector<docx::Paragraph> ps = footer.paragraphs();
    docx::Paragraph p = ps.empty() ? footer.add_paragraph() : ps.front();
    p.remove_content();
    p.set_alignment(docx::Alignment::Center);
    // "1" is the field's shown result until the viewer recalculates PAGE.
    p.add_simple_field(QStringLiteral(" PAGE "), QStringLiteral("1")).set_size(10);
}

namespace {
// One trailing blank body paragraph goes before a break. A paragraph that ends a section,
// or holds a picture, a field or an object, is content and stays.
void drop_trailing_blank_paragraph(docx::Document& doc) {
    // Only the body's last paragraph is examined, so at most one paragraph is removed per call.
    docx::Paragraph last = doc.body().last_paragraph();
    if (!last.valid() || !last.is_blank()) return;
    pugi::xml_node p = last.node();
    // A paragraph whose properties hold a sectPr carries a section's settings and ends it, so
    // removing it would change the section layout.
    if (p.child("w:pPr").child("w:sectPr")) return;
    for (const char* content : {"w:drawing", "w:pict", "w:object", "w:fldSimple", "w:fldChar"})
        if (p.find_node([content](pugi::xml_node n) { return std::string_view(n.name()) == content; })) return;
    last.remove();
}
}  // namespace

// The blank must go first; once the break is added, the break paragraph is the last one and the
// blank is no longer checked.
docx::Paragraph ExcelToWordConverter::add_page_break(docx::Document& doc) {
    drop_trailing_blank_paragraph(doc);
    return doc.body().add_page_break();
}

// The new section starts on a new page but gets no margins or columns here; open_section adds them
// through setup_section.
docx::Section ExcelToWordConverter::add_section_break(docx::Document& doc) {
    drop_trailing_blank_paragraph(doc);
    return doc.add_section(docx::SectionStart::NewPage);
}

// ---- predicates ---------------------------------------------------------------------------------------

namespace {
// Allocated and never freed, like the pattern in hex_to_rgb.
const QStringList& types_without_answers() {
    static const auto& names =
        *new QStringList{QStringLiteral("동반의어"),     QStringLiteral("영영정의"),    QStringLiteral("커스텀"),
                         QStringLiteral("요약문"),       QStringLiteral("본문정리"),    QStringLiteral("지문분석"),
                         QStringLiteral("한글해석"),     QStringLiteral("직독직해"),    QStringLiteral("단어정리"),
                         QStringLiteral("한줄해석연습"), QStringLiteral("한줄영작연습")};
    return names;
}
// A substring match, so any title containing one of the names counts.
bool names_type_without_answers(const QString& title) {
    for (const QString& n : types_without_answers())
        if (title.contains(n)) return true;
    return false;
}
}  // namespace

// With the option off every row gets one column. With it on, only these two row names, compared
// whole rather than as substrings, stay in one column.
bool ExcelToWordConverter::should_apply_two_column(const QString& row_name) const {
    if (!two_column) return false;
    return row_name != u"동반의어" && row_name != u"영영정의";
}

// Returns true at the first title that contains the marker or names no answerless type; an empty
// list gives false. For one title t this is always the negation of
// should_skip_section_in_answers(t).
bool ExcelToWordConverter::should_create_answer_sections(const QStringList& section_titles) {
    for (const QString& t : section_titles)
        if (t.contains(u"문제") || !names_type_without_answers(t)) return true;
    return false;
}

bool ExcelToWordConverter::should_skip_section_in_answers(const QString& section_title) {
    // The marker wins: a title that contains it is kept in the answers even if it also names an
    // answerless type.
    if (section_title.contains(u"문제")) return false;
    return names_type_without_answers(section_title);
}

}  // namespace word_export

namespace word_export {

// ---- sections of the question document ------------------------------------------------------------

QStringList ExcelToWordConverter::export_list() const {
    // Without a list, an empty string goes in. The logger is never null here, since the
    // constructor substitutes the "app" logger.
    return build_export_list(global_text_input_to_extract ? global_text_input_to_extract->get() : QString(),
                             *app_logger);
}

docx::Paragraph ExcelToWordConverter::add_titled_paragraph(docx::Document& doc, const QString& style,
                                                           const QString& text, const QString& font) {
    // The style belongs to the paragraph, but the font is set only on the single run.
    docx::Paragraph p = doc.body().add_paragraph({}, style);
    p.add_run(text).set_font(font);
    return p;
}

// The section is created with the given start type first; margins, mirror margins and columns
// follow, since setup_section needs the section to exist.
docx::Section ExcelToWordConverter::open_section(docx::Document& doc, bool two_columns, docx::SectionStart start) const {
    docx::Section s = doc.add_section(start);
    setup_section(doc, s, two_columns);
    return s;
}

}  // namespace word_export
