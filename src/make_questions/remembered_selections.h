// The make-questions window's memory between openings and program starts: the unified
// state file, the two preset files, the per-tab remember flags and passage ids, the sync of
// the passage lists, and the one-time folding of the older state files into one.
#pragma once

#include <QString>

#include "make_questions/make_questions_selection.h"
#include "platform/json_store.h"

namespace make_questions {

inline const QString UNIFIED_STATE_FILE_NAME = QStringLiteral("make_questions_state.json");
inline const QString MAKE_QUESTIONS_PRESETS_FILE_NAME = QStringLiteral("checkbox_presets_make_questions.json");
inline const QString MOCKTEST_PRESETS_FILE_NAME = QStringLiteral("MOCKTEST_preset.json");

QString UNIFIED_STATE_FILE();           // in the per-user folder
QString MAKE_QUESTIONS_PRESETS_FILE();
QString MOCKTEST_PRESETS_FILE();

ojson default_mocktest_state();  // checkbox_vars {}, entry_vars {}, 총문항수 "15", 지문번호입력창 ""
ojson default_unified_state();

// The per-tab keys of passage_numbers.
QString remember_flag_key(const QString& tab);  // create_questions, ...
QString passage_ids_key(const QString& tab);     // 입력된지문번호_문제제작, ...

// The operations on the files and on the selection they fill. A write that fails returns
// false with the reason in *error and logs it; nothing is thrown.
class RememberedSelections {
public:
    explicit RememberedSelections(MakeQuestionsSelection& sel) : sel_(sel) {}

    // ---- unified state ------------------------------------------------------------
    // The object of the file; the defaults when missing; a file that does not parse (or
    // is no object) reads as the defaults with a WARNING and is copied aside before it
    // is overwritten.
    ojson load_unified_state() const;
    bool save_unified_state(const ojson& top_level_changes, QString* error = nullptr) const;
    ojson load_last_state() const;
    bool save_last_state(const ojson& states, QString* error = nullptr) const;  // merged
    QString get_last_tts_folder() const;
    bool set_last_tts_folder(const QString& folder, QString* error = nullptr) const;
    ojson load_last_state실모() const;
    bool save_last_state실모(const ojson& state, QString* error = nullptr) const;
    QString load_last_tab() const;  // one of the four, else "문제출제"
    bool save_last_tab(const QString& tab, QString* error = nullptr) const;
    bool save_checkbox_states(QString* error = nullptr) const;  // action_buttons
    void load_checkbox_states() const;

    // ---- per tab ------------------------------------------------------------------
    // store flag: merges the tab's remember flag, then keeps the others in step.
    bool save_remember_flag(const QString& tab, QString* error = nullptr) const;
    void load_remember_flag(const QString& tab) const;
    bool save_passage_ids(const QString& tab, QString* error = nullptr) const;
    // The tab's list gets exactly the saved ids checked (nothing saved: none checked).
    void load_passage_ids(const QString& tab) const;
    bool save_지문번호동기화_state(QString* error = nullptr) const;
    bool load_지문번호동기화_state() const;

    // ---- keeping the tabs in step ---------------------------------------------------
    void sync_지문번호입력창(const PassageListModel* source) const;
    void sync_지문번호기억_checkboxes(const QString& source_tab) const;
    // The sync box: stores the flag; when turned on, copies the current tab's selection
    // and remember flag into the others.
    void on_sync_checkbox_changed(const QString& current_tab) const;

    // ---- presets -------------------------------------------------------------------
    ojson MAKE_QUESTIONS_load_presets_from_file() const;
    bool MAKE_QUESTIONS_save_presets_to_file(const ojson& presets, QString* error = nullptr) const;
    ojson load_실모presets_from_file() const;
    bool save_실모presets_to_file(const ojson& presets, QString* error = nullptr) const;

private:
    ojson read_section(const char* key) const;
    bool merge_section(const char* key, const ojson& changes, QString* error) const;
    MakeQuestionsSelection& sel_;
};

// Folds the four older state files into make_questions_state.json once (nothing when that
// file exists); progress lines go to the standard output stream.
void migrate_old_state_files_once();

// Reads the presets into the selection (the main frame's construction).
void load_presets_into(MakeQuestionsSelection& sel);

}  // namespace make_questions
