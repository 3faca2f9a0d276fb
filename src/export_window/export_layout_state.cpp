#include "export_window/export_layout_state.h"

#include "core/app_state.h"
#include "word_export/converter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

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

QString text_option(const ojson& saved, const char* key, const QString& def) {
    auto it = saved.find(key);
    if (it == saved.end() || it->is_null()) return def;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number() || it->is_boolean()) return QString::fromStdString(it->dump());
    return def;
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
    s.margin_top = text_option(saved, "margin_top", s.margin_top);
    s.margin_bottom = text_option(saved, "margin_bottom", s.margin_bottom);
    s.margin_left = text_option(saved, "margin_left", s.margin_left);
    s.margin_right = text_option(saved, "margin_right", s.margin_right);
    s.col_spacing = text_option(saved, "col_spacing", s.col_spacing);
    {
        auto it = saved.find("mirror_margins");
        s.mirror_margins = it != saved.end() && truthy(*it);
    }
    s.book_cover_path_default = export_layout::default_book_cover_path();
    s.book_cover_path = s.book_cover_path_default;
    return s;
}

ExportState::ExportState()
    : export_layout(ExportLayoutState::from_saved(export_layout::load_export_ui_options())),
      EXPORT_QUESTIONS_presets(export_layout::EXPORT_QUESTIONS_load_presets_from_file()),
      EXPORT_QUESTIONS_PRESETS_FILE(export_layout::EXPORT_QUESTIONS_PRESETS_FILE()),
      EXPORT_QUESTONS_LAST_CHECKBOX_STATE(export_layout::EXPORT_QUESTONS_LAST_CHECKBOX_STATE()),
      row_order_presets_file(export_layout::row_order_presets_file()),
      편집옵션_last_state_file(export_layout::편집옵션_last_state_file()),
      extract_window_remember_file(export_layout::extract_window_remember_file()) {}
