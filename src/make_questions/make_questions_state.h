// The make-questions state that outlives the window: the options file and preset paths,
// the chosen voice and model, the custom prompt, the audio folder of the last submission,
// the same-form sample store and, made on first use, the window's selection (presets and
// remembered-state flags included) with the host the window talks to. Widget-free. The
// program assembly creates one per main frame and hands it to the windows that need it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "make_questions/make_questions_host.h"
#include "make_questions/option_openers.h"
#include "make_questions/make_questions_selection.h"
#include "make_questions/option_button_colors.h"
#include "core/copyquestion.h"

namespace make_questions {

class MakeQuestionsState {
public:
    MakeQuestionsState();  // paths, and the voice and model last chosen
    ~MakeQuestionsState();
    MakeQuestionsState(const MakeQuestionsState&) = delete;
    MakeQuestionsState& operator=(const MakeQuestionsState&) = delete;

    // Per-user files.
    QString make_questions_options_file_path;  // make_questions_options.json
    QString MAKE_QUESTIONS_PRESETS_FILE;       // checkbox_presets_make_questions.json
    QString UNIFIED_STATE_FILE;                // make_questions_state.json
    // The same-form sample: its file (저장된동형문제샘플) and the text last loaded
    // (로딩된동형문제샘플) live in the samples' one store.
    CopyQuestionSampleStore& copy_question_samples() const { return ::copy_question_samples(); }

    // What the runs carry.
    QString selected_voice = QStringLiteral("alloy");
    QString selected_ai = QStringLiteral("gpt-4o");
    QString existing_prompt;               // the custom prompt the run sends
    std::optional<QString> tts_file_path;  // the audio folder of the last submission

    // The window's selection, made on first use: the older state files are folded in,
    // the presets read, and the model and voice read again, before anything reads them.
    MakeQuestionsSelection& selection();
    bool has_selection() const { return selection_ != nullptr; }

    // The hand-composed mock exam's composer last built by its launcher (none until then);
    // read by the hand-off and by the options dashboard.
    QPointer<QObject> manual_mocktest_popup;

    // The option dialogs the frame's openers build, by type (installed by the program
    // assembly; copied into the openers of the frame's host when it is made).
    OpenerDialogFactories option_dialog_factories;

    // The painters of the "옵션" buttons (the make-questions window's, the review window's
    // hook): update_option_button_color(type) recolours them from the options file.
    OptionButtonColors option_button_colors;

    // Set while the review window is open: re-evaluates its "옵션" button
    // (옵션버튼활성화여부). An option dialog's recolouring calls it after a save.
    std::function<void()> review_option_button_refresh;
    // Recolours the type's "옵션" buttons: every painter of option_button_colors, then the
    // review window's button.
    void update_option_button_color(const QString& type);

    // Makes the main frame's option openers (the option dialogs' subclass of OptionOpeners,
    // installed by the program assembly); none: the plain openers, which log that a dialog
    // is not available. Read once, when the host first hands out its openers.
    std::function<std::unique_ptr<OptionOpeners>(MakeQuestionsSelection&)> option_openers_factory;

    // The host the make-questions window talks to; the window side installs it once.
    MakeQuestionsHost* host() const { return host_.get(); }
    void set_host(std::unique_ptr<MakeQuestionsHost> host) { host_ = std::move(host); }

private:
    std::unique_ptr<MakeQuestionsSelection> selection_;
    std::unique_ptr<MakeQuestionsHost> host_;
};

}  // namespace make_questions
