// The body of a question-generation run, on the run's worker thread: reads the selection,
// sends the chosen passages (in batches first where batch mode takes them, then one by
// one), writes every result as a row of its type's sheet, saves and backs up after each
// result, and gives the failed passages one second pass.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "generation/batch_processor.h"
#include "generation/generation_client.h"
#include "generation/result_rows.h"
#include "generation/run_control.h"
#include "generation/run_effects.h"
#include "generation/run_selection.h"
#include "generation/run_services.h"
#include "generation/tts_audio.h"
#include "workbook/run_workbook.h"
#include "workbook/workbook_backups.h"

namespace xlsx {
class Workbook;
class Sheet;
}  // namespace xlsx

class RunDriver {
public:
    // The services and the window outlive the driver; the window is reached only through
    // posts to the run control's receiver.
    RunDriver(RunControl& control, std::shared_ptr<RunToken> token, RunServices& services, RunEffects& window,
              RunSelection collected_data, LiveSelection live);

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
    bool abandoned() const { return run_.abandoned(); }
    // The end of the run: finalize_processing, then the session renewal outside the gate.
    void finalize_run();
    bool hard_stopped() const;  // forced stop: results are no longer written
    // STOP pressed, or this run abandoned (a later run may have cleared abort_flag already)
    bool stop_requested() const { return run_.stop_requested(); }
    void info(const QString& m) const;
    void error(const QString& m) const;
    void warning(const QString& m) const;
    // Where the results went; none for a run abandoned. The end of a run saves durably
    // (flushed to disk); the saves after each result rely on the rename and the backup copy.
    std::optional<RunWorkbook::Saved> save_workbook(RunWorkbook& book, const xlsx::SaveOptions& options = {});
    QString user_token() const;
    QStringList& ids_for(Category c);
    // The type's result sheet (created when missing): its name.
    QString sheet_for(RunWorkbook& book, const QString& sheet_type);

    // ---- the single road ---------------------------------------------------------------
    void process_other_sheet(const QString& sheet_type, RunWorkbook& book);
    void make_prerequisite_sheet(const QString& prereq_type, RunWorkbook& book);
    // A passage skipped: its sheet gone from the workbook, or (second pass) its id missing.
    void passage_not_found(const QString& passage_id, const QString& source_sheet, const RunWorkbook& book) const;
    void process_passage_for_sheet(const QString& passage_id, const QString& passage, const QString& sheet_type,
                                   const QString& sheet_name, RunWorkbook& book);
    // A passage whose result is one of the error results is asked again, kPassageTries
    // requests in all; then its result is "Error".
    static constexpr int kPassageTries = 4;
    FetchOutcome fetch_and_retry_result(const QString& sheet_type, const QString& passage_id, const QString& passage);
    void _track_error_passage(const QString& sheet_type, const QString& passage_id);
    void second_pass_somehow(RunWorkbook& book);
    // The mock-exam step with what it gets of this run.
    void run_mocktest(RunWorkbook& book, bool 수동flag);
    // The audio road of 음성파일_Normal with the 자료제작 ids: the failure that ends the run.
    std::optional<QString> run_audio(RunWorkbook& book, const QString& key);
    void run_exception(const QString& what);
    // Ends the run (or the second pass) through handle_exception with the text of its kind.
    void run_failure(const std::exception& e, const char* where);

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
    // The passage of an id a batch queue of `sheet_name` takes, when the row rule makes its
    // result: the text hand-marked for `manual_type` (none: never), else column B of its row
    // in `passage_sheet`; none when it is skipped or has no passage.
    std::optional<QString> batch_passage(const RunWorkbook& book, const QString& sheet_name, const QString& id,
                                         const QString& passage_sheet, const QString& manual_type) const;
    std::vector<BatchQueueItem> collect_한글해석_batch_queue(RunWorkbook& book);
    std::vector<BatchQueueItem> collect_cross_sheet_batch_queue(const CheckboxStates& combined, RunWorkbook& book);
    std::vector<BatchQueueItem> collect_동형문제_batch_queue(const CheckboxStates& combined, RunWorkbook& book);
    // Returns the number of rows written; sets batch_road_ended_ when the re-sign-in limit ends it.
    int process_cross_sheet_batches(const std::vector<BatchQueueItem>& queue, RunWorkbook& book);
    // Where the batch road stands: the slice being sent (from `index`, `len` items), the
    // processor of the signed-in user, and the retries so far.
    struct BatchCursor {
        BatchProcessor* bp = nullptr;
        int n = 0;  // items in the queue
        int slices_total = 0;
        int index = 0;
        int len = 0;
        int slice_no = 0;
        int relogins = 0;
        std::map<int, int> network_retries;  // by slice
    };
    // What follows a POST of a slice: its reply to write, the slice sent again, the next
    // slice (this one failed), or the end of the batch road.
    enum class SliceStep { Reply, Resend, NextSlice, EndRoad };
    BatchPostOutcome post_slice(const std::vector<BatchQueueItem>& queue, const BatchCursor& at);
    SliceStep after_post(const BatchPostOutcome& out, const std::vector<BatchQueueItem>& queue, BatchCursor& at);
    SliceStep after_unauthorized(const std::vector<BatchQueueItem>& queue, BatchCursor& at);
    // The slice's items kept for the second pass (not after a forced stop).
    void record_failed_items(const std::vector<BatchQueueItem>& queue, const BatchCursor& at);
    // ... and the line saying so.
    void slice_failed(const std::vector<BatchQueueItem>& queue, const BatchCursor& at);
    // Returns the number of rows written.
    int write_slice_results(const ojson& reply, const std::vector<BatchQueueItem>& queue, const BatchCursor& at,
                            RunWorkbook& book);
    bool store_batch_item(const BatchQueueItem& item, const BatchResult& result, RunWorkbook& book);
    void save_and_reload_slice(const std::vector<BatchQueueItem>& queue, const BatchCursor& at, RunWorkbook& book);
    // The row of a parsed batch result (its cells not wrapped); otherwise (nothing to
    // write) why not: a text would not fit in a cell, or the parsed result has no question
    // (result_rows::question_part_missing).
    std::optional<RunRow> batch_result_row(const QString& passage_id, const BatchResult& result, const QString& sheet_type,
                                           const QString& passage_text, result_rows::RowRefusal* refusal);
    ojson transformation_for_sheet_type(const QString& sheet_type) const;

    RunHandle run_;
    RunServices& s_;
    PostedRunEffects ui_;  // the run's UI work, posted to the run control's receiver
    RunSelection collected_data_;
    LiveSelection live_;
    int completion_count_ = 0;
    std::vector<std::pair<QString, QStringList>> error_passages_;
    QStringList ids_문제_, ids_자료_, ids_교재_;
    result_rows::ResultRowWriter writer_;
    bool batch_road_ended_ = false;  // the re-sign-in limit or a failed re-sign-in ended it
    // the rotating backup after each saved result, made on a worker of its own
    workbook_backups::BackupQueue backups_;

};
