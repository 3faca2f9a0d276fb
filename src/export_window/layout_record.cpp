/*
 * Builds the 48-key layout record from three sources (the window's own entries, the option
 * variables and the main frame's margins), reads a record back into them, and resets them.
 * make_record is strict: it checks the six size and spacing entries first and returns no record if
 * one fails. apply_record is lenient: a missing key gives its default. Sizes go out as reals and
 * come back as entry text through value_to_entry, so an entry "12" returns as "12.0". The rest are
 * plain functions: cover resolution and the font picker list's filter, geometry, wheel and scroll
 * rules.
 */
#include "export_window/layout_record.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "export_window/book_cover_folder.h"
#include "export_window/export_layout_state.h"
#include "export_window/layout_options_owner.h"
#include "word_export/converter.h"
#include "word_export/layout_options.h"

namespace layout_record {

namespace {

std::string s(const QString& q) { return q.toStdString(); }

// A pointer rather than a value lets callers tell a missing key from a stored null. A stored null
// reaches value_to_entry and becomes "None" instead of the default.
const ojson* find(const ojson& rec, const char* key) {
    auto it = rec.find(key);
    return it == rec.end() ? nullptr : &*it;
}

QString text_of(const ojson& rec, const char* key, const QString& def) {
    const ojson* v = find(rec, key);
    return v ? value_to_entry(*v) : def;
}

// Any value that whole_number rejects gives the default, so a flag stored as "abc" reads as `def`,
// not as 0.
int flag_of(const ojson& rec, const char* key, int def) {
    const ojson* v = find(rec, key);
    const auto n = v ? word_export::layout_values::whole_number(*v) : std::nullopt;
    return n ? static_cast<int>(*n) : def;
}

}  // namespace

const QStringList& keys() {
    // Allocated once and never destroyed, so the reference stays valid even during static
    // destruction; the order matches the order make_record writes the keys.
    static const auto& k = *new QStringList{
        "selected_font_for_title", "selected_font_for_num", "selected_font_for_text", "selected_font_for_exp",
        "color_heading", "size_heading", "color_num", "size_num", "color_text", "size_text", "line_text",
        "color_exp", "size_exp", "line_exp", "tagremoval_flag", "last_clicked_button", "two_column", "border_flag",
        "passage_number_numeric", "separate_answer_key", "new_page_per_section", "page_break_after_passages_enabled",
        "page_break_after_passages_count", "school_grade", "exam_type", "week", "jimun_analysis_font",
        "jimun_analysis_font_size", "jimun_analysis_font_color", "jimun_analysis_line_spacing",
        "jimun_analysis_sentence_split", "jimun_analysis_interpretation_right", "hanjul_haesuk_font",
        "hanjul_haesuk_font_size", "hanjul_haesuk_font_color", "hanjul_haesuk_line_spacing",
        "hanjul_interpretation_include_answer", "hanjul_writing_include_answer", "hanjul_writing_word_scramble",
        "hanjul_writing_word_form_change", "hanjul_writing_korean_only", "naeyongilchi_question_type", "margin_top",
        "margin_bottom", "margin_left", "margin_right", "col_spacing", "mirror_margins"};
    return k;
}

// Only the four fonts differ from the member defaults; the selection stays empty, meaning nothing
// has been selected yet.
LayoutEntries LayoutEntries::new_window(const QString& default_font) {
    LayoutEntries e;
    e.font_title = e.font_num = e.font_text = e.font_exp = default_font;
    return e;
}

std::optional<double> read_number(const QString& text) { return word_export::layout_values::decimal_text(text); }

QString value_to_entry(const ojson& v) {
    // integers as digits; reals in their shortest round-trip form, "12.0" keeps its decimal
    return v.is_null() ? QStringLiteral("None") : word_export::layout_values::text(v);
}

bool read_mirror(const ojson& v) { return word_export::layout_values::truth(v); }

// Only exact 0 and 1 (or a boolean) count: 0.5 or the text "1" give none, and apply_record then
// leaves the box as it was.
std::optional<int> read_tag_removal(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number()) {
        const double d = v.get<double>();
        if (d == 1) return 1;
        if (d == 0) return 0;
    }
    return std::nullopt;
}

RecordResult make_record(const LayoutEntries& e, const LayoutOptionVars& v, const ExportLayoutState& m) {
    RecordResult r;
    // Checked in this fixed order, and the first failure stops everything: with size_num "abc" and
    // line_exp "0", bad_key is "size_num" and the record stays an empty object.
    const std::pair<const char*, const QString*> numbers[] = {
        {"size_heading", &e.size_heading}, {"size_num", &e.size_num}, {"size_text", &e.size_text},
        {"line_text", &e.line_text},       {"size_exp", &e.size_exp}, {"line_exp", &e.line_exp}};
    // The record stores the parsed values, not the entry text, so " 12.5 " is written as 12.5.
    std::map<std::string, double> n;
    for (const auto& [key, text] : numbers) {
        // a size or spacing of 0 or below is no usable number either: the export would only
        // drop it later with a log line, while the window had closed as if it applied
        const auto d = read_number(*text);
        if (!d || *d <= 0) {
            r.bad_key = QString::fromLatin1(key);
            return r;
        }
        n[key] = *d;
    }
    ojson& o = r.record;
    o["selected_font_for_title"] = s(e.font_title);
    o["selected_font_for_num"] = s(e.font_num);
    o["selected_font_for_text"] = s(e.font_text);
    o["selected_font_for_exp"] = s(e.font_exp);
    o["color_heading"] = s(e.color_heading);
    o["size_heading"] = n["size_heading"];
    o["color_num"] = s(e.color_num);
    o["size_num"] = n["size_num"];
    o["color_text"] = s(e.color_text);
    o["size_text"] = n["size_text"];
    o["line_text"] = n["line_text"];
    o["color_exp"] = s(e.color_exp);
    o["size_exp"] = n["size_exp"];
    o["line_exp"] = n["line_exp"];
    // Any non-zero box value is written as 1.
    o["tagremoval_flag"] = e.tagremoval_flag ? 1 : 0;
    // An empty selection is stored as "No button clicked", so the key always holds a text.
    o["last_clicked_button"] =
        e.last_clicked_button.isEmpty() ? std::string(book_covers::kNoButtonClicked) : s(e.last_clicked_button);
    o["two_column"] = v.multicol_var.get();
    o["border_flag"] = v.border_flag_var.get();
    o["passage_number_numeric"] = v.passage_number_numeric_var.get();
    o["separate_answer_key"] = v.separate_answer_var.get();
    o["new_page_per_section"] = v.new_page_per_section_var.get();
    o["page_break_after_passages_enabled"] = v.page_break_after_passages_enabled_var.get();
    // This count is written as text and is not validated, unlike the sizes above; the margins
    // below are handled the same way.
    o["page_break_after_passages_count"] = s(v.page_break_after_passages_count_var.get());
    o["school_grade"] = s(e.school_grade);
    o["exam_type"] = s(e.exam_type);
    o["week"] = s(e.week);
    o["jimun_analysis_font"] = s(v.jimun_analysis_font_var.get());
    o["jimun_analysis_font_size"] = s(v.jimun_analysis_font_size_var.get());
    o["jimun_analysis_font_color"] = s(v.jimun_analysis_font_color_var.get());
    o["jimun_analysis_line_spacing"] = s(v.jimun_analysis_line_spacing_var.get());
    o["jimun_analysis_sentence_split"] = v.jimun_analysis_sentence_split_var.get();
    o["jimun_analysis_interpretation_right"] = v.jimun_analysis_interpretation_right_var.get();
    o["hanjul_haesuk_font"] = s(v.hanjul_haesuk_font_var.get());
    o["hanjul_haesuk_font_size"] = s(v.hanjul_haesuk_font_size_var.get());
    o["hanjul_haesuk_font_color"] = s(v.hanjul_haesuk_font_color_var.get());
    o["hanjul_haesuk_line_spacing"] = s(v.hanjul_haesuk_line_spacing_var.get());
    o["hanjul_interpretation_include_answer"] = v.hanjul_interpretation_include_answer_var.get();
    o["hanjul_writing_include_answer"] = v.hanjul_writing_include_answer_var.get();
    o["hanjul_writing_word_scramble"] = v.hanjul_writing_word_scramble_var.get();
    o["hanjul_writing_word_form_change"] = v.hanjul_writing_word_form_change_var.get();
    o["hanjul_writing_korean_only"] = v.hanjul_writing_korean_only_var.get();
    o["naeyongilchi_question_type"] = v.naeyongilchi_question_type_var.get();
    o["margin_top"] = s(m.margin_top.get());
    o["margin_bottom"] = s(m.margin_bottom.get());
    o["margin_left"] = s(m.margin_left.get());
    o["margin_right"] = s(m.margin_right.get());
    o["col_spacing"] = s(m.col_spacing.get());
    o["mirror_margins"] = m.mirror_margins.get();
    return r;
}

// Every key is assigned, so a value absent from the record takes its default rather than keeping
// its current value. There are two exceptions: tagremoval_flag is kept when it is missing or
// unreadable, and the cover selection is never touched.
void apply_record(const ojson& rec, LayoutEntries& e, LayoutOptionVars& v, ExportLayoutState& m,
                  const QString& default_font) {
    // The four window fonts fall back to this fixed family, while the two textbook fonts fall back
    // to `default_font`.
    const QString nanum = QStringLiteral("나눔고딕");
    e.font_title = text_of(rec, "selected_font_for_title", nanum);
    e.font_num = text_of(rec, "selected_font_for_num", nanum);
    e.font_text = text_of(rec, "selected_font_for_text", nanum);
    e.font_exp = text_of(rec, "selected_font_for_exp", nanum);
    e.color_heading = text_of(rec, "color_heading", "#335581");
    e.color_num = text_of(rec, "color_num", "#4B76B0");
    e.color_text = text_of(rec, "color_text", "#000000");
    e.color_exp = text_of(rec, "color_exp", "#000000");
    e.size_heading = text_of(rec, "size_heading", "12");
    e.size_num = text_of(rec, "size_num", "10");
    e.size_text = text_of(rec, "size_text", "8");
    e.size_exp = text_of(rec, "size_exp", "7");
    e.line_text = text_of(rec, "line_text", "1.2");
    e.line_exp = text_of(rec, "line_exp", "1.1");
    if (const ojson* t = find(rec, "tagremoval_flag"))
        if (auto f = read_tag_removal(*t)) e.tagremoval_flag = *f;
    v.multicol_var = flag_of(rec, "two_column", 0);
    v.border_flag_var = flag_of(rec, "border_flag", 1);
    v.passage_number_numeric_var = flag_of(rec, "passage_number_numeric", 0);
    v.separate_answer_var = flag_of(rec, "separate_answer_key", 0);
    v.new_page_per_section_var = flag_of(rec, "new_page_per_section", 1);
    v.page_break_after_passages_enabled_var = flag_of(rec, "page_break_after_passages_enabled", 0);
    v.page_break_after_passages_count_var = text_of(rec, "page_break_after_passages_count", "4");
    e.school_grade = text_of(rec, "school_grade", "2025 한국학교 1학년 1학기");
    e.exam_type = text_of(rec, "exam_type", "중간고사 내신대비");
    e.week = text_of(rec, "week", "1주차 숙제");
    v.jimun_analysis_font_var = text_of(rec, "jimun_analysis_font", default_font);
    v.jimun_analysis_font_size_var = text_of(rec, "jimun_analysis_font_size", "8");
    v.jimun_analysis_font_color_var = text_of(rec, "jimun_analysis_font_color", "#000000");
    v.jimun_analysis_line_spacing_var = text_of(rec, "jimun_analysis_line_spacing", "1.2");
    v.jimun_analysis_sentence_split_var = flag_of(rec, "jimun_analysis_sentence_split", 0);
    v.jimun_analysis_interpretation_right_var = flag_of(rec, "jimun_analysis_interpretation_right", 0);
    v.hanjul_haesuk_font_var = text_of(rec, "hanjul_haesuk_font", default_font);
    // A record without these keys gives 8 and 1.2, the same values reset_values uses, not the
    // start values 6 and 1 of LayoutOptionVars.
    v.hanjul_haesuk_font_size_var = text_of(rec, "hanjul_haesuk_font_size", "8");
    v.hanjul_haesuk_font_color_var = text_of(rec, "hanjul_haesuk_font_color", "#000000");
    v.hanjul_haesuk_line_spacing_var = text_of(rec, "hanjul_haesuk_line_spacing", "1.2");
    v.hanjul_interpretation_include_answer_var = flag_of(rec, "hanjul_interpretation_include_answer", 1);
    v.hanjul_writing_include_answer_var = flag_of(rec, "hanjul_writing_include_answer", 1);
    v.hanjul_writing_word_scramble_var = flag_of(rec, "hanjul_writing_word_scramble", 1);
    v.hanjul_writing_word_form_change_var = flag_of(rec, "hanjul_writing_word_form_change", 0);
    v.hanjul_writing_korean_only_var = flag_of(rec, "hanjul_writing_korean_only", 0);
    v.naeyongilchi_question_type_var = flag_of(rec, "naeyongilchi_question_type", 0);
    m.margin_top = text_of(rec, "margin_top", "1.5");
    m.margin_bottom = text_of(rec, "margin_bottom", "1.6");
    m.margin_left = text_of(rec, "margin_left", "1.9");
    m.margin_right = text_of(rec, "margin_right", "1.9");
    m.col_spacing = text_of(rec, "col_spacing", "1.27");
    const ojson* mirror = find(rec, "mirror_margins");
    // A missing mirror key turns mirroring off.
    m.mirror_margins = mirror ? read_mirror(*mirror) : false;
}

void reset_values(LayoutEntries& e, LayoutOptionVars& v, ExportLayoutState& m, const QString& default_font) {
    // The selected cover survives the reset: it is saved before the entries are rebuilt and put
    // back after.
    const QString cover = e.last_clicked_button;
    e = LayoutEntries::new_window(default_font);
    e.last_clicked_button = cover;
    v.multicol_var = 0;
    v.border_flag_var = 1;
    v.passage_number_numeric_var = 0;
    v.separate_answer_var = 0;
    v.new_page_per_section_var = 1;
    v.page_break_after_passages_enabled_var = 0;
    v.page_break_after_passages_count_var = QStringLiteral("4");
    // reset_textbook sets the line-summary size and spacing to 6 and 1; the next two lines must
    // come after it to end at 8 and 1.2.
    v.reset_textbook(default_font);
    v.hanjul_haesuk_font_size_var = QStringLiteral("8");
    v.hanjul_haesuk_line_spacing_var = QStringLiteral("1.2");
    v.naeyongilchi_question_type_var = 0;
    m.margin_top = QStringLiteral("1.5");
    m.margin_bottom = QStringLiteral("1.6");
    m.margin_left = QStringLiteral("1.9");
    m.margin_right = QStringLiteral("1.9");
    m.col_spacing = QStringLiteral("1.27");
    m.mirror_margins = false;
}

// For example, a stored "/old/12_spring.docx" that no longer exists drops its all-digit prefix
// "12_" and looks up "spring.docx" in covers_folder. "_x.docx" (underscore at position 0) and
// "ab_c.docx" (non-digit prefix) are looked up unchanged.
std::optional<QString> resolve_cover(const QString& stored, const QString& covers_folder) {
    if (stored.isEmpty() || stored == QLatin1String(book_covers::kNoButtonClicked)) return std::nullopt;
    if (QFileInfo(stored).isFile()) return stored;
    QString name = QFileInfo(stored).fileName();
    const int us = name.indexOf(u'_');
    if (us > 0) {
        const QString head = name.left(us);
        if (std::all_of(head.begin(), head.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            name = name.mid(us + 1);
    }
    return word_export::find_book_cover(covers_folder, name);
}

// Matching is a case-insensitive prefix test: a typed "  AR " keeps "Arial" and "arno" but not
// "Carlito".
QStringList filter_families(const QStringList& all, const QString& typed) {
    const QString t = typed.trimmed().toLower();
    if (t.isEmpty()) return all;
    QStringList out;
    for (const QString& f : all)
        if (f.toLower().startsWith(t)) out.append(f);
    return out;
}

// Worked example: a picker at left 100, top 200, height 24 and width 150, with 3 rows, gives w =
// 280 and h = 3 × 32 + 10 = 106. QRect's bottom is top + height − 1 = 223, so y = 224, just under
// the picker. On a 1920×1080 screen nothing moves. With 0 or fewer rows the height is the floor of
// 50, and more than 10 rows count as 10.
QRect list_geometry(const QRect& picker, const QRect& screen, int shown_rows) {
    const int m = std::min(std::max(shown_rows, 0), 10);
    const int w = std::max(picker.width(), 280);
    const int h = std::max(m * kRowPitch + 10, 50);
    int x = picker.left();
    int y = picker.bottom() + 1;
    const int screen_right = screen.left() + screen.width();
    const int screen_bottom = screen.top() + screen.height();
    if (x + w > screen_right) x = screen_right - w - 10;
    // Flipping above the picker sets y = top − h, with no check against the screen's top.
    if (y + h > screen_bottom - 50) y = picker.top() - h;
    return QRect(x, y, w, h);
}

// Mac deltas are used as they come, only negated. Elsewhere, 120 is one notch: a delta of 240
// gives −2, and int() truncates toward zero, so a delta of 60 gives 0. The X11 wheel buttons 4 and
// 5 scroll three units up and down.
int wheel_units(WheelPlatform platform, int delta, int button) {
    switch (platform) {
    case WheelPlatform::Mac: return -delta;
    case WheelPlatform::Windows: return delta == 0 ? 0 : int(-(delta / 120.0));
    case WheelPlatform::Other:
        if (button == 4) return -3;
        if (button == 5) return 3;
        return delta == 0 ? 0 : int(-(delta / 120.0));
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

// `a` and `b` are the visible window's top and bottom as fractions of the content. For content
// 1000 with a 0.2 and b 0.5, rows from 200 to 500 show. A row at 150 gives 0.15. A row at 480 of
// height 30 (bottom 510) with a visible height of 300 gives (510 − 300) / 1000 = 0.21. The top
// test runs first, so a row taller than the view is aligned by its top.
std::optional<double> scroll_into_view(double row_top, double row_height, double visible_height,
                                       double content_height, double a, double b) {
    if (content_height <= 0) return std::nullopt;
    const double visible_top = a * content_height, visible_bottom = b * content_height;
    const double row_bottom = row_top + row_height;
    if (row_top < visible_top) return std::max(0.0, row_top / content_height);
    if (row_bottom > visible_bottom) return std::min(1.0, (row_bottom - visible_height) / content_height);
    return std::nullopt;
}

}  // namespace layout_record
