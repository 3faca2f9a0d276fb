// The .xlsx layer on a large teacher's project: 10 or 43 sheets of 300 rows, columns B-E
// holding 300-1,000 characters of mixed Korean and English text (about 30 MB of text for
// 43 sheets). A save must cost about the changed sheet, not the whole workbook; a plain
// copy of the file is shown beside it as the floor of any whole-file save.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <random>

#include "bench_workbook.h"
#include "platform/xlsx/workbook.h"

namespace {

QTemporaryDir& temp_dir() {
    static QTemporaryDir dir;
    return dir;
}

// The workbook of that many sheets, built once per run.
QString workbook_path(int sheets) {
    static std::map<int, QString> made;
    auto it = made.find(sheets);
    if (it != made.end()) return it->second;
    const QString path = temp_dir().filePath(QStringLiteral("project_%1.xlsx").arg(sheets));
    bench::ProjectShape shape;
    shape.sheets = sheets;
    shape.seed = static_cast<unsigned>(sheets);
    bench::write_project_workbook(path, shape);
    made[sheets] = path;
    return path;
}

void BM_OpenReadOnlyAndReadOneSheet(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    const QString path = workbook_path(sheets);
    for (auto _ : state) {
        auto wb = xlsx::Workbook::open(path, {.read_only = true});
        auto rows = wb->sheet_at(sheets / 2).rows(5);
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}

void BM_ChangeOneRowAndSave(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    const QString path = workbook_path(sheets);
    int n = 0;
    for (auto _ : state) {
        auto wb = xlsx::Workbook::open(path);
        xlsx::Sheet& sheet = wb->sheet_at(sheets / 2);
        for (int c = 3; c <= 5; ++c) sheet.set_text(150, c, QStringLiteral("바뀐 문제 %1 changed question").arg(++n));
        wb->save();
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}

void BM_PlainFileCopy(benchmark::State& state) {
    const QString path = workbook_path(static_cast<int>(state.range(0)));
    const QString copy = temp_dir().filePath(QStringLiteral("copy.xlsx"));
    for (auto _ : state) {
        QFile::remove(copy);
        benchmark::DoNotOptimize(QFile::copy(path, copy));
    }
    QFile::remove(copy);
}

}  // namespace

BENCHMARK(BM_OpenReadOnlyAndReadOneSheet)->Arg(10)->Arg(43)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeOneRowAndSave)->Arg(10)->Arg(43)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileCopy)->Arg(10)->Arg(43)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
