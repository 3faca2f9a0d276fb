// Puts the program together: the owners of shared state (the account session is the
// application's; the run, make-questions, review and export state are made here), the main
// frame inside the application window with its menu bar, the session hooks, the openers of
// the windows above the shell, and the run machinery each main frame's run state holds
// (the generation client, the run control with its two-stage STOP, the batch processor).
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/app_state.h"
#include "generation/speech_client.h"
#include "generation/generation_client.h"
#include "generation/run_control.h"
#include "generation/run_effects.h"
#include "generation/run_selection.h"
#include "generation/run_services.h"
#include "generation/run_state.h"
#include "mocktest/manual_mocktest.h"

class MainApp;
class MainFrame;
namespace xlsx {
class Workbook;
}

// The run machinery of one main frame: it installs the generation client and the run
// control into the frame's run state, shows the run on the frame (RunView, and RunEffects
// for the run's worker) and serves the run's worker (RunServices: the client, the session,
// the batch processor, the speech client, the mock-exam step). Lives as a child of the frame.
class FrameRuntime : public QObject, public RunView, public RunEffects, public RunServices {
public:
    FrameRuntime(MainFrame* frame, MainApp* app, std::shared_ptr<RunState> run);
    ~FrameRuntime() override;

    static FrameRuntime* of(MainFrame* frame);

    // Starts a run from a submitted selection: the RunSelection becomes the run state's
    // collected_data, the live selection is kept for the run.
    bool start_run(const RunSelection& collected_data, const LiveSelection& live);
    // The hand-composed start (the composer's hand-off): refuses while busy with the
    // frame's box, reloads the custom prompt and starts the run whose only work is the mock
    // exam. True when the run started, so a refused composer can stay open with its rows.
    bool start_hand_composed_mocktest(const mocktest::HandOffRows& rows, const QString& options_file = {});

    RunState& run() { return *run_; }
    RunControl& control() { return *run_->control(); }
    generation::GenerationClient& client() { return *run_->client(); }
    void set_batch_processor(int size, int min_size) { run_->set_batch_processor(size, min_size); }
    // The widget side of ending a busy state outside a run (the client's stop_everything):
    // progress bar stopped and 0, STOP disabled, run buttons refreshed.
    void end_busy_widgets();

    // RunView
    void set_stop_button(StopButtonState state) override;
    void show_progress(const ProgressDisplay& display) override;
    void update_run_button_state() override;
    void reload_table_from_file() override;
    bool save_shown_sheet() override;
    void show_error(const QString& title, const QString& text) override;
    bool ask_yes_no_warning(const QString& title, const QString& text) override;
    QString workbook_path() const override;

    // RunEffects (UI thread)
    void show_box(const QString& kind, const QString& title, const QString& text) override;
    void reload_table(const QString& sheet) override;
    void show_sheet(const QString& sheet) override;
    void refresh_sheet_selector() override;
    void workbook_saved(const QString& path, const file_version::Written& written) override;
    void close_make_questions_window() override;
    tts::FileExistsAnswer ask_file_exists(const QString& final_file_name) override;

    // RunServices (the run's worker)
    FetchOutcome fetch_result(const generation::PassageRequest& request) override;
    void reset_session() override;
    BatchPostOutcome post_batch(const ojson& body, const QString& token) override;
    generation::SessionSnapshot session() override;
    bool silent_relogin() override;
    BatchProcessor* batch_processor() override { return run_->batch_processor(); }
    // The server lowered the batch size: the processor and the session's size table.
    void apply_dynamic_batch_size(int size) override;
    int batch_min_size() override { return run_->batch_min_size(); }
    speech::SpeechClientSlot& speech() override { return *speech_; }
    void process_excel_실모(RunWorkbook& book, bool 수동flag, MocktestRun& run) override;

private:
    MainFrame* frame_;
    MainApp* app_;
    std::shared_ptr<RunState> run_;
    RunControl* control_ = nullptr;  // the run state's, installed here
    // the generation client's host (the session, the client's boxes); shared with the client
    std::shared_ptr<generation::ClientHost> client_host_;
    QPointer<QDialog> stop_question_;  // "강제 종료 확인" while it is open
    // the text-to-speech client, made with the first key fetched and kept for later runs
    std::shared_ptr<speech::SpeechClientSlot> speech_ = std::make_shared<speech::SpeechClientSlot>();
};

// Installs the main-frame factory of MainApp: every main frame built from then on is the
// real hub with its menu bar, hooks and run machinery. A main frame built tells what an
// earlier end made of the rows the window held (the recovery copies, or that none could be
// made), once: in the log pane and in a box after the start's own windows
// (MainApp::tell_after_start).
void assemble_program();

// The session manager's commit or save request (connected for each main frame): the rows the
// window holds that no file does, into a recovery copy within the end's bound from now, as the
// request's copy (unsaved_rows_copy::SessionCopies): the program may go on, and its end settles
// what this kept.
void keep_unsaved_rows_at_session_request();

class ProgramEnd;
// What the program's end waits for, in order, all within its one bound: every worker's wait
// for the UI thread released (UiPoster::release_waits: the end may run inside a box a worker
// waits for); a working run stopped as its STOP stops it and its worker waited for
// (RunControl::stop_runs_at_end); the windows' workers stopped and waited for
// (OwnedThreads::end_all: the review window's server actions, the library imports'
// downloads, the social sign-in's poll); the rows the window holds that no file does (the
// shown document's unsaved rows, the review window's row as it holds it), kept in a recovery
// copy, and the copies the session manager's requests made settled by them
// (unsaved_rows_copy::SessionCopies::keep_at_end; the request takes the same road); the backups handed on (workbook_backups::wait_at_end);
// the English model's load (nlp_utils::end_background_load); the files saves and backups let
// go of, closed (deferred_release::end); the save's deflate workers stopped
// (ooxml::end_deflate_workers).
// `main` adds them as it makes the end, before anything else.
void add_program_end_steps(ProgramEnd& end);
// SIGTERM and SIGHUP end the event loop (status 0) on the UI thread, where the program ends
// as it does on any other road: nobody is asked, the end's list keeps a held edit. Call with
// the application object made.
void quit_on_end_signals();
