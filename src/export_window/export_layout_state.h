// The export layout state shared by the export window, its layout dialogs and the Word
// converter: the typed layout with its start values, the saved values of the last export
// (the page margins and the column gap included), the export presets and their files, and
// the default book cover. Widget-free; the program assembly holds one ExportState per main
// frame.
#pragma once

#include <QString>
#include <optional>

#include "export_window/ui_var.h"
#include "make_questions/passage_list_model.h"
#include "platform/json_store.h"
#include "word_export/layout_options.h"

// The main frame's export layout: one typed `word_export::LayoutOptions`, the value every
// export hands the converter, beside the variables that windows watch. JSON reaches it only
// through the appliers below (the stored options file, the layout window's record, the start
// seeding), which read every value once.
struct ExportLayoutState {
    // The start values and the default cover.
    ExportLayoutState();
    // The start values, then the fourteen seeded from `saved` (load_export_ui_options) with
    // their fallbacks. A margin or column gap that reads as NaN or infinity gives its start
    // value and a warning naming the key.
    explicit ExportLayoutState(const ojson& saved);
    // The state watches its own variables: it stays where it was made.
    ExportLayoutState(const ExportLayoutState&) = delete;
    ExportLayoutState& operator=(const ExportLayoutState&) = delete;

    word_export::LayoutOptions layout;
    // "옵션 적용": "1" applies the stored layout options at each export, "0" the reset values
    UiVar<QString> applyoption_var = QStringLiteral("0");
    // the default cover, fixed at start
    QString book_cover_path_default;
    // the page margins and the column gap (centimetres as typed) and the mirror switch: the
    // margin dialog and the layout window edit them live; `layout` reads them on every write
    // (a text that is no number gives the start value: 1.5, 1.6, 1.9, 1.9, 1.27)
    UiVar<QString> margin_top = QStringLiteral("1.5"), margin_bottom = QStringLiteral("1.6"),
                   margin_left = QStringLiteral("1.9"), margin_right = QStringLiteral("1.9"),
                   col_spacing = QStringLiteral("1.27");
    UiVar<bool> mirror_margins = false;

private:
    void follow_margin_variables();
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

// A margin or column gap as stored: its text; `start` (and a warning naming `key`) when it
// reads as NaN or infinity.
QString finite_margin_text(const ojson& value, const char* key, const QString& start);

enum class RecordSource { Submit, StoredFile };
// Applies a record field by field: the layout window's submit record or the stored file.
// Fonts, sizes and colours come as they are (a stored file's missing key leaves the field);
// one that cannot be used (a size that is no number above 0, a colour other than #RRGGBB)
// leaves the field too, with a warning naming the key. Every other missing or unusable
// value gives its start value.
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
