#include "export_window/export_layout_state.h"

#include "core/app_state.h"
#include "word_export/converter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace export_layout {

QString EXPORT_QUESTIONS_PRESETS_FILE() { return state::app_file(QStringLiteral("checkbox_presets_export_questions.json")); }
QString EXPORT_QUESTONS_LAST_CHECKBOX_STATE() {
    return state::app_file(QStringLiteral("export_questions_last_checkbox_state.json"));
}
QString row_order_presets_file() { return state::app_file(QStringLiteral("row_order_presets.json")); }
QString 편집옵션_last_state_file() { return state::app_file(QStringLiteral("export_options_presets_last_state.json")); }
QString extract_window_remember_file() { return state::app_file(QStringLiteral("extract_window_remember.json")); }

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

QString default_book_cover_path() {
    const QString name = QStringLiteral("default_bookcover01.docx");
    if (auto p = _find_book_cover_by_basename(name)) return *p;
    return QDir(state::bookcovers_dir()).filePath(name);
}

}  // namespace export_layout

namespace {

// A whole number from a saved value: an integer, a float without fraction, or its text.
std::optional<long long> whole_number(const ojson& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d)) return static_cast<long long>(d);
        return std::nullopt;
    }
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        bool ok = false;
        const long long n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

int int_option(const ojson& saved, const char* key, int def) {
    auto it = saved.find(key);
    if (it == saved.end()) return def;
    auto n = whole_number(*it);
    return n ? static_cast<int>(*n) : def;
}

bool truthy(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) {
        const QString s = QString::fromStdString(v.get<std::string>()).trimmed().toLower();
        return s == QStringLiteral("true") || s == QStringLiteral("1") || s == QStringLiteral("yes");
    }
    return false;
}

}  // namespace

ExportLayoutState ExportLayoutState::from_saved(const ojson& saved_in) {
    ExportLayoutState s;
    const ojson saved = saved_in.is_object() ? saved_in : ojson::object();
    s.multicol_var = int_option(saved, "two_column", 0);
    s.border_flag_var = int_option(saved, "border_flag", 1);
    s.passage_number_numeric_var = int_option(saved, "passage_number_numeric", 0);
    s.separate_answer_var = int_option(saved, "separate_answer_key", 0);
    s.naeyongilchi_question_type = int_option(saved, "naeyongilchi_question_type", 0);
    s.new_page_per_section = int_option(saved, "new_page_per_section", 1);
    s.page_break_after_passages_enabled = int_option(saved, "page_break_after_passages_enabled", 0);
    // page-break count: "4" when empty, 4 when not a positive whole number
    {
        int count = 4;
        auto it = saved.find("page_break_after_passages_count");
        if (it != saved.end() && !it->is_null()) {
            const bool empty_text = it->is_string() && QString::fromStdString(it->get<std::string>()).trimmed().isEmpty();
            if (!empty_text) {
                auto n = whole_number(*it);
                if (n && *n > 0) count = static_cast<int>(*n);
            }
        }
        s.page_break_after_passages_count = count;
        s.page_break_after_passages_count_var = QString::number(count);
    }
    auto margin = [&](UiVar<QString>& var, const char* key) {
        auto it = saved.find(key);
        if (it == saved.end() || it->is_null()) return;
        var = export_layout::finite_margin_text(*it, key, var.get());
    };
    margin(s.margin_top, "margin_top");
    margin(s.margin_bottom, "margin_bottom");
    margin(s.margin_left, "margin_left");
    margin(s.margin_right, "margin_right");
    margin(s.col_spacing, "col_spacing");
    {
        auto it = saved.find("mirror_margins");
        s.mirror_margins = it != saved.end() && truthy(*it);
    }
    s.book_cover_path_default = export_layout::default_book_cover_path();
    s.book_cover_path = s.book_cover_path_default;
    return s;
}

namespace export_layout {

namespace {

const ExportLayoutState& start_values() {
    static const ExportLayoutState s;
    return s;
}

QString value_text(const ojson& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return QString();
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.is_number_float()) {
        // the shortest text that reads back, with a fraction: 4.0, 1.27
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::isnan(d) ? QStringLiteral("nan") : (d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
        QString t = QString::number(d, 'g', 17);
        for (int p = 1; p <= 17; ++p) {
            const QString c = QString::number(d, 'g', p);
            if (c.toDouble() == d) {
                t = c;
                break;
            }
        }
        if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += QStringLiteral(".0");
        return t;
    }
    return QString::fromStdString(v.dump());
}

// A size or spacing as the converter takes it: a number or a number's text; NaN otherwise,
// so the converter refuses it as it refuses any unusable size.
double number_value(const ojson& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        if (ok) return d;
    }
    return std::nan("");
}

std::optional<int> int_value(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return static_cast<int>(v.get<long long>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d)) return static_cast<int>(d);
        return std::nullopt;
    }
    if (v.is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(v.get<std::string>()).trimmed().toInt(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

const ojson* find(const ojson& rec, const char* key) {
    auto it = rec.find(key);
    return it == rec.end() ? nullptr : &*it;
}

}  // namespace

int positive_whole_number(const ojson& value, int def) {
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = value_text(value).trimmed();
    if (!digits.match(t).hasMatch()) return def;
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    if (!ok || n <= 0 || n > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(n);
}

bool coerce_bool(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) {
        const QString s = QString::fromStdString(v.get<std::string>()).toLower();
        return s == QStringLiteral("true") || s == QStringLiteral("1") || s == QStringLiteral("yes");
    }
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_array() || v.is_object()) return !v.empty();
    return false;
}

QString finite_margin_text(const ojson& value, const char* key, const QString& start) {
    bool bad = false;
    if (value.is_number_float()) {
        bad = !std::isfinite(value.get<double>());
    } else if (value.is_string()) {
        const std::string text = QString::fromStdString(value.get<std::string>()).trimmed().toStdString();
        if (!text.empty()) {
            char* end = nullptr;
            const double d = std::strtod(text.c_str(), &end);
            bad = end == text.c_str() + text.size() && !std::isfinite(d);
        }
    }
    if (bad) {
        state::app_logger().warning(QStringLiteral("The stored value %1 of %2 is not a finite number; %3 is used.")
                                        .arg(value_text(value), QString::fromLatin1(key), start));
        return start;
    }
    return value_text(value);
}

void apply_layout_record(ExportLayoutState& s, const ojson& rec, RecordSource source) {
    const ExportLayoutState& d = start_values();
    const bool submit = source == RecordSource::Submit;
    // 1. fonts, sizes, colours, spacings and the tag switch as they come (a file's missing
    //    key leaves the field)
    auto text = [&](QString& field, const char* key) {
        if (const ojson* v = find(rec, key)) field = value_text(*v);
    };
    auto number = [&](double& field, const char* key) {
        if (const ojson* v = find(rec, key)) field = number_value(*v);
    };
    text(s.selected_font_for_title, "selected_font_for_title");
    text(s.selected_font_for_num, "selected_font_for_num");
    text(s.selected_font_for_text, "selected_font_for_text");
    text(s.selected_font_for_exp, "selected_font_for_exp");
    number(s.size_heading, "size_heading");
    number(s.size_num, "size_num");
    number(s.size_text, "size_text");
    number(s.size_exp, "size_exp");
    text(s.color_heading, "color_heading");
    text(s.color_num, "color_num");
    text(s.color_text, "color_text");
    text(s.color_exp, "color_exp");
    number(s.line_text, "line_text");
    number(s.line_exp, "line_exp");
    if (const ojson* v = find(rec, "tagremoval_flag"))
        if (auto n = int_value(*v)) s.tagremoval_flag = *n;
    // 2. the cover
    if (submit) {
        const ojson* v = find(rec, "book_cover_path");
        if (v && v->is_string() && !v->get<std::string>().empty()) s.book_cover_path = value_text(*v);
    } else {
        const ojson* v = find(rec, "last_clicked_button");
        const QString stored = v ? value_text(*v) : QString();
        if (stored.isEmpty() || stored == QStringLiteral("No button clicked")) {
            s.book_cover_path = s.book_cover_path_default;
        } else if (QFileInfo::exists(stored)) {
            s.book_cover_path = stored;
        } else {
            // a deleted cover gives the default cover, not one of the same name
            const auto found = _find_book_cover_by_basename(QStringLiteral("default_bookcover01.docx"));
            s.book_cover_path = found ? *found : s.book_cover_path_default;
        }
    }
    // 3.-5. switches and texts; a missing key gives the start value
    auto whole = [&](int& field, const char* key, int def) {
        const ojson* v = find(rec, key);
        if (!v) {
            field = def;
            return;
        }
        field = int_value(*v).value_or(def);
    };
    auto text_or_start = [&](QString& field, const char* key, const QString& def) {
        const ojson* v = find(rec, key);
        field = v ? value_text(*v) : def;
    };
    whole(s.multicol_var, "two_column", 0);
    whole(s.border_flag_var, "border_flag", 1);
    whole(s.passage_number_numeric_var, "passage_number_numeric", 0);
    whole(s.separate_answer_var, "separate_answer_key", 0);
    text_or_start(s.text_school_grade, "school_grade", d.text_school_grade);
    text_or_start(s.text_exam_type, "exam_type", d.text_exam_type);
    text_or_start(s.text_week, "week", d.text_week);
    text_or_start(s.jimun_analysis_font, "jimun_analysis_font", d.jimun_analysis_font);
    text_or_start(s.jimun_analysis_font_size, "jimun_analysis_font_size", d.jimun_analysis_font_size);
    text_or_start(s.jimun_analysis_font_color, "jimun_analysis_font_color", d.jimun_analysis_font_color);
    text_or_start(s.jimun_analysis_line_spacing, "jimun_analysis_line_spacing", d.jimun_analysis_line_spacing);
    whole(s.jimun_analysis_sentence_split, "jimun_analysis_sentence_split", 0);
    whole(s.jimun_analysis_interpretation_right, "jimun_analysis_interpretation_right", 0);
    text_or_start(s.hanjul_haesuk_font, "hanjul_haesuk_font", d.hanjul_haesuk_font);
    text_or_start(s.hanjul_haesuk_font_size, "hanjul_haesuk_font_size", d.hanjul_haesuk_font_size);
    text_or_start(s.hanjul_haesuk_font_color, "hanjul_haesuk_font_color", d.hanjul_haesuk_font_color);
    text_or_start(s.hanjul_haesuk_line_spacing, "hanjul_haesuk_line_spacing", d.hanjul_haesuk_line_spacing);
    whole(s.hanjul_interpretation_include_answer, "hanjul_interpretation_include_answer", 1);
    whole(s.hanjul_writing_include_answer, "hanjul_writing_include_answer", 1);
    whole(s.hanjul_writing_word_scramble, "hanjul_writing_word_scramble", 1);
    whole(s.hanjul_writing_word_form_change, "hanjul_writing_word_form_change", 0);
    whole(s.hanjul_writing_korean_only, "hanjul_writing_korean_only", 0);
    whole(s.naeyongilchi_question_type, "naeyongilchi_question_type", 0);
    whole(s.new_page_per_section, "new_page_per_section", 1);
    whole(s.page_break_after_passages_enabled, "page_break_after_passages_enabled", 0);
    // 6. the page-break count: the variable the text, the field its positive whole number
    {
        const ojson* v = find(rec, "page_break_after_passages_count");
        s.page_break_after_passages_count_var = v ? value_text(*v) : QStringLiteral("4");
        s.page_break_after_passages_count = v ? positive_whole_number(*v, 4) : 4;
    }
    // 7. margins and column gap as they come (finite numbers only)
    auto margin = [&](UiVar<QString>& var, const char* key, const QString& def) {
        const ojson* v = find(rec, key);
        var = v && !v->is_null() ? finite_margin_text(*v, key, def) : def;
    };
    margin(s.margin_top, "margin_top", d.margin_top.get());
    margin(s.margin_bottom, "margin_bottom", d.margin_bottom.get());
    margin(s.margin_left, "margin_left", d.margin_left.get());
    margin(s.margin_right, "margin_right", d.margin_right.get());
    margin(s.col_spacing, "col_spacing", d.col_spacing.get());
    // 8. mirror margins
    {
        const ojson* v = find(rec, "mirror_margins");
        s.mirror_margins = v ? coerce_bool(*v) : false;
    }
}

void on_popup_submit(ExportLayoutState& s, const ojson& record) {
    apply_layout_record(s, record.is_object() ? record : ojson::object(), RecordSource::Submit);
}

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
        if (!loaded.value.is_object()) throw std::runtime_error("the stored options are no JSON object");
        apply_layout_record(s, loaded.value, RecordSource::StoredFile);
    } catch (const std::exception& e) {
        log.warning(QStringLiteral("Unexpected error loading preset last state: %1").arg(QString::fromUtf8(e.what())));
    }
}

void set_default_values_for_save_document_as(ExportLayoutState& s) {
    ExportLayoutState r;
    // kept: the four page-format switches and the five hanjul_ switches
    r.multicol_var = s.multicol_var;
    r.border_flag_var = s.border_flag_var;
    r.passage_number_numeric_var = s.passage_number_numeric_var;
    r.separate_answer_var = s.separate_answer_var;
    r.hanjul_interpretation_include_answer = s.hanjul_interpretation_include_answer;
    r.hanjul_writing_include_answer = s.hanjul_writing_include_answer;
    r.hanjul_writing_word_scramble = s.hanjul_writing_word_scramble;
    r.hanjul_writing_word_form_change = s.hanjul_writing_word_form_change;
    r.hanjul_writing_korean_only = s.hanjul_writing_korean_only;
    // not layout fields: the flag and the default cover
    r.applyoption_var = s.applyoption_var.get();
    r.book_cover_path_default = s.book_cover_path_default;
    r.book_cover_path = s.book_cover_path_default;
    r.tagremoval_flag = 0;
    // assigned field by field so the variables' watchers stay and hear the new values
    s.selected_font_for_title = r.selected_font_for_title;
    s.selected_font_for_num = r.selected_font_for_num;
    s.selected_font_for_text = r.selected_font_for_text;
    s.selected_font_for_exp = r.selected_font_for_exp;
    s.size_heading = r.size_heading;
    s.size_num = r.size_num;
    s.size_text = r.size_text;
    s.size_exp = r.size_exp;
    s.color_heading = r.color_heading;
    s.color_num = r.color_num;
    s.color_text = r.color_text;
    s.color_exp = r.color_exp;
    s.line_text = r.line_text;
    s.line_exp = r.line_exp;
    s.tagremoval_flag = r.tagremoval_flag;
    s.book_cover_path = r.book_cover_path;
    s.text_school_grade = r.text_school_grade;
    s.text_exam_type = r.text_exam_type;
    s.text_week = r.text_week;
    s.jimun_analysis_font = r.jimun_analysis_font;
    s.jimun_analysis_font_size = r.jimun_analysis_font_size;
    s.jimun_analysis_font_color = r.jimun_analysis_font_color;
    s.jimun_analysis_line_spacing = r.jimun_analysis_line_spacing;
    s.jimun_analysis_sentence_split = r.jimun_analysis_sentence_split;
    s.jimun_analysis_interpretation_right = r.jimun_analysis_interpretation_right;
    s.hanjul_haesuk_font = r.hanjul_haesuk_font;
    s.hanjul_haesuk_font_size = r.hanjul_haesuk_font_size;
    s.hanjul_haesuk_font_color = r.hanjul_haesuk_font_color;
    s.hanjul_haesuk_line_spacing = r.hanjul_haesuk_line_spacing;
    s.naeyongilchi_question_type = r.naeyongilchi_question_type;
    s.new_page_per_section = r.new_page_per_section;
    s.page_break_after_passages_enabled = r.page_break_after_passages_enabled;
    s.page_break_after_passages_count = r.page_break_after_passages_count;
    s.page_break_after_passages_count_var = r.page_break_after_passages_count_var;
    s.margin_top = r.margin_top.get();
    s.margin_bottom = r.margin_bottom.get();
    s.margin_left = r.margin_left.get();
    s.margin_right = r.margin_right.get();
    s.col_spacing = r.col_spacing.get();
    s.mirror_margins = false;
}

}  // namespace export_layout

ExportState::ExportState()
    : export_layout(ExportLayoutState::from_saved(export_layout::load_export_ui_options())),
      EXPORT_QUESTIONS_presets(export_layout::EXPORT_QUESTIONS_load_presets_from_file()),
      EXPORT_QUESTIONS_PRESETS_FILE(export_layout::EXPORT_QUESTIONS_PRESETS_FILE()),
      EXPORT_QUESTONS_LAST_CHECKBOX_STATE(export_layout::EXPORT_QUESTONS_LAST_CHECKBOX_STATE()),
      row_order_presets_file(export_layout::row_order_presets_file()),
      편집옵션_last_state_file(export_layout::편집옵션_last_state_file()),
      extract_window_remember_file(export_layout::extract_window_remember_file()) {}
