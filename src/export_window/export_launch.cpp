#include "export_window/export_launch.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/app_state.h"
#include "word_export/excel_to_word.h"
#include "export_window/export_layout_state.h"
#include "export_window/export_selection_store.h"
#include "workbook/recent_files.h"

namespace export_window {

DocumentWriter& document_writer() {
    static DocumentWriter writer = word_export::excel_to_word;
    return writer;
}

QString launch_refusal(const LaunchRequest& r) {
    if (r.excel_file.isEmpty()) return QStringLiteral("Excel file is not loaded");
    if (r.sheet_name.isEmpty()) return QStringLiteral("No sheet selected");
    if (!r.logged_in) return QStringLiteral("User is not logged in");
    return QString();
}

word_export::ExportLayoutOptions converter_options(const ExportLayoutState& s, const LaunchRequest& r) {
    word_export::ExportLayoutOptions o;
    o.base_path = r.base_path;
    o.app_logger = &state::app_logger();
    o.global_text_input_to_extract = r.passages;
    o.selected_font_for_title = s.selected_font_for_title;
    o.selected_font_for_num = s.selected_font_for_num;
    o.selected_font_for_text = s.selected_font_for_text;
    o.selected_font_for_exp = s.selected_font_for_exp;
    o.size_heading = s.size_heading;
    o.size_num = s.size_num;
    o.size_text = s.size_text;
    o.size_exp = s.size_exp;
    o.color_heading = s.color_heading;
    o.color_num = s.color_num;
    o.color_text = s.color_text;
    o.color_exp = s.color_exp;
    o.line_text = s.line_text;
    o.line_exp = s.line_exp;
    o.tagremoval_flag = s.tagremoval_flag;
    o.applyoption_var = s.applyoption_var.get();
    o.book_cover_path = s.book_cover_path;
    o.text_school_grade = s.text_school_grade;
    o.text_exam_type = s.text_exam_type;
    o.text_week = s.text_week;
    o.two_column = s.multicol_var;
    o.border_flag = s.border_flag_var;
    o.passage_number_numeric = s.passage_number_numeric_var;
    o.separate_answer_key = s.separate_answer_var;
    if (!r.base_url.isEmpty()) o.base_url = r.base_url;
    o.nlp = r.nlp;
    o.jimun_analysis_interpretation_right = s.jimun_analysis_interpretation_right;
    o.jimun_analysis_font = s.jimun_analysis_font.toStdString();
    o.jimun_analysis_font_size = s.jimun_analysis_font_size.toStdString();
    o.jimun_analysis_font_color = s.jimun_analysis_font_color.toStdString();
    o.jimun_analysis_line_spacing = s.jimun_analysis_line_spacing.toStdString();
    o.jimun_analysis_sentence_split = s.jimun_analysis_sentence_split;
    o.hanjul_haesuk_font = s.hanjul_haesuk_font.toStdString();
    o.hanjul_haesuk_font_size = s.hanjul_haesuk_font_size.toStdString();
    o.hanjul_haesuk_font_color = s.hanjul_haesuk_font_color.toStdString();
    o.hanjul_haesuk_line_spacing = s.hanjul_haesuk_line_spacing.toStdString();
    o.hanjul_interpretation_include_answer = s.hanjul_interpretation_include_answer;
    o.hanjul_writing_include_answer = s.hanjul_writing_include_answer;
    o.hanjul_writing_korean_only = s.hanjul_writing_korean_only;
    o.hanjul_writing_word_scramble = s.hanjul_writing_word_scramble;
    o.hanjul_writing_word_form_change = s.hanjul_writing_word_form_change;
    o.naeyongilchi_question_type = s.naeyongilchi_question_type;
    o.new_page_per_section = s.new_page_per_section;
    o.page_break_after_passages = s.page_break_after_passages();
    if (!r.user_token.isEmpty()) o.user_token = r.user_token;
    o.margin_top = s.margin_top.get().toStdString();
    o.margin_bottom = s.margin_bottom.get().toStdString();
    o.margin_left = s.margin_left.get().toStdString();
    o.margin_right = s.margin_right.get().toStdString();
    o.col_spacing = s.col_spacing.get().toStdString();
    o.enable_mirror_margins = s.mirror_margins.get();
    return o;
}

LaunchOutcome save_document_as(ExportState& state, const ExportSelectionStore& store, const LaunchRequest& request,
                               const LaunchUi& ui, const DocumentWriter& writer) {
    const QString refusal = launch_refusal(request);
    if (!refusal.isEmpty()) {
        if (ui.show_error) ui.show_error(QStringLiteral("Error"), refusal);
        return LaunchOutcome::Refused;
    }
    try {
        const auto [folder, name] = recent_files::get_most_recent_folder_and_file();
        const QString output =
            ui.ask_save_path ? ui.ask_save_path(folder, name, kWordFilterName, kWordFilterPattern, QStringLiteral("docx"))
                             : QString();
        if (output.isEmpty()) return LaunchOutcome::Cancelled;

        const ExportCheckboxState last_state = store.EXPORT_QUESTIONS_load_last_state();
        const QStringList rows_order = store.load_last_rows_order();

        ExportLayoutState& layout = state.export_layout;
        if (layout.applyoption_var.get() == QStringLiteral("1"))
            export_layout::load_편집옵션_for_save_document_as(
                layout, store.file(QStringLiteral("export_options_presets_last_state.json")));
        else
            export_layout::set_default_values_for_save_document_as(layout);

        word_export::ExcelToWordConverter converter(converter_options(layout, request));
        if (!writer) {
            state::app_logger().info(QStringLiteral("'편집본 추출'은(는) 아직 사용할 수 없습니다."));
            return LaunchOutcome::NotAvailable;
        }
        const auto warnings =
            writer(converter, request.excel_file, request.sheet_name, output, last_state, rows_order);

        const QFileInfo out(output);
        recent_files::set_most_recent_folder_and_file(QDir::toNativeSeparators(out.absolutePath()), out.fileName());
        if (converter.close_export_popup && ui.close_export_popup) ui.close_export_popup();
        if (warnings && !warnings->empty() && ui.show_warnings) ui.show_warnings(*warnings);
        return warnings ? LaunchOutcome::Written : LaunchOutcome::Abandoned;
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (ui.show_error) ui.show_error(QStringLiteral("Error"), QStringLiteral("An unexpected error occurred: ") + text);
        state::app_logger().error(QStringLiteral("save_document_as error: ") + text);
        return LaunchOutcome::Failed;
    }
}

QString warnings_heading(int count) {
    return QStringLiteral("⚠️ 편집본 추출 중 %1개의 지문에 문제가 있었습니다.\n다음 지문들이 편집본에 포함되지 않았습니다:")
        .arg(count);
}

std::vector<WarningGroup> group_warnings(const std::vector<word_export::ExportWarning>& warnings) {
    std::vector<WarningGroup> groups;
    for (const auto& w : warnings) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const WarningGroup& g) { return g.sheet == w.sheet; });
        if (it == groups.end()) {
            groups.push_back({w.sheet, {}});
            it = groups.end() - 1;
        }
        it->entries.push_back(w);
    }
    return groups;
}

}  // namespace export_window
