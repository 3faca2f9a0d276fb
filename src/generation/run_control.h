// Starting, stopping (in two stages) and ending a run. Widget-free: the main frame
// implements RunView and owns one RunControl. Each run carries its own RunToken, so a worker
// abandoned by a forced stop can never touch the workbook, the flags or the window of a
// run started after it. The control owns its run's worker (and one a forced stop abandoned,
// until it returns): it goes with them joined, and the program's end stops a working run
// as STOP does and waits for it (`stop_runs_at_end`).
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "generation/run_progress.h"
#include "platform/owned_thread.h"
#include "platform/ui_poster.h"

enum class StopButtonState { Idle, Running, Stopping };

struct StopButtonLook {
    QString text;
    bool enabled;
    QString color;
    QString hover_color;
};
StopButtonLook stop_button_look(StopButtonState state);

// What the run control needs of the window. Every method is called on the UI thread.
class RunView {
public:
    virtual ~RunView() = default;
    virtual void set_stop_button(StopButtonState state) = 0;
    virtual void show_progress(const ProgressDisplay& display) = 0;
    virtual void update_run_button_state() = 0;
    // Reloads the main table from the file when a workbook is open and a sheet is shown.
    virtual void reload_table_from_file() = 0;
    // Saves the main table into the sheet the sheet selector shows. False when the run must
    // not start: the table's edit is not in the file (the teacher kept another program's
    // change, or the write failed) and the run's end would reload the table over it; the
    // view has said why.
    virtual bool save_shown_sheet() = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
    // A yes/no box with the warning icon; true for yes. The box that asks whether to force
    // the stop closes (as "no") when the run ends while it is open.
    virtual bool ask_yes_no_warning(const QString& title, const QString& text) = 0;
    // The open workbook's path (empty: none open), which a run works on.
    virtual QString workbook_path() const = 0;
};

// One run's identity. `abandoned` is set by a forced stop; the worker checks it before
// every write, save, flag change, progress call and UI post. Calls into the run control go
// through `if_live`: `abandon` waits for such a call in progress, so once it returns the
// worker can no longer reach the control (which may then be destroyed).
struct RunToken {
    int id = 0;
    std::atomic<bool> abandoned{false};

    template <class F>
    bool if_live(F&& fn) {
        std::lock_guard lock(gate_);
        if (abandoned) return false;
        fn();
        return true;
    }
    void abandon() {
        std::lock_guard lock(gate_);
        abandoned = true;
    }

private:
    std::recursive_mutex gate_;
};

class RunControl {
public:
    // Prepares a run on the UI thread (taking whatever it reads of the window whole) and
    // returns the job that runs on the run's own thread.
    using Worker = std::function<std::function<void()>(std::shared_ptr<RunToken>, const QString& excel_file,
                                                       bool 수동flag)>;
    // Keep-awake: acquire returns whether a handle is now held; release drops it.
    struct KeepAwake {
        std::function<bool()> acquire;
        std::function<void()> release;
    };

    RunControl(RunView* view, Worker worker, KeepAwake keep_awake = {});
    // Abandons the run still going, waiting for a call of its worker in progress, then asks
    // its worker to stop and joins it (an abandoned worker writes nothing more).
    ~RunControl();
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    // run_processing_threaded (UI thread). Returns false when no workbook is open, the
    // view's save of the shown sheet says the run must not start (nothing changed then) or
    // the system refuses a thread (the run ends at once, its failure logged).
    bool run_processing_threaded(bool 수동flag = false);
    // abort_processing: the STOP button (UI thread).
    void abort_processing();
    // The program's end (UI thread): a working run stopped as the first press of STOP stops
    // it (the loops end after the current passage; what the run wrote is saved), its worker
    // asked to stop (a request in flight ends, so the current passage ends at once, as a
    // failed one; a wait for the UI thread is released) and waited for until `deadline`,
    // then let go (OwnedThread::join_until).
    void stop_at_end(std::chrono::steady_clock::time_point deadline);
    // The same for every run control alive: a step of the program's end.
    static void stop_runs_at_end(std::chrono::steady_clock::time_point deadline);
    // force_quit: the forced stop (UI thread).
    void force_quit();
    // finalize_processing: the end of a run (worker thread).
    void finalize_processing(const std::shared_ptr<RunToken>& token);
    // handle_exception: the failure exit (worker thread).
    void handle_exception(const std::shared_ptr<RunToken>& token, const QString& message);

    RunProgress& progress() { return progress_; }
    int stop_stage() const { return stop_stage_.load(); }
    bool keep_awake_held() const;
    std::shared_ptr<RunToken> current_token() const;
    // The session renewal that the end of a run performs (set by the owner). The worker
    // takes it with finalize_processing and runs it outside the run's gate: a renewal waits
    // for a request in flight on the same connection, and a forced stop must not wait for that.
    void set_reset_session(std::function<void()> fn) { reset_session_ = std::move(fn); }
    std::function<void()> session_renewal() const { return reset_session_; }
    // Where the run's UI work is posted: gone with this control, so nothing a worker posts
    // can reach the window after it.
    PostTarget post_target() const { return posts_.target(); }

private:
    void release_keep_awake();
    void post_to_view(const std::shared_ptr<RunToken>& token, std::function<void(RunView&)> fn);
    // STOP's first stage: abort_flag, the button "STOPPING...", keep-awake released. False
    // when no run is going (nothing changed).
    bool stop_first_stage();

    RunView* view_;
    Worker worker_;
    KeepAwake keep_awake_;
    RunProgress progress_;
    std::atomic<int> stop_stage_{0};
    std::atomic<bool> caffeinate_held_{false};
    mutable std::mutex m_;
    std::shared_ptr<RunToken> current_;
    int next_id_ = 0;
    std::function<void()> reset_session_;
    PostReceiver posts_;
    // The run's worker, and one that a forced stop abandoned until it returns. Declared last:
    // joined before anything they may still read goes.
    OwnedThreads workers_;
};

// One run as the code on its worker sees it: the run's token and the run control's
// progress. Every call into the control goes through the token's gate and is skipped once
// the run is abandoned; a handle without a token (tests) is never abandoned.
class RunHandle {
public:
    RunHandle(RunControl& control, std::shared_ptr<RunToken> token);

    bool abandoned() const { return token_ && token_->abandoned; }
    // STOP pressed (abort_flag), or this run abandoned (a later run may have cleared
    // abort_flag already).
    bool stop_requested() const;
    // Calls fn with the run control unless the run is abandoned (see RunToken::if_live).
    template <class F>
    void on_control(F&& fn) {
        if (!token_)
            fn(control_);
        else
            token_->if_live([&] { fn(control_); });
    }
    void add_total(int n);
    void advance(int n = 1);
    void stop_progress();  // stopped and set to 0
    // Where the run's UI work is posted: the run control's receiver.
    PostTarget post_target() const { return ui_; }
    const std::shared_ptr<RunToken>& token() const { return token_; }

private:
    RunControl& control_;
    std::shared_ptr<RunToken> token_;
    PostTarget ui_;
};
