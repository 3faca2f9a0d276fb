// The main frame's side of the make-questions road: the message boxes and the folder
// dialog of the submission, the host that the make-questions window talks to, and the
// host of the checks before the window opens. The logic lives in submit_selections.h and
// pre_open_check.h; this file only connects it to FrameHost and to Qt's dialogs.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "make_questions/make_questions_host.h"
#include "core/prompts_dialog.h"
#include "make_questions/pre_open_check.h"
#include "make_questions/submit_selections.h"

class FrameHost;

namespace make_questions {

// The submission's boxes on the main frame (info, warning and error through
// the prompts seam).
class QtSubmitServices : public SubmitServices {
public:
    QtSubmitServices(FrameHost& frame, MakeQuestionsSelection& sel, OptionOpeners& openers)
        : frame_(frame), sel_(sel), openers_(openers) {}
    void info(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    Answer ask_yes_no_cancel(const QString& title, const QString& text) override;
    std::optional<QString> choose_folder(const QString& start_dir) override;
    void open_copy_question_options() override;
    void open_prompt_editor() override;

private:
    QWidget* parent() const;
    FrameHost& frame_;
    MakeQuestionsSelection& sel_;
    OptionOpeners& openers_;
};

// What the make-questions window asks of the main frame.
class MainFrameQuestionsHost : public MakeQuestionsHost {
public:
    MainFrameQuestionsHost(FrameHost& frame, MakeQuestionsSelection& sel);
    QString current_workbook() const override;
    bool is_logged_in() const override;
    QStringList sheet_names() const override;
    // Made on first use, by the state's option_openers_factory when one is installed.
    OptionOpeners& openers() override;
    OptionButtonColors* option_button_colors() override;
    bool attach_tooltip(QWidget* widget, const QString& text) override;
    void submit_selections() override;
    void open_custom_options() override;
    void open_voice_options() override;
    bool open_question_count_window(int passage_count) override;

    MakeQuestionsSelection& selection() { return sel_; }

private:
    FrameHost& frame_;
    MakeQuestionsSelection& sel_;
    std::unique_ptr<OptionOpeners> openers_;
};

// The checks before the window, on the main frame.
class MainFramePreOpenHost : public PreOpenHost {
public:
    explicit MainFramePreOpenHost(FrameHost& frame) : frame_(frame) {}
    bool edit_mode() const override;
    void reset_completion_count() override;
    QString workbook_path() const override;
    void box(const QString& kind, const QString& title, const QString& text) override;
    QString save_new_workbook() override;
    void adopt_new_workbook(const QString& path) override;
    void log(const QString& line) override;
    bool processing() const override;
    QString shown_sheet() const override;
    std::vector<QueueRow> table_rows() const override;
    bool word_limits_apply() const override;
    void open_review_window_for_row(int row) override;
    QString refresh_queue_sheet(const QString& path) override;
    bool save_queue_sheet(const QString& path) override;
    ColumnARead normalize_passage_ids(const QString& path) override;
    ColumnARead read_column_a(const QString& path) override;
    void open_question_checkbox(WorkbookColumnA column_a) override;

private:
    FrameHost& frame_;
};

// The selection of the frame's make-questions state, made on first use (the older state
// files are folded in and the presets read before anything else reads them), and the host
// the window talks to (installed into that state on first use).
MakeQuestionsSelection& questions_selection(FrameHost& frame);
MakeQuestionsHost& questions_host(FrameHost& frame);

// Fills the main frame's openers of this subsystem's windows ("Make Questions", the plain
// prompt editor, the custom options window). The program assembly calls it.
void install_frame_openers(FrameHost& frame);

// set_custom_checkbox_state: the 자료제작 box 커스텀_Normal, in the open window too.
void set_custom_checkbox_state(FrameHost& frame, bool state);
// set_tts_checkbox_state: the 자료제작 box 음성파일_Normal, in the open window too.
void set_tts_checkbox_state(FrameHost& frame, bool state);

// update_prompt: the plain editor, shown modal; returns at once.
void open_prompt_editor(FrameHost& frame);

}  // namespace make_questions
