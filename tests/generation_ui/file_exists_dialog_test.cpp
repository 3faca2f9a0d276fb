// "파일 이름 중복": the three buttons store their choice, the box applies it to all, the close
// box gives no choice, and the run's worker waits for the answer given on the UI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <thread>

#include "core/font_handler.h"
#include "generation/file_exists_dialog.h"
#include "generation/run_control.h"
#include "generation/run_effects.h"
#include "platform/ui_poster.h"
#include "support/null_run_view.h"
#include "support/run_fakes.h"
#include "support/test_support.h"
#include "support_ui/desktop_screen.h"

using namespace tts;

namespace {

// Answers the dialog that the next event-loop turn finds open.
void answer_next_dialog(std::function<void(FileExistsDialog&)> act) {
    QTimer::singleShot(0, [act] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<FileExistsDialog*>(top); d && d->isVisible()) act(*d);
    });
}

}  // namespace

TEST(FileExistsDialog, ButtonsStoreTheirChoiceAndTheCloseBoxNone) {
    FileExistsDialog d(QStringLiteral("23_03_고2_18.mp3"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("파일 이름 중복"));
    EXPECT_EQ(d.size(), QSize(500, 170));
    EXPECT_EQ(d.findChild<QLabel*>()->text(),
              QStringLiteral("\n파일명 '23_03_고2_18.mp3'이 이미 존재합니다.\n어떻게 하시겠습니까?"));
    EXPECT_EQ(d.button(ExistingChoice::Overwrite)->text(), QStringLiteral("덮어쓰기"));
    EXPECT_EQ(d.button(ExistingChoice::NewName)->text(), QStringLiteral("다른 이름으로 저장"));
    EXPECT_EQ(d.button(ExistingChoice::Skip)->text(), QStringLiteral("건너뛰기"));
    EXPECT_EQ(d.apply_to_all_box()->text(), QStringLiteral("전체 적용"));

    struct Case {
        ExistingChoice click;
        bool all;
    } cases[] = {{ExistingChoice::Overwrite, false}, {ExistingChoice::NewName, true}, {ExistingChoice::Skip, true}};
    for (const Case& c : cases) {
        answer_next_dialog([c](FileExistsDialog& dlg) {
            dlg.apply_to_all_box()->setChecked(c.all);
            dlg.button(c.click)->click();
        });
        const FileExistsAnswer a = custom_file_exists_dialog(nullptr, QStringLiteral("a.mp3"));
        EXPECT_EQ(a.choice, c.click);
        EXPECT_EQ(a.apply_to_all, c.all);
    }
    answer_next_dialog([](FileExistsDialog& dlg) {
        dlg.apply_to_all_box()->setChecked(true);
        dlg.close();
    });
    const FileExistsAnswer closed = custom_file_exists_dialog(nullptr, QStringLiteral("a.mp3"));
    EXPECT_EQ(closed.choice, ExistingChoice::None);
    EXPECT_FALSE(closed.apply_to_all);
}

TEST(FileExistsDialog, TheWorkerWaitsForTheAnswerGivenOnTheUiThread) {
    set_ui_poster(std::make_shared<QtUiPoster>());
    QMainWindow owner;
    owner.show();
    // the window asks with the dialog over its owner; the run's worker asks through the posts
    struct Window : testing_support::RecordingRunEffects {
        QWidget* owner = nullptr;
        FileExistsAnswer ask_file_exists(const QString& name) override { return custom_file_exists_dialog(owner, name); }
    } window;
    window.owner = &owner;
    testing_support::NullRunView view;
    RunControl control(&view, {});
    RunHandle run(control, std::make_shared<RunToken>());
    PostedRunEffects posted(window, run);
    FileExistsAnswer got;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        got = posted.ask_file_exists(QStringLiteral("x.mp3"));
        done = true;
    });
    // the dialog comes up on this thread (inside its own modal loop) while the worker waits
    QWidget* seen = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<FileExistsDialog*>(top); d && d->isVisible() && !seen) {
                seen = d;
                EXPECT_FALSE(done.load());
                d->button(ExistingChoice::NewName)->click();
            }
    });
    poll.start(10);
    // the event loop runs until the worker has its answer: joined before, it would wait forever
    testing_support::wait_until([&] { return done.load(); });
    worker.join();
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(got.choice, ExistingChoice::NewName);
    set_ui_poster(nullptr);
}

// The dialog stands over its owner's window and stays whole on the screen when that window
// stands at its edge.
TEST(FileExistsDialog, StandsOverTheOwnerInsideTheScreen) {
    const QRect free(0, 0, 1920, 1040);
    testing_support::DesktopScreen desktop(free);
    for (const QRect& at : {QRect(500, 300, 900, 600), QRect(0, 0, 300, 120)}) {
        QMainWindow owner;
        owner.setGeometry(at);
        owner.show();
        QRect placed;
        answer_next_dialog([&placed](FileExistsDialog& d) {
            placed = d.frameGeometry();
            d.button(ExistingChoice::Skip)->click();
        });
        custom_file_exists_dialog(&owner, QStringLiteral("a.mp3"));
        EXPECT_TRUE(owner.frameGeometry().contains(placed.center())) << at.x();
        EXPECT_TRUE(free.contains(placed)) << at.x();
    }
}

// The dialog over a main window, for a look by eye (set TOLVEX_SCREENSHOT_DIR and run under a
// real display).
TEST(FileExistsDialog, Screenshot) {
    const QString dir = qEnvironmentVariable("TOLVEX_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TOLVEX_SCREENSHOT_DIR not set";
    font_handler().set_default_font(QFontDatabase::families());
    QApplication::setFont(QFont(font_handler().default_font(), 11));
    QMainWindow owner;
    owner.setWindowTitle("Tolvex v3.1.1");
    owner.resize(1000, 700);
    owner.move(20, 20);
    owner.show();
    QTest::qWait(300);
    answer_next_dialog([dir](FileExistsDialog& d) {
        d.apply_to_all_box()->setChecked(true);
        QTest::qWait(400);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/screen_file_exists.png");
        d.button(ExistingChoice::Skip)->click();
    });
    custom_file_exists_dialog(&owner, QStringLiteral("23_03_고2_18.mp3"));
}
