// Start-up of the main window to an idle event loop, as whole process runs.
//
// The benchmark builds a per-user folder whose last_saved_file.json names a teacher's
// project of 43 sheets, then starts this same program in child mode once per iteration:
// the child makes the application, builds MainFrame in a main window (which reopens the
// workbook), shows it, and quits at the first turn of the event loop with nothing left to
// do. The time of a whole run is what the teacher waits for; the child also reports its
// own time from main() to idle as a counter.
//
//   build/bin/mainframe_startup_bench                       (offscreen, or xvfb-run -a ...)
//   build/bin/mainframe_startup_bench --child HOME [--screenshot out.png]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "bench_workbook.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "shell/main_frame.h"
#include "workbook/project_workbook.h"

namespace {

QString g_self;  // path of this program

// A home folder whose per-user state reopens a 43-sheet workbook: 대기열 with `passages`
// passages and 42 result sheets with a question row for each.
struct StartupHome {
    QTemporaryDir dir;
    QString workbook;

    explicit StartupHome(int passages, bool with_workbook = true) {
        if (!with_workbook) return;
        const QString data = QDir(dir.path()).filePath(QStringLiteral(".my_application_data"));
        QDir().mkpath(data);
        workbook = QDir(dir.path()).filePath(QStringLiteral("2학기 중간고사 대비.xlsx"));
        std::mt19937 rng(43);
        auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
        for (int r = 1; r <= passages; ++r) {
            wb->sheet(QStringLiteral("대기열")).set_text(r, 1, QStringLiteral("23-03-고2-%1").arg(r));
            wb->sheet(QStringLiteral("대기열")).set_text(r, 2, bench::passage_text(rng, 600, 1200));
        }
        for (int s = 1; s < 43; ++s) {
            xlsx::Sheet& sheet = wb->append_sheet(QStringLiteral("유형%1_Normal").arg(s));
            for (int r = 1; r <= passages; ++r) {
                sheet.set_text(r, 1, QStringLiteral("23-03-고2-%1").arg(r));
                sheet.set_text(r, 2, bench::passage_text(rng, 600, 1200));
                sheet.set_text(r, 3, bench::passage_text(rng, 300, 800));
                sheet.set_text(r, 4, QStringLiteral("③"));
                sheet.set_text(r, 5, bench::passage_text(rng, 200, 600));
            }
        }
        wb->save_as(workbook);
        QFile f(QDir(data).filePath(QStringLiteral("last_saved_file.json")));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("{\"last_saved_file\": \"%1\"}").arg(workbook).toUtf8());
    }
};

// One whole run of the child; its own main()-to-idle time in ms goes to `inner_ms`.
bool run_child(const QString& home, double* inner_ms) {
    QProcess p;
    p.start(g_self, {QStringLiteral("--child"), home});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
    const QByteArray out = p.readAllStandardOutput();
    const int at = out.indexOf("idle_ms=");
    if (at >= 0 && inner_ms) *inner_ms = out.mid(at + 8).trimmed().split('\n').first().toDouble();
    return true;
}

void run_startup(benchmark::State& st, int passages, bool with_workbook) {
    StartupHome home(passages, with_workbook);
    double inner_total = 0;
    int runs = 0;
    for (auto _ : st) {
        double inner = 0;
        if (!run_child(home.dir.path(), &inner)) {
            st.SkipWithError("the child run failed");
            return;
        }
        inner_total += inner;
        ++runs;
    }
    if (runs) st.counters["in_process_ms"] = inner_total / runs;
    if (with_workbook) st.counters["file_MB"] = double(QFile(home.workbook).size()) / (1024.0 * 1024.0);
}

// Baseline: the window with nothing to reopen.
void BM_StartupNoWorkbook(benchmark::State& st) { run_startup(st, 0, false); }
// 43 sheets, 대기열 and each result sheet with `range(0)` rows.
void BM_StartupReopen43Sheets(benchmark::State& st) { run_startup(st, int(st.range(0)), true); }

BENCHMARK(BM_StartupNoWorkbook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_StartupReopen43Sheets)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// ---- child mode --------------------------------------------------------------------------------

int child_main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    const QString home = QString::fromLocal8Bit(argv[2]);
    QString shot;
    for (int i = 3; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0) shot = QString::fromLocal8Bit(argv[i + 1]);
    qputenv("HOME", QFile::encodeName(home));
    QApplication app(argc, argv);
    state::load(QCoreApplication::applicationDirPath());
    QMainWindow window;
    window.setWindowTitle(state::app_title());
    auto* frame = new MainFrame(&window);
    window.setCentralWidget(frame);
    frame->build_menu_bar(window.menuBar());
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &app, [&] {
        // the first turn with nothing queued: the window is idle
        std::printf("idle_ms=%.1f\nexcel_file=%s\nrows=%d\nfont=%s\n", double(clock.nsecsElapsed()) / 1e6,
                    frame->document().path().toUtf8().constData(), frame->document().table().row_count(),
                    frame->font_family().toUtf8().constData());
        std::fflush(stdout);
        if (!shot.isEmpty()) {
            // let the deferred refreshes run and the window paint, then grab it
            QTimer::singleShot(300, &app, [&] {
                const bool ok = window.grab().save(shot);
                std::printf("screenshot=%s\n", ok ? "saved" : "failed");
                app.quit();
            });
            return;
        }
        app.quit();
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return child_main(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--make-home") == 0) {
        // a home folder for trying the window by hand (and for the start-up runs); prints its
        // path. --make-home [PASSAGES]: rows per sheet, 40 unless given
        const int passages = argc >= 3 ? std::atoi(argv[2]) : 40;
        StartupHome h(passages > 0 ? passages : 40);
        h.dir.setAutoRemove(false);
        std::printf("%s\n", h.dir.path().toUtf8().constData());
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
