// The HWPX export on a large teacher's project: 43 sheets of 300 rows (columns B-E holding
// 300-1,000 characters of mixed Korean and English text); 10 type sheets are exported for
// 300 checked passages. Beside it, as its anchor, the read of the same 10 sheets' cells by
// the .xlsx layer: the ratio shows what building and writing the package adds.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>

#include "bench_workbook.h"
#include "core/type_tables.h"
#include "export_window/hwpx_exporter.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"

namespace {

QTemporaryDir& temp_dir() {
    static QTemporaryDir dir;
    return dir;
}

// 42 type sheets after 대기열: the first names of the question-type table with "_Normal".
QStringList type_rows() { return tables::문제rows.mid(0, 10); }

const QString& workbook_path() {
    static const QString path = [] {
        const QString p = temp_dir().filePath(QStringLiteral("project.xlsx"));
        bench::ProjectShape shape;
        shape.sheet_name = [](int s) {
            return s == 0 ? QStringLiteral("대기열")
                   : s <= 10 ? type_rows()[s - 1] + QStringLiteral("_Normal")
                             : QStringLiteral("유형%1_Normal").arg(s);
        };
        shape.id = [](int, int r) { return QStringLiteral("23-고2-%1").arg(r); };
        bench::write_project_workbook(p, shape);
        return p;
    }();
    return path;
}

QStringList ids() {
    QStringList l;
    for (int r = 1; r <= 300; ++r) l << QStringLiteral("23-고2-%1").arg(r);
    return l;
}

double g_export_ms = 0, g_read_ms = 0;

void BM_ExportTenSheets(benchmark::State& state) {
    logging::get(QStringLiteral("hwpx_exporter")).set_level(logging::Level::Critical);
    export_window::ExcelToHwpxExporter exporter(QStringLiteral(TOLVEX_BINARY_DIR "/generated_assets/hwp/questions.hwpx"));
    export_window::ExportCheckboxState sel;
    for (const QString& r : type_rows()) sel[r + QStringLiteral("_Normal")] = true;
    const QStringList passage_ids = ids();
    const QString out = temp_dir().filePath(QStringLiteral("out.hwpx"));
    workbook_path();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        exporter.export_to(workbook_path(), out, passage_ids, type_rows(), sel);
        g_export_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
}

void BM_ReadTenSheets(benchmark::State& state) {
    workbook_path();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto wb = xlsx::Workbook::open(workbook_path(), {.read_only = true});
        size_t chars = 0;
        for (const QString& r : type_rows()) {
            xlsx::Sheet& sheet = wb->sheet(r + QStringLiteral("_Normal"));
            for (int row : sheet.used_rows())
                for (const auto& v : sheet.row(row, 5)) chars += v.to_text().size();
        }
        benchmark::DoNotOptimize(chars);
        g_read_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
}

BENCHMARK(BM_ExportTenSheets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadTenSheets)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("export %.0f ms, read of the same sheets %.0f ms, ratio %.2f\n", g_export_ms, g_read_ms,
                g_read_ms > 0 ? g_export_ms / g_read_ms : 0.0);
    benchmark::Shutdown();
    return 0;
}
