// The mock-exam step of a run (process_excel_실모): assembles the exam, writes and saves
// its new sheet before any request, collects the items, and generates them through the
// batch road (slices of the batch size, matched by position, rule breakers retried one by
// one) or the individual road (up to three tries per item). Runs on the run's worker with
// the run's workbook; everything it needs of the run comes in the MocktestRun.
#pragma once

#include <QString>
#include <vector>

#include "generation/run_services.h"
#include "mocktest/mocktest_assembly.h"
#include "workbook/run_workbook.h"

namespace mocktest {

// The run's mock-exam step (what RunServices::process_excel_실모 runs in the program).
void process_excel_실모(RunWorkbook& book, bool 수동flag, MocktestRun& run);

class MocktestGeneration {
public:
    MocktestGeneration(RunWorkbook& book, MocktestRun& run) : book_(book), m_(run) {}

    void _process_실모_in_batches(const std::vector<MockExamItem>& items, const QString& sheet_name);
    // Each item alone: a result that is "Error" or breaks its worksheet's rules is asked
    // again, kItemTries requests in all.
    static constexpr int kItemTries = 3;
    void _process_실모_individually(const std::vector<MockExamItem>& items, const QString& sheet_name);

    // Writes the item's row, found by its key as the sheet holds it (A the key cleaned, B
    // the passage or allowed paraphrase, C.. the parts); no save. False when nothing was
    // written: the run was abandoned or stopped by force, or the row holds a question
    // (logged here).
    bool write_row(const QString& sheet_name, const MockExamItem& item, const QString& result, bool premade,
                   bool paraphrased, const QString& paraphrased_passage);

private:
    bool stopped() const;  // STOP, a forced stop, or the run abandoned
    // Saves through the run's workbook (a failure is logged there and the exam goes on):
    // where the results went; none when the run was abandoned.
    std::optional<RunWorkbook::Saved> save();
    void reload_if_shown(const QString& sheet_name);
    std::optional<ojson> override_for(const MockExamItem& item) const;

    bool abandoned() const { return m_.run.abandoned(); }
    generation::PassageRequest request_for(const MockExamItem& item, const std::optional<ojson>& row_override) const;

    RunWorkbook& book_;
    MocktestRun& m_;
};

}  // namespace mocktest
