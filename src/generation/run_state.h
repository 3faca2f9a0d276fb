// The run's state that the main frame, the make-questions window and later windows share:
// the submitted RunSelection (its one home), the live values of the submission, the
// keep-awake handle, the counters, the batch processor and the run machinery (the
// generation client and the run control with its per-run token). Widget-free. The program
// assembly creates one per main frame, installs the client and the run control, and hands
// it to the windows that need it.
#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

#include "core/system_power.h"
#include "generation/batch_processor.h"
#include "generation/generation_client.h"
#include "generation/run_control.h"
#include "generation/run_selection.h"

class RunState {
public:
    RunState() = default;
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // ---- the submission -----------------------------------------------------------------
    // collected_data: the RunSelection of the last submission. Read by the generation
    // client (transformation settings, on the worker) and taken whole by a run's driver.
    RunSelection collected_data() const;
    void set_collected_data(RunSelection selection);
    // The make-questions window's live values, taken whole when a run starts (UI thread).
    const LiveSelection& live() const { return live_; }

    // Starts a run of the selection (UI thread): the selection becomes collected_data and
    // the run control starts the worker. False when no workbook is open, when the shown
    // sheet's edit could not be saved first (the teacher kept another program's change, or
    // the write failed; the log says why) or, outside the assembled program, when no run
    // control is installed (`has_machinery`). 수동flag: a
    // hand-composed mock exam, the run's only work.
    bool start_run(RunSelection selection, LiveSelection live, bool 수동flag = false);

    // ---- the machinery (installed by the assembly) ----------------------------------------
    void install(std::unique_ptr<generation::GenerationClient> client, std::unique_ptr<RunControl> control);
    bool has_machinery() const { return control_ != nullptr; }
    generation::GenerationClient* client() const { return client_.get(); }  // openai_client
    // The client for a worker that may outlive the installation (the review window's
    // server actions hold it until their request returns).
    std::shared_ptr<generation::GenerationClient> shared_client() const { return client_; }
    RunControl* control() const { return control_.get(); }
    // STOP's stage: 0 idle, 1 after the first press (from the run control).
    int stop_stage() const { return control_ ? control_->stop_stage() : 0; }
    std::shared_ptr<RunToken> current_token() const { return control_ ? control_->current_token() : nullptr; }

    // The batch processor made at sign-in (its size follows the roles); none before.
    // A sign-in during a run changes the size of the processor the run holds; the object
    // itself stays, so no run is left with a dangling one.
    BatchProcessor* batch_processor() const;
    void set_batch_processor(int size, int min_size);
    void set_batch_size(int size);  // the server lowered it
    int batch_min_size() const;

    // ---- small state ------------------------------------------------------------------------
    // The keep-awake handle while a run holds the machine awake (UI thread).
    std::optional<system_power::KeepAwakeHandle> caffeinate_process;
    int completion_count = 0;  // reset before the make-questions window opens
    int request_count = 0;
    // Passages marked by hand for the coming run (the process-wide store).
    ManualEditedTexts& manual_edited_texts() const { return ::manual_edited_texts(); }

private:
    mutable std::mutex m_;
    RunSelection collected_data_ = RunSelection::object();
    LiveSelection live_;
    std::shared_ptr<BatchProcessor> batch_;
    int batch_min_size_ = 2;
    std::shared_ptr<generation::GenerationClient> client_;
    std::unique_ptr<RunControl> control_;
};
