// A run that works as the program ends, in a child process that starts as the program does
// (its end list made first, as main makes it): closing the window, SIGTERM, SIGHUP, the
// session manager's end and the display going away each stop the run as its own "STOP"
// does and wait for its worker. Nothing ends by a signal, the end stays within its bound
// (timed in the child from the moment it starts), and the workbook is whole: every row the
// run wrote is complete (as a run that was let finish writes it), and nothing else changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "app/end_child_helpers.h"
#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "generation/nlp_utils.h"
#include "platform/program_end.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "support/log_capture.h"
#include "support/standin.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"

namespace {

constexpr int kPassages = 40;
const QString kType = QStringLiteral("주제_Normal");

QString passage_id(int i) { return QStringLiteral("23-%1").arg(i, 2, 10, QLatin1Char('0')); }

void write_workbook(const QString& path) {
    auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
    for (int i = 1; i <= kPassages; ++i) {
        wb->sheet_at(0).set_text(i, 1, passage_id(i));
        wb->sheet_at(0).set_text(
            i, 2, QStringLiteral("Students in Seoul read many books. Reading helps them think clearly. Passage %1.").arg(i));
    }
    wb->save_as(path);
}

// The run's selection: every passage, 주제_Normal alone ticked.
RunSelection every_passage() {
    RunSelection sel = ojson::object();
    ojson ids = ojson::array();
    for (int i = 1; i <= kPassages; ++i) ids.push_back(passage_id(i).toStdString());
    sel["지문번호모음_문제출제"] = ids;
    return sel;
}

LiveSelection topic_only() {
    LiveSelection live;
    live.문제checked_var = true;
    live.문제checkbox_vars = {{kType, true}};
    return live;
}

// What the child does once its run has written rows (TOLVEX_RUN_END):
//   close     the window closed
//   signal    nothing: the test sends SIGTERM or SIGHUP, or kills the display
//   session   the session manager's end: its request to commit the data, then its quit
//   finish    nothing: the run is let finish, then the window is closed (the reference)
// TOLVEX_RUN_END_ROAD: "batch" (slices of 4, as a signed-in teacher's run goes) or "single".
void end_as_asked(const QString& how, MainApp& app) {
    if (how == QStringLiteral("close")) {
        app.close();
    } else if (how == QStringLiteral("session")) {
        // the road the toolkit takes for the session manager: commitDataRequest, then, as the
        // session ends, a quit event to the application
        auto* manager = qApp->findChild<QSessionManager*>();
        if (!manager) {
            std::puts("no session manager");
            std::fflush(stdout);
            std::_Exit(4);
        }
        emit qApp->commitDataRequest(*manager);
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    }
}

// The child's rows written so far: "완료!" after each saved result of the single road,
// "✓ <id> (<type>): 완료" for each item of a batch slice.
int rows_written(const testing_support::LogCapture& log) {
    int n = 0;
    for (const QString& m : log.messages())
        if (m == QStringLiteral("완료!") || m.startsWith(QStringLiteral("✓ "))) ++n;
    return n;
}

// The workbook at `path` as openpyxl reads it: {"sheets": [...], "<sheet>": [[cells]...]}
// (null for an empty cell); empty when openpyxl cannot read it.
QJsonObject workbook_outside(const QString& path) {
    const testing_support::ProcessResult r = testing_support::run_python(
        QStringLiteral("import sys, json, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\n"
                       "out={'sheets': wb.sheetnames}\n"
                       "for ws in wb.worksheets: out[ws.title]=[list(r) for r in ws.iter_rows(values_only=True)]\n"
                       "print(json.dumps(out))"),
        {path});
    return r.exit_code == 0 ? QJsonDocument::fromJson(r.out).object() : QJsonObject();
}

// One child of this test executable, its home holding the 40 passages' workbook 과제.xlsx.
struct Child {
    QTemporaryDir home;
    QString workbook = QDir(home.path()).filePath(QStringLiteral("과제.xlsx"));
    QProcess process;

    Child() { write_workbook(workbook); }
    void start(const QString& how, const QString& road, const QStringList& env) {
        QStringList all{QStringLiteral("HOME=") + home.path(), QStringLiteral("TOLVEX_RUN_END=") + how,
                        QStringLiteral("TOLVEX_RUN_END_ROAD=") + road,
                        QStringLiteral("TOLVEX_RUN_END_WORKBOOK=") + workbook};
        end_child::start_self(process, QStringLiteral("RunEndChild.EndsWhileARunWorks"), all + env);
    }
};

}  // namespace

// The child: the program as main makes it (the end first), signed in, the workbook open, a
// run of the 40 passages started; once it has written rows, the end the test asks for.
TEST(RunEndChild, EndsWhileARunWorks) {
    const QString how = qEnvironmentVariable("TOLVEX_RUN_END");
    if (how.isEmpty()) GTEST_SKIP() << "run by the RunEnd tests";
    end_child::load_program();
    testing_support::MainFrameSeams seams;  // boxes answered, the "app" log read
    MainApp app(false);
    app.launch_edit_mode();
    app.show();
    auto* frame = dynamic_cast<MainFrame*>(app.main_frame());
    ASSERT_NE(frame, nullptr);
    std::shared_ptr<UserSession> session = app.session();
    session->set_username_value(QStringLiteral("demo"));
    session->set_user_token(QStringLiteral("tok"));
    session->set_user_role_value({QStringLiteral("subscriber")});
    session->set_logged_in(true);
    FrameRuntime* runtime = FrameRuntime::of(frame);
    ASSERT_NE(runtime, nullptr);
    if (qEnvironmentVariable("TOLVEX_RUN_END_ROAD") == QStringLiteral("batch")) runtime->set_batch_processor(4, 2);
    const QString path = qEnvironmentVariable("TOLVEX_RUN_END_WORKBOOK");
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);
    nlp_utils::load_nlp_when_idle();
    ProgramEnd::arm();  // where main arms it: the window built, nothing opened yet

    QTimer::singleShot(0, &app, [&] {
        if (!runtime->start_run(every_passage(), topic_only())) {
            std::puts("the run did not start");
            std::fflush(stdout);
            std::_Exit(5);
        }
    });
    bool told = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (how == QStringLiteral("finish")) {
            if (seams.log.count(QStringLiteral("★★★작업 완료!★★★")) == 0 || state::processing_flag) return;
            watch.stop();
            std::puts("finished");
            std::fflush(stdout);
            app.close();
            return;
        }
        if (told || rows_written(seams.log) < 3) return;
        told = true;
        watch.stop();
        std::puts("working");
        std::fflush(stdout);
        end_as_asked(how, app);
    });
    watch.start(10);
    const int status = QApplication::exec();
    ProgramEnd::current()->run(status);
    std::printf("the event loop returned %d\n", status);
    std::fflush(stdout);
}

namespace {

class RunEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()); }

    // The server answers at once, or from the request after the `prompt` first ones of the
    // run's road on, only after 30 s (longer than the end may take; the next reset of the
    // server ends that wait).
    void answer(int prompt = -1) {
        ASSERT_TRUE(server.reset());
        nlohmann::json generation = {{"tokens", {"tok"}}};
        if (prompt >= 0) generation.update({{"delay_ms", 30000}, {"delay_after", prompt}});
        server.configure({{"generation", generation}});
    }

    // The workbook a run that was let finish writes on `road`: its sheets, as openpyxl
    // reads them (made once for the tests of this file).
    QJsonObject finished_run(const QString& road) {
        static std::map<QString, QJsonObject> made;
        if (const auto it = made.find(road); it != made.end()) return it->second;
        answer();
        Child child;
        child.start(QStringLiteral("finish"), road, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
        EXPECT_TRUE(end_child::read_until(child.process, "finished", 120000))
            << child.process.readAllStandardError().toStdString();
        EXPECT_TRUE(child.process.waitForFinished(testing_support::kPatienceMs));
        EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit);
        const QJsonObject book = workbook_outside(child.workbook);
        EXPECT_EQ(book[kType].toArray().size(), kPassages) << QJsonDocument(book).toJson().toStdString();
        if (!HasFailure()) made[road] = book;
        return book;
    }

    // Ends a child's run by `end` on `road` while the server answers its first 20 passages
    // at once (the worker busy writing and saving as the end comes) or, when `slow`, while
    // a request waits for its reply, and checks how it ended and what it left, against
    // `finished`. The run cannot finish before the end either way.
    void end_a_working_run(const QString& end, const QString& road, bool slow, const QJsonObject& finished) {
        SCOPED_TRACE((end + u' ' + road + (slow ? " slow" : "")).toStdString());
        // slow: the batch road's first slice of 4 and the single road's first 3 passages
        // answered at once
        const bool batch = road == QStringLiteral("batch");
        answer(slow ? (batch ? 1 : 3) : (batch ? 5 : 20));
        end_child::OwnDisplay display;
        QStringList env{QStringLiteral("QT_QPA_PLATFORM=offscreen")};
        if (end == QStringLiteral("display")) {
            ASSERT_TRUE(display.start()) << "no Xvfb display";
            env = {QStringLiteral("QT_QPA_PLATFORM=xcb"), display.env()};
        }
        const bool by_itself = end == QStringLiteral("close") || end == QStringLiteral("session");
        Child child;
        child.start(by_itself ? end : QStringLiteral("signal"), road, env);
        const bool working = end_child::read_until(child.process, "working", 120000);
        if (end == QStringLiteral("SIGTERM")) ::kill(static_cast<pid_t>(child.process.processId()), SIGTERM);
        if (end == QStringLiteral("SIGHUP")) ::kill(static_cast<pid_t>(child.process.processId()), SIGHUP);
        if (end == QStringLiteral("display")) display.kill();
        ASSERT_TRUE(working) << child.process.readAllStandardError().toStdString();
        ASSERT_TRUE(child.process.waitForFinished(testing_support::kPatienceMs));
        const qint64 took = end_child::end_took(child.process.readAllStandardOutput());
        const QByteArray err = child.process.readAllStandardError();
        const std::string said = err.right(6000).toStdString();

        EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << said;
        EXPECT_EQ(child.process.exitCode(), end == QStringLiteral("display") ? 1 : 0) << said;
        const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(ProgramEnd::kBound).count();
        EXPECT_GE(took, 0) << "the end ran no list to its last step: " << said;
        EXPECT_LT(took, bound + 3000) << "the end took " << took << " ms";
        EXPECT_FALSE(err.contains("let go")) << said;  // the run's worker ended within the bound
        EXPECT_TRUE(err.contains("작업 중단중... (완료된 지문은 저장됩니다)")) << said;  // STOP's first stage

        // whole, and read back: the queue as it was, the run's rows each complete and in
        // order, as a run that was let finish writes them, and no more than were written
        const QJsonObject book = workbook_outside(child.workbook);
        ASSERT_FALSE(book.isEmpty()) << "openpyxl cannot read the workbook";
        EXPECT_EQ(book[QStringLiteral("sheets")], finished[QStringLiteral("sheets")]);
        EXPECT_EQ(book[QStringLiteral("대기열")], finished[QStringLiteral("대기열")]);
        const QJsonArray rows = book[kType].toArray();
        const QJsonArray all = finished[kType].toArray();
        EXPECT_GE(rows.size(), 3);
        EXPECT_LT(rows.size(), kPassages) << "the run was not stopped";
        for (qsizetype r = 0; r < rows.size() && r < all.size(); ++r) EXPECT_EQ(rows[r], all[r]) << "row " << r + 1;
        std::printf("%s, %s road%s: %d of %d rows written, ended in %lld ms\n", qPrintable(end), qPrintable(road),
                    slow ? ", a request waiting" : "", static_cast<int>(rows.size()), kPassages,
                    static_cast<long long>(took));
    }

    testing_support::StandinServer server;
    testing_support::StandinServer::EnvScope env = server.point_program_here();
};

}  // namespace

// Each end of the session, four times: on both roads of the run, its worker busy or its
// request waiting for a slow server as the end comes.
TEST_F(RunEnd, EveryEndStopsAWorkingRunAndLeavesItsRowsWhole) {
    const QJsonObject finished_batch = finished_run(QStringLiteral("batch"));
    const QJsonObject finished_single = finished_run(QStringLiteral("single"));
    if (HasFailure()) return;
    for (const char* end : {"close", "SIGTERM", "SIGHUP", "session"})
        for (const bool batch : {true, false})
            for (const bool slow : {false, true})
                end_a_working_run(QString::fromLatin1(end), batch ? QStringLiteral("batch") : QStringLiteral("single"),
                                  slow, batch ? finished_batch : finished_single);
}

// The display goes (the toolkit ends the program through exit(1)), the same four times.
TEST_F(RunEnd, TheDisplayGoneStopsAWorkingRunAndLeavesItsRowsWhole) {
    end_child::OwnDisplay probe;
    if (!probe.start()) GTEST_SKIP() << "no Xvfb display";
    probe.kill();
    const QJsonObject finished_batch = finished_run(QStringLiteral("batch"));
    const QJsonObject finished_single = finished_run(QStringLiteral("single"));
    if (HasFailure()) return;
    for (const bool batch : {true, false})
        for (const bool slow : {false, true})
            end_a_working_run(QStringLiteral("display"), batch ? QStringLiteral("batch") : QStringLiteral("single"), slow,
                              batch ? finished_batch : finished_single);
}
