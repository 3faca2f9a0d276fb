// "Make Questions" on the large teacher's project (43 sheets of 300 rows, about 8.7 MB): the
// time from the press of the main frame's button to the make-questions window painted,
// beside the project's own open (MainFrame::load_file, which reads every sheet whole), both
// in one process and alternated over the rounds; medians. The press takes the teacher's
// road: the checks before the window (대기열 read again, the table check, the id cleaning),
// then the window built, shown and painted. Each round closes the window without saving
// its state, so every opening is the same first opening. Beside them, for where the time
// goes: the checks alone (press to the window's construction) and the window's
// construction alone.
//
//   build/bin/make_questions_bench [rounds]     (11 unless given; QT_QPA_PLATFORM=offscreen
//                                                 is set when unset)
//
// With TOLVEX_SHOTS_DIR set, the screen is saved there after the last opening, once per tab
// (mq_<n>.png), for a look by eye (under a window manager: scripts/under_window_manager.sh).
//
// The last line is for bench/compare_make_questions.py: "window_ms <median> open_ms
// <median> checks_ms <median> build_ms <median>".
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_workbook.h"
#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "core/prompts_dialog.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "shell/main_frame.h"

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Watches the make-questions window: the moment it is made (its first event, sent while
// its constructor runs) and the moment its first paint is done (a turn of the event loop
// posted when the paint began runs after it).
class WindowWatch : public QObject {
public:
    QElapsedTimer clock;  // from the press
    double made_ms = -1;
    double painted_ms = -1;
    bool paint_seen = false;

    void reset() {
        made_ms = painted_ms = -1;
        paint_seen = false;
        clock.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!qobject_cast<make_questions::MakeQuestionsWindow*>(watched)) return false;
        if (made_ms < 0) made_ms = clock.nsecsElapsed() / 1e6;
        if (event->type() == QEvent::Paint && !paint_seen) {
            paint_seen = true;
            QTimer::singleShot(0, [this] { painted_ms = clock.nsecsElapsed() / 1e6; });
        }
        return false;
    }
};

void save_shots(make_questions::MakeQuestionsWindow& w) {
    const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QCursor::setPos(0, 0);  // no row under the pointer
    for (int tab = 0; tab < w.tabs()->count(); ++tab) {
        w.tabs()->setCurrentIndex(tab);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300) QApplication::processEvents();
        QApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(QStringLiteral("mq_%1.png").arg(tab)));
    }
    w.tabs()->setCurrentIndex(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir home = bench::private_home();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const QString path = home.filePath(QStringLiteral("project_43.xlsx"));
    bench::write_project_workbook(path);
    std::printf("workbook: %.1f MB on disk\n", QFile(path).size() / 1e6);

    prompts::TestAnswerer answers;  // a box would end the round: counted below
    QMainWindow main_window;
    main_window.resize(1400, 900);
    auto* frame = new MainFrame(&main_window, false);
    main_window.setCentralWidget(frame);
    frame->account().set_logged_in(true);
    make_questions::install_frame_openers(*frame);
    main_window.show();
    QApplication::processEvents();
    QPushButton* press = nullptr;
    for (QPushButton* b : frame->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Make Questions")) press = b;
    if (!press) {
        std::printf("no \"Make Questions\" button\n");
        return 1;
    }

    WindowWatch watch;
    app.installEventFilter(&watch);
    std::vector<double> open_ms, window_ms, checks_ms, build_ms;
    for (int round = 0; round <= rounds; ++round) {  // round 0 warms up
        QElapsedTimer t;
        t.start();
        frame->load_file(path);
        const double opened = t.nsecsElapsed() / 1e6;
        QApplication::processEvents();

        watch.reset();
        emit press->clicked();
        const double built = watch.clock.nsecsElapsed() / 1e6;
        while (watch.painted_ms < 0 && watch.clock.elapsed() < 30000) QApplication::processEvents();
        const double painted = watch.painted_ms;
        auto* w = qobject_cast<make_questions::MakeQuestionsWindow*>(
            frame->make_questions().selection().popup.data());
        if (painted < 0 || !w || !answers.asked.empty()) {
            std::printf("the window did not open (%lld boxes asked)\n", static_cast<long long>(answers.asked.size()));
            for (const auto& a : answers.asked) std::printf("  %s\n", qPrintable(a.line()));
            return 1;
        }
        if (round == rounds) save_shots(*w);
        w->close_window();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        if (round == 0) continue;
        open_ms.push_back(opened);
        window_ms.push_back(painted);
        checks_ms.push_back(watch.made_ms);
        build_ms.push_back(built - watch.made_ms);
        std::printf("round %d: open %.1f ms, window painted %.1f ms (checks %.1f, window built %.1f)\n", round, opened,
                    painted, watch.made_ms, built - watch.made_ms);
        std::fflush(stdout);
    }
    std::printf("median of %d: open %.1f ms, window painted %.1f ms = %.2fx the open\n", rounds, median(open_ms),
                median(window_ms), median(window_ms) / median(open_ms));
    std::printf("window_ms %.2f open_ms %.2f checks_ms %.2f build_ms %.2f\n", median(window_ms), median(open_ms),
                median(checks_ms), median(build_ms));
    return 0;
}
