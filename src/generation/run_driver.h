// The body of a question-generation run, on the run's worker thread: reads the selection,
// sends the chosen passages (in batches first where batch mode takes them, then one by
// one), writes every result as a row of its type's sheet, saves and backs up after each
// result, and gives the failed passages one second pass.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "generation/batch_processor.h"
#include "generation/generation_client.h"
#include "generation/result_rows.h"
#include "generation/run_control.h"
#include "generation/run_selection.h"
#include "generation/tts_audio.h"

namespace xlsx {
class Workbook;
class Sheet;
}  // namespace xlsx

using generation::FetchOutcome;

// The outcome of one POST to /process_batch, its failures sorted by kind.
struct BatchPostOutcome {
    enum class Kind { Ok, SizeAdjustment, Network, Unauthorized, Other };
    Kind kind = Kind::Ok;
    ojson reply;
    int new_size = 0;    // SizeAdjustment
    QString error_text;  // Unauthorized, Other
    QString trace;
};

// What the mock-exam step gets of the run that calls it (built by the driver on the worker):
// the run's own token and progress, the selection taken at start, the pass marker, the
// batch processor and the server calls. Every UI hook posts to the UI thread and drops its
// work once the run is abandoned.
struct MocktestRunContext {
    QString workbook_path;
    RunSelection selection = RunSelection::object();
    int completion_count = 0;  // 0: the run's first pass
    QString existing_prompt;
    QString selected_ai;
    std::function<bool()> abandoned;        // forced stop or the frame went away
    std::function<bool()> abort_requested;  // STOP pressed (or abandoned)
    std::function<void(int)> add_total;
    std::function<void(int)> advance;
    std::function<void()> stop_progress;  // stopped and set to 0
    BatchProcessor* batch_processor = nullptr;
    int batch_min_size = 2;
    std::function<FetchOutcome(const QString& sheet_type, const QString& title, const QString& passage,
                               const QString& existing_prompt, const QString& selected_ai)>
        fetch_result;
    std::function<void(std::optional<ojson>)> set_current_manual_override_raw;
    std::function<BatchPostOutcome(const ojson& body, const QString& token)> post_batch;
    QString user_token;
    QString username;
    QStringList user_role;
    // A message box ("error"/"info"/"warning", title, text), posted; the worker goes on.
    std::function<void(const QString& kind, const QString& title, const QString& text)> box;
    // The sample loader's boxes; shown while the worker waits.
    std::function<void(const QString& kind, const QString& title, const QString& text)> sample_box;
    std::function<QString()> shown_sheet;                   // safe on the worker
    std::function<void(const QString& sheet)> reload_table;  // posted
    std::function<void()> refresh_sheet_selector;          // posted
    std::function<void(const QString& sheet)> show_sheet;   // posted
};
using ProcessExcel실모 = std::function<void(xlsx::Workbook&, bool 수동flag, const MocktestRunContext&)>;

// Everything the run calls outside its own module. Production wires the server client,
// the session and the main window; tests wire fakes.
struct RunServices {
    std::function<FetchOutcome(const QString& sheet_type, const QString& passage_id, const QString& passage,
                               const QString& existing_prompt, const QString& selected_ai)>
        fetch_result;
    std::function<void()> reset_session;
    std::function<ojson(const QString& sheet_type)> get_current_options_for_type;
    // The paraphrase settings of every type from the options file.
    std::function<ojson()> load_transformation_settings;
    // POST to /process_batch with the token (600 s per attempt, 3 attempts, factor 2.0).
    std::function<BatchPostOutcome(const ojson& body, const QString& token)> post_batch;
    std::function<bool()> silent_relogin;
    std::function<QString()> user_token;
    std::function<QString()> username;
    std::function<QStringList()> user_role;
    // Batch mode: the signed-in user's processor (none: no batch pre-pass) and the
    // server-enforced size change.
    std::function<BatchProcessor*()> batch_processor;
    std::function<void(int)> apply_dynamic_batch_size;
    // A modal warning box on the UI thread; the worker waits for it.
    std::function<void(const QString& title, const QString& text)> warning_box;
    // The sample loader's boxes ("info"/"error", title, text), on the UI thread.
    std::function<void(const QString& kind, const QString& title, const QString& text)> sample_box;
    // The sheet the sheet selector shows (safe to call from the worker).
    std::function<QString()> shown_sheet;
    // Reloads the main table from the file showing that sheet (UI thread).
    std::function<void(const QString& sheet)> reload_table;
    // Refreshes the sheet selector after a sheet was created (UI thread).
    std::function<void()> refresh_sheet_selector;
    // Shows a sheet in the main table (UI thread).
    std::function<void(const QString& sheet)> show_sheet;
    // The audio road of 음성파일_Normal with the 자료제작 ids; the description of a failure
    // that ends the run, none otherwise.
    tts::ProcessTtsSheet process_tts_sheet;
    // The mock exam (automatic when 수동flag is false), its row overrides announced to the
    // client, and the smallest item count of its batch road.
    ProcessExcel실모 process_excel_실모;
    std::function<void(std::optional<ojson>)> set_current_manual_override_raw;
    std::function<int()> batch_min_size;
    std::function<void()> close_make_questions_window;
    // Resident memory in MiB (for the renewal above 1000 MiB); 0 when unknown.
    std::function<double()> resident_mib;
    // The worker's wait between network retries of a batch slice (a plain sleep when unset).
    std::function<void(int seconds)> sleep_seconds;
};

class RunDriver {
public:
    RunDriver(RunControl& control, std::shared_ptr<RunToken> token, RunServices services, RunSelection collected_data,
              LiveSelection live);

    // process_excel_기본
    void process_excel_기본(const QString& excel_file, bool 수동flag);

    // State readable after the run (tests).
    int completion_count() const { return completion_count_; }
    void set_completion_count(int n) { completion_count_ = n; }
    const std::vector<std::pair<QString, QStringList>>& error_passages() const { return error_passages_; }

    // The category of a type: its id list (문제출제, 자료제작 or 교재제작) by name.
    enum class Category { 문제출제, 자료제작, 교재제작 };
    static Category category_of(const QString& sheet_type);

private:
    // ---- helpers -----------------------------------------------------------------
    bool abandoned() const;
    // Calls into the run control, skipped once the run is abandoned (see RunToken::if_live).
    template <class F>
    void on_control(F&& fn);
    // The end of the run: finalize_processing, then the session renewal outside the gate.
    void finalize_run();
    bool hard_stopped() const;  // forced stop: results are no longer written
    // STOP pressed, or this run abandoned (a later run may have cleared abort_flag already)
    bool stop_requested() const { return state_abort_requested() || abandoned(); }
    static bool state_abort_requested();
    void info(const QString& m) const;
    void error(const QString& m) const;
    void warning(const QString& m) const;
    void progress_add_total(int n);
    void progress_advance(int n = 1);
    void stop_progress();
    // durable: flushed to disk (the end of a run); the saves after each result rely on the
    // atomic rename and the backup copy
    bool save_workbook(xlsx::Workbook& wb, bool durable = false);
    void reload_if_shown(const QString& sheet);
    QString user_token() const;
    QStringList& ids_for(Category c);
    // The type's result sheet (created when missing); its name goes to *name.
    xlsx::Sheet& sheet_for(xlsx::Workbook& wb, const QString& sheet_type, QString* name);
    // The first row whose A equals the id, else the first row blank in A-C, else the next.
    static int find_row_for_id(const xlsx::Sheet& sheet, const QString& passage_id);

    // ---- the single road ---------------------------------------------------------------
    void process_other_sheet(const QString& sheet_type, xlsx::Workbook& wb);
    void make_prerequisite_sheet(const QString& prereq_type, xlsx::Workbook& wb);
    void process_passage_for_sheet(const QString& passage_id, const QString& passage, const QString& sheet_type,
                                   const QString& sheet_name, xlsx::Workbook& wb, const QString& word_table = {});
    FetchOutcome fetch_and_retry_result(const QString& sheet_type, const QString& passage_id, const QString& passage);
    void _track_error_passage(const QString& sheet_type, const QString& passage_id);
    void second_pass_somehow(xlsx::Workbook& wb);
    MocktestRunContext mocktest_context(const QString& excel_file);
    void run_exception(const QString& what);
    // Ends the run (or the second pass) through handle_exception with the text of its kind.
    void run_failure(const std::exception& e, const char* where);
    // The modal boxes a worker shows: skipped once the run is abandoned.
    void show_warning_box(const QString& title, const QString& text);
    std::function<void(const QString&, const QString&, const QString&)> sample_box_hook() const;

    // ---- the batch road ------------------------------------------------------------------
    struct BatchQueueItem {
        QString passage_id;
        QString passage_text;
        QString sheet_type;
        QString target_sheet;
        ojson option;
        ojson transformation_data;
        QString passage_sheet_name;
        std::optional<QString> original_passage;
    };
    std::vector<BatchQueueItem> collect_한글해석_batch_queue(xlsx::Workbook& wb);
    std::vector<BatchQueueItem> collect_cross_sheet_batch_queue(const CheckboxStates& combined, xlsx::Workbook& wb);
    std::vector<BatchQueueItem> collect_동형문제_batch_queue(const CheckboxStates& combined, xlsx::Workbook& wb);
    // Returns the number of rows written; sets batch_road_ended_ when the re-sign-in limit ends it.
    int process_cross_sheet_batches(const std::vector<BatchQueueItem>& queue, xlsx::Workbook& wb);
    // Writes the row; otherwise (nothing written) why not: a text would not fit in a cell,
    // or the parsed result has no question (result_rows::question_part_missing).
    result_rows::RowRefusal write_batch_result_to_sheet(const QString& passage_id, const BatchResult& result, const QString& sheet_type,
                                     xlsx::Sheet& sheet, const QString& passage_text);
    ojson transformation_for_sheet_type(const QString& sheet_type) const;

    RunControl& control_;
    PostTarget ui_;  // the run control's receiver: the run's UI work goes there
    std::shared_ptr<RunToken> token_;
    RunServices s_;
    RunSelection collected_data_;
    LiveSelection live_;
    int completion_count_ = 0;
    std::vector<std::pair<QString, QStringList>> error_passages_;
    QStringList ids_문제_, ids_자료_, ids_교재_;
    result_rows::ResultRowWriter writer_;
    bool batch_road_ended_ = false;  // the re-sign-in limit or a failed re-sign-in ended it
};

// The worker for RunControl: on the UI thread it takes the services, the RunSelection, the
// live selection and the pass marker whole; the job then runs the driver on the worker.
RunControl::Worker make_run_worker(RunControl& control, std::function<RunServices()> services,
                                   std::function<RunSelection()> collected_data, std::function<LiveSelection()> live,
                                   std::function<int()> completion_count);
