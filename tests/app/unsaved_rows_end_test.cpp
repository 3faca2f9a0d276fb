// The rows the window holds that no file does, at the program's end, in a child process that
// ends as the program does (its end list made first, as main makes it). Where nobody can be
// asked (SIGTERM), text typed into the review window and not yet saved goes into the recovery
// copy as the table's held edit does: the row as the window holds it, told once at the next
// start. Where she was asked and answered "아니오" at closing, nothing is written and nothing
// is told.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/end_child_helpers.h"
#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "platform/program_end.h"
#include "platform/xlsx/workbook.h"
#include "review/review_window.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "support/test_support.h"
#include "support_ui/frame_parts.h"
#include "support_ui/main_frame_fixture.h"
#include "workbook/open_workbook.h"

namespace {

const QString kPassage = QStringLiteral("the passage");
const QString kTyped = QStringLiteral(" and what she typed");

// What the child holds as it ends (UNSAVED_END_CHILD), its workbook "과제.xlsx" open:
//   review          the review window open on the first row, text typed into its passage box
//   review_untyped  the review window open on the first row, nothing typed
//   new_file        "New File", rows typed into its table (no workbook)
//   held_changed    an edit held in the window, the file then changed by another program
// UNSAVED_END_CHILD_NO: questions answered "아니오"; UNSAVED_END_CHILD_QUIT: the window closes
// itself once the child is ready.
struct Child {
    QTemporaryDir home;
    QString workbook = QDir(home.path()).filePath(QStringLiteral("과제.xlsx"));
    QProcess process;

    Child() {
        auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
        wb->sheet_at(0).set_text(1, 1, QStringLiteral("23-01"));
        wb->sheet_at(0).set_text(1, 2, kPassage);
        wb->save_as(workbook);
    }
    void start(const QString& scenario, const QStringList& env = {}) {
        end_child::start_self(process, QStringLiteral("UnsavedRowsEndChild.EndsAsTheProgramEnds"),
                              QStringList{QStringLiteral("HOME=") + home.path(), QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                          QStringLiteral("UNSAVED_END_CHILD=") + scenario,
                                          QStringLiteral("UNSAVED_END_CHILD_WORKBOOK=") + workbook} +
                                  env);
    }
    // Ended by its own exit, status 0; what it wrote to stderr.
    QByteArray ended() {
        EXPECT_TRUE(process.waitForFinished(testing_support::kPatienceMs));
        const QByteArray err = process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << err.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
        return err;
    }
    // The recovery copies, beside the workbook and in the backups folder.
    QStringList copies() const {
        QStringList out;
        for (const QString& folder : {home.path(), QDir(home.path()).filePath(QStringLiteral(".my_application_data/backups"))})
            for (const QString& name : QDir(folder).entryList({QStringLiteral("*_복구본_*")}, QDir::Files))
                out << QDir(folder).filePath(name);
        return out;
    }
    QString note() const { return QDir(home.path()).filePath(QStringLiteral(".my_application_data/held_edit_recovery.json")); }
    // The lines of a next start's stderr that name `copy`.
    int told_at_next_start(const QString& copy) {
        start(QStringLiteral("next_start"));
        int n = 0;
        for (const QString& line : QString::fromUtf8(ended()).split(u'\n'))
            if (line.contains(copy)) ++n;
        return n;
    }
};

}  // namespace

// The child: the steps of main, in main's order (the process's one end, with the program's
// list, made first by the test executable's main), the scenario after the end is armed;
// then the event loop until the window closes or a signal ends it.
TEST(UnsavedRowsEndChild, EndsAsTheProgramEnds) {
    const QString scenario = qEnvironmentVariable("UNSAVED_END_CHILD");
    if (scenario.isEmpty()) GTEST_SKIP() << "run by the UnsavedRowsAtTheEnd tests";
    end_child::load_program();
    testing_support::MainFrameSeams seams;
    if (qEnvironmentVariableIsSet("UNSAVED_END_CHILD_NO")) {
        seams.answers.yes = false;
        seams.answers.yes_no_cancel = prompts::Reply::No;
    }
    MainApp app(false);
    app.launch_edit_mode();
    ProgramEnd::arm();  // where main arms it: the window built, nothing opened yet
    if (scenario == QStringLiteral("next_start")) return;  // what the start told is on stderr
    app.show();
    auto* frame = dynamic_cast<MainFrame*>(app.main_frame());
    ASSERT_NE(frame, nullptr);
    const QString path = qEnvironmentVariable("UNSAVED_END_CHILD_WORKBOOK");
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);
    if (scenario.startsWith(QStringLiteral("review"))) {
        frame->select_rows({0}, 0);
        frame->openers().review_window();
        auto* window = dynamic_cast<review::ReviewWindow*>(frame->review().review_popup.data());
        ASSERT_NE(window, nullptr);
        if (scenario == QStringLiteral("review")) {
            QPlainTextEdit* box = window->box(review::Box::Passage);
            box->setFocus();
            box->moveCursor(QTextCursor::End);
            QTest::keyClicks(box, kTyped);
            ASSERT_EQ(box->toPlainText(), kPassage + kTyped);
        }
    }
    if (scenario == QStringLiteral("new_file")) {
        testing_support::press(testing_support::parts(frame).newfile_button);
        frame->document().table().set_cell(0, 0, QStringLiteral("23-02"));
        frame->document().table().set_cell(0, 1, QStringLiteral("typed after New File"));
    }
    if (scenario == QStringLiteral("held_changed")) {
        frame->document().table().set_cell(0, 1, QStringLiteral("held"));
        auto wb = xlsx::Workbook::open(path);
        wb->sheet(QStringLiteral("대기열")).set_text(2, 1, QStringLiteral("another program's"));
        wb->save();
    }
    QTimer::singleShot(0, [&app] {
        std::puts("ready");
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("UNSAVED_END_CHILD_QUIT")) app.close();
    });
    QApplication::exec();
    ProgramEnd::current()->run();
}

// SIGTERM (the session or the system going down) with the review window open: nobody is
// asked. What she typed into it goes into "과제_수정내용_복구본_<date>_<time>.xlsx" beside the
// workbook, the row as the window holds it, the workbook keeping what it held; the next start
// tells of the copy once. A window holding nothing typed keeps nothing.
TEST(UnsavedRowsAtTheEnd, SigtermKeepsTheReviewWindowsRowAsItHoldsIt) {
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "nothing typed");
        Child child;
        child.start(typed ? QStringLiteral("review") : QStringLiteral("review_untyped"));
        ASSERT_TRUE(end_child::read_until(child.process, "ready", testing_support::kPatienceMs))
            << child.process.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(child.process.processId()), SIGTERM);
        const QByteArray err = child.ended();
        EXPECT_EQ(testing_support::first_queue_row_outside(child.workbook), QStringLiteral("23-01|") + kPassage + "|None");
        const QStringList copies = child.copies();
        if (!typed) {
            EXPECT_TRUE(copies.isEmpty()) << copies.join(u'\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(child.note()));
            continue;
        }
        ASSERT_EQ(copies.size(), 1) << err.toStdString();
        EXPECT_EQ(QFileInfo(copies[0]).absolutePath(), QFileInfo(child.workbook).absolutePath());
        EXPECT_TRUE(QFileInfo(copies[0]).fileName().startsWith(QStringLiteral("과제_수정내용_복구본_")));
        EXPECT_EQ(testing_support::first_queue_row_outside(copies[0]), QStringLiteral("23-01|") + kPassage + kTyped + "|None");
        EXPECT_EQ(child.told_at_next_start(copies[0]), 1);
        EXPECT_EQ(child.told_at_next_start(copies[0]), 0);
    }
}

// Closing, asked about what the window holds, "아니오": the rows typed after "New File", and a
// held edit dropped over another program's change, are gone as the question said. The end
// that follows writes nothing and the next start tells nothing.
TEST(UnsavedRowsAtTheEnd, NoAtClosingKeepsNothing) {
    for (const char* scenario : {"new_file", "held_changed"}) {
        SCOPED_TRACE(scenario);
        Child child;
        child.start(QString::fromLatin1(scenario),
                    {QStringLiteral("UNSAVED_END_CHILD_NO=1"), QStringLiteral("UNSAVED_END_CHILD_QUIT=1")});
        ASSERT_TRUE(end_child::read_until(child.process, "ready", testing_support::kPatienceMs))
            << child.process.readAllStandardError().toStdString();
        const QByteArray err = child.ended();
        EXPECT_TRUE(child.copies().isEmpty()) << child.copies().join(u'\n').toStdString() << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(child.note()));
        child.start(QStringLiteral("next_start"));
        EXPECT_FALSE(QString::fromUtf8(child.ended()).contains(QStringLiteral("복구 파일")));
    }
}
