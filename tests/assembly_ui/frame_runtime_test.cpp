// A main frame whose run has just ended can go away before the event loop delivers the
// run's last UI work: nothing posted to it may run after it (this crashed before).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <thread>

#include "platform/qt_translations.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "shell/main_frame.h"
#include "assembly/program_assembly_frame.h"
#include "support/test_support.h"

TEST(FrameRuntime, FrameDestroyedRightAfterARunEndsDropsTheRunsPosts) {
    testing_support::TempHome home;
    set_ui_poster(std::make_shared<QtUiPoster>());
    const QString path = QDir(home.path()).filePath("수업.xlsx");
    {
        auto wb = xlsx::Workbook::create("대기열");
        wb->sheet("대기열").set_text(1, 1, "1");
        wb->sheet("대기열").set_text(1, 2, "A short passage.");
        wb->save_as(path);
    }
    for (int round = 0; round < 3; ++round) {
        auto window = std::make_unique<QMainWindow>();
        auto* frame = new MainFrame(window.get(), false);
        window->setCentralWidget(frame);
        auto* runtime = new FrameRuntime(frame, nullptr, frame->owners().run);
        frame->document().adopt_path(path);

        ASSERT_TRUE(runtime->start_run(RunSelection(ojson::object()), LiveSelection{}));
        // wait for the worker's end without letting the event loop deliver anything
        testing_support::wait_until([&] { return !state::processing_flag && !runtime->control().current_token(); },
                                    testing_support::kPatienceMs, testing_support::Events::Hold);
        ASSERT_FALSE(state::processing_flag.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the worker's last posts

        window.reset();  // the frame, its runtime and run control go
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // crashed here before
    }
}

// The second STOP's "강제 종료 확인" closes as "no" when the run ends while it is open.
TEST(FrameRuntime, ForcedStopQuestionClosesWhenTheRunEnds) {
    testing_support::TempHome home;
    QMainWindow window;
    auto* frame = new MainFrame(&window, false);
    window.setCentralWidget(frame);
    auto* runtime = new FrameRuntime(frame, nullptr, frame->owners().run);
    window.show();
    QString asked_title;
    bool teacher_answered = false;
    // for a look by eye: the box as the program shows it, with Qt's Korean texts
    if (!qEnvironmentVariableIsEmpty("TOLVEX_SHOTS_DIR")) qt_translations::install_korean(*qApp);
    // once the question shows, the run's end reaches the window
    QTimer asked;
    QObject::connect(&asked, &QTimer::timeout, runtime, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        asked.stop();
        asked_title = box->windowTitle();
        if (const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            box->grab().save(QDir(dir).filePath(QStringLiteral("forced_stop_question.png")));
        }
        runtime->set_stop_button(StopButtonState::Idle);
        // had it stayed open, the teacher's "yes" would come later
        QTimer::singleShot(testing_support::kPatienceMs, runtime, [&teacher_answered, box = QPointer<QMessageBox>(box)] {
            if (!box || !box->isVisible()) return;
            teacher_answered = true;
            box->button(QMessageBox::Yes)->click();
        });
    });
    asked.start(10);
    EXPECT_FALSE(runtime->ask_yes_no_warning(QStringLiteral("강제 종료 확인"), QStringLiteral("강제로 종료하시겠습니까?")));
    EXPECT_FALSE(teacher_answered) << "the question stayed open after the run's end";
    EXPECT_EQ(asked_title, QStringLiteral("강제 종료 확인"));
}
