// What the cover gallery and the layout option dialogs use of the window that holds the
// layout ("편집 옵션"): its cover selection and remembered state, its option variables, the
// main frame's margin variables, the font list and the deletion of a cover. The layout
// window implements it; until it exists, a small host window does.
#pragma once

#include <QString>
#include <QStringList>

#include "export_window/ui_var.h"
#include "platform/json_store.h"

struct ExportLayoutState;

// The option variables of the layout window, with their start values.
struct LayoutOptionVars {
    explicit LayoutOptionVars(const QString& default_font = QString());

    // "교재제작 옵션"
    UiVar<QString> jimun_analysis_font_var;
    UiVar<QString> jimun_analysis_font_size_var = QStringLiteral("8");
    UiVar<QString> jimun_analysis_font_color_var = QStringLiteral("#000000");
    UiVar<QString> jimun_analysis_line_spacing_var = QStringLiteral("1.2");
    UiVar<int> jimun_analysis_sentence_split_var = 0;
    UiVar<int> jimun_analysis_interpretation_right_var = 0;
    UiVar<QString> hanjul_haesuk_font_var;
    UiVar<QString> hanjul_haesuk_font_size_var = QStringLiteral("6");
    UiVar<QString> hanjul_haesuk_font_color_var = QStringLiteral("#000000");
    UiVar<QString> hanjul_haesuk_line_spacing_var = QStringLiteral("1");
    UiVar<int> hanjul_interpretation_include_answer_var = 1;
    UiVar<int> hanjul_writing_include_answer_var = 1;
    UiVar<int> hanjul_writing_word_scramble_var = 1;
    UiVar<int> hanjul_writing_word_form_change_var = 0;
    UiVar<int> hanjul_writing_korean_only_var = 0;
    // "문제 옵션"
    UiVar<int> naeyongilchi_question_type_var = 0;
    // "내지 서식 옵션"
    UiVar<int> multicol_var = 0;
    UiVar<int> border_flag_var = 1;
    UiVar<int> passage_number_numeric_var = 0;
    UiVar<int> separate_answer_var = 0;
    UiVar<int> new_page_per_section_var = 1;
    UiVar<int> page_break_after_passages_enabled_var = 0;
    UiVar<QString> page_break_after_passages_count_var = QStringLiteral("4");

    // "교재제작 옵션"'s "기본값": the fifteen textbook variables to their start values.
    void reset_textbook(const QString& default_font);
};

class LayoutOptionsOwner {
public:
    virtual ~LayoutOptionsOwner() = default;

    // cover selection: a path as text, or "No button clicked"
    virtual QString last_clicked_button() const = 0;
    virtual void set_last_clicked_button(const QString& path) = 0;
    virtual QString first_button() const = 0;
    virtual void set_first_button(const QString& path) = 0;
    // the remembered state (export_options_presets_last_state.json)
    virtual ojson& last_state() = 0;
    // colours the gallery's thumbnails of that cover as selected, the others plain
    virtual void highlight_last_clicked_button(const QString& path) = 0;
    // writes the state file; false (after telling the user) on failure
    virtual bool save_preset_last_state_to_file(const ojson& state) = 0;
    // the gallery's "Delete Cover"
    virtual void delete_book_cover(const QString& docx_path, const QString& png_path) = 0;

    virtual LayoutOptionVars& option_vars() = 0;
    // the main frame's margin variables
    virtual ExportLayoutState& margin_vars() = 0;
    virtual QStringList fonts() const = 0;
    virtual QString default_font() const = 0;
};

namespace layout_owner {

// The families offered by the font pickers: those that begin with a Latin letter or a blank
// or contain a Hangul syllable, none beginning with "@", each once; Hangul ones first, each
// group in code order.
QStringList fonts_from_families(const QStringList& families);

// Reads the remembered state file: {} when missing; {} and `*error` set when it can't be
// decoded or holds no object.
ojson read_last_state(const QString& path, bool* decode_error);
// Writes it as UTF-8 JSON with non-ASCII kept and indent 4, replacing the file.
bool write_last_state(const QString& path, const ojson& state, QString* error);

}  // namespace layout_owner
