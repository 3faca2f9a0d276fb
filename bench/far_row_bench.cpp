// One far cell against a small sheet: a workbook of 30 passages and a result sheet of 30
// rows, and the same workbook with one more cell on the last row the format allows
// (1,048,576) in each sheet. The passage list's column reader, the table's load and save
// and the run's row search are timed on both in the same run; the ratio far / small is what
// counts (about 1: the work follows the cells that exist, never the highest row number).
// Then the same for a far column: a sheet of 1,500 rows (id, passage) with and without one
// cell in column XFD, through the row sorter ("지문번호 정렬 툴"), the table's sort by
// passage id, the table's load and the library import of all 1,500 ids; the process's
// peak memory is printed after them.
//   build/bin/far_row_bench
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <sys/resource.h>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_workbook.h"
#include "generation/result_rows.h"
#include "library/exam_library_merge.h"
#include "library/workbook_tools.h"
#include "make_questions/passage_list_model.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"
#include "workbook/project_workbook.h"
#include "workbook/sheet_table.h"
#include "workbook/table_editing.h"

namespace {

QString make_workbook(const QString& path, bool far) {
    auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
    xlsx::Sheet& queue = wb->sheet(QStringLiteral("대기열"));
    xlsx::Sheet& topic = wb->append_sheet(QStringLiteral("주제_Normal"));
    for (int r = 1; r <= 30; ++r) {
        queue.set_text(r, 1, QStringLiteral("23-%1").arg(r));
        queue.set_text(r, 2, QStringLiteral("Students read passage %1 and answer its questions.").arg(r));
        topic.set_text(r, 1, QStringLiteral("23-%1").arg(r));
        for (int c = 2; c <= 5; ++c) topic.set_text(r, c, QStringLiteral("text %1-%2").arg(r).arg(c));
    }
    if (far) {
        queue.set_text(project_workbook::kMaxSheetRows, 1, QStringLiteral("far"));
        topic.set_text(project_workbook::kMaxSheetRows, 1, QStringLiteral("far"));
    }
    wb->save_as(path);
    return path;
}

// 1,500 rows of an id (A, the ids 1-1500 shuffled) and a passage (B) in 빈칸추론_Normal,
// with one more cell in XFD1 when `far`.
QString make_wide_workbook(const QString& path, bool far) {
    auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
    xlsx::Sheet& s = wb->append_sheet(QStringLiteral("빈칸추론_Normal"));
    for (int r = 1; r <= 1500; ++r) {
        s.set_text(r, 1, QString::number(r * 7919 % 1500 + 1));
        s.set_text(r, 2, QStringLiteral("Passage %1.").arg(r));
    }
    if (far) s.set_text(1, 16384, QStringLiteral("먼 열"));
    wb->save_as(path);
    return path;
}

// Median of 7 runs, in milliseconds; `setup` runs untimed before each.
double median_ms(const std::function<void()>& work, const std::function<void()>& setup) {
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        if (setup) setup();
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[3];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QDir home = bench::private_home();
    logging::get(QStringLiteral("app")).set_level(logging::Level::Error);  // the far sheet's load warns
    const QString small = make_workbook(home.filePath(QStringLiteral("small.xlsx")), false);
    const QString far = make_workbook(home.filePath(QStringLiteral("far.xlsx")), true);

    struct Step {
        const char* name;
        std::function<void(const QString&)> work;
    };
    int rows_shown[2] = {0, 0};
    const Step steps[] = {
        {"column reader (passage list)", [](const QString& p) { make_questions::read_workbook_column_a(p); }},
        {"table load (대기열)",
         [&](const QString& p) {
             SheetTable t;
             load_excel_into_table(t, p, QStringLiteral("대기열"));
             rows_shown[p == far] = t.row_count();
         }},
        {"open + run row search (주제_Normal)",
         [](const QString& p) {
             auto wb = xlsx::Workbook::open(p, {true});
             const xlsx::Sheet& s = wb->sheet(QStringLiteral("주제_Normal"));
             result_rows::should_insert_result(QStringLiteral("new"), s);
         }},
        {"table load + save (주제_Normal)",
         [](const QString& p) {
             SheetTable t;
             load_excel_into_table(t, p, QStringLiteral("주제_Normal"));
             save_table_to_excel(t, p, QStringLiteral("주제_Normal"));
         }},
    };
    std::printf("%-38s %10s %10s %8s\n", "step", "small ms", "far ms", "ratio");
    for (const Step& s : steps) {
        // the save rewrites the file (the far sheet's save drops its far row): each run of
        // it starts from a freshly made workbook
        const bool saves = std::string(s.name).rfind("table load + save", 0) == 0;
        const double a = median_ms([&] { s.work(small); }, saves ? std::function<void()>([&] { make_workbook(small, false); }) : nullptr);
        const double b = median_ms([&] { s.work(far); }, saves ? std::function<void()>([&] { make_workbook(far, true); }) : nullptr);
        std::printf("%-38s %10.2f %10.2f %8.2f\n", s.name, a, b, b / a);
    }
    std::printf("table rows held: small %d, far %d (the far sheet's last row is %d)\n", rows_shown[0], rows_shown[1],
                project_workbook::kMaxSheetRows);

    const QString narrow = home.filePath(QStringLiteral("narrow.xlsx"));
    const QString wide = home.filePath(QStringLiteral("wide.xlsx"));
    const QString sheet = QStringLiteral("빈칸추론_Normal");
    auto import_all = [&](const QString& p) {
        auto source = xlsx::Workbook::open(p, {.read_only = true});
        std::vector<library::ImportRow> chosen;
        for (int i = 1; i <= 1500; ++i) chosen.push_back({QString::number(i), QStringLiteral("bank.xlsx")});
        std::unique_ptr<xlsx::Workbook> target;
        library::write_in_user_order(chosen, {{QStringLiteral("bank.xlsx"), source.get()}}, target);
        target->save_as(p + QStringLiteral(".imported.xlsx"));
    };
    const Step wide_steps[] = {
        {"row sorter (지문번호 정렬 툴)", [&](const QString& p) { workbook_tools::sort_current_sheet(p, sheet, false, SavedInto::not_open()); }},
        {"table sort by passage id", [&](const QString& p) { table_editing::sort_sheet_in_file(p, sheet, true, SavedInto::not_open()); }},
        {"table load", [&](const QString& p) {
             SheetTable t;
             load_excel_into_table(t, p, sheet);
         }},
        {"library import (1,500 ids)", import_all},
    };
    std::printf("\n%-38s %10s %10s %8s\n", "step (1,500 rows, one cell in XFD)", "A-B ms", "XFD ms", "ratio");
    for (const Step& s : wide_steps) {
        const double a = median_ms([&] { s.work(narrow); }, [&] { make_wide_workbook(narrow, false); });
        const double b = median_ms([&] { s.work(wide); }, [&] { make_wide_workbook(wide, true); });
        std::printf("%-38s %10.2f %10.2f %8.2f\n", s.name, a, b, b / a);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the process: %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
