/*
 * Builds and updates the export layout state: the per-user file paths, the first seeding from
 * stored options, the appliers for layout records and the reset. ExportState's constructor reads
 * the stored UI options and the presets once. ExportLayoutState keeps its typed LayoutOptions in
 * step with five margin text variables and the mirror switch through watchers set up at
 * construction, so later writes to those variables by the appliers and the reset reach `layout`.
 * Records are read key by key, each kind of value with its own fallback, and unusable values are
 * logged in Korean through the app logger.
 */
#include "export_window/export_layout_state.h"

#include "core/app_state.h"
#include "word_export/converter.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <cstdlib>

namespace export_layout {

QString EXPORT_QUESTIONS_PRESETS_FILE() { return state::app_file(QStringLiteral("checkbox_presets_export_questions.json")); }
QString EXPORT_QUESTONS_LAST_CHECKBOX_STATE() {
    return state::app_file(QStringLiteral("export_questions_last_checkbox_state.json"));
}
QString row_order_presets_file() { return state::app_file(QStringLiteral("row_order_presets.json")); }
QString 편집옵션_last_state_file() { return state::app_file(QStringLiteral("export_options_presets_last_state.json")); }
QString extract_window_remember_file() { return state::app_file(QStringLiteral("extract_window_remember.json")); }

// A value under export_ui_options that is no object falls through to the layout state file instead
// of giving {}.
ojson load_export_ui_options() {
    const ojson last = JsonStore(EXPORT_QUESTONS_LAST_CHECKBOX_STATE()).read(ojson());
    if (last.is_object()) {
        auto it = last.find("export_ui_options");
        if (it != last.end() && it->is_object()) return *it;
    }
    const ojson layout = JsonStore(편집옵션_last_state_file()).read(ojson());
    if (layout.is_object()) return layout;
    return ojson::object();
}

ojson EXPORT_QUESTIONS_load_presets_from_file() {
    const ojson v = JsonStore(EXPORT_QUESTIONS_PRESETS_FILE()).read(ojson::object());
    return v.is_object() ? v : ojson::object();
}

std::optional<QString> _find_book_cover_by_basename(const QString& basename) {
    return word_export::find_book_cover(state::bookcovers_dir(), basename);
}

// The fallback path is built even when no such file exists, so the default cover path is never
// empty.
QString default_book_cover_path() {
    const QString name = QStringLiteral("default_bookcover01.docx");
    if (auto p = _find_book_cover_by_basename(name)) return *p;
    return QDir(state::bookcovers_dir()).filePath(name);
}

}  // namespace export_layout

namespace {

namespace values = word_export::layout_values;
using word_export::Color;
using word_export::FontFamily;
using word_export::LayoutOptions;
using word_export::NaeyongilchiForm;

// the margin variables' start texts, in the order top, bottom, left, right, column gap
const QString kMarginStart[] = {QStringLiteral("1.5"), QStringLiteral("1.6"), QStringLiteral("1.9"),
                                QStringLiteral("1.9"), QStringLiteral("1.27")};

// The pointer points into `rec` and is only used while `rec` lives.
const ojson* find(const ojson& rec, const char* key) {
    auto it = rec.find(key);
    return it == rec.end() ? nullptr : &*it;
}

// A switch of a record: its whole number not 0; `start` when it is missing or no whole number.
bool switch_of(const ojson& rec, const char* key, bool start) {
    const ojson* v = find(rec, key);
    if (!v) return start;
    // Any whole number other than 0 turns the switch on, e.g. a stored 2 gives true; when
    // whole_number yields nothing the start value stands.
    const auto n = values::whole_number(*v);
    return n ? *n != 0 : start;
}

NaeyongilchiForm naeyongilchi_of(const ojson& rec) {
    const ojson* v = find(rec, "naeyongilchi_question_type");
    const auto n = v ? values::whole_number(*v) : std::nullopt;
    // Only a stored whole number 1 picks FiveChoices; a missing key, any other number or a value
    // that is no whole number gives TrueFalse.
    return n && *n == 1 ? NaeyongilchiForm::FiveChoices : NaeyongilchiForm::TrueFalse;
}

void warn_unusable(const char* key, const ojson& value, const QString& kept) {
    // the teacher reads this in the log pane: Korean, with the stored key for the support desk
    state::app_logger().warning(QStringLiteral("저장된 편집 옵션 값 %1(%2)은(는) 쓸 수 없어 %3을(를) 그대로 씁니다.")
                                    .arg(values::text(value), QString::fromLatin1(key), kept));
}

// The order matches kMarginKeys, kMarginStart and the LayoutOptions fields in
// follow_margin_variables, because all of them are indexed by the same i.
std::array<UiVar<QString>*, 5> margin_variables(ExportLayoutState& s) {
    return {&s.margin_top, &s.margin_bottom, &s.margin_left, &s.margin_right, &s.col_spacing};
}
constexpr const char* kMarginKeys[] = {"margin_top", "margin_bottom", "margin_left", "margin_right", "col_spacing"};

}  // namespace

// The cover is set before the watchers are installed, and follow_margin_variables reads the start
// texts into `layout` at once.
ExportLayoutState::ExportLayoutState() {
    book_cover_path_default = export_layout::default_book_cover_path();
    layout.book_cover_path = book_cover_path_default;
    follow_margin_variables();
}

// Unlike apply_layout_record, a key missing here keeps what the delegated constructor set, and
// fonts, sizes, colours and texts are not read at all.
ExportLayoutState::ExportLayoutState(const ojson& saved_in) : ExportLayoutState() {
    const ojson saved = saved_in.is_object() ? saved_in : ojson::object();
    const LayoutOptions start;
    layout.two_column = switch_of(saved, "two_column", start.two_column);
    layout.border_flag = switch_of(saved, "border_flag", start.border_flag);
    layout.passage_number_numeric = switch_of(saved, "passage_number_numeric", start.passage_number_numeric);
    layout.separate_answer_key = switch_of(saved, "separate_answer_key", start.separate_answer_key);
    layout.naeyongilchi_question_type = naeyongilchi_of(saved);
    layout.new_page_per_section = switch_of(saved, "new_page_per_section", start.new_page_per_section);
    layout.page_break_after_passages_enabled =
        switch_of(saved, "page_break_after_passages_enabled", start.page_break_after_passages_enabled);
    if (const ojson* v = find(saved, "page_break_after_passages_count"))
        layout.page_break_after_passages_count = values::positive_whole_number(*v).value_or(4);
    const auto vars = margin_variables(*this);
    for (int i = 0; i < 5; ++i) {
        const ojson* v = find(saved, kMarginKeys[i]);
        // Each assignment goes through the variable, so its watcher updates the matching margin
        // field of `layout`; a null value counts as missing.
        if (v && !v->is_null()) *vars[i] = export_layout::finite_margin_text(*v, kMarginKeys[i], kMarginStart[i]);
    }
    const ojson* mirror = find(saved, "mirror_margins");
    // A missing key turns mirroring off; the watcher copies the switch into
    // layout.enable_mirror_margins.
    mirror_margins = mirror && values::truth(*mirror);
}

// Each margin variable gets a watcher that writes its decimal value into the matching
// LayoutOptions field through a pointer to member. A text that reads as no decimal gives the start
// value, e.g. "abc" in margin_left gives 1.9. `read` is also called once directly, so `layout`
// matches the variables from the start. The lambdas capture `this`, which is why the state cannot
// be copied.
void ExportLayoutState::follow_margin_variables() {
    double LayoutOptions::*const fields[] = {&LayoutOptions::margin_top, &LayoutOptions::margin_bottom,
                                              &LayoutOptions::margin_left, &LayoutOptions::margin_right,
                                              &LayoutOptions::col_spacing};
    const auto vars = margin_variables(*this);
    for (int i = 0; i < 5; ++i) {
        const double fallback = *values::decimal_text(kMarginStart[i]);
        auto read = [this, field = fields[i], fallback](const QString& text) {
            layout.*field = values::decimal_text(text).value_or(fallback);
        };
        vars[i]->watch(read);
        read(vars[i]->get());
    }
    mirror_margins.watch([this](const bool& on) { layout.enable_mirror_margins = on; });
    layout.enable_mirror_margins = mirror_margins.get();
}

namespace export_layout {

// Only two cases are replaced: a JSON float that is NaN or infinite, and a string whose whole
// trimmed text parses with strtod to NaN or infinity, e.g. " inf ". Anything else is returned as
// its text, e.g. "1.5cm" or an integer, and the margin watcher then decides whether it reads as a
// decimal.
QString finite_margin_text(const ojson& value, const char* key, const QString& start) {
    bool bad = false;
    if (value.is_number_float()) {
        bad = !std::isfinite(value.get<double>());
    } else if (value.is_string()) {
        const std::string text = QString::fromStdString(value.get<std::string>()).trimmed().toStdString();
        if (!text.empty()) {
            char* end = nullptr;
            const double d = std::strtod(text.c_str(), &end);
            // `end` must reach the end of the text, so a trailing unit or word keeps the stored
            // text unchanged.
            bad = end == text.c_str() + text.size() && !std::isfinite(d);
        }
    }
    if (bad) {
        state::app_logger().warning(QStringLiteral("저장된 편집 옵션 값 %1(%2)은(는) 유한한 수가 아니어서 %3을(를) 씁니다.")
                                        .arg(values::text(value), QString::fromLatin1(key), start));
        return start;
    }
    return values::text(value);
}

void apply_layout_record(ExportLayoutState& s, const ojson& rec, RecordSource source) {
    // The default-constructed options supply the fallbacks for steps 3 to 6.
    const LayoutOptions start;
    LayoutOptions& l = s.layout;
    // 1. fonts, sizes, colours, spacings and the tag switch as they come (a file's missing
    //    key leaves the field; so does a value that cannot be used)
    auto font = [&](FontFamily& field, const char* key) {
        // Any present value, whatever its JSON type, becomes a font name through values::text.
        if (const ojson* v = find(rec, key)) field = FontFamily(values::text(*v));
    };
    auto size = [&](double& field, const char* key) {
        const ojson* v = find(rec, key);
        if (!v) return;
        // E.g. a size_text of 0 or -1 keeps the current size and logs it, giving the current value
        // as the one kept.
        if (const auto d = values::positive_number(*v)) field = *d;
        else warn_unusable(key, *v, QString::number(field));
    };
    auto color = [&](Color& field, const char* key) {
        const ojson* v = find(rec, key);
        if (!v) return;
        if (const auto c = values::color(*v)) field = *c;
        else warn_unusable(key, *v, field.hex());
    };
    font(l.selected_font_for_title, "selected_font_for_title");
    font(l.selected_font_for_num, "selected_font_for_num");
    font(l.selected_font_for_text, "selected_font_for_text");
    font(l.selected_font_for_exp, "selected_font_for_exp");
    size(l.size_heading, "size_heading");
    size(l.size_num, "size_num");
    size(l.size_text, "size_text");
    size(l.size_exp, "size_exp");
    color(l.color_heading, "color_heading");
    color(l.color_num, "color_num");
    color(l.color_text, "color_text");
    color(l.color_exp, "color_exp");
    size(l.line_text, "line_text");
    size(l.line_exp, "line_exp");
    // A tagremoval_flag that is no whole number is ignored without a warning, unlike sizes and
    // colours.
    if (const ojson* v = find(rec, "tagremoval_flag"))
        if (const auto n = values::whole_number(*v)) l.tagremoval_flag = *n != 0;
    // 2. the cover
    if (source == RecordSource::Submit) {
        // A submit record changes the cover only when it carries a non-empty string; anything else
        // keeps the current cover.
        const ojson* v = find(rec, "book_cover_path");
        if (v && v->is_string() && !v->get<std::string>().empty()) l.book_cover_path = values::text(*v);
    } else {
        const ojson* v = find(rec, "last_clicked_button");
        // The stored file names the cover by the path of the last clicked button.
        const QString stored = v ? values::text(*v) : QString();
        if (stored.isEmpty() || stored == QStringLiteral("No button clicked")) {
            l.book_cover_path = s.book_cover_path_default;
        } else if (QFileInfo::exists(stored)) {
            l.book_cover_path = stored;
        } else {
            // a deleted cover gives the default cover, not one of the same name
            const auto found = _find_book_cover_by_basename(QStringLiteral("default_bookcover01.docx"));
            l.book_cover_path = found ? *found : s.book_cover_path_default;
        }
    }
    // 3.-5. switches, texts and the textbook values; a missing value gives the start value,
    //       so does one that cannot be used
    auto text = [&](const char* key, const QString& def) {
        // Unlike the font lambda of step 1, a missing key here gives `def` instead of leaving the
        // field.
        const ojson* v = find(rec, key);
        return v ? values::text(*v) : def;
    };
    auto textbook_number = [&](const char* key, double def) {
        const ojson* v = find(rec, key);
        return v ? values::positive_number(*v).value_or(def) : def;
    };
    auto textbook_color = [&](const char* key) {
        const ojson* v = find(rec, key);
        // A missing or unusable colour gives a default-constructed Color, not the start options'
        // colour.
        return v ? values::color(*v).value_or(Color()) : Color();
    };
    l.two_column = switch_of(rec, "two_column", start.two_column);
    l.border_flag = switch_of(rec, "border_flag", start.border_flag);
    l.passage_number_numeric = switch_of(rec, "passage_number_numeric", start.passage_number_numeric);
    l.separate_answer_key = switch_of(rec, "separate_answer_key", start.separate_answer_key);
    l.text_school_grade = text("school_grade", start.text_school_grade);
    l.text_exam_type = text("exam_type", start.text_exam_type);
    l.text_week = text("week", start.text_week);
    l.jimun_analysis_font = FontFamily(text("jimun_analysis_font", start.jimun_analysis_font));
    l.jimun_analysis_font_size = textbook_number("jimun_analysis_font_size", start.jimun_analysis_font_size);
    l.jimun_analysis_font_color = textbook_color("jimun_analysis_font_color");
    l.jimun_analysis_line_spacing = textbook_number("jimun_analysis_line_spacing", start.jimun_analysis_line_spacing);
    l.jimun_analysis_sentence_split =
        switch_of(rec, "jimun_analysis_sentence_split", start.jimun_analysis_sentence_split);
    l.jimun_analysis_interpretation_right =
        switch_of(rec, "jimun_analysis_interpretation_right", start.jimun_analysis_interpretation_right);
    l.hanjul_haesuk_font = FontFamily(text("hanjul_haesuk_font", start.hanjul_haesuk_font));
    l.hanjul_haesuk_font_size = textbook_number("hanjul_haesuk_font_size", start.hanjul_haesuk_font_size);
    l.hanjul_haesuk_font_color = textbook_color("hanjul_haesuk_font_color");
    l.hanjul_haesuk_line_spacing = textbook_number("hanjul_haesuk_line_spacing", start.hanjul_haesuk_line_spacing);
    l.hanjul_interpretation_include_answer =
        switch_of(rec, "hanjul_interpretation_include_answer", start.hanjul_interpretation_include_answer);
    l.hanjul_writing_include_answer = switch_of(rec, "hanjul_writing_include_answer", start.hanjul_writing_include_answer);
    l.hanjul_writing_word_scramble = switch_of(rec, "hanjul_writing_word_scramble", start.hanjul_writing_word_scramble);
    l.hanjul_writing_word_form_change =
        switch_of(rec, "hanjul_writing_word_form_change", start.hanjul_writing_word_form_change);
    l.hanjul_writing_korean_only = switch_of(rec, "hanjul_writing_korean_only", start.hanjul_writing_korean_only);
    l.naeyongilchi_question_type = naeyongilchi_of(rec);
    l.new_page_per_section = switch_of(rec, "new_page_per_section", start.new_page_per_section);
    l.page_break_after_passages_enabled =
        switch_of(rec, "page_break_after_passages_enabled", start.page_break_after_passages_enabled);
    // 6. the page-break count: a positive whole number, else 4
    {
        const ojson* v = find(rec, "page_break_after_passages_count");
        l.page_break_after_passages_count = v ? values::positive_whole_number(*v).value_or(4) : 4;
    }
    // 7. margins and column gap as they come (finite numbers only); `layout` follows them
    const auto vars = margin_variables(s);
    // Unlike the saved-state constructor, a missing or null margin sets the variable back to its
    // start text; each assignment fires the watcher that updates `layout`.
    for (int i = 0; i < 5; ++i) {
        const ojson* v = find(rec, kMarginKeys[i]);
        *vars[i] = v && !v->is_null() ? finite_margin_text(*v, kMarginKeys[i], kMarginStart[i]) : kMarginStart[i];
    }
    // 8. mirror margins
    const ojson* mirror = find(rec, "mirror_margins");
    // A missing key turns mirroring off.
    s.mirror_margins = mirror ? values::truth(*mirror) : false;
}

void on_popup_submit(ExportLayoutState& s, const ojson& record) {
    // A record that is no object is applied as {}, so every field of steps 3 to 8 returns to its
    // start value while the fonts, sizes, colours, tag switch and cover stay.
    apply_layout_record(s, record.is_object() ? record : ojson::object(), RecordSource::Submit);
}

// Every failure only logs. A missing file and a JSON parse error each have their own line. Any
// other status that is not Ok, or a value that is no object, is thrown so that it shares the
// "Unexpected error" line. An exception from apply_layout_record lands there too, and leaves the
// fields it already set.
void load_편집옵션_for_save_document_as(ExportLayoutState& s, const QString& path) {
    logging::Logger& log = state::app_logger();
    if (!QFileInfo::exists(path)) {
        log.warning(QStringLiteral("Preset last state file %1 does not exist.").arg(path));
        return;
    }
    const JsonStore::Loaded loaded = JsonStore(path).load();
    if (loaded.status == JsonStore::LoadStatus::ParseError) {
        log.warning(QStringLiteral("Error decoding JSON from %1: %2").arg(path, loaded.error));
        return;
    }
    try {
        if (loaded.status != JsonStore::LoadStatus::Ok) throw std::runtime_error(loaded.error.toStdString());
        if (!loaded.value.is_object()) throw std::runtime_error("저장된 편집 옵션이 JSON 객체가 아닙니다");
        apply_layout_record(s, loaded.value, RecordSource::StoredFile);
    } catch (const std::exception& e) {
        log.warning(QStringLiteral("Unexpected error loading preset last state: %1").arg(QString::fromUtf8(e.what())));
    }
}

void set_default_values_for_save_document_as(ExportLayoutState& s) {
    // Starting from default-constructed options gives every field not copied below its default
    // value, the fonts, sizes, colours and texts included.
    LayoutOptions r;
    const LayoutOptions& now = s.layout;
    // kept: the four page-format switches and the five hanjul_ switches
    r.two_column = now.two_column;
    r.border_flag = now.border_flag;
    r.passage_number_numeric = now.passage_number_numeric;
    r.separate_answer_key = now.separate_answer_key;
    r.hanjul_interpretation_include_answer = now.hanjul_interpretation_include_answer;
    r.hanjul_writing_include_answer = now.hanjul_writing_include_answer;
    r.hanjul_writing_word_scramble = now.hanjul_writing_word_scramble;
    r.hanjul_writing_word_form_change = now.hanjul_writing_word_form_change;
    r.hanjul_writing_korean_only = now.hanjul_writing_korean_only;
    // The cover always returns to the default fixed at start, not the last chosen one.
    r.book_cover_path = s.book_cover_path_default;
    s.layout = r;
    // the variables to their start values, so their watchers hear them (`layout` reads them)
    const auto vars = margin_variables(s);
    for (int i = 0; i < 5; ++i) *vars[i] = kMarginStart[i];
    s.mirror_margins = false;
}

}  // namespace export_layout

// Members are initialised in declaration order, so the layout is seeded from the stored UI options
// before the presets are read. The path members hold the same paths the loaders used.
ExportState::ExportState()
    : export_layout(export_layout::load_export_ui_options()),
      EXPORT_QUESTIONS_presets(export_layout::EXPORT_QUESTIONS_load_presets_from_file()),
      EXPORT_QUESTIONS_PRESETS_FILE(export_layout::EXPORT_QUESTIONS_PRESETS_FILE()),
      EXPORT_QUESTONS_LAST_CHECKBOX_STATE(export_layout::EXPORT_QUESTONS_LAST_CHECKBOX_STATE()),
      row_order_presets_file(export_layout::row_order_presets_file()),
      편집옵션_last_state_file(export_layout::편집옵션_last_state_file()),
      extract_window_remember_file(export_layout::extract_window_remember_file()) {}
