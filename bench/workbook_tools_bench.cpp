// The workbook tools on a large teacher's project: 43 sheets of 300 rows (columns B-E
// holding 300-1,000 characters of mixed Korean and English text, column A ids in a shuffled
// order): the sheet-order tool, "전체 유형 실행" by the queue, and a merge of the project
// with a 10-sheet workbook. Beside them, as their anchor, a plain copy of the project file:
// each tool reads, rewrites and saves the whole workbook, so the ratio shows what reading
// and writing the cells adds to moving the bytes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "core/type_tables.h"
#include "library/workbook_tools.h"
#include "platform/xlsx/workbook.h"

namespace {

QTemporaryDir& temp_dir() {
    static QTemporaryDir dir;
    return dir;
}

QString make_text(std::mt19937& rng) {
    static const QStringList words = {QStringLiteral("학생들은"), QStringLiteral("지문을"), QStringLiteral("읽고"),
                                      QStringLiteral("문제를"), QStringLiteral("풉니다"), QStringLiteral("the"),
                                      QStringLiteral("passage"), QStringLiteral("explains"), QStringLiteral("why"),
                                      QStringLiteral("language"), QStringLiteral("learners"), QStringLiteral("remember")};
    std::uniform_int_distribution<int> len(300, 1000), pick(0, static_cast<int>(words.size()) - 1);
    const int target = len(rng);
    QString s;
    while (s.size() < target) s += words[pick(rng)] + u' ';
    s.truncate(target);
    return s;
}

QString make_workbook(const QString& name, int sheets, unsigned seed) {
    const QString p = temp_dir().filePath(name);
    std::mt19937 rng(seed);
    auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
    // the kinds in reverse, so the sheet-order tool moves every sheet
    QStringList kinds = tables::DEFAULT_ROWS_ORDER;
    std::reverse(kinds.begin(), kinds.end());
    for (int s = 0; s < sheets; ++s) {
        xlsx::Sheet& sheet = s == 0 ? wb->sheet(QStringLiteral("대기열")) : wb->append_sheet(kinds[s - 1] + QStringLiteral("_Normal"));
        std::vector<int> order(300);
        for (int i = 0; i < 300; ++i) order[static_cast<size_t>(i)] = i + 1;
        std::shuffle(order.begin(), order.end(), rng);
        for (int r = 1; r <= 300; ++r) {
            sheet.set_text(r, 1, QStringLiteral("23-고2-%1").arg(order[static_cast<size_t>(r - 1)]));
            for (int c = 2; c <= 5; ++c) sheet.set_text(r, c, make_text(rng));
        }
    }
    wb->save_as(p);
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

double g_copy = 0, g_order = 0, g_queue = 0, g_merge = 0;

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

void BM_PlainCopy(benchmark::State& state) {
    project();
    const QString target = temp_dir().filePath(QStringLiteral("copy.xlsx"));
    timed(state, g_copy, [&](const QString& work) {
        QFile::remove(target);
        QFile::copy(work, target);
    });
}
void BM_SheetOrderTool(benchmark::State& state) {
    timed(state, g_order, [](const QString& work) { workbook_tools::order_sheets_and_drop_empty(work, tables::시트_DEFAULT_ORDER); });
}
void BM_QueueSortAllSheets(benchmark::State& state) {
    timed(state, g_queue, [](const QString& work) { workbook_tools::sort_all_sheets_by_queue(work); });
}
void BM_MergeWithTenSheets(benchmark::State& state) {
    small();
    const QString out = temp_dir().filePath(QStringLiteral("merged.xlsx"));
    timed(state, g_merge, [&](const QString& work) {
        workbook_tools::merge_excel_files({work, small()}, out, tables::tools::시트_DEFAULT_ORDER);
    });
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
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
    return 0;
}
