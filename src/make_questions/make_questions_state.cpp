/*
 * Holds the make-questions state that outlives the window. The constructor derives the three
 * per-user file paths and reads the last voice and model from the shared options file; missing or
 * non-string values leave the defaults. selection() builds the selection on first use: it migrates
 * the old files, loads the presets, then reads last_ai and last_voice again, so those values
 * replace the constructor's. The destructor deletes the open window, then the host, then the
 * selection.
 */
#include "make_questions/make_questions_state.h"

#include "core/app_state.h"
#include "make_questions/custom_prompt.h"
#include "make_questions/remembered_selections.h"
#include "platform/json_store.h"

namespace make_questions {

MakeQuestionsState::MakeQuestionsState()
    : make_questions_options_file_path(state::app_file(QStringLiteral("make_questions_options.json"))),
      MAKE_QUESTIONS_PRESETS_FILE(state::app_file(QStringLiteral("checkbox_presets_make_questions.json"))),
      UNIFIED_STATE_FILE(state::app_file(QStringLiteral("make_questions_state.json"))) {
    const ojson o = JsonStore(state::OPTIONS_FILE()).read(ojson::object());
    if (o.is_object()) {
        if (o.contains("last_voice") && o["last_voice"].is_string())
            selected_voice = QString::fromStdString(o["last_voice"].get<std::string>());
        if (o.contains("last_ai") && o["last_ai"].is_string())
            selected_ai = QString::fromStdString(o["last_ai"].get<std::string>());
    }
}

MakeQuestionsState::~MakeQuestionsState() {
    // an open make-questions window reads the selection and the host: it goes first
    if (selection_) delete selection_->popup.data();
    // The host goes before the selection it was built around.
    host_.reset();
    selection_.reset();
}

void MakeQuestionsState::update_option_button_color(const QString& type) {
    // The shared painters are recoloured first; the review window's hook runs only when it is set.
    option_button_colors.update_option_button_color(type, make_questions_options_file_path);
    if (review_option_button_refresh) review_option_button_refresh();
}

MakeQuestionsSelection& MakeQuestionsState::selection() {
    if (!selection_) {
        migrate_old_state_files_once();
        selection_ = std::make_unique<MakeQuestionsSelection>();
        load_presets_into(*selection_);
        // A stored non-string value leaves selected_ai as it was; the default applies only when
        // the key is missing.
        const ojson ai = load_last_option(QStringLiteral("last_ai"), kDefaultAiId.toStdString());
        if (ai.is_string()) selected_ai = QString::fromStdString(ai.get<std::string>());
        const ojson voice = load_last_option(QStringLiteral("last_voice"), "alloy");
        if (voice.is_string()) selected_voice = QString::fromStdString(voice.get<std::string>());
    }
    return *selection_;
}

}  // namespace make_questions
