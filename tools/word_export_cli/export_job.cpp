#include "export_job.h"

#include <stdexcept>

#include "word_export/excel_to_word.h"

namespace export_job {

namespace {

QString text(const nlohmann::json& j, const char* key, const QString& fallback = {}) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

class JobPassages : public word_export::PassageIdSource {
public:
    QString ids;
    QString get() const override { return ids; }
};

}  // namespace

word_export::ExportLayoutOptions layout_options(const nlohmann::json& job) {
    const nlohmann::json o = job.value("options", nlohmann::json::object());
    word_export::ExportLayoutOptions l;
    l.base_path = text(job, "base_path");
    const QString font = text(o, "font", QStringLiteral("나눔고딕"));
    l.selected_font_for_title = text(o, "selected_font_for_title", font);
    l.selected_font_for_num = text(o, "selected_font_for_num", font);
    l.selected_font_for_text = text(o, "selected_font_for_text", font);
    l.selected_font_for_exp = text(o, "selected_font_for_exp", font);
    l.size_heading = o.value("size_heading", 12.0);
    l.size_num = o.value("size_num", 10.0);
    l.size_text = o.value("size_text", 8.0);
    l.size_exp = o.value("size_exp", 7.0);
    l.color_heading = text(o, "color_heading", QStringLiteral("#335581"));
    l.color_num = text(o, "color_num", QStringLiteral("#4B76B0"));
    l.color_text = text(o, "color_text", QStringLiteral("#000000"));
    l.color_exp = text(o, "color_exp", QStringLiteral("#000000"));
    l.line_text = o.value("line_text", 1.2);
    l.line_exp = o.value("line_exp", 1.1);
    l.tagremoval_flag = o.value("tagremoval_flag", 0);
    l.applyoption_var = text(o, "applyoption_var", QStringLiteral("0"));
    if (o.contains("book_cover_path")) l.book_cover_path = text(o, "book_cover_path");
    if (o.contains("text_school_grade")) l.text_school_grade = text(o, "text_school_grade");
    if (o.contains("text_exam_type")) l.text_exam_type = text(o, "text_exam_type");
    if (o.contains("text_week")) l.text_week = text(o, "text_week");
    if (o.contains("base_url")) l.base_url = text(o, "base_url");
    auto loose = [&](const char* key, ::ojson& field) {
        if (auto it = o.find(key); it != o.end()) field = ::ojson::parse(it->dump());
    };
    loose("two_column", l.two_column);
    loose("border_flag", l.border_flag);
    loose("passage_number_numeric", l.passage_number_numeric);
    loose("separate_answer_key", l.separate_answer_key);
    loose("jimun_analysis_interpretation_right", l.jimun_analysis_interpretation_right);
    loose("jimun_analysis_sentence_split", l.jimun_analysis_sentence_split);
    loose("hanjul_interpretation_include_answer", l.hanjul_interpretation_include_answer);
    loose("hanjul_writing_include_answer", l.hanjul_writing_include_answer);
    loose("hanjul_writing_korean_only", l.hanjul_writing_korean_only);
    loose("hanjul_writing_word_scramble", l.hanjul_writing_word_scramble);
    loose("hanjul_writing_word_form_change", l.hanjul_writing_word_form_change);
    loose("naeyongilchi_question_type", l.naeyongilchi_question_type);
    loose("new_page_per_section", l.new_page_per_section);
    loose("page_break_after_passages", l.page_break_after_passages);
    loose("margin_top", l.margin_top);
    loose("margin_bottom", l.margin_bottom);
    loose("margin_left", l.margin_left);
    loose("margin_right", l.margin_right);
    loose("col_spacing", l.col_spacing);
    loose("enable_mirror_margins", l.enable_mirror_margins);
    return l;
}

Outcome run(const nlohmann::json& job) {
    const QString workbook = text(job, "workbook"), output = text(job, "output");
    if (workbook.isEmpty() || output.isEmpty()) throw std::invalid_argument("the job needs \"workbook\" and \"output\"");
    JobPassages passages;
    if (auto ids = job.find("ids"); ids != job.end()) {
        if (ids->is_string()) {
            passages.ids = QString::fromStdString(ids->get<std::string>());
        } else if (ids->is_array()) {
            QStringList lines;
            for (const auto& id : *ids) lines << QString::fromStdString(id.get<std::string>());
            passages.ids = lines.join(u'\n');
        }
    }
    word_export::ExportLayoutOptions options = layout_options(job);
    options.global_text_input_to_extract = &passages;
    word_export::ExcelToWordConverter converter(options);
    word_export::ExportCheckboxState state;
    const nlohmann::json flags = job.value("state", nlohmann::json::object());
    for (const auto& [k, v] : flags.items())
        state[QString::fromStdString(k)] = v.is_boolean() ? v.get<bool>() : (v.is_number() && v.get<double>() != 0);
    QStringList order;
    for (const auto& r : job.value("rows_order", nlohmann::json::array())) order << QString::fromStdString(r.get<std::string>());
    const auto warnings = word_export::excel_to_word(converter, workbook, text(job, "sheet_name"), output, state, order);
    return {warnings.has_value(), warnings.value_or(std::vector<word_export::ExportWarning>{})};
}

nlohmann::json to_json(const Outcome& o) {
    nlohmann::json w = nlohmann::json::array();
    for (const auto& x : o.warnings)
        w.push_back({{"sheet", x.sheet.toStdString()}, {"passage_id", x.passage_id.toStdString()}, {"reason", x.reason.toStdString()}});
    return {{"saved", o.saved}, {"warnings", w}};
}

}  // namespace export_job
