// A main frame whose run has just ended can go away before the event loop delivers the
// run's last UI work: nothing posted to it may run after it (this crashed before).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <thread>

#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "shell/app_state.h"
#include "shell/main_frame.h"
#include "shell/program_assembly_frame.h"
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
        auto* runtime = new FrameRuntime(frame, nullptr);
        state::excel_file.set(path);

        ASSERT_TRUE(runtime->start_run(RunSelection(ojson::object()), LiveSelection{}));
        // wait for the worker's end without letting the event loop deliver anything
        QElapsedTimer t;
        t.start();
        while ((state::processing_flag || runtime->control().current_token()) && t.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(state::processing_flag.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the worker's last posts

        window.reset();  // the frame, its runtime and run control go
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // crashed here before
    }
    state::excel_file.set(QString());
}
