// The macros and the rich copy on a real review window (offscreen): the function keys and
// Left / Right reach the macros in the question box only, the three boxes change together
// and each box's undo takes its change back, the message boxes, and the copy button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"
#include "review/review_state.h"
#include "review/review_window.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/frame_parts.h"
#include "support_ui/review_frame_fixture.h"

using namespace review;

namespace {

class MacrosWindowTest : public testing_support::ReviewFrameTest {
protected:
    void SetUp() override {
        open_frame({.log_level = logging::Level::Info});
        frame->review().clipboard_A.clear();
        frame->review().macro = false;
    }
    QString workbook() {
        const QString path = QDir(home.path()).filePath("macros.xlsx");
        testing_support::SheetRows()
            .row("대기열", 1, {"P1", "passage"})
            .row("어법2단계_Normal", 1, {"P1", "passage words", "①[was] ②[were] ③[had]", "②", "② were > was"})
            .row("어법1단계_Normal", 1, {"P1", "passage", "He went home.", "", ""})
            .row("어휘3단계_Normal", 1, {"P1", "passage", "Prices increase fast.", "", ""})
            .row("빈칸추론_Normal", 1, {"P1", "passage", "지문 [[blank]]\n[Question]\n다음 중 틀린 것은?", "②", ""})
            .save_as(path);
        return path;
    }
    ReviewWindow* open_on(const QString& sheet) {
        if (frame->document().path().isEmpty()) frame->load_file(workbook());
        select_sheet(sheet);
        return double_click(0);
    }
    void place(ReviewWindow* w, const QString& before) {
        const int at = int(w->text(Box::Question).indexOf(before)) + int(before.size());
        w->set_cursor(Box::Question, {at, at});
    }
};

}  // namespace

TEST_F(MacrosWindowTest, FunctionKeysWorkInTheQuestionBoxAndUndoGoesBoxByBox) {
    ReviewWindow* w = open_on(QStringLiteral("어법2단계_Normal"));
    ASSERT_NE(w, nullptr);
    QPlainTextEdit* question = w->box(Box::Question);

    // in the passage box the keys are nobody's
    for (int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5})
        QTest::keyClick(w->box(Box::Passage), Qt::Key(key));
    EXPECT_EQ(w->text(Box::Passage), "passage words");
    EXPECT_EQ(w->text(Box::Question), "①[was] ②[were] ③[had]");
    EXPECT_TRUE(boxes.isEmpty());

    // F4 on a choice that is no answer: the error box
    question->setFocus();
    place(w, "③[ha");
    QTest::keyClick(question, Qt::Key_F4);
    EXPECT_EQ(boxes, QStringList{"error|Error|③는 정답 선지가 아니므로 원래 형태로 되돌릴 수 없습니다."});
    boxes.clear();

    // F4 on the answer ②: three boxes change; each box's undo takes its own change back
    place(w, "②[we");
    QTest::keyClick(question, Qt::Key_F4);
    EXPECT_EQ(w->text(Box::Question), "①[was] ②[was] ③[had]");
    EXPECT_EQ(w->text(Box::Answer), "");
    EXPECT_EQ(w->text(Box::Explanation), "");
    EXPECT_EQ(w->cursor(Box::Question).position, int(QStringLiteral("①[was] ②[we").size()));
    QTest::keyClick(question, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->text(Box::Question), "①[was] ②[were] ③[had]");
    EXPECT_EQ(w->text(Box::Answer), "");
    QTest::keyClick(w->box(Box::Answer), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->text(Box::Answer), "②");
    QTest::keyClick(w->box(Box::Explanation), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->text(Box::Explanation), "② were > was");

    // F5 after the wording of ② was edited
    question->setFocus();
    place(w, "②[were");
    QTest::keyClicks(question, "n");
    QTest::keyClick(question, Qt::Key_F5);
    EXPECT_EQ(w->text(Box::Explanation), "② weren > was");

    // F3 on ①, no answer: its own text, the later numbers go down
    place(w, "①[w");
    QTest::keyClick(question, Qt::Key_F3);
    EXPECT_EQ(w->text(Box::Question), "was ①[weren] ②[had]");
    EXPECT_EQ(w->text(Box::Answer), "①");
    EXPECT_EQ(w->text(Box::Explanation), "① weren > was");

    // F1 on a word, typing over it, F2: a new answer choice, numbers and lines in order
    place(w, "wa");
    QTest::keyClick(question, Qt::Key_F1);
    EXPECT_EQ(w->text(Box::Question), "[was] ①[weren] ②[had]");
    EXPECT_EQ(frame->review().clipboard_A, "was");
    QTest::keyClicks(question, "is");
    QTest::keyClick(question, Qt::Key_F2);
    EXPECT_EQ(w->text(Box::Question), "①[is] ②[weren] ③[had]");
    EXPECT_EQ(w->text(Box::Answer), "①②");
    EXPECT_EQ(w->text(Box::Explanation), "① is > was\n② weren > was");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(MacrosWindowTest, LeftAndRightDismissTheMacrosSelection) {
    ReviewWindow* w = open_on(QStringLiteral("어법1단계_Normal"));
    ASSERT_NE(w, nullptr);
    QPlainTextEdit* question = w->box(Box::Question);
    question->setFocus();
    w->set_cursor(Box::Question, {3, 7});  // "went"
    QTest::keyClick(question, Qt::Key_F1);
    EXPECT_EQ(w->text(Box::Question), "He ❮ went / went ❯ home.");
    const int second = int(QStringLiteral("He ❮ went / ").size());
    EXPECT_EQ(w->cursor(Box::Question).anchor, second);
    EXPECT_EQ(w->cursor(Box::Question).position, second + 4);
    EXPECT_TRUE(frame->review().macro);
    // Left: the cursor before the selected word, no selection
    QTest::keyClick(question, Qt::Key_Left);
    EXPECT_FALSE(frame->review().macro);
    EXPECT_EQ(w->cursor(Box::Question).anchor, second);
    EXPECT_EQ(w->cursor(Box::Question).position, second);

    // F3 takes the box back; F2 on two words; Right leaves the cursor at the end
    QTest::keyClick(question, Qt::Key_F3);
    EXPECT_EQ(w->text(Box::Question), "He went home.");
    place(w, "He w");
    QTest::keyClick(question, Qt::Key_F2);
    EXPECT_EQ(w->text(Box::Question), "He ❮ went home / went home ❯.");
    QTest::keyClick(question, Qt::Key_Right);
    EXPECT_FALSE(frame->review().macro);
    const int end = int(QStringLiteral("He ❮ went home / went home").size());
    EXPECT_EQ(w->cursor(Box::Question).anchor, end);
    EXPECT_EQ(w->cursor(Box::Question).position, end);

    // another key ends the macro state and leaves the selection alone
    w->set_cursor(Box::Question, {0, 0});
    QTest::keyClick(question, Qt::Key_F3);  // nothing at the start: silent
    place(w, "home / w");
    QTest::keyClick(question, Qt::Key_F1);
    const TextCursor selected = w->cursor(Box::Question);
    ASSERT_TRUE(selected.has_selection());
    QTest::keyClick(question, Qt::Key_Shift);
    EXPECT_FALSE(frame->review().macro);
    EXPECT_EQ(w->cursor(Box::Question).anchor, selected.anchor);
    EXPECT_EQ(w->cursor(Box::Question).position, selected.position);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(MacrosWindowTest, ShiftF2RecordsASynonym) {
    ReviewWindow* w = open_on(QStringLiteral("어휘3단계_Normal"));
    ASSERT_NE(w, nullptr);
    QPlainTextEdit* question = w->box(Box::Question);
    question->setFocus();
    place(w, "Prices in");
    QTest::keyClick(question, Qt::Key_F1);
    QTest::keyClicks(question, "rise");
    QTest::keyClick(question, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(w->text(Box::Question), "Prices ①[rise] fast.");
    EXPECT_EQ(w->text(Box::Answer), "");
    EXPECT_EQ(w->text(Box::Explanation), "Explanation:\nOriginal Words:\n① rise = increase");
    EXPECT_FALSE(frame->review().어휘2단계동의어변경flag);
    // F3 on the bracket puts the synonym's passage word back
    QTest::keyClick(question, Qt::Key_F3);
    EXPECT_EQ(w->text(Box::Question), "Prices increase fast.");
    EXPECT_EQ(w->text(Box::Explanation), "Explanation:\nOriginal Words:");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(MacrosWindowTest, CopyPutsThePlainTextOnTheClipboardHereAndLogs) {
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"));
    ASSERT_NE(w, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    fx->log.clear();
    w->button(Button::Copy)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "지문 [[blank]]\n다음 중 틀린 것은?");
    EXPECT_EQ(fx->log.messages(), QStringList{"문제가 클립보드에 복사되었습니다."});
    // an empty question copies and logs nothing
    w->set_text(Box::Question, QStringLiteral("  \n"));
    fx->log.clear();
    w->button(Button::Copy)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "지문 [[blank]]\n다음 중 틀린 것은?");
    EXPECT_TRUE(fx->log.messages().isEmpty());
}

TEST_F(MacrosWindowTest, Screenshot) {
    const QString dir = qEnvironmentVariable("REVIEW_SCREENSHOT");
    if (dir.isEmpty()) GTEST_SKIP() << "REVIEW_SCREENSHOT not set";
    ReviewWindow* w = open_on(QStringLiteral("어법2단계_Normal"));
    ASSERT_NE(w, nullptr);
    QPlainTextEdit* question = w->box(Box::Question);
    question->setFocus();
    place(w, "①[w");
    QTest::keyClick(question, Qt::Key_F3);  // ① goes back to its wording
    place(w, "wa");
    QTest::keyClick(question, Qt::Key_F1);
    QTest::keyClicks(question, "is");
    QTest::keyClick(question, Qt::Key_F2);
    QTest::qWait(300);
    w->grab().save(QDir(dir).filePath(QStringLiteral("review_macros_window.png")));
}
