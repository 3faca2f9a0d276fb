// The export layout state shared by the export window, its layout dialogs and the Word
// converter: start values, the saved values of the last export (the page margins and the
// column gap included), the export presets and their files, and the default book cover.
// Widget-free; the program assembly holds one ExportState per main frame.
#pragma once

#include <QString>
#include <optional>

#include "export_window/ui_var.h"
#include "make_questions/passage_list_model.h"
#include "platform/json_store.h"

struct ExportLayoutState {
    // fixed start values
    QString selected_font_for_title = QStringLiteral("나눔고딕");
    QString selected_font_for_num = QStringLiteral("나눔고딕");
    QString selected_font_for_text = QStringLiteral("나눔고딕");
    QString selected_font_for_exp = QStringLiteral("나눔고딕");
    double size_heading = 12, size_num = 10, size_text = 8, size_exp = 7;
    QString color_heading = QStringLiteral("#335581");
    QString color_num = QStringLiteral("#4B76B0");
    QString color_text = QStringLiteral("#000000");
    QString color_exp = QStringLiteral("#000000");
    double line_text = 1.2, line_exp = 1.1;
    int tagremoval_flag = 0;
    QString text_school_grade = QStringLiteral("2025 한국학교 1학년 1학기");
    QString text_exam_type = QStringLiteral("중간고사 내신대비");
    QString text_week = QStringLiteral("1주차 숙제");
    QString jimun_analysis_font = QStringLiteral("나눔고딕");
    QString jimun_analysis_font_size = QStringLiteral("8");
    QString jimun_analysis_font_color = QStringLiteral("#000000");
    QString jimun_analysis_line_spacing = QStringLiteral("1.2");
    int jimun_analysis_sentence_split = 0, jimun_analysis_interpretation_right = 0;
    QString hanjul_haesuk_font = QStringLiteral("나눔고딕");
    QString hanjul_haesuk_font_size = QStringLiteral("6");
    QString hanjul_haesuk_font_color = QStringLiteral("#000000");
    QString hanjul_haesuk_line_spacing = QStringLiteral("1");
    int hanjul_interpretation_include_answer = 1, hanjul_writing_include_answer = 1,
        hanjul_writing_word_scramble = 1, hanjul_writing_word_form_change = 0, hanjul_writing_korean_only = 0;
    // "옵션 적용": "1" applies the stored layout options at each export, "0" the reset values
    UiVar<QString> applyoption_var = QStringLiteral("0");
    QString book_cover_path_default;
    QString book_cover_path;

    // seeded from the saved options (load_export_ui_options), else these defaults
    int multicol_var = 0;  // two_column
    int border_flag_var = 1;
    int passage_number_numeric_var = 0;
    int separate_answer_var = 0;  // separate_answer_key
    int naeyongilchi_question_type = 0;
    int new_page_per_section = 1;
    int page_break_after_passages_enabled = 0;
    int page_break_after_passages_count = 4;
    QString page_break_after_passages_count_var = QStringLiteral("4");
    // the page margins and the column gap (centimetres as typed) and the mirror switch: the
    // margin dialog binds to them and redraws on every write
    UiVar<QString> margin_top = QStringLiteral("1.5"), margin_bottom = QStringLiteral("1.6"),
                   margin_left = QStringLiteral("1.9"), margin_right = QStringLiteral("1.9"),
                   col_spacing = QStringLiteral("1.27");
    UiVar<bool> mirror_margins = false;

    // derived: the count when page breaks are on, else 0
    int page_break_after_passages() const {
        return page_break_after_passages_enabled ? page_break_after_passages_count : 0;
    }

    // Start values, then the fourteen seeded from `saved` (with their fallbacks), then the
    // default cover. A margin or column gap that reads as NaN or infinity gives its start
    // value and a warning naming the key.
    static ExportLayoutState from_saved(const ojson& saved);
};

namespace export_layout {

// Files in the per-user folder.
QString EXPORT_QUESTIONS_PRESETS_FILE();       // checkbox_presets_export_questions.json
QString EXPORT_QUESTONS_LAST_CHECKBOX_STATE();  // export_questions_last_checkbox_state.json
QString row_order_presets_file();              // row_order_presets.json
QString 편집옵션_last_state_file();             // export_options_presets_last_state.json
QString extract_window_remember_file();        // extract_window_remember.json

// The object under "export_ui_options" of the last-checkbox-state file when it is an
// object, else the whole object of the last layout state file, else {}.
ojson load_export_ui_options();

// The object of the export presets file, or {} when missing or unreadable.
ojson EXPORT_QUESTIONS_load_presets_from_file();

// The .docx in assets/bookcovers named `basename` or "<digits>_<basename>"; none when the
// folder or such a file is missing.
std::optional<QString> _find_book_cover_by_basename(const QString& basename);

// The default cover: found by the name above, else that name in assets/bookcovers.
QString default_book_cover_path();

// ---- applying layout records ------------------------------------------------------------

// The positive whole number of a stored value: its text, trimmed, read as a decimal whole
// number; `def` for 0 or less and for anything else ("4.0", "abc", "").
int positive_whole_number(const ojson& value, int def);
// true/false as it is; a text when "true", "1" or "yes" in any case; otherwise its truth.
bool coerce_bool(const ojson& value);
// A margin or column gap as stored: its text; `start` (and a warning naming `key`) when it
// reads as NaN or infinity.
QString finite_margin_text(const ojson& value, const char* key, const QString& start);

enum class RecordSource { Submit, StoredFile };
// Applies a record field by field: the layout window's submit record or the stored file.
void apply_layout_record(ExportLayoutState& s, const ojson& record, RecordSource source);
// The layout window's submit ("선택").
void on_popup_submit(ExportLayoutState& s, const ojson& record);
// The stored options file applied; missing or broken: a log line, the fields unchanged.
void load_편집옵션_for_save_document_as(ExportLayoutState& s, const QString& path);
// The reset at an export without "옵션 적용": every field to its reset value except the four
// page-format switches and the five hanjul_ switches.
void set_default_values_for_save_document_as(ExportLayoutState& s);

}  // namespace export_layout

// The export window's state that outlives it: the layout, the selection presets and the
// per-user files of the export window and the layout window.
struct ExportState {
    // The layout seeded from the stored layout options, the presets read, the paths set.
    ExportState();

    ExportLayoutState export_layout;
    ojson EXPORT_QUESTIONS_presets = ojson::object();
    UiVar<bool> extract_window_remember_var = false;  // "선택한 지문번호 기억"
    // the export window's passage list (its widget follows it while the window is open)
    make_questions::PassageListModel export_passages{make_questions::FilterMode::exclude_daegiyeol,
                                                     {QStringLiteral("실전모의고사")}};

    QString EXPORT_QUESTIONS_PRESETS_FILE;
    QString EXPORT_QUESTONS_LAST_CHECKBOX_STATE;
    QString row_order_presets_file;
    QString 편집옵션_last_state_file;
    QString extract_window_remember_file;
};
