// What the next start tells of an edit held in the window at an end, true and where she sees
// it: in a child process that ends as the program does (its end list made first, as main
// makes it), the session manager's request settled by the end that follows (she saved, was
// asked, edited on, or nothing changed), a copy still being written when the end's bound ran
// out, and a named pipe at the note's name; the start's box after its own notice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "app/end_child_helpers.h"
#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "core/prompts_dialog.h"
#include "platform/ooxml/package.h"
#include "platform/program_end.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "support/test_support.h"
#include "support_ui/login_fixture_helpers.h"
#include "support_ui/main_frame_fixture.h"
#include "widgets/notice_window_widget.h"
#include "workbook/open_workbook.h"
#include "workbook/unsaved_rows_copy.h"

namespace {

const QString kHeld = QStringLiteral("the held edit");
const QString kMore = QStringLiteral("edited on after the request");
const QString kTitle = QStringLiteral("복구 파일 알림");

// What the child does before its event loop runs (TOLVEX_NOTE_CHILD), an edit held in the
// window of 과제.xlsx each time but the last:
//   request_saved   the session manager's request, then the edit saved
//   request_asked   the request, then the window closed: asked, "예" (saved)
//   request_held    the request, nothing after
//   request_more    the request, then edited on
//   cut             no request; every copy's write stuck before it takes its name
//   next_start      a main frame built, nothing else: what the start told (its lines on
//                   stderr, its boxes on stdout as "asked|<title>|<text, line breaks as \n>")
// TOLVEX_END_BOUND_MS: the end's bound, when not ProgramEnd::kBound (the test main's).

// What a start told: its lines in the log pane, and its boxes.
struct Told {
    QStringList lines;  // the lines naming a recovery copy, or an edit not kept
    QStringList boxes;  // "<title>|<text>"
};

// One child of this test executable, its home holding the workbook 과제.xlsx.
struct Child {
    QTemporaryDir home;
    QString workbook = QDir(home.path()).filePath(QStringLiteral("과제.xlsx"));
    QProcess process;

    Child() { end_child::write_workbook(workbook); }
    void start(const QString& scenario, const QStringList& env = {}) {
        end_child::start_self(process, QStringLiteral("RecoveryNoteChild.EndsAsTheProgramEnds"),
                              QStringList{QStringLiteral("HOME=") + home.path(), QStringLiteral("TOLVEX_NOTE_CHILD=") + scenario,
                                          QStringLiteral("TOLVEX_NOTE_CHILD_WORKBOOK=") + workbook,
                                          QStringLiteral("QT_QPA_PLATFORM=offscreen")} +
                                  env);
    }
    // Waits for the child to end by its own exit, status 0, no longer than a minute (a child
    // that hangs is killed: the test fails, it does not hang).
    void ends() {
        const bool ended = process.waitForFinished(testing_support::kPatienceMs);
        if (!ended) {
            process.kill();
            process.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "the child hangs: " << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    // The scenario run until it is ready, then ended by SIGTERM (the session or the system
    // going down), or ending itself.
    void run(const QString& scenario, bool terminate, const QStringList& env = {}) {
        start(scenario, env);
        ASSERT_TRUE(end_child::read_until(process, "ready", testing_support::kPatienceMs)) << process.readAllStandardError().toStdString();
        if (terminate) ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ends();
    }
    Told next_start() {
        Told told;
        start(QStringLiteral("next_start"));
        ends();
        for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(u'\n'))
            if (line.contains(QStringLiteral("지난번 프로그램이 끝날 때"))) told.lines << line;
        for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n'))
            if (line.startsWith(QStringLiteral("asked|"))) told.boxes << line.mid(6).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        return told;
    }
    QString user_folder() const { return QDir(home.path()).filePath(QStringLiteral(".my_application_data")); }
    QString note() const { return QDir(user_folder()).filePath(QStringLiteral("held_edit_recovery.json")); }
    // The recovery copies of held edits, in every place one may go.
    QStringList copies() const {
        QStringList out;
        for (const QString& folder : {home.path(), QDir(user_folder()).filePath(QStringLiteral("backups"))})
            for (const QString& name : QDir(folder).entryList({QStringLiteral("*_수정내용_복구본_*")}, QDir::Files))
                out << QDir(folder).filePath(name);
        return out;
    }
    // Our temporaries beside the workbook.
    QStringList temporaries() const {
        return QDir(home.path()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System);
    }
};

// A copy's write that never takes its name: it waits for longer than any end's bound once its
// temporary beside the workbook is written.
const ooxml::SaveSeams& stuck_before_rename() {
    static const ooxml::SaveSeams seams{.before_rename = [](const QString&) {
        std::this_thread::sleep_for(std::chrono::seconds(60));
    }};
    return seams;
}

}  // namespace

// The child: the steps of main, in main's order (the process's one end made first by the test
// executable's main), the scenario after the end is armed; then the event loop until the
// window closes or a signal ends it.
TEST(RecoveryNoteChild, EndsAsTheProgramEnds) {
    const QString scenario = qEnvironmentVariable("TOLVEX_NOTE_CHILD");
    if (scenario.isEmpty()) GTEST_SKIP() << "run by the RecoveryNote tests";
    end_child::load_program();
    testing_support::MainFrameSeams seams;
    MainApp app(false);
    app.launch_edit_mode();
    ProgramEnd::arm();  // where main arms it: the window built, nothing opened yet
    if (scenario == QStringLiteral("next_start")) {
        for (const prompts::Prompt& p : seams.answers.asked)
            std::printf("asked|%s|%s\n", p.title.toUtf8().constData(),
                        QString(p.text).replace(u'\n', QStringLiteral("\\n")).toUtf8().constData());
        std::fflush(stdout);
        return;
    }
    app.show();
    auto* frame = dynamic_cast<MainFrame*>(app.main_frame());
    ASSERT_NE(frame, nullptr);
    const QString path = qEnvironmentVariable("TOLVEX_NOTE_CHILD_WORKBOOK");
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);
    SheetTable& table = frame->document().table();
    table.set_cell(0, 1, kHeld);
    if (scenario.startsWith(QStringLiteral("request"))) {
        keep_unsaved_rows_at_session_request();
        std::puts("requested");
    }
    if (scenario == QStringLiteral("request_saved")) {
        ASSERT_EQ(frame->document().save_sheet(path, QStringLiteral("대기열")).outcome, SaveOutcome::Wrote);
    }
    if (scenario == QStringLiteral("request_more")) table.set_cell(0, 1, kMore);
    if (scenario == QStringLiteral("cut")) unsaved_rows_copy::set_save_seams_for_tests(&stuck_before_rename());
    // ready once the event loop runs
    QTimer::singleShot(0, [&app, scenario] {
        std::puts("ready");
        std::fflush(stdout);
        if (scenario == QStringLiteral("request_asked")) app.close();  // asked at closing: "예"
    });
    const int status = QApplication::exec();
    ProgramEnd::current()->run(status);
}

// The session manager's request writes the copy and its note while the program goes on; what
// the next start tells is what is still true at the end that follows: nothing once the edit
// was saved or she was asked at closing and answered (its copy removed), the request's copy
// when the end found the same rows unsaved, only the newer copy when she edited on after the
// request. Each told once, in the log pane and in a box naming the file and its folder.
TEST(RecoveryNote, TheSessionManagersCopyIsToldOnlyWhenStillTrueAtTheEnd) {
    struct Case {
        const char* scenario;
        bool terminated;
        QString kept;  // what the one copy holds; none: no copy, nothing told
    };
    for (const Case& c : {Case{"request_saved", true, {}}, Case{"request_asked", false, {}},
                          Case{"request_held", true, kHeld}, Case{"request_more", true, kMore}}) {
        SCOPED_TRACE(c.scenario);
        Child child;
        child.run(QString::fromLatin1(c.scenario), c.terminated);
        if (testing::Test::HasFatalFailure()) return;
        const QStringList copies = child.copies();
        const Told told = child.next_start();
        if (testing::Test::HasFatalFailure()) return;
        if (c.kept.isEmpty()) {
            EXPECT_TRUE(copies.isEmpty()) << copies.join(u'\n').toStdString();
            EXPECT_TRUE(told.lines.isEmpty()) << told.lines.join(u'\n').toStdString();
            EXPECT_TRUE(told.boxes.isEmpty()) << told.boxes.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(copies.size(), 1) << copies.join(u'\n').toStdString();
        EXPECT_EQ(testing_support::first_queue_row_outside(copies[0]), QStringLiteral("23-01|") + c.kept + "|None");
        ASSERT_EQ(told.lines.size(), 1) << told.lines.join(u'\n').toStdString();
        EXPECT_TRUE(told.lines[0].contains(QStringLiteral("(복구 파일 경로: %1)").arg(copies[0]))) << told.lines[0].toStdString();
        ASSERT_EQ(told.boxes.size(), 1);
        EXPECT_TRUE(told.boxes[0].startsWith(kTitle + u'|')) << told.boxes[0].toStdString();
        EXPECT_TRUE(told.boxes[0].contains(QStringLiteral("\n파일: ") + QFileInfo(copies[0]).fileName() +
                                           QStringLiteral("\n폴더: ") + QFileInfo(copies[0]).absolutePath()))
            << told.boxes[0].toStdString();
        // once
        const Told again = child.next_start();
        EXPECT_TRUE(again.lines.isEmpty() && again.boxes.isEmpty()) << again.lines.join(u'\n').toStdString();
    }
}

// A copy still being written when the end's bound runs out is let go with the process: the
// next start says, once, that the edit could not be kept (which sheet, which workbook), and
// removes the temporary the cut write left beside her workbook.
TEST(RecoveryNote, ACopyCutAtTheEndsBoundIsToldAsNotKeptAndLeavesNoTemporary) {
    Child child;
    child.run(QStringLiteral("cut"), true, {QStringLiteral("TOLVEX_END_BOUND_MS=4000")});
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(child.copies().isEmpty());
    ASSERT_FALSE(child.temporaries().isEmpty()) << "the write was not cut where it leaves its temporary";
    const Told told = child.next_start();
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(told.lines.size(), 1) << told.lines.join(u'\n').toStdString();
    EXPECT_TRUE(told.lines[0].contains(QStringLiteral("'대기열' 시트의 수정 내용을 복구 파일에 담지 못해")) &&
                told.lines[0].contains(child.workbook))
        << told.lines[0].toStdString();
    ASSERT_EQ(told.boxes.size(), 1);
    EXPECT_TRUE(told.boxes[0].startsWith(kTitle + u'|')) << told.boxes[0].toStdString();
    EXPECT_TRUE(child.temporaries().isEmpty()) << child.temporaries().join(u' ').toStdString();
    const Told again = child.next_start();
    EXPECT_TRUE(again.lines.isEmpty() && again.boxes.isEmpty());
}

// A named pipe at the note's name holds nothing: the start reads past it (a blocking open
// waited for a writer forever) and tells nothing.
TEST(RecoveryNote, ANamedPipeAtTheNotesNameDoesNotHoldTheStart) {
    Child child;
    ASSERT_TRUE(QDir().mkpath(child.user_folder()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(child.note()).constData(), 0600), 0);
    const Told told = child.next_start();
    EXPECT_TRUE(told.lines.isEmpty() && told.boxes.isEmpty()) << told.lines.join(u'\n').toStdString();
}

// The start's box waits behind the start's own windows: while the notice "알림" is open it is
// not shown; once she closes the notice it stands in front, over the window, once.
TEST(RecoveryNote, TheStartsBoxComesAfterTheStartsNotice) {
    testing_support::TempHome home;
    prompts::TestAnswerer answers;
    answers.active = false;  // the real windows
    MainApp app(false);
    app.check_notice_and_show_if_needed(QStringLiteral("점검 안내: 오늘 밤 10시부터 30분간 서버를 점검합니다."));
    app.tell_after_start(prompts::Kind::Info, kTitle, QStringLiteral("복구 파일에 저장했습니다.\n\n파일: a.xlsx\n폴더: /tmp"));
    auto shown = [](const QString& title) -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == title) return w;
        return nullptr;
    };
    EXPECT_EQ(shown(kTitle), nullptr);  // the window is not shown yet
    app.show();
    ASSERT_TRUE(wait_until([&] { return shown(QStringLiteral("알림")) != nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(shown(kTitle), nullptr) << "the box stands beside the start's notice";
    shown(QStringLiteral("알림"))->close();
    ASSERT_TRUE(wait_until([&] { return shown(kTitle) != nullptr; }));
    QWidget* box = shown(kTitle);
    EXPECT_EQ(box->parentWidget(), &app);
    box->close();
    QApplication::processEvents();
    int boxes = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) boxes += w->windowTitle() == kTitle && w->isVisible();
    EXPECT_EQ(boxes, 0);
}
