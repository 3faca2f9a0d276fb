// What a run asks outside its own module, on the run's worker: the generation server and
// the signed-in session, batch mode's processor, the speech client of the audio road and
// the mock-exam step of the module above. The program's frame runtime implements
// RunServices; tests give fakes. Beside it: the record the mock-exam step gets of the run,
// and the production request to /process_batch.
#pragma once

#include <QString>
#include <QStringList>

#include "generation/batch_processor.h"
#include "generation/generation_client.h"
#include "generation/run_control.h"
#include "generation/run_effects.h"
#include "generation/run_selection.h"
#include "generation/speech_client.h"

namespace xlsx {
class Workbook;
}

using generation::FetchOutcome;

// The outcome of one POST to /process_batch, its failures sorted by kind (Stopped: the
// run's thread was asked to stop, the request ended before its reply).
struct BatchPostOutcome {
    enum class Kind { Ok, SizeAdjustment, Network, Stopped, Unauthorized, Other };
    Kind kind = Kind::Ok;
    ojson reply;
    int new_size = 0;    // SizeAdjustment
    QString error_text;  // Unauthorized, Other
    QString trace;
};

struct MocktestRun;
class RunWorkbook;

// Every method is called on the run's worker thread.
class RunServices {
public:
    virtual ~RunServices() = default;
    // POST /process_passage with all its attempts (GenerationClient::fetch_result).
    virtual FetchOutcome fetch_result(const generation::PassageRequest& request) = 0;
    // Closes the kept connection; the next request opens a new one.
    virtual void reset_session() = 0;
    // POST /process_batch with the token (600 s per attempt, 3 attempts, factor 2.0).
    virtual BatchPostOutcome post_batch(const ojson& body, const QString& token) = 0;
    // The signed-in session as it is now, and signing in again without asking (true when a
    // new token is in place).
    virtual generation::SessionSnapshot session() = 0;
    virtual bool silent_relogin() = 0;
    // Batch mode: the signed-in user's processor (none: no batch road), the server-enforced
    // size change, and the smallest item count of the mock exam's batch road.
    virtual BatchProcessor* batch_processor() = 0;
    virtual void apply_dynamic_batch_size(int size) = 0;
    virtual int batch_min_size() = 0;
    // The speech client of the audio road, made with the first key fetched and kept for
    // later runs.
    virtual speech::SpeechClientSlot& speech() = 0;
    // The mock exam (automatic when 수동flag is false): mocktest::process_excel_실모 in the
    // program. It writes and saves through the run's workbook.
    virtual void process_excel_실모(RunWorkbook& book, bool 수동flag, MocktestRun& run) = 0;
};

// The run as the mock-exam step sees it, made by the driver on the worker: the selection and
// the pass marker taken at the run's start, the prompt and the model, the session and the
// batch processor as they are when the step begins, the server calls, the window effects
// (posted, dropped once the run is abandoned) and the run's token and progress.
struct MocktestRun {
    RunServices& services;
    PostedRunEffects& effects;
    RunHandle& run;
    RunSelection selection = RunSelection::object();
    int completion_count = 0;  // 0: the run's first pass
    QString existing_prompt;
    QString selected_ai;
    generation::SessionSnapshot session;
    BatchProcessor* batch_processor = nullptr;
    int batch_min_size = 2;
};

// POST to /process_batch through the retrying request (600 s per attempt, 3 attempts,
// back-off 2.0), its failures sorted into the kinds the batch road handles.
BatchPostOutcome post_batch_request(const ojson& body, const QString& token);

// Resident memory of this process in MiB (0 when unknown).
double resident_memory_mib();
