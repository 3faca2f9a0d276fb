// The .docx layer building and saving an export-sized document: 2,000 paragraphs of two
// runs (fonts in three slots, size, bold and underline, line spacing 1.2) and 50 tables of
// 4 × 4 cells with borders and margins. python-docx builds the same document
// (docx_python_docx.py) in the same run; only its build and save are timed, not the
// interpreter's start or imports. Prints both and the speedup.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

#include "platform/docx/document.h"

namespace {

QTemporaryDir& temp_dir() {
    static QTemporaryDir dir;
    return dir;
}

void build_and_save(const QString& path) {
    using namespace docx;
    auto doc = Document::create();
    Body body = doc->body();
    const QString font = QStringLiteral("나눔고딕");
    const QString second = QStringLiteral("The passage explains why language learners remember words better in context.");
    const Border edge{QStringLiteral("single"), 5, 0, QStringLiteral("000000")};
    for (int i = 0; i < 2000; ++i) {
        Paragraph p = body.add_paragraph();
        p.set_line_spacing(1.2);
        Run r = p.add_run(QStringLiteral("%1. 다음 글의 주제로 가장 적절한 것은? ").arg(i + 1));
        r.set_font(font);
        r.set_size(10);
        r.set_bold(true);
        r.set_underline(QStringLiteral("single"));
        r = p.add_run(second);
        r.set_font(font);
        r.set_size(10);
        r.set_bold(false);
        r.set_underline(QStringLiteral("none"));
        if (i % 40 == 39) {
            Table t = body.add_table(4, 4, 2000);
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) {
                    Cell c = t.cell(row, col);
                    c.first_paragraph().add_run(QStringLiteral("%1-%2").arg(row).arg(col));
                    for (BorderSide s : {BorderSide::Top, BorderSide::Left, BorderSide::Bottom, BorderSide::Right})
                        c.set_border(s, edge);
                    c.set_margins(5, 5, 5, 5);
                }
        }
    }
    doc->save(path);
}

void BM_BuildAndSave(benchmark::State& state) {
    const QString path = temp_dir().filePath(QStringLiteral("ours.docx"));
    for (auto _ : state) build_and_save(path);
}
BENCHMARK(BM_BuildAndSave)->Unit(benchmark::kMillisecond);

// python-docx on the same document; our own figure measured beside it.
void BM_PythonDocxBeside(benchmark::State& state) {
    const QString script = QStringLiteral(TOLVEX_SOURCE_DIR "/bench/docx_python_docx.py");
    const QString out = temp_dir().filePath(QStringLiteral("python.docx"));
    double python_seconds = 0;
    for (auto _ : state) {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {script, out});
        if (!py.waitForFinished(600000) || py.exitCode() != 0) {
            state.SkipWithError("python-docx failed");
            return;
        }
        const double seconds = QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble();
        python_seconds += seconds;
        state.SetIterationTime(seconds);
    }
    const int rounds = 10;
    const QString path = temp_dir().filePath(QStringLiteral("ours.docx"));
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) build_and_save(path);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    const double python = python_seconds / double(state.iterations());
    state.counters["python_docx_s"] = python;
    state.counters["ours_s"] = ours;
    state.counters["speedup"] = python / ours;
    std::printf("python-docx %.3f s, ours %.4f s per document: %.1f times faster\n", python, ours, python / ours);
}
BENCHMARK(BM_PythonDocxBeside)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
