// The prompts seam: the test answerer's queue, defaults and record, and the real boxes it
// stands in for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "core/prompts_dialog.h"

using prompts::Kind;
using prompts::Reply;

TEST(Prompts, TheAnswerersQueueGoesToTheRightPromptsAndEverythingIsRecorded) {
    prompts::TestAnswerer outer;
    {
        prompts::TestAnswerer a;
        a.queue_value("/tmp/a.xlsx");           // for the next dialog, not the question
        a.queue_reply(Reply::No);                // for the next question
        a.queue({Reply::Yes, {"#123456"}}, Kind::Color);
        a.path = "/tmp/default.xlsx";

        EXPECT_TRUE(prompts::show_box(nullptr, "error", "Error", "bad"));  // OK takes nothing
        EXPECT_FALSE(prompts::ask_yes_no(nullptr, "확인", "go?"));
        EXPECT_EQ(prompts::ask_open_path(nullptr, {}, "/tmp", prompts::kExcelFilters), "/tmp/a.xlsx");
        EXPECT_EQ(prompts::ask_color(nullptr, "Choose a color", "#000000"), "#123456");
        EXPECT_EQ(prompts::ask_save_path(nullptr, {}, "/tmp", "w.xlsx", prompts::kExcelFilters, "xlsx"),
                  "/tmp/default.xlsx");
        EXPECT_TRUE(prompts::ask_yes_no(nullptr, "확인", "again?"));  // the default
        EXPECT_EQ(prompts::ask_yes_no_cancel(nullptr, "Save Changes", "save?"), Reply::Yes);
        EXPECT_EQ(prompts::scripted({Kind::Text, "파일명 변경", {}, "과제", {}})->chosen(), std::nullopt);

        EXPECT_EQ(a.queued(), 0u);
        EXPECT_EQ(a.lines(), (QStringList{"error|Error|bad", "question|확인|go?", "question|확인|again?",
                                          "question3|Save Changes|save?"}));
        EXPECT_EQ(a.count(Kind::SaveFile), 1);
        EXPECT_EQ(a.asked[4].value, "/tmp/w.xlsx");  // the proposed file
        EXPECT_TRUE(a.has("Error", "bad"));
    }
    // the inner one gone, the outer answers again
    prompts::inform(nullptr, "알림", "x");
    EXPECT_EQ(outer.lines(), QStringList{"info|알림|x"});
}

TEST(Prompts, TheRealQuestionHasKoreanButtonsAndNoAsItsDefault) {
    prompts::TestAnswerer a;
    a.active = false;  // installed but stood aside: the real box
    QWidget owner;
    owner.show();
    QStringList buttons;
    QString default_button;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        default_button = box->defaultButton()->text();
        QApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    });
    EXPECT_FALSE(prompts::ask_yes_no(&owner, "확인", "삭제하시겠습니까?"));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"아니오", "예"}));
    EXPECT_EQ(default_button, "아니오");
    EXPECT_TRUE(a.asked.empty());
}

// A box asked for over the main window while a modal dialog of it runs (a rename's warning, the
// save question of the rename) stands over that dialog, as its dialog: over the main window it
// would open under the dialog. Asked from inside the dialog, or from a window opened over it, or
// with no modal dialog running, it stands over what it was asked over.
TEST(Prompts, ABoxStandsOverTheModalDialogItWasRaisedFrom) {
    prompts::TestAnswerer a;
    a.active = false;  // the real boxes
    QWidget main_window;
    main_window.show();
    auto* inner = new QWidget(&main_window);  // the main frame inside the main window
    EXPECT_EQ(prompts::stands_over(inner), inner);  // nothing modal runs

    QDialog rename(&main_window);
    rename.setModal(true);
    auto* entry = new QWidget(&rename);
    QWidget* box_parent = nullptr;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(prompts::stands_over(inner), &rename);
        EXPECT_EQ(prompts::stands_over(nullptr), &rename);
        EXPECT_EQ(prompts::stands_over(entry), entry);
        QDialog over_rename(&rename);  // a window opened from the dialog keeps its own boxes
        EXPECT_EQ(prompts::stands_over(&over_rename), &over_rename);
        // the real box: its parent, and so the window it stands over
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box_parent = box->parentWidget();
            box->reject();
        });
        prompts::warn(inner, "경고", "'수업.xlsx' 파일이 이미 존재합니다.");
        rename.reject();
    });
    rename.exec();
    EXPECT_EQ(box_parent, &rename);

    // a dialog modal to another window blocks only that one: a box of this window stays its own
    QWidget other;
    other.show();
    QDialog window_modal(&other);
    window_modal.setWindowModality(Qt::WindowModal);
    window_modal.show();
    EXPECT_EQ(prompts::stands_over(inner), inner);
    EXPECT_EQ(prompts::stands_over(&other), &window_modal);
}
