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

#include <chrono>

#include "bench_workbook.h"
#include "library/exam_library_merge.h"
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

// The exam-library import: 40 chosen ids from two library workbooks (대기열 and three type
// sheets each, in memory as downloaded) merged into the 43-sheet project, opened once and
// saved once. Beside it, in the same iterations, a plain copy of the project file; the
// counter "ratio" is merge-and-save over copy.
std::string library_book_bytes(const QString& exam, unsigned seed) {
    bench::ProjectShape shape;
    shape.sheets = 4;
    shape.rows = 40;
    shape.seed = seed;
    shape.sheet_name = [](int s) { return s == 0 ? QStringLiteral("대기열") : QStringLiteral("유형%1_Normal").arg(s * 7); };
    shape.id = [exam](int, int r) { return exam + QString::number(r); };
    const QString path = temp_dir().filePath(exam + QStringLiteral(".xlsx"));
    bench::write_project_workbook(path, shape);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

void BM_LibraryImportMerge(benchmark::State& state) {
    const QString project = workbook_path(43);
    const std::string march = library_book_bytes(QStringLiteral("24-03-고1-"), 3);
    const std::string nov = library_book_bytes(QStringLiteral("24-11-고1-"), 11);
    std::vector<library::ImportRow> chosen;
    for (int i = 1; i <= 20; ++i) {
        chosen.push_back({QStringLiteral("24-03-고1-%1").arg(i), QStringLiteral("24-03-g1.xlsx")});
        chosen.push_back({QStringLiteral("24-11-고1-%1").arg(i), QStringLiteral("24-11-g1.xlsx")});
    }
    const QString target_path = temp_dir().filePath(QStringLiteral("import_target.xlsx"));
    const QString copy_path = temp_dir().filePath(QStringLiteral("import_copy.xlsx"));
    using clock = std::chrono::steady_clock;
    double merge_s = 0, copy_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target_path);
        QFile::copy(project, target_path);
        QFile::remove(copy_path);
        state.ResumeTiming();
        const auto t0 = clock::now();
        auto a = xlsx::Workbook::open_bytes(march, {.read_only = true});
        auto b = xlsx::Workbook::open_bytes(nov, {.read_only = true});
        std::unique_ptr<xlsx::Workbook> target = xlsx::Workbook::open(target_path);
        const auto out = library::write_in_user_order(
            chosen, {{QStringLiteral("24-03-g1.xlsx"), a.get()}, {QStringLiteral("24-11-g1.xlsx"), b.get()}}, target);
        target->save();
        benchmark::DoNotOptimize(out.rows_written);
        const auto t1 = clock::now();
        QFile::copy(project, copy_path);
        const auto t2 = clock::now();
        merge_s += std::chrono::duration<double>(t1 - t0).count();
        copy_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["merge_ms"] = merge_s / n * 1e3;
    state.counters["copy_ms"] = copy_s / n * 1e3;
    state.counters["ratio"] = copy_s > 0 ? merge_s / copy_s : 0;
}

}  // namespace

BENCHMARK(BM_LibraryImportMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReadOnlyAndReadOneSheet)->Arg(10)->Arg(43)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeOneRowAndSave)->Arg(10)->Arg(43)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileCopy)->Arg(10)->Arg(43)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
