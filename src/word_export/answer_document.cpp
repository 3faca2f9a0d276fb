// The answer-key document "<stem>_정답지" and the cover texts of every saved document.
#include <QDir>
#include <QFileInfo>

#include "word_export/converter.h"

namespace word_export {

namespace {

// Returns true only when something other than whitespace remains, so "  " counts as empty, just as
// "" does.
bool has_text(const QString& s) { return !s.trimmed().isEmpty(); }

// Puts a value in place for the length of a scope and brings the old one back, also when the
// scope is left by an exception.
class ScopedValue {
public:
    // old_ copies the slot's current value before the body overwrites it. A caller therefore sees
    // `value` in the slot until the guard goes out of scope.
    ScopedValue(QString& slot, QString value) : slot_(slot), old_(slot) {
        slot_ = std::move(value);
    }
    ~ScopedValue() { slot_ = old_; }
    // Copying is deleted because two guards over one slot would each write the old value back at
    // their own end.
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    QString& slot_;
    QString old_;
};

// The cover's first page: everything in the body from the first paragraph holding a page
// break on goes (tables too), the final section properties stay.
void keep_first_page(docx::Document& doc) {
    // Once the first paragraph holding a page break is found, that paragraph and every item after
    // it are removed. For items P1, T1, P2(break), P3, only P1 and T1 stay.
    bool cutting = false;
    for (docx::BlockItem item : doc.body().items()) {
        if (!cutting && item.is_paragraph() && item.paragraph().has_page_break()) cutting = true;
        if (cutting) item.remove();
    }
}

}  // namespace

// The answer file sits beside the main file. "/out/w3.docx" gives "/out/w3_정답지.docx", "/out/w3"
// gives "/out/w3_정답지", and "a.b.docx" gives "a.b_정답지.docx", since completeBaseName keeps every dot
// but the last.
std::optional<QString> ExcelToWordConverter::_create_answer_document(const QString& main_output_path,
                                                                     const SectionsDict& sections_dict,
                                                                     bool should_create_answers) {
    if (!should_create_answers) return std::nullopt;
    const QFileInfo main(main_output_path);
    const QString suffix = main.suffix();
    const QString name = main.completeBaseName() + QStringLiteral("_정답지") +
                         (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
    const QString answer_path = main.dir().filePath(name);
    // An empty text_week yields just "정답지" after the trim. The guard keeps this label in text_week
    // until the return, so process_text_replacement at the end writes it into the Week
    // placeholder.
    const QString week = (text_week.trimmed() + QStringLiteral(" 정답지")).trimmed();
    const ScopedValue week_guard(text_week, week);

    std::unique_ptr<docx::Document> doc;
    const bool apply = applyoption;
    // The cover is left out when its file name contains "no cover" in any letter case.
    const bool no_cover = QFileInfo(book_cover_path).fileName().toLower().contains(QStringLiteral("no cover"));
    if (apply && !no_cover) {
        doc = docx::Document::open(book_cover_path);
        keep_first_page(*doc);
        doc->body().add_page_break();
    } else {
        doc = docx::Document::create();
        set_a4(doc->sections().front());
        // Without a cover, the blank document's first paragraph is removed, unless it carries
        // section properties in its pPr.
        if (apply) {
            std::vector<docx::Paragraph> ps = doc->body().paragraphs();
            if (!ps.empty() && !ps.front().node().child("w:pPr").child("w:sectPr")) ps.front().remove();
            _add_page_number_footer(doc->sections().front());
        }
    }

    define_styles(*doc);
    // set_margins takes its arguments in the order top, bottom, left, right; each is converted
    // from cm to twips.
    doc->sections().front().set_margins(cm_to_twips(margin_top), cm_to_twips(margin_bottom), cm_to_twips(margin_left),
                                        cm_to_twips(margin_right));
    _apply_mirror_margins(*doc);

    // The explanation pages start on a new page, and the quick-lookup table then starts on an odd
    // page.
    setup_section(*doc, doc->add_section(docx::SectionStart::NewPage), false);
    if (!sections_dict.empty()) process_sections_dict_해설지(*doc, sections_dict);

    setup_section(*doc, doc->add_section(docx::SectionStart::OddPage), false);
    docx::Paragraph title = doc->body().add_paragraph({}, QStringLiteral("Heading 1"));
    title.set_alignment(docx::Alignment::Center);
    title.add_run(QStringLiteral("빠른 정답 찾기")).set_size(20);
    if (!sections_dict.empty()) 빠른정답찾기용(*doc, sections_dict);

    // The document must be saved first, because process_text_replacement reopens it from disk and
    // saves it again.
    doc->save(answer_path);
    process_text_replacement(answer_path);
    return answer_path;
}

void ExcelToWordConverter::process_text_replacement(const QString& file_path) {
    if (!has_text(text_school_grade) && !has_text(text_exam_type) && !has_text(text_week)) return;
    struct Rule {
        const char16_t* style;
        const char16_t* placeholder;
        const QString* value;
    };
    // For each paragraph, the first rule whose style matches, whose placeholder appears in the
    // text and whose value has text is applied; later rules are not tried. For example, a "Week"
    // paragraph reading "ㅇ주차 숙제" with text_week "3주차" becomes "3주차".
    const Rule rules[] = {{u"School", u"2025 학교이름 ㅇ학년 ㅇ학기", &text_school_grade},
                          {u"Examtype", u"ㅇㅇ고사 내신대비", &text_exam_type},
                          {u"Week", u"ㅇ주차 숙제", &text_week}};
    auto doc = docx::Document::open(file_path);
    for (docx::Paragraph p : doc->body().paragraphs()) {
        const QString style = p.style_name();
        const QString text = p.text();
        for (const Rule& r : rules) {
            const QString placeholder = QString::fromUtf16(r.placeholder);
            if (style != QString::fromUtf16(r.style) || !text.contains(placeholder) || !has_text(*r.value)) continue;
            p.set_text(QString(text).replace(placeholder, *r.value));
            break;
        }
    }
    doc->save(file_path);
}

}  // namespace word_export
