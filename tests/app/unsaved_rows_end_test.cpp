// The rows the window holds that no file does, at the program's end, in a child process that
// ends as the program does (its end list made first, as main makes it). Where nobody can be
// asked (SIGTERM), text typed into the review window and not yet saved goes into the recovery
// copy as the table's held edit does: the row as the window holds it, told once at the next
// start. Where she was asked and answered "아니오" at closing, nothing is written and nothing
// is told. A server action of the review window waiting on the server as the end comes
// ("문제 재출제", "해설 재시도") fills boxes with its placeholders: those are never her edit, and
// the row kept is the row as she had it when the action started.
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
#include <thread>

#include "app/end_child_helpers.h"
#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "platform/program_end.h"
#include "platform/xlsx/workbook.h"
#include "review/review_window.h"
#include "review/server_action_rules.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "support/standin.h"
#include "support/test_support.h"
#include "support_ui/frame_parts.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/review_frame_fixture.h"
#include "workbook/open_workbook.h"

namespace {

const QString kPassage = QStringLiteral("the passage");
const QString kTyped = QStringLiteral(" and what she typed");
// The made row the server actions start on: 주제_Normal's first row, its passage long enough
// for the word limits of "문제 재출제".
const QString kTopicSheet = QStringLiteral("주제_Normal");
const QString kTopicPassage = testing_support::words(60);
const QString kTopicRest = QStringLiteral("원래 문제|②|원래 해설");

// The server action the child starts (UNSAVED_END_CHILD_ACTION): its button, the route its
// request goes to, the box its placeholder fills and the placeholder.
struct ServerAction {
    const char* name;
    review::Button button;
    const char* route;
    review::Box box;
    QString placeholder;
};
const ServerAction kActions[] = {
    {"regenerate", review::Button::Regenerate, "/process_passage", review::Box::Question, review::kRegeneratingText},
    {"reexplain", review::Button::Reexplain, "/process_재해설", review::Box::Explanation, review::kReexplainingText},
};
const ServerAction* action_named(const QString& name) {
    for (const ServerAction& a : kActions)
        if (name == QLatin1String(a.name)) return &a;
    return nullptr;
}

// Row `row` of `sheet` of the workbook at `path` as openpyxl reads it, its five cells joined
// by "|".
QString row_outside(const QString& path, const QString& sheet, int row = 1) {
    const testing_support::ProcessResult r = testing_support::run_python(
        QStringLiteral("import sys, openpyxl\nws=openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]\n"
                       "print('|'.join(str(ws.cell(int(sys.argv[3]), c).value) for c in range(1, 6)))"),
        {path, sheet, QString::number(row)});
    return QString::fromUtf8(r.out).trimmed();
}

// What the child holds as it ends (UNSAVED_END_CHILD), its workbook "과제.xlsx" open:
//   review          the review window open on the first row, text typed into its passage box
//   review_untyped  the review window open on the first row, nothing typed
//   with UNSAVED_END_CHILD_ACTION (regenerate, reexplain) the window is open on 주제_Normal's
//   first row instead and that action is started (after the typing); the child is ready once
//   the action's placeholder shows
//   new_file        "New File", rows typed into its table (no workbook)
//   held_changed    an edit held in the window, the file then changed by another program
// UNSAVED_END_CHILD_NO: questions answered "아니오"; UNSAVED_END_CHILD_QUIT: the window closes
// itself once the child is ready.
struct Child {
    QTemporaryDir home;
    QString workbook = QDir(home.path()).filePath(QStringLiteral("과제.xlsx"));
    QProcess process;

    Child() {
        testing_support::SheetRows()
            .row(QStringLiteral("대기열"), 1, {QStringLiteral("23-01"), kPassage})
            .row(kTopicSheet, 1, QStringList{QStringLiteral("23-01"), kTopicPassage} + kTopicRest.split(u'|'))
            .save_as(workbook);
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
    const ServerAction* action = action_named(qEnvironmentVariable("UNSAVED_END_CHILD_ACTION"));
    std::function<bool()> ready = [] { return true; };
    if (scenario.startsWith(QStringLiteral("review"))) {
        if (action) {
            frame->document().set_sheet_selector(kTopicSheet);
            testing_support::parts(frame).choose_sheet(kTopicSheet);
        }
        frame->select_rows({0}, 0);
        frame->openers().review_window();
        auto* window = dynamic_cast<review::ReviewWindow*>(frame->review().review_popup.data());
        ASSERT_NE(window, nullptr);
        if (scenario == QStringLiteral("review")) {
            QPlainTextEdit* box = window->box(review::Box::Passage);
            const QString before = box->toPlainText();
            box->setFocus();
            box->moveCursor(QTextCursor::End);
            QTest::keyClicks(box, kTyped);
            ASSERT_EQ(box->toPlainText(), before + kTyped);
        }
        if (action) {
            ASSERT_TRUE(window->button(action->button)->isEnabled());
            window->button(action->button)->click();
            // the worker's placeholder is in its box: what the boxes hold as the end comes
            ready = [window, action] { return window->text(action->box) == action->placeholder; };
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
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!ready()) return;
        watch.stop();
        std::puts("ready");
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("UNSAVED_END_CHILD_QUIT")) app.close();
    });
    watch.start(0);
    // "ending" once the end has started (the event loop gone), for a test that lets a held
    // reply go only then
    std::jthread ending([] {
        end_child::wait_for_the_end();
        std::puts("ending");
        std::fflush(stdout);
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

// SIGTERM while "문제 재출제" or "해설 재시도" waits on a slow server (its reply held at the
// stand-in, let go once the end has started or never): the boxes show the action's
// placeholder ("재출제 중..." with the answer and explanation emptied, "해설 재시도 중..."),
// which is never her edit. Nothing typed: no copy and nothing told at the next start. Typed
// before the action: the copy holds the row as she had it then, her typed text with the
// row's own question, answer and explanation. The workbook keeps its row either way.
TEST(UnsavedRowsAtTheEnd, SigtermDuringAServerActionKeepsTheRowAsSheHadIt) {
    testing_support::StandinServer server;
    ASSERT_TRUE(server.running()) << server.output().toStdString();
    const testing_support::StandinServer::EnvScope env = server.point_program_here();
    const QString made = QStringLiteral("23-01|") + kTopicPassage + u'|' + kTopicRest;
    int ends = 0, copies_written = 0;
    for (const ServerAction& action : kActions)
        for (const bool typed : {false, true})
            for (const bool released : {false, true}) {
                SCOPED_TRACE(std::string(action.name) + (typed ? ", typed" : ", nothing typed") +
                             (released ? ", the reply let go as the end runs" : ", no reply"));
                ASSERT_TRUE(server.reset());
                // a reply either route reads, held until the test lets it go
                const nlohmann::json reply = {{"result", "새 문제"}, {"final_result", "새 해설"}};
                ASSERT_TRUE(server.script(action.route, testing_support::StandinReply::json(200, reply).until_released()));
                Child child;
                child.start(typed ? QStringLiteral("review") : QStringLiteral("review_untyped"),
                            {QStringLiteral("UNSAVED_END_CHILD_ACTION=") + QLatin1String(action.name)});
                ASSERT_TRUE(end_child::read_until(child.process, "ready", testing_support::kPatienceMs))
                    << child.process.readAllStandardError().toStdString();
                // the request waits at the server
                ASSERT_TRUE(testing_support::wait_until([&] { return server.requests(action.route).size() == 1; }))
                    << child.process.readAllStandardError().toStdString();
                ::kill(static_cast<pid_t>(child.process.processId()), SIGTERM);
                if (released) {
                    ASSERT_TRUE(end_child::read_until(child.process, "ending", testing_support::kPatienceMs));
                    ASSERT_TRUE(server.release());
                }
                const QByteArray err = child.ended();
                ++ends;
                EXPECT_EQ(row_outside(child.workbook, kTopicSheet).toStdString(), made.toStdString());
                const QStringList copies = child.copies();
                copies_written += int(copies.size());
                if (!typed) {
                    EXPECT_TRUE(copies.isEmpty()) << row_outside(copies.value(0), kTopicSheet).toStdString();
                    EXPECT_FALSE(QFileInfo::exists(child.note()));
                    continue;
                }
                ASSERT_EQ(copies.size(), 1) << err.toStdString();
                EXPECT_EQ(row_outside(copies[0], kTopicSheet).toStdString(),
                          (QStringLiteral("23-01|") + kTopicPassage + kTyped + u'|' + kTopicRest).toStdString());
                EXPECT_EQ(child.told_at_next_start(copies[0]), 1);
            }
    std::printf("%d ends during a server action, %d copies written (%d expected)\n", ends, copies_written, ends / 2);
}
