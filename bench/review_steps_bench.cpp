// The review window's steps on a large teacher's project: 43 sheets of 300 rows, columns
// B-E holding 300-1,000 characters of mixed Korean and English text. Measured in one run:
//   - a row step over an unchanged row (no save, one reload of the shown sheet),
//   - a row step after an edit (the whole-sheet save, its backup copy, the reload),
//   - a next-type walk from the first result sheet for an id that no later sheet holds
//     (every later sheet loaded into the table, the end message, the return).
// The anchor is one plain load of a sheet into the main table (load_excel_into_treeview),
// timed in the same run; each benchmark prints its ratio to it.
//
//   build/bin/review_steps_bench          (QT_QPA_PLATFORM=offscreen is set when unset)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <random>

#include "bench_workbook.h"
#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "platform/xlsx/workbook.h"
#include "review/review_state.h"
#include "review/review_window.h"
#include "shell/main_frame.h"
#include "core/prompts_dialog.h"

namespace {

QTemporaryDir& home() {
    static QTemporaryDir dir;
    return dir;
}

// 대기열 and 42 result sheets, 300 rows each; the ids of each sheet are its own.
QString workbook_path() {
    static QString made;
    if (!made.isEmpty()) return made;
    made = QDir(home().path()).filePath(QStringLiteral("project_43.xlsx"));
    bench::write_project_workbook(made);
    return made;
}

struct Fixture {
    std::unique_ptr<QMainWindow> window;
    MainFrame* frame = nullptr;
    review::ReviewWindow* review = nullptr;
    double anchor_ms = 0;

    prompts::TestAnswerer answers;  // every box answered at once

    explicit Fixture(const QString& sheet) {
        window = std::make_unique<QMainWindow>();
        window->resize(1400, 900);
        frame = new MainFrame(window.get(), false);
        window->setCentralWidget(frame);
        frame->account().set_logged_in(true);
        review::install_frame_openers(*frame);
        window->show();
        const QString path = workbook_path();
        frame->load_file(path);
        // the anchor: a plain load of the sheet into the table, the mean of five
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 5; ++i) frame->load_excel_into_treeview(path, sheet);
        anchor_ms = double(t.nsecsElapsed()) / 1e6 / 5;
        frame->document().set_sheet_selector(sheet);
        frame->document().on_sheet_select(sheet);
        frame->select_rows({150}, 150);
        frame->review().last_click_time = 0;
        frame->edit_cell_main();
        QApplication::processEvents();
        review = dynamic_cast<review::ReviewWindow*>(frame->review().review_popup.data());
    }
    ~Fixture() {
        delete review;
        window.reset();
    }
    void step(review::Step s) { frame->review().actions.step(*review, s); }
};

void report(benchmark::State& st, const Fixture& f, double total_ms, int runs) {
    if (!runs) return;
    const double per = total_ms / runs;
    st.counters["step_ms"] = per;
    st.counters["anchor_load_ms"] = f.anchor_ms;
    st.counters["ratio_to_load"] = per / f.anchor_ms;
}

void BM_RowStepUnchanged(benchmark::State& st) {
    Fixture f(QStringLiteral("유형21_Normal"));
    if (!f.review) return st.SkipWithError("the review window did not open");
    double total = 0;
    int runs = 0, n = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        f.step(++n % 2 ? review::Step::NextRow : review::Step::PrevRow);
        total += double(t.nsecsElapsed()) / 1e6;
        ++runs;
    }
    report(st, f, total, runs);
}

void BM_RowStepAfterEdit(benchmark::State& st) {
    Fixture f(QStringLiteral("유형21_Normal"));
    if (!f.review) return st.SkipWithError("the review window did not open");
    double total = 0;
    int runs = 0, n = 0;
    for (auto _ : st) {
        f.review->box(review::Box::Explanation)->setPlainText(QStringLiteral("고친 해설 %1 fixed explanation").arg(++n));
        QElapsedTimer t;
        t.start();
        f.step(n % 2 ? review::Step::NextRow : review::Step::PrevRow);
        total += double(t.nsecsElapsed()) / 1e6;
        ++runs;
    }
    report(st, f, total, runs);
}

void BM_NextTypeWalkNoMatch(benchmark::State& st) {
    Fixture f(QStringLiteral("유형1_Normal"));
    if (!f.review) return st.SkipWithError("the review window did not open");
    double total = 0;
    int runs = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        f.step(review::Step::NextType);  // 42 later sheets, none holds 23-1-고2-151
        total += double(t.nsecsElapsed()) / 1e6;
        ++runs;
        if (f.frame->document().get_sheetname() != QStringLiteral("유형1_Normal")) return st.SkipWithError("the walk did not return");
    }
    report(st, f, total, runs);
}

}  // namespace

BENCHMARK(BM_RowStepUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_RowStepAfterEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_NextTypeWalkNoMatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(home().path()));
    QApplication app(argc, argv);
    state::load(QCoreApplication::applicationDirPath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
