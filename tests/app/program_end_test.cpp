// The program's end, in a child process started as the program starts (the test executable's
// main makes the process's one end with the program's list, as main does; the child arms it
// where main arms it, once the window is built, before the teacher's first opening and save):
// a normal quit, SIGTERM, the display going away (the toolkit's warning, then its exit(1))
// and an exit() nobody saw coming. The whole end stays within its one bound however long a
// backup is stuck; nothing aborts; nothing destroyed is read (the children run under
// AddressSanitizer in the sanitizer step); the backup of the last table save is made; an
// edit held only in the window goes into a recovery copy named with its date and time (the
// workbook untouched), and so do the rows typed into the table after "New File" (no
// workbook), each told once at the next start.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/end_child_helpers.h"
#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "generation/nlp_utils.h"
#include "platform/program_end.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "support/test_support.h"
#include "support_ui/frame_parts.h"
#include "support_ui/main_frame_fixture.h"
#include "workbook/open_workbook.h"
#include "workbook/unsaved_rows_copy.h"
#include "workbook/workbook_backups.h"

namespace {

const QString kPassage = QStringLiteral("the passage");
const QString kSaved = QStringLiteral("the saved edit");
const QString kHeld = QStringLiteral("the held edit");

// What the child does before its event loop runs (TOLVEX_END_CHILD).
//   backup_first  a backup handed on before anything else is made, then exit(0)
//   saved         a table save whose backup waits on the slow backups folder
//   held          an edit held in the window (not saved)
//   saved_held    both: a save whose backup waits, then an edit held
//   none          the workbook open, nothing changed
//   new_file      "New File" after the workbook, rows typed into its table (no workbook)
//   new_file_blank  "New File", only blanks typed (no text)
//   next_start    a main frame built, nothing else (what the start tells)
// TOLVEX_END_CHILD_HOLD_MS: how long each backup waits before it copies (kUntilTheEnd: until
// the end has started, so that the end finds it still waiting);
// TOLVEX_END_BOUND_MS: the end's bound, when not ProgramEnd::kBound (the test main's);
// TOLVEX_END_CHILD_QUIT: the window closes itself once the child is ready;
// TOLVEX_END_CHILD_EXIT: exit(1) on the UI thread once the child is ready, an exit() no
// part of the program sees coming (only the end's exit handler runs the end).

constexpr int kUntilTheEnd = -1;

// The queue's first row, and beside it a date in a number format of the workbook's own, as
// Excel writes one (styles.xml's numFmt 164 "yyyy-mm-dd"): the opening and the end's copy
// read such a format through the reader's patterns.
void write_workbook(const QString& path) {
    auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
    wb->sheet_at(0).set_text(1, 1, QStringLiteral("23-01"));
    wb->sheet_at(0).set_text(1, 2, kPassage);
    xlsx::CellValue date;
    date.type = xlsx::CellValue::Type::Date;
    date.number = 45000;  // 2023-03-15
    date.format = {164, QStringLiteral("yyyy-mm-dd")};
    wb->sheet_at(0).set_value(1, 6, date);
    wb->save_as(path);
}

// One child of this test executable, its home `home` holding the workbook 과제.xlsx.
struct Child {
    QTemporaryDir home;
    QString workbook = QDir(home.path()).filePath(QStringLiteral("과제.xlsx"));
    QProcess process;

    Child() { write_workbook(workbook); }
    void start(const QString& scenario, int hold_ms, bool quit, const QStringList& env = {}) {
        QStringList all{QStringLiteral("HOME=") + home.path(), QStringLiteral("TOLVEX_END_CHILD=") + scenario,
                        QStringLiteral("TOLVEX_END_CHILD_WORKBOOK=") + workbook,
                        QStringLiteral("TOLVEX_END_CHILD_HOLD_MS=") + QString::number(hold_ms)};
        if (quit) all << QStringLiteral("TOLVEX_END_CHILD_QUIT=1");
        end_child::start_self(process, QStringLiteral("ProgramEndChild.EndsAsTheProgramEnds"), all + env);
    }
    QString backups() const { return QDir(home.path()).filePath(QStringLiteral(".my_application_data/backups")); }
    // The recovery copies of held edits, beside the workbook and in the backups folder.
    QStringList copies() const {
        QStringList out;
        for (const QString& folder : {home.path(), backups()})
            for (const QString& name : QDir(folder).entryList({QStringLiteral("*_복구본_*")}, QDir::Files))
                out << QDir(folder).filePath(name);
        return out;
    }
    QString slot() const {
        return QDir(home.path()).filePath(QStringLiteral(".my_application_data/backups/과제_backup.xlsx"));
    }
};

}  // namespace

// The child: the steps of main, in main's order, between them the scenario's; then the event
// loop until the window closes, a signal ends it or the display goes.
TEST(ProgramEndChild, EndsAsTheProgramEnds) {
    const QString scenario = qEnvironmentVariable("TOLVEX_END_CHILD");
    if (scenario.isEmpty()) GTEST_SKIP() << "run by the ProgramEnd tests";
    const int hold = qEnvironmentVariableIntValue("TOLVEX_END_CHILD_HOLD_MS");
    workbook_backups::set_before_copy_for_tests([hold] {
        if (hold == kUntilTheEnd)
            end_child::wait_for_the_end();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(hold));
    });
    const QString path = qEnvironmentVariable("TOLVEX_END_CHILD_WORKBOOK");

    if (scenario == QStringLiteral("backup_first")) {
        end_child::watch_the_end();
        // nothing else made yet: no state loaded, nothing logged, no window; the rest of the
        // program makes its loggers after
        workbook_backups::create_backup_in_background(*xlsx::Workbook::open(path));
        state::app_logger().info(QStringLiteral("the rest of the program"));
        std::exit(0);
    }

    end_child::load_program();
    testing_support::MainFrameSeams seams;
    MainApp app(false);
    app.launch_edit_mode();
    ProgramEnd::arm();  // where main arms it: the window built, nothing opened or saved yet
    if (scenario == QStringLiteral("next_start")) return;  // what the start told is on stderr
    app.show();
    auto* frame = dynamic_cast<MainFrame*>(app.main_frame());
    ASSERT_NE(frame, nullptr);
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);
    if (scenario.startsWith(QStringLiteral("saved"))) {
        frame->document().table().set_cell(0, 1, kSaved);
        ASSERT_EQ(frame->document().save_sheet(path, QStringLiteral("대기열")).outcome, SaveOutcome::Wrote);
    }
    if (scenario.endsWith(QStringLiteral("held"))) frame->document().table().set_cell(0, 1, kHeld);
    if (scenario.startsWith(QStringLiteral("new_file"))) {
        testing_support::press(testing_support::parts(frame).newfile_button);
        ASSERT_TRUE(frame->document().path().isEmpty());
        SheetTable& table = frame->document().table();
        if (scenario == QStringLiteral("new_file")) {
            // a row left empty between two, texts with blanks around them
            table.set_cell(0, 0, QStringLiteral("23-01"));
            table.set_cell(0, 1, kHeld);
            table.set_cell(2, 0, QStringLiteral(" 23-02 "));
            table.set_cell(2, 1, QStringLiteral("둘째 지문\n둘째 줄 "));
        } else {
            table.set_cell(1, 1, QStringLiteral("   "));
        }
    }
    nlp_utils::load_nlp_when_idle();
    // ready as the loop first runs idle, where the model's load starts: its handler, connected
    // first, has started the load's worker before this one runs
    QMetaObject::Connection idle;
    idle = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app, [&] {
        QObject::disconnect(idle);
        std::puts("ready");
        std::fflush(stdout);
        QTimer::singleShot(0, &app, [&app] {
            if (qEnvironmentVariableIsSet("TOLVEX_END_CHILD_QUIT")) app.close();
            if (qEnvironmentVariableIsSet("TOLVEX_END_CHILD_EXIT")) std::exit(1);
        });
    });
    const int status = QApplication::exec();
    ProgramEnd::current()->run(status);
    std::printf("the event loop returned %d\n", status);
    std::fflush(stdout);
}

// A backup stuck for 35 s holds the end no longer than the end's one bound: every queue, the
// model's load and the rest of the end share one deadline, taken once as the end starts.
TEST(ProgramEnd, AStuckBackupHoldsTheEndNoLongerThanItsBound) {
    Child child;
    child.start(QStringLiteral("saved"), 35000, true, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    ASSERT_TRUE(end_child::read_until(child.process, "ready", testing_support::kPatienceMs))
        << child.process.readAllStandardError().toStdString();
    ASSERT_TRUE(child.process.waitForFinished(testing_support::kPatienceMs));
    const qint64 took = end_child::end_took(child.process.readAllStandardOutput());
    const QByteArray err = child.process.readAllStandardError();
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(child.process.exitCode(), 0) << err.toStdString();
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(ProgramEnd::kBound).count();
    ASSERT_GE(took, 0) << "the end ran no list to its last step: " << err.toStdString();
    EXPECT_LT(took, bound + 3000) << "the end took " << took << " ms";
    EXPECT_EQ(err.count("Backups still not made as the program ends."), 1) << err.toStdString();
    EXPECT_TRUE(child.copies().isEmpty());  // the edit was saved: nothing held
}

// A program whose first act is a backup, before anything else was made (no state, no
// logger, no window), its loggers made after, ends through exit() without a crash while
// that backup is still stuck past the end's bound (the end lets it go at the bound).
TEST(ProgramEnd, ABackupBeforeAnythingElseEndsWithoutACrash) {
    Child child;
    const qint64 bound = 1500;
    child.start(QStringLiteral("backup_first"), 6000, false,
                {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("TOLVEX_END_BOUND_MS=%1").arg(bound)});
    ASSERT_TRUE(child.process.waitForFinished(testing_support::kPatienceMs));
    const qint64 took = end_child::end_took(child.process.readAllStandardOutput());
    const QByteArray err = child.process.readAllStandardError();
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << err.toStdString();
    EXPECT_EQ(child.process.exitCode(), 0) << err.toStdString();
    ASSERT_GE(took, 0) << "the end ran no list to its last step: " << err.toStdString();
    EXPECT_LT(took, bound + 3000) << "the end took " << took << " ms";  // the bound, not the stuck backup (6 s)
    EXPECT_FALSE(QFileInfo::exists(child.slot()));
}

// Starts `child` on `scenario`, sends it SIGTERM once it is ready and waits for it: it must
// end by its own exit, status 0. `err` gets what it wrote to stderr.
static void terminated(Child& child, const char* scenario, QByteArray& err) {
    child.start(QString::fromLatin1(scenario), 0, false, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    ASSERT_TRUE(end_child::read_until(child.process, "ready", testing_support::kPatienceMs))
        << child.process.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(child.process.processId()), SIGTERM);
    ASSERT_TRUE(child.process.waitForFinished(testing_support::kPatienceMs));
    err = child.process.readAllStandardError();
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit) << "ended by the signal: " << err.toStdString();
    EXPECT_EQ(child.process.exitCode(), 0) << err.toStdString();
}

// SIGTERM (the session or the system going down): nobody is asked. An edit held in the window
// goes into "과제_수정내용_복구본_<date>_<time>.xlsx" beside the workbook, which keeps what it
// held; with nothing held nothing is written.
TEST(ProgramEnd, SigtermKeepsAHeldEditInARecoveryCopyAndWritesNothingElse) {
    struct Case {
        const char* scenario;
        bool copy;
    };
    for (const Case c : {Case{"held", true}, Case{"none", false}}) {
        SCOPED_TRACE(c.scenario);
        Child child;
        QByteArray err;
        terminated(child, c.scenario, err);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(testing_support::first_queue_row_outside(child.workbook), QStringLiteral("23-01|") + kPassage + "|None");
        const QStringList copies = child.copies();
        if (!c.copy) {
            EXPECT_TRUE(copies.isEmpty()) << copies.join(u'\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(QDir(child.home.path()).filePath(".my_application_data/held_edit_recovery.json")));
            continue;
        }
        ASSERT_EQ(copies.size(), 1) << err.toStdString();
        EXPECT_EQ(QFileInfo(copies[0]).absolutePath(), QFileInfo(child.workbook).absolutePath());
        EXPECT_TRUE(QFileInfo(copies[0]).fileName().startsWith(QStringLiteral("과제_수정내용_복구본_")));
        EXPECT_EQ(testing_support::first_queue_row_outside(copies[0]), QStringLiteral("23-01|") + kHeld + "|None");
    }
}

// The sheets of the workbook at `path` as openpyxl reads them, and 대기열's rows (None for
// an empty cell) as JSON.
static QJsonObject workbook_outside(const QString& path) {
    const testing_support::ProcessResult r = testing_support::run_python(
        QStringLiteral("import sys, json, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\n"
                       "print(json.dumps({'sheets': wb.sheetnames, 'rows': [list(r) for r in "
                       "wb['대기열'].iter_rows(values_only=True)]}))"),
        {path});
    return QJsonDocument::fromJson(r.out).object();
}

// SIGTERM with no workbook open ("New File"): rows typed into the table, which no file holds,
// go into "새파일_수정내용_복구본_<date>_<time>.xlsx" in the backups folder, a new workbook
// whose one sheet 대기열 holds them as the save-as of a new workbook would have written them;
// the next start says so, once. A table holding no text (blanks alone) writes nothing.
TEST(ProgramEnd, SigtermKeepsTheTableOfNoWorkbookInARecoveryCopy) {
    struct Case {
        const char* scenario;
        bool copy;
    };
    for (const Case c : {Case{"new_file", true}, Case{"new_file_blank", false}}) {
        SCOPED_TRACE(c.scenario);
        Child child;
        QByteArray err;
        terminated(child, c.scenario, err);
        if (testing::Test::HasFatalFailure()) return;
        // the workbook open before "New File" keeps what it held
        EXPECT_EQ(testing_support::first_queue_row_outside(child.workbook), QStringLiteral("23-01|") + kPassage + "|None");
        const QStringList copies = child.copies();
        const QString note = QDir(child.home.path()).filePath(".my_application_data/held_edit_recovery.json");
        if (!c.copy) {
            EXPECT_TRUE(copies.isEmpty()) << copies.join(u'\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(note));
            continue;
        }
        ASSERT_EQ(copies.size(), 1) << err.toStdString();
        EXPECT_EQ(QFileInfo(copies[0]).absolutePath(), QFileInfo(child.backups()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(copies[0]).fileName().startsWith(QStringLiteral("새파일_수정내용_복구본_")))
            << copies[0].toStdString();
        const QJsonObject outside = workbook_outside(copies[0]);
        EXPECT_EQ(outside[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("대기열")});
        const QJsonArray rows = outside[QStringLiteral("rows")].toArray();
        ASSERT_EQ(rows.size(), 3) << QJsonDocument(outside).toJson().toStdString();
        EXPECT_EQ(rows[0].toArray(), (QJsonArray{QStringLiteral("23-01"), kHeld}));
        EXPECT_EQ(rows[1].toArray(), (QJsonArray{QJsonValue::Null, QJsonValue::Null}));
        EXPECT_EQ(rows[2].toArray(), (QJsonArray{QStringLiteral("23-02"), QStringLiteral("둘째 지문\n둘째 줄")}));

        // the next start tells where the copy is, once
        const QString told = QStringLiteral("어느 엑셀 파일에도 저장되지 않아");
        for (const int times : {1, 0}) {
            child.start(QStringLiteral("next_start"), 0, false, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
            ASSERT_TRUE(child.process.waitForFinished(testing_support::kPatienceMs));
            const QString said = QString::fromUtf8(child.process.readAllStandardError());
            int n = 0;
            for (const QString& line : said.split(u'\n'))
                if (line.contains(told) && line.contains(copies[0])) ++n;
            EXPECT_EQ(n, times) << said.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(note));
    }
}

// The copy of the held edit beside `child`'s workbook: named "과제_수정내용_복구본_" and the
// moment of the end (yyyyMMdd_HHmmss), holding the edit as openpyxl reads it.
static void expect_the_held_edit_kept(const Child& child, const QByteArray& err) {
    const QStringList copies = child.copies();
    ASSERT_EQ(copies.size(), 1) << err.toStdString();
    EXPECT_EQ(QFileInfo(copies[0]).absolutePath(), QFileInfo(child.workbook).absolutePath());
    static const QRegularExpression name(QStringLiteral("^과제_수정내용_복구본_\\d{8}_\\d{6}\\.xlsx$"));
    EXPECT_TRUE(name.match(QFileInfo(copies[0]).fileName()).hasMatch()) << copies[0].toStdString();
    EXPECT_EQ(testing_support::first_queue_row_outside(copies[0]), QStringLiteral("23-01|") + kHeld + "|None");
}

// What a sanitizer writes of a fault it found (the children run under AddressSanitizer and
// UBSan in the sanitizer step).
static bool sanitizer_report(const QByteArray& err) {
    return err.contains("ERROR: AddressSanitizer") || err.contains("runtime error:") || err.contains("ERROR: LeakSanitizer");
}

// The display goes (a remote desktop dropped, the display manager restarted) after the
// teacher opened and saved her workbook, the end armed before both: the toolkit warns, then
// calls exit(1). The end runs at the warning, everything it uses alive: the process ends by
// itself with status 1, nothing aborts, nothing destroyed is read; the backup of the last
// table save, still waiting as the end starts, is made; the edit held after it goes into a
// recovery copy named with its date and time.
TEST(ProgramEnd, TheDisplayGoneEndsByItselfKeepingTheLastBackupAndTheHeldEdit) {
    end_child::OwnDisplay display;
    if (!display.start()) GTEST_SKIP() << "no Xvfb display";
    Child child;
    child.start(QStringLiteral("saved_held"), kUntilTheEnd, false, {QStringLiteral("QT_QPA_PLATFORM=xcb"), display.env()});
    const bool ready = end_child::read_until(child.process, "ready", testing_support::kPatienceMs);
    // the display goes while the save's backup still waits
    display.kill();
    ASSERT_TRUE(ready) << child.process.readAllStandardError().toStdString();
    ASSERT_TRUE(child.process.waitForFinished(testing_support::kPatienceMs));
    const QByteArray err = child.process.readAllStandardError();
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << err.toStdString();
    EXPECT_EQ(child.process.exitCode(), 1) << err.toStdString();  // the toolkit's exit(1)
    EXPECT_TRUE(err.contains("The display is gone: the program ends.")) << err.toStdString();
    EXPECT_FALSE(sanitizer_report(err)) << err.toStdString();
    EXPECT_FALSE(err.contains("terminate called")) << err.toStdString();

    ASSERT_TRUE(QFileInfo::exists(child.slot())) << "the last save's backup was not made";
    EXPECT_EQ(xlsx::Workbook::open(child.slot(), {.read_only = true})->sheet(QStringLiteral("대기열")).text(1, 2), kSaved);
    EXPECT_EQ(testing_support::first_queue_row_outside(child.workbook), QStringLiteral("23-01|") + kSaved + "|None");
    expect_the_held_edit_kept(child, err);
}

// An exit() no part of the program sees coming (a library's own), after an opening and a
// save, an edit held: the end runs from its exit handler, after every static made since it
// was armed is destroyed; it reads none of ours (they are never destroyed: the reader's
// patterns for the workbook's own date format, first made at the opening, are read again by
// the recovery copy), keeps the held edit and the last backup (still waiting as the end
// starts), and the process ends with the status exit() was given.
TEST(ProgramEnd, AnExitNobodySawComingReadsNothingDestroyed) {
    Child child;
    child.start(QStringLiteral("saved_held"), kUntilTheEnd, false,
                {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("TOLVEX_END_CHILD_EXIT=1")});
    ASSERT_TRUE(child.process.waitForFinished(testing_support::kPatienceMs));
    const QByteArray err = child.process.readAllStandardError();
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << err.toStdString();
    EXPECT_EQ(child.process.exitCode(), 1) << err.toStdString();
    EXPECT_FALSE(sanitizer_report(err)) << err.toStdString();
    // what Qt says of a destroyed pattern, where no sanitizer watches
    EXPECT_FALSE(err.contains("invalid QRegularExpression")) << err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(child.slot())) << "the last save's backup was not made";
    const QStringList copies = child.copies();
    ASSERT_EQ(copies.size(), 1) << err.toStdString();
    EXPECT_EQ(testing_support::first_queue_row_outside(copies[0]), QStringLiteral("23-01|") + kHeld + "|None");
}

// The next start tells where the copy is, once: a line in the log pane of the first main
// frame built, none in the next one.
TEST(ProgramEnd, TheNextStartTellsOfTheRecoveryCopyOnce) {
    testing_support::TempHome home;
    const QString workbook = QDir(home.path()).filePath(QStringLiteral("과제.xlsx"));
    write_workbook(workbook);
    const QString copy = unsaved_rows_copy::keep({workbook, QStringLiteral("대기열"), {TableRow{"23-01", kHeld}}},
                                                 std::chrono::steady_clock::now() + ProgramEnd::kBound)
                             .copy;
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(unsaved_rows_copy::note_file()));

    assemble_program();
    testing_support::MainFrameSeams seams;
    auto told = [&] {
        int n = 0;
        for (const QString& m : seams.log.messages())
            if (m.contains(QStringLiteral("복구 파일에 저장했습니다")) && m.contains(copy)) ++n;
        return n;
    };
    {
        MainApp app(false);
        app.launch_edit_mode();
        EXPECT_EQ(told(), 1) << seams.log.messages().join(u'\n').toStdString();
    }
    {
        MainApp app(false);
        app.launch_edit_mode();
        EXPECT_EQ(told(), 1);  // not again
    }
    EXPECT_FALSE(QFileInfo::exists(unsaved_rows_copy::note_file()));
}
