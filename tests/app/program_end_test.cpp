// The program's end when its display goes away (a remote desktop dropped, the display
// manager restarted): the toolkit ends the program through exit(1). Nothing aborts on that
// end, and the backup of the teacher's last table save, still waiting, is made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/app_state.h"
#include "generation/nlp_utils.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "workbook/open_workbook.h"
#include "workbook/workbook_backups.h"

namespace {

// How long the child's backups folder makes each backup wait: long enough that the
// display is gone, and the program ending, while the table save's backup still waits.
constexpr auto kSlowFolder = std::chrono::milliseconds(1500);

// Reads the child's standard output until a line is `line` (false when the child ended or
// the time ran out).
bool read_until(QProcess& child, const QByteArray& line, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeout_ms) {
        while (child.canReadLine())
            if (child.readLine().trimmed() == line) return true;
        if (child.state() != QProcess::Running) return false;
        child.waitForReadyRead(500);
    }
    return false;
}

}  // namespace

// The child: the application window's frame on the X display, a table save whose backup
// waits on a slow backups folder, the English model loading on its worker as main() starts
// it, then the event loop as main() runs it, until the display goes.
TEST(ProgramEndChild, SavesATableThenRunsUntilTheDisplayGoes) {
    const QString path = qEnvironmentVariable("TOLVEX_END_CHILD_WORKBOOK");
    if (path.isEmpty()) GTEST_SKIP() << "run by ProgramEnd.TheDisplayGoneEndsWithoutAbortAndTheLastBackupIsMade";
    state::load(QDir(testing_support::binary_dir()).filePath(QStringLiteral("bin")));
    // a parent that went away leaves no child behind
    QTimer::singleShot(120000, [] { std::_Exit(3); });
    workbook_backups::set_before_copy_for_tests([] { std::this_thread::sleep_for(kSlowFolder); });
    testing_support::MainFrameFixture fx;
    fx.frame->load_file(path);
    ASSERT_EQ(fx.frame->document().path(), path);
    fx.frame->document().table().set_cell(0, 1, QStringLiteral("the last edit"));
    ASSERT_EQ(fx.frame->document().save_sheet(path, QStringLiteral("대기열")).outcome, SaveOutcome::Wrote);
    nlp_utils::load_nlp_when_idle();
    // once the loop has run idle (the model's worker started)
    QTimer::singleShot(100, [] {
        std::puts("saved");
        std::fflush(stdout);
    });
    const int status = QApplication::exec();
    nlp_utils::finish_background_load();
    std::printf("the event loop returned %d\n", status);
}

TEST(ProgramEnd, TheDisplayGoneEndsWithoutAbortAndTheLastBackupIsMade) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    QProcess display;
    display.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1366x768x24")});
    ASSERT_TRUE(display.waitForStarted(10000));
    // the display's number, once it takes connections
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (number.isEmpty() && waited.elapsed() < 30000) {
        if (display.canReadLine())
            number = display.readLine().trimmed();
        else
            display.waitForReadyRead(500);
    }
    ASSERT_FALSE(number.isEmpty()) << "Xvfb gave no display: " << display.readAllStandardError().toStdString();

    QTemporaryDir home;
    const QString path = QDir(home.path()).filePath(QStringLiteral("과제.xlsx"));
    {
        auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
        wb->sheet_at(0).set_text(1, 1, QStringLiteral("23-01"));
        wb->sheet_at(0).set_text(1, 2, QStringLiteral("the passage"));
        wb->save_as(path);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TOLVEX_END_CHILD_WORKBOOK"), path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProgramEndChild.SavesATableThenRunsUntilTheDisplayGoes")});
    ASSERT_TRUE(child.waitForStarted(30000));
    const bool saved = read_until(child, "saved", 120000);
    // the display goes while the save's backup still waits
    ::kill(static_cast<pid_t>(display.processId()), SIGKILL);
    display.waitForFinished(10000);
    ASSERT_TRUE(saved) << child.readAllStandardError().toStdString();
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray err = child.readAllStandardError();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << err.toStdString();
    EXPECT_EQ(child.exitCode(), 1) << err.toStdString();  // the toolkit's exit(1)
    EXPECT_FALSE(err.contains("terminate called")) << err.toStdString();

    const QString slot = QDir(home.path()).filePath(QStringLiteral(".my_application_data/backups/과제_backup.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(slot)) << "the last save's backup was not made";
    EXPECT_EQ(xlsx::Workbook::open(slot, {.read_only = true})->sheet(QStringLiteral("대기열")).text(1, 2),
              QStringLiteral("the last edit"));
}
