// The held edit decided by comparing the table with its sheet's rows, on a sheet of 2,000
// rows (columns B-E holding 300-1,000 characters of mixed Korean and English text), beside
// the table save and the run's start it rides on, in one process; medians over the rounds:
//   - the comparison (OpenWorkbook::has_held_edit) after an edit of one cell: the rows the
//     fill left alone share their texts with the sheet's rows and compare at once;
//   - the same comparison with no text shared (every row a copy of its own, equal texts):
//     every character compared, the worst case;
//   - the sheet's rows kept by a save or a fill (SheetTable::mark_as_in_its_sheet);
//   - a run's start with nothing held: its save (SaveBy::Run) asks the comparison and
//     writes nothing;
//   - the anchor: the teacher's table save of that sheet after an edit of one cell (the
//     whole-sheet save, its backup handed to the worker).
// What the rule adds to a table save is the rows kept; to a run's start, the comparison.
//
//   build/bin/held_edit_bench [rounds]     (21 unless given)
//
// The last line is for bench/compare_held.py: "save_ms <median> keep_ms <median>
// compare_ms <median> worst_ms <median> run_start_ms <median>".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_workbook.h"
#include "workbook/open_workbook.h"
#include "assembly/program_assembly_frame.h"
#include "platform/program_end.h"

namespace {

constexpr int kRows = 2000;
const QString kSheet = QStringLiteral("유형1_Normal");

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The mean time of `n` calls of `step`, in ms (a step of microseconds is timed in a batch).
template <class F>
double timed_ms(F&& step, int n = 1) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) step();
    return double(t.nsecsElapsed()) / 1e6 / n;
}

// The rows with every text a copy of its own: equal, nothing shared.
std::vector<TableRow> unshared(const std::vector<TableRow>& rows) {
    std::vector<TableRow> out;
    out.reserve(rows.size());
    for (const TableRow& r : rows) {
        TableRow copy;
        r.for_each_column([&](size_t c, const QString& text) { copy.set(c, QString(text.constData(), text.size())); });
        out.push_back(std::move(copy));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // the process's one end, the program's list, made first as the program's main makes it
    ProgramEnd end;
    add_program_end_steps(end);
    QCoreApplication app(argc, argv);
    const QDir home = bench::private_home();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    const QString path = home.filePath(QStringLiteral("held_2000.xlsx"));
    bench::ProjectShape shape;
    shape.sheets = 2;
    shape.rows = kRows;
    bench::write_project_workbook(path, shape);
    OpenWorkbook doc;
    if (!doc.open_prepared(path, QString(), {}) || !doc.load_sheet(path, kSheet)) {
        std::printf("the workbook did not open\n");
        return 1;
    }
    doc.set_sheet_names(doc.sheet_selector_values(), kSheet);
    std::printf("sheet: %d rows\n", doc.table().row_count());

    // the worst case: a table whose rows equal its sheet's and share no text with them
    SheetTable worst;
    worst.set_loaded_sheet(kSheet);
    auto unshare = [&] {
        worst.set_rows(unshared(doc.table().rows()));
        worst.mark_as_in_its_sheet();
        worst.set_rows(unshared(doc.table().rows()));
    };
    unshare();

    std::vector<double> save, keep, compare, worst_compare, run_start;
    bool held = false, worst_held = true, nothing_to_save = true;
    for (int r = 0; r < rounds; ++r) {
        doc.table().set_cell(kRows / 2, 2, QStringLiteral("question %1").arg(r));
        compare.push_back(timed_ms([&] { held = doc.has_held_edit(); }, 100));
        save.push_back(timed_ms([&] {
            if (doc.save_sheet(path, kSheet).outcome != SaveOutcome::Wrote) ProgramEnd::end_process(1);
        }));
        run_start.push_back(timed_ms(
            [&] {
                nothing_to_save &= doc.save_sheet(path, kSheet, SaveBy::Run).outcome == SaveOutcome::NothingToSave;
            },
            20));
        worst_compare.push_back(timed_ms([&] { worst_held = worst.differs_from_its_sheet(); }, 10));
        keep.push_back(timed_ms([&] { worst.mark_as_in_its_sheet(); }, 10));
        unshare();
    }
    if (!held || worst_held || !nothing_to_save) {
        std::printf("the comparison gave a wrong answer (held %d, worst %d, nothing to save %d)\n", held, worst_held,
                    nothing_to_save);
        return 1;
    }
    const double s = median(save);
    std::printf("table save (one cell edited):        %8.3f ms\n", s);
    std::printf("rows kept at the save:               %8.3f ms  (%.2f %% of the save)\n", median(keep),
                100 * median(keep) / s);
    std::printf("comparison after an edit:            %8.3f ms  (%.3f %% of the save)\n", median(compare),
                100 * median(compare) / s);
    std::printf("comparison, no text shared (worst):  %8.3f ms  (%.2f %% of the save)\n", median(worst_compare),
                100 * median(worst_compare) / s);
    std::printf("run's start, nothing held:           %8.3f ms  (%.3f %% of the save)\n", median(run_start),
                100 * median(run_start) / s);
    std::printf("save_ms %.3f keep_ms %.4f compare_ms %.4f worst_ms %.4f run_start_ms %.4f\n", s, median(keep),
                median(compare), median(worst_compare), median(run_start));
    return 0;
}
