// The workbook tools on a large teacher's project: 43 sheets of 300 rows (columns B-E
// holding 300-1,000 characters of mixed Korean and English text, column A ids in a shuffled
// order): the sheet-order tool, "전체 유형 실행" by the queue, and a merge of the project
// with a 10-sheet workbook. Beside them, as their anchor, a plain copy of the project file:
// each tool reads, rewrites and saves the whole workbook, so the ratio shows what reading
// and writing the cells adds to moving the bytes. The last line is for bench/compare.sh.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "bench_workbook.h"
#include "core/type_tables.h"
#include "library/workbook_tools.h"
#include "platform/atomic_file.h"

namespace {

QTemporaryDir& temp_dir() {
    static QTemporaryDir dir;
    return dir;
}

QString make_workbook(const QString& name, int sheets, unsigned seed) {
    const QString p = temp_dir().filePath(name);
    // the kinds in reverse, so the sheet-order tool moves every sheet; ids shuffled per sheet
    QStringList kinds = tables::DEFAULT_ROWS_ORDER;
    std::reverse(kinds.begin(), kinds.end());
    std::mt19937 rng(seed);
    std::vector<std::vector<int>> orders(static_cast<size_t>(sheets), std::vector<int>(300));
    for (auto& o : orders) {
        for (int i = 0; i < 300; ++i) o[static_cast<size_t>(i)] = i + 1;
        std::shuffle(o.begin(), o.end(), rng);
    }
    bench::ProjectShape shape;
    shape.sheets = sheets;
    shape.seed = seed;
    shape.sheet_name = [kinds](int s) { return s == 0 ? QStringLiteral("대기열") : kinds[s - 1] + QStringLiteral("_Normal"); };
    shape.id = [orders](int s, int r) { return QStringLiteral("23-고2-%1").arg(orders[static_cast<size_t>(s)][static_cast<size_t>(r - 1)]); };
    bench::write_project_workbook(p, shape);
    return p;
}

const QString& project() {
    static const QString p = make_workbook(QStringLiteral("project.xlsx"), 43, 43);
    return p;
}
const QString& small() {
    static const QString p = make_workbook(QStringLiteral("ten.xlsx"), 10, 10);
    return p;
}

QString fresh_copy() {
    const QString work = temp_dir().filePath(QStringLiteral("work.xlsx"));
    QFile::remove(work);
    QFile::copy(project(), work);
    return work;
}

double g_copy = 0, g_fresh_copy = 0, g_order = 0, g_queue = 0, g_merge = 0;

template <typename F>
void timed(benchmark::State& state, double& store, F run) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString work = fresh_copy();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        run(work);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    store = total / static_cast<double>(state.iterations());
}

// The anchor: the file copied in the kernel over an earlier copy (as every save of the
// tools replaces the file); beside it the copy into a fresh name.
void BM_PlainCopy(benchmark::State& state) {
    project();
    const QString target = temp_dir().filePath(QStringLiteral("copy.xlsx"));
    atomic_file::copy_file(project(), target);
    timed(state, g_copy, [&](const QString& work) { atomic_file::copy_file(work, target); });
}
void BM_PlainCopyFreshName(benchmark::State& state) {
    project();
    const QString target = temp_dir().filePath(QStringLiteral("fresh.xlsx"));
    timed(state, g_fresh_copy, [&](const QString& work) {
        QFile::remove(target);
        atomic_file::copy_file(work, target);
    });
}
void BM_SheetOrderTool(benchmark::State& state) {
    timed(state, g_order, [](const QString& work) { workbook_tools::order_sheets_and_drop_empty(work, tables::시트_DEFAULT_ORDER, SavedInto::not_open()); });
}
void BM_QueueSortAllSheets(benchmark::State& state) {
    timed(state, g_queue, [](const QString& work) { workbook_tools::sort_all_sheets_by_queue(work, SavedInto::not_open()); });
}
void BM_MergeWithTenSheets(benchmark::State& state) {
    small();
    const QString out = temp_dir().filePath(QStringLiteral("merged.xlsx"));
    timed(state, g_merge, [&](const QString& work) {
        workbook_tools::merge_excel_files({work, small()}, out, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open());
    });
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainCopyFreshName)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SheetOrderTool)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueueSortAllSheets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeWithTenSheets)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nplain copy of the 43-sheet project: %.1f ms\n", g_copy);
    std::printf("sheet-order tool:        %8.1f ms  (%.1fx the copy)\n", g_order, g_order / g_copy);
    std::printf("queue sort, every sheet: %8.1f ms  (%.1fx the copy)\n", g_queue, g_queue / g_copy);
    std::printf("merge with 10 sheets:    %8.1f ms  (%.1fx the copy)\n", g_merge, g_merge / g_copy);
    std::printf("copy_ms %.2f fresh_copy_ms %.2f order_ms %.2f queue_ms %.2f merge_ms %.2f\n", g_copy, g_fresh_copy,
                g_order, g_queue, g_merge);
    return 0;
}
