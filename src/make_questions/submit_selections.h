// "출제 시작": checks the make-questions window's selection in its fixed order, asks the
// confirmations the chosen types need, builds the RunSelection, saves the remembered state
// and starts the run through the run's state. Widget-free: the message boxes, the folder
// dialog and the windows it opens come through SubmitServices.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "generation/run_selection.h"
#include "generation/run_state.h"
#include "make_questions/make_questions_selection.h"
#include "make_questions/make_questions_state.h"
#include "platform/json_store.h"

namespace make_questions {

enum class Answer { Yes, No, Cancel };

class SubmitServices {
public:
    virtual ~SubmitServices() = default;

    // Boxes (one button) and the Yes/No/Cancel question.
    virtual void info(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    virtual Answer ask_yes_no_cancel(const QString& title, const QString& text) = 0;
    // The folder dialog, starting in `start_dir` (empty: the dialog's own choice); none
    // when it is dismissed.
    virtual std::optional<QString> choose_folder(const QString& start_dir) = 0;
    // The 동형문제 option dialog (동형문제_option) and the plain prompt editor (update_prompt).
    virtual void open_copy_question_options() = 0;
    virtual void open_prompt_editor() = 0;

    // Files the submission reads; the defaults read the real ones.
    virtual bool copy_question_sample_exists();  // last_copy_question.txt
    // load_last_copy_question: the loaded sample, or none after the loader showed its
    // own message (through info/error).
    virtual std::optional<QString> load_last_copy_question();
    virtual QString load_custom_prompt();
    virtual ojson load_transformation_settings();
};

// The 실전모의 passage check: the error text for the types whose requested count exceeds
// the checked passages (n), or none when every type can be made.
std::optional<QString> mocktest_shortage_message(const MocktestPlan& plan, int available_passages);
// The first `n` words of a text (split at white space, joined by single blanks).
QString first_words(const QString& text, int n);
// The 동형문제 confirmation text for a loaded sample.
QString copy_question_preview_text(const QString& sample);
// The RunSelection of the selection as it stands.
RunSelection build_run_selection(const MakeQuestionsSelection& sel, const ojson& transformation_settings);
// The live values the run takes whole when it starts.
LiveSelection build_live_selection(const MakeQuestionsSelection& sel, const MakeQuestionsState& mq);

// submit_selections. It reads and writes the make-questions state (the custom prompt, the
// audio folder, the model and the voice) and sets the run's collected_data, the one home
// of the RunSelection (kept also when a later step stops). True when the run was started: `sel.popup` is then cleared and the
// window closes; false when a step stopped, or the run did not start, with the window open. Any error is caught here:
// "Error: " and its text go to the standard output stream and the "Error" box shows
// "An error occurred: " with the text.
bool submit_selections(MakeQuestionsSelection& sel, MakeQuestionsState& mq, RunState& run, SubmitServices& services);

}  // namespace make_questions
