// The review window on a real main frame (offscreen): opening from the table's double
// click with the frame's checks, the controls of a row, mock-exam rows and their menus,
// the button rules, bracket colours, font size, focus cycling, help, the option button
// and the controls whose work comes later.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "make_questions/make_questions_state.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"
#include "review/review_files.h"
#include "review/review_state.h"
#include "review/review_texts.h"
#include "review/review_window.h"
#include "shell/main_frame.h"
#include "widgets/notice_window_widget.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/frame_parts.h"
#include "support_ui/review_frame_fixture.h"
#include "support_ui/desktop_screen.h"

using namespace review;

namespace {

using testing_support::words;

// Fixture for the review window tests. It relies on members it does not declare here, such as
// frame, fx, home and boxes, along with select_sheet, double_click and popup. Each open_on call
// below reuses one loaded workbook.
class ReviewWindowTest : public testing_support::ReviewFrameTest {
protected:
    // 대기열 and the result sheets the tests open.
    QString workbook() {
        // The workbook sits in the test's home folder. Builder rows count from 1, while
        // double_click and open_on count table rows from 0. So open_on("빈칸추론_Normal", 0) reaches
        // the "P1" row built as row 1.
        const QString path = QDir(home.path()).filePath("수업.xlsx");
        // Rows chosen for specific checks. 빈칸추론_Normal row 2 has 801 words and an "Error"
        // question, which exercises the length suffix and the 해설 재시도 rule. The 실전모의고사 rows carry
        // "id // type" keys. Row 4 there has no " // " part. Row 5 names 동형문제_Normal, a type with
        // no help text.
        testing_support::SheetRows()
            .row("대기열", 1, {"P1", words(60)})
            .row("대기열", 2, {"P2", words(49)})
            .row("빈칸추론_Normal", 1, {"P1", words(60), "[[blank]] 질문 <x>", "②", "해설 [a]"})
            .row("빈칸추론_Normal", 2, {"P2", words(801), "Error", "", ""})
            .row("어법2단계_Normal", 1, {"P1", words(60), "①[was] ②[were] ③[had]", "②", "② were > was"})
            .row("주제영작_Normal", 1, {"P1", words(60), "Q", "A", "E"})
            .row("추론불가_Normal", 1, {"P1", words(60), "Q", "A", "E"})
            .row("실전모의고사 1회", 1, {"23-03-고2-18 // 빈칸추론_Hard", words(60), "Q", "①", "E"})
            .row("실전모의고사 1회", 2, {"23-03-고2-18 // 어휘3단계_Hard", words(60), "Q", "①", "E"})
            .row("실전모의고사 1회", 3, {"23-03-고2-18 // 순서", words(60), "Q", "①", "E"})
            .row("실전모의고사 1회", 4, {"23-03-고2-18", words(60), "Q", "①", "E"})
            .row("실전모의고사 1회", 5, {"23-03-고2-18 // 동형문제_Normal", words(60), "Q", "①", "E"})
            .row("동형문제 2회", 1, {"P1", words(60), "Q", "A", "E"})
            .row("어휘3단계_Normal", 1, {"P1", words(60), "①[big] ②<small> ③[fast]", "②", "② small → large"})
            .save_as(path);
        return path;
    }
    // ASSERT_EQ inside a void helper only returns from the helper. The calling test goes on, and
    // its next step fails instead.
    void show_sheet(const QString& sheet) {
        select_sheet(sheet);
        ASSERT_EQ(frame->document().treeview_loaded_sheet(), sheet);
    }
    // The workbook is loaded only while the document has no path, so later calls in one test keep
    // the same document. The result is double_click's window, or nullptr when opening was refused.
    ReviewWindow* open_on(const QString& sheet, int row) {
        if (frame->document().path().isEmpty()) frame->load_file(workbook());
        show_sheet(sheet);
        return double_click(row);
    }
    // An exact match against a whole logged line, not a substring search.
    bool logged(const QString& line) const { return fx->log.messages().contains(line); }
    // The clock the double-click guard reads, in its unit.
    static double seconds_now() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }
};

}  // namespace

// Opening a row shows a modal, frame-parented window with every control. The test then checks the
// 0.3 s double-click guard, both while the window is open and after it is closed.
TEST_F(ReviewWindowTest, DoubleClickOpensTheRowWithTheControls) {
    // A scoped screen setup, held for the whole test, under which the default size is checked.
    testing_support::DesktopScreen desktop;
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    // Opening a well-formed row must not raise any message box. The joined boxes are printed on
    // failure.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("문제 검토창"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w->parentWidget(), frame->window());
    // The minimum and the opening size are both 1250x680 on this screen.
    EXPECT_EQ(w->minimumSize(), QSize(1250, 680));
    EXPECT_EQ(w->size(), QSize(1250, 680));
    EXPECT_EQ(w->type_field_widget()->text(), QStringLiteral("빈칸추론_Normal"));
    EXPECT_TRUE(w->type_field_widget()->isReadOnly());
    EXPECT_EQ(w->text(Box::Id), QStringLiteral("P1"));
    EXPECT_EQ(w->text(Box::Passage), words(60));
    EXPECT_EQ(w->text(Box::Question), QStringLiteral("[[blank]] 질문 <x>"));
    EXPECT_EQ(w->text(Box::Answer), QStringLiteral("②"));
    EXPECT_EQ(w->text(Box::Explanation), QStringLiteral("해설 [a]"));
    EXPECT_EQ(w->text(Box::Memo), QString());
    // A non-mock sheet gets no type menu. Only mock rows build one.
    EXPECT_EQ(w->type_menu(), nullptr);
    // Words(60) gives 60 words, read against the limit of 800.
    EXPECT_EQ(w->word_count_label()->text(), QStringLiteral("'지문' 단어 수: 60 / 800"));
    EXPECT_EQ(w->guidance_label()->text(), guidance_text(QStringLiteral("빈칸추론_Normal")));
    // Label for each button, pairing each Button id with its exact caption.
    const std::pair<Button, const char*> labels[] = {
        {Button::FontUp, "Aa+"},          {Button::FontDown, "Aa-"},          {Button::FirstType, "|◀"},
        {Button::PrevType, "◀"},          {Button::NextType, "▶"},            {Button::LastType, "▶|"},
        {Button::PrevRow, "▲"},           {Button::NextRow, "▼"},             {Button::Regenerate, "문제 재출제"},
        {Button::ExtraChoices, "추가선지 제작"}, {Button::Reexplain, "해설 재시도"}, {Button::Options, "옵션"},
        {Button::Help, "도움말"},         {Button::Copy, "클립보드로 복사"},  {Button::AiExtraChoices, "AI 추가선지 제작"},
        {Button::SaveAndClose, "저장 후 닫기"},
    };
    // ASSERT_NE ends the test before text() could run on a null button. The caption goes into the
    // failure message.
    for (const auto& [id, text] : labels) {
        ASSERT_NE(w->button(id), nullptr) << text;
        EXPECT_EQ(w->button(id)->text(), QString::fromUtf8(text));
    }
    // The first and last row buttons are checked to exist, but not for their captions.
    EXPECT_NE(w->button(Button::FirstRow), nullptr);
    EXPECT_NE(w->button(Button::LastRow), nullptr);
    // 빈칸추론: all server buttons on; the option button on, not modified
    for (Button b : {Button::Regenerate, Button::Reexplain, Button::ExtraChoices, Button::AiExtraChoices, Button::Options})
        EXPECT_TRUE(w->button_enabled(b));
    // The snapshot taken at opening is the row's boxes joined by single spaces. Opening marks
    // nothing unsaved.
    EXPECT_EQ(w->content_before_saving(),
              QStringLiteral("P1 %1 [[blank]] 질문 <x> ② 해설 [a]").arg(words(60)));
    EXPECT_FALSE(state::unsaved_changes_edit.load());

    // a second request within 0.3 s does nothing; one later raises the window, which keeps its
    // row, and is the one the next requests are timed from
    frame->select_rows({1}, 1);
    frame->edit_cell_main();
    EXPECT_EQ(popup(), w);
    // The time is stamped before the second request. A last_click_time at or after it shows that
    // the raise reset the guard's clock.
    const double raised_after = seconds_now();
    EXPECT_EQ(double_click(1), w);
    EXPECT_GE(frame->review().last_click_time, raised_after);
    // Raising keeps the window on P1 even though row 1 (P2) was asked for.
    EXPECT_EQ(w->text(Box::Id), QStringLiteral("P1"));
    EXPECT_EQ(frame->window()->findChildren<ReviewWindow*>().size(), 1);

    // closed, a request within 0.3 s of the last one let through opens nothing. Closing takes
    // its time on a busy machine, so the request let through is stamped again just before.
    w->close();
    QApplication::processEvents();
    ASSERT_EQ(popup(), nullptr);
    // Re-stamping now puts the next request well inside 0.3 s, whatever the close cost.
    frame->review().last_click_time = seconds_now();
    frame->edit_cell_main();
    EXPECT_EQ(popup(), nullptr);
}

// A processing_flag left on refuses the double click with one error box, and no window opens.
TEST_F(ReviewWindowTest, BusyRefusesAndNoWorkbookAsksToSaveFirst) {
    frame->load_file(workbook());
    show_sheet(QStringLiteral("빈칸추론_Normal"));
    state::processing_flag = true;
    EXPECT_EQ(double_click(0), nullptr);
    EXPECT_EQ(boxes, QStringList{"error|Error|출제중엔 내용을 수정할 수 없습니다."});
}

// No workbook is loaded. The row is written straight into the table, and clearing file_answer
// makes the save prompt come back cancelled.
TEST_F(ReviewWindowTest, NoWorkbookAndTheSavePromptCancelledOpensNothing) {
    frame->document().table().set_row(0, {"P1", words(60), "", "", ""});
    fx->file_answer.clear();
    EXPECT_EQ(double_click(0), nullptr);
    // The two info boxes in order: the request to save first, then the notice that nothing was
    // saved.
    EXPECT_EQ(boxes, (QStringList{"info|Info|현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 저장합니다.",
                                  "info|오류|파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다. 'OK'를 "
                                  "클릭하면 파일을 저장합니다."}));
}

// With file_answer set to a path, the save prompt succeeds. The window then opens on the new
// file's 대기열 sheet.
TEST_F(ReviewWindowTest, NoWorkbookAndASavedPromptOpensOn대기열) {
    frame->document().table().set_row(0, {"P1", words(60), "", "", ""});
    fx->file_answer = QDir(home.path()).filePath("새 파일.xlsx");
    ReviewWindow* w = double_click(0);
    ASSERT_NE(w, nullptr) << boxes.join("\n").toStdString();
    EXPECT_EQ(frame->document().path(), fx->file_answer);
    // Only the save request box appears. The success notice goes to the log.
    EXPECT_EQ(boxes.size(), 1);
    for (const char* line : {"★[알림] 저장 성공", "삭제/덮어쓰기 주의!", "★Make Questions를 클릭하여 출제를 시작하세요."})
        EXPECT_TRUE(logged(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(logged(QStringLiteral("(파일 경로: %1)").arg(fx->file_answer)));
    EXPECT_EQ(frame->document().get_sheetname(), QStringLiteral("대기열"));
    // The saved file becomes the first recent file.
    EXPECT_EQ(frame->document().recent_files().value(0), fx->file_answer);
    EXPECT_EQ(w->type_field_widget()->text(), QStringLiteral("대기열"));
    EXPECT_EQ(w->text(Box::Id), QStringLiteral("P1"));
    // 대기열: boxes [2]-[5] greyed and disabled, the four server buttons off
    for (Box b : {Box::Question, Box::Answer, Box::Explanation, Box::Memo}) EXPECT_FALSE(w->box(b)->isEnabled());
    EXPECT_TRUE(w->box(Box::Passage)->isEnabled());
    EXPECT_TRUE(w->box(Box::Question)->styleSheet().contains(QStringLiteral("#d7d7d7")));
    for (Button b : {Button::Regenerate, Button::Reexplain, Button::ExtraChoices, Button::AiExtraChoices})
        EXPECT_FALSE(w->button_enabled(b));
    // The option button is off on 대기열 too, unlike the 빈칸추론 row.
    EXPECT_FALSE(w->button_enabled(Button::Options));
}

// Each case gives the table row, the expected id field, the type and level menus, and whether the
// level menu is enabled.
TEST_F(ReviewWindowTest, MockRowsSplitTheirKeyIntoTheMenus) {
    struct Case {
        int row;
        const char* id;
        const char* type;
        const char* level;
        bool level_enabled;
    } cases[] = {
        {0, "23-03-고2-18", "빈칸추론", "Hard", true},
        {1, "23-03-고2-18", "어휘3단계", "Normal", false},
        {2, "23-03-고2-18", "순서", "Normal", false},
        {3, "23-03-고2-18", "어휘3단계", "Normal", false},
    };
    // Each case closes its window and confirms it is gone, so the next open_on makes a fresh
    // window.
    for (const Case& c : cases) {
        ReviewWindow* w = open_on(QStringLiteral("실전모의고사 1회"), c.row);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->type_menu(), nullptr);
        EXPECT_EQ(w->id_field()->text(), QString::fromUtf8(c.id)) << c.row;
        EXPECT_EQ(w->mock_type(), QString::fromUtf8(c.type)) << c.row;
        EXPECT_EQ(w->mock_level(), QString::fromUtf8(c.level)) << c.row;
        EXPECT_EQ(w->level_menu()->isEnabled(), c.level_enabled) << c.row;
        // 유형_part in the review state holds the type the menu shows.
        EXPECT_EQ(frame->review().유형_part, QString::fromUtf8(c.type));
        EXPECT_EQ(w->guidance_label()->text(), mock_guidance_text());
        w->close();
        QApplication::processEvents();
        ASSERT_EQ(popup(), nullptr);
    }

    // the teacher changes the type: level rule, flag, 유형_part and the buttons follow
    ReviewWindow* w = open_on(QStringLiteral("실전모의고사 1회"), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(frame->review().실모유형변경flag);
    EXPECT_TRUE(w->button_enabled(Button::Reexplain));
    const int idx = w->type_menu()->findText(QStringLiteral("어휘3단계"));
    ASSERT_GE(idx, 0);
    // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted explicitly to
    // act like a user's pick.
    w->type_menu()->setCurrentIndex(idx);
    emit w->type_menu()->activated(idx);
    // Picking a type raises 실모유형변경flag and copies the new type into 유형_part. The level falls back
    // to Normal with its menu off.
    EXPECT_TRUE(frame->review().실모유형변경flag);
    EXPECT_EQ(frame->review().유형_part, QStringLiteral("어휘3단계"));
    EXPECT_EQ(w->mock_level(), QStringLiteral("Normal"));
    EXPECT_FALSE(w->level_menu()->isEnabled());
    // 어휘3단계 turns off 해설 재시도 and 추가선지 제작, but the option button stays on.
    EXPECT_FALSE(w->button_enabled(Button::Reexplain));
    EXPECT_FALSE(w->button_enabled(Button::ExtraChoices));
    EXPECT_TRUE(w->button_enabled(Button::Options));  // 어휘3단계 has options
}

// Help for a type with help text opens a notice child of the window. Two types without help text
// get a warning box instead.
TEST_F(ReviewWindowTest, HelpShowsTheTypesTextOrWarns) {
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    w->button(Button::Help)->click();
    QApplication::processEvents();
    const auto notices = w->findChildren<NoticeWindow*>();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.front()->windowTitle(), QStringLiteral("알림"));
    EXPECT_EQ(notices.front()->checkbox(), nullptr);
    // The dereference holds only because 빈칸추론_Normal has a help text.
    EXPECT_EQ(notices.front()->shown_text(), *help_text(QStringLiteral("빈칸추론_Normal")));
    notices.front()->close();
    w->close();
    QApplication::processEvents();

    // a mock row of 동형문제 (key 동형문제_Normal) and a numbered 동형문제 sheet have none
    for (const auto& [sheet, row] : {std::pair{QStringLiteral("실전모의고사 1회"), 4}, std::pair{QStringLiteral("동형문제 2회"), 0}}) {
        boxes.clear();
        ReviewWindow* v = open_on(sheet, row);
        ASSERT_NE(v, nullptr);
        v->button(Button::Help)->click();
        EXPECT_EQ(boxes, QStringList{"warning|경고|현재 유형은 도움말이 없습니다."}) << sheet.toStdString();
        if (sheet == QStringLiteral("동형문제 2회")) {
            // A numbered 동형문제 sheet keeps its option button even without help.
            EXPECT_TRUE(v->button_enabled(Button::Options));
        }
        v->close();
        QApplication::processEvents();
    }
}

// 주제영작 allows only 문제 재출제. 추론불가 allows all four server buttons.
TEST_F(ReviewWindowTest, ServerButtonsFollowTheSheet) {
    ReviewWindow* w = open_on(QStringLiteral("주제영작_Normal"), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->button_enabled(Button::Regenerate));
    EXPECT_FALSE(w->button_enabled(Button::Reexplain));
    EXPECT_FALSE(w->button_enabled(Button::ExtraChoices));
    EXPECT_FALSE(w->button_enabled(Button::AiExtraChoices));
    w->close();
    QApplication::processEvents();
    w = open_on(QStringLiteral("추론불가_Normal"), 0);
    ASSERT_NE(w, nullptr);
    for (Button b : {Button::Regenerate, Button::Reexplain, Button::ExtraChoices, Button::AiExtraChoices})
        EXPECT_TRUE(w->button_enabled(b));
    w->close();
    QApplication::processEvents();
    // an "Error" question turns off "해설 재시도" only; 801 words read red with the suffix
    w = open_on(QStringLiteral("빈칸추론_Normal"), 1);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->button_enabled(Button::Reexplain));
    EXPECT_TRUE(w->button_enabled(Button::Regenerate));
    EXPECT_TRUE(w->button_enabled(Button::ExtraChoices));
    // 801 is over 800, so the count gets the 지문길이 초과 suffix and turns red.
    EXPECT_EQ(w->word_count_label()->text(), QStringLiteral("'지문' 단어 수: 801 / 800 (지문길이 초과)"));
    EXPECT_TRUE(w->word_count_label()->styleSheet().contains(QStringLiteral("red")));
    // set_text recounts at once. At 50 words the suffix is dropped and the colour returns to gray.
    w->set_text(Box::Passage, words(50));
    EXPECT_EQ(w->word_count_label()->text(), QStringLiteral("'지문' 단어 수: 50 / 800"));
    EXPECT_TRUE(w->word_count_label()->styleSheet().contains(QStringLiteral("gray")));
}

// In 어법2단계 the bracket matching the answer mark is red and the other brackets are blue. The
// colours are recomputed when the answer changes.
TEST_F(ReviewWindowTest, BracketsOf어법2단계FollowTheAnswerAtOnce) {
    ReviewWindow* w = open_on(QStringLiteral("어법2단계_Normal"), 0);
    ASSERT_NE(w, nullptr);
    // Each extra selection in the question box is listed as "start-end:colour". The list is sorted
    // as strings, so "16-21" comes before "8-14".
    auto colours = [&] {
        QStringList out;
        for (const auto& s : w->box(Box::Question)->extraSelections())
            out << QStringLiteral("%1-%2:%3")
                       .arg(s.cursor.selectionStart())
                       .arg(s.cursor.selectionEnd())
                       .arg(s.format.foreground().color() == QColor("red") ? "red" : "blue");
        out.sort();
        return out;
    };
    // In "①[was] ②[were] ③[had]", ① is at index 0, so "[was]" spans 1-6, "[were]" spans 8-14 and
    // "[had]" spans 16-21. Answer ② makes 8-14 red.
    EXPECT_EQ(colours(), (QStringList{"1-6:blue", "16-21:blue", "8-14:red"}));
    // Setting the answer to ③ moves red to 16-21 with no other call.
    w->box(Box::Answer)->setPlainText(QStringLiteral("③"));
    EXPECT_EQ(colours(), (QStringList{"1-6:blue", "16-21:red", "8-14:blue"}));
    // the explanation box colours its own spans
    EXPECT_EQ(w->box(Box::Explanation)->extraSelections().size(), 0);
    // The one angle-bracket span in "③ <had> > has" gets a single selection.
    w->box(Box::Explanation)->setPlainText(QStringLiteral("③ <had> > has"));
    EXPECT_EQ(w->box(Box::Explanation)->extraSelections().size(), 1);
}

// The font size is stored on every change and shared by all the boxes. The keyboard shortcuts and
// the buttons both change it, and it never drops below 1.
TEST_F(ReviewWindowTest, FontSizeStopsAtOneAndIsWrittenAtOnce) {
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->default_font_size(), 12);
    w->button(Button::FontUp)->click();
    // load_font_size reads back the stored value, so each step is written at once and not only on
    // close.
    EXPECT_EQ(load_font_size(), 13);
    EXPECT_EQ(w->box(Box::Question)->font().pointSize(), 13);
    EXPECT_EQ(w->box(Box::Memo)->font().pointSize(), 13);
    // Ctrl+=, Ctrl+Shift+Plus and Ctrl+keypad Plus each raise the size by one: 13, then 14, 15 and
    // 16.
    QTest::keyClick(w->box(Box::Passage), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(load_font_size(), 14);
    QTest::keyClick(w->box(Box::Passage), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(load_font_size(), 15);
    QTest::keyClick(w->box(Box::Passage), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(load_font_size(), 16);
    // Twenty Ctrl+Minus from 16 would reach -4, but the size stops at 1.
    for (int i = 0; i < 20; ++i) QTest::keyClick(w->box(Box::Question), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w->default_font_size(), 1);
    EXPECT_EQ(load_font_size(), 1);
    w->button(Button::FontDown)->click();
    EXPECT_EQ(load_font_size(), 1);
    // The question box text is unchanged, so the shortcuts were consumed rather than typed.
    EXPECT_EQ(w->text(Box::Question), QStringLiteral("[[blank]] 질문 <x>"));  // the keys typed nothing
}

// Tab cycles Passage, Question, Answer, Explanation and back to Passage. The memo and the other
// controls are skipped.
TEST_F(ReviewWindowTest, TabCyclesTheFourBoxesWithoutInsertingATab) {
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    const QStringList before = {w->text(Box::Passage), w->text(Box::Question), w->text(Box::Answer),
                                w->text(Box::Explanation)};
    w->box(Box::Passage)->setFocus();
    const Box forward[] = {Box::Question, Box::Answer, Box::Explanation, Box::Passage};
    for (Box expected : forward) {
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(w->focusWidget(), w->box(expected));
    }
    // Shift+Backtab from Passage goes back to Explanation.
    QTest::keyClick(w->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w->focusWidget(), w->box(Box::Explanation));
    const QStringList after = {w->text(Box::Passage), w->text(Box::Question), w->text(Box::Answer),
                               w->text(Box::Explanation)};
    // The texts before and after match, so Tab moved focus without inserting a tab character.
    EXPECT_EQ(before, after);
}

// The option button logs one line naming the row's base type, 빈칸추론 without "_Normal", and the
// window stays open.
TEST_F(ReviewWindowTest, OptionButtonWithoutItsDialogLogsItsLine) {
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    // the option entry logs the openers' line for the row's base type
    fx->log.clear();
    w->button(Button::Options)->click();
    EXPECT_EQ(fx->log.messages(), QStringList{QStringLiteral("'빈칸추론' 옵션 창은 아직 사용할 수 없습니다. (빈칸추론_option)")});
    EXPECT_NE(popup(), nullptr);
}

// The save-and-close and step actions are replaced with recorders before the window opens. This
// shows the keys and buttons go through frame->review().actions.
TEST_F(ReviewWindowTest, PluggedActionsRunOnTheView) {
    QStringList ran;
    frame->review().actions.save_and_close = [&](ReviewView& v) {
        ran << "save:" + v.text(Box::Id);
        v.close_window();
    };
    frame->review().actions.step = [&](ReviewView& v, Step s) { ran << QStringLiteral("step:%1:%2").arg(int(s)).arg(v.type_field()); };
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    fx->log.clear();
    // Ctrl+Shift+Left calls the step action with Step::PrevType while the type field still reads
    // 빈칸추론_Normal.
    QTest::keyClick(w->box(Box::Passage), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    // The plugged save records the Id and closes the window through close_window.
    w->button(Button::SaveAndClose)->click();
    QApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("step:%1:빈칸추론_Normal").arg(int(Step::PrevType)), "save:P1"}));
    EXPECT_EQ(popup(), nullptr);
    // The plugged actions replace the built-in ones, so nothing of theirs reaches the log.
    EXPECT_TRUE(fx->log.messages().isEmpty()) << fx->log.messages().join("\n").toStdString();
}

// Escape closes the window and stores its current size. The next window opens at the stored size.
TEST_F(ReviewWindowTest, EscapeClosesAndWritesTheWindowSize) {
    testing_support::DesktopScreen desktop;
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    w->resize(1300, 700);
    QTest::keyClick(w->box(Box::Passage), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(load_window_size().width, 1300);
    EXPECT_EQ(load_window_size().height, 700);
    // the next window opens at that size
    ReviewWindow* v = double_click(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->size(), QSize(1300, 700));
}

// A laptop screen at 150 % (1920x1080 leaves about 1280x680): the window shrinks into it and
// its save button stays within reach.
TEST_F(ReviewWindowTest, FitsAScaledLaptopScreen) {
    // The work area is 1280x680. The window must leave 16 px of width and 48 px of height, so the
    // 680 minimum seen on the desktop cannot hold here.
    testing_support::DesktopScreen laptop(QRect(0, 0, 1280, 680));
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_LE(w->width(), 1280 - 16);
    EXPECT_LE(w->height(), 680 - 48);
    QWidget* save = w->button(Button::SaveAndClose);
    // The save button's rectangle, mapped into window coordinates, must lie wholly inside the
    // window.
    EXPECT_TRUE(w->rect().contains(QRect(save->mapTo(w, QPoint(0, 0)), save->size())));
}

// The option button is #D6EAF8 with no stored options. It turns #DDA15C once a stored option
// applies to the row's type and the refresh hook runs.
TEST_F(ReviewWindowTest, OptionButtonColourFollowsTheStoredOptions) {
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->button(Button::Options)->styleSheet().contains(QStringLiteral("#D6EAF8")));
    // The options file is truncated and rewritten with one 빈칸추론normal value.
    QFile f(frame->make_questions().make_questions_options_file_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"({"빈칸추론normal_min_val": "2"})");
    f.close();
    // an option dialog's save asks the open window to re-evaluate its button
    ASSERT_TRUE(bool(frame->make_questions().review_option_button_refresh));
    frame->make_questions().review_option_button_refresh();
    EXPECT_TRUE(w->button(Button::Options)->styleSheet().contains(QStringLiteral("#DDA15C")));
    w->close();
    QApplication::processEvents();
    // Closing clears the hook, so a later save in an option dialog no longer reaches a destroyed
    // window.
    EXPECT_FALSE(bool(frame->make_questions().review_option_button_refresh));
}

// The review window is a child of the frame window, so destroying the frame deletes it too.
// QPointer nulls itself on that deletion.
TEST_F(ReviewWindowTest, TheApplicationWindowGoingFirstTakesTheOpenWindowWithIt) {
    ReviewWindow* w = open_on(QStringLiteral("빈칸추론_Normal"), 0);
    ASSERT_NE(w, nullptr);
    QPointer<QDialog> guard(w);
    fx->window.reset();  // the frame (created first) goes before the review window
    // frame is cleared so nothing later uses the destroyed frame.
    frame = nullptr;
    EXPECT_TRUE(guard.isNull());
}

// Not a check: with REVIEW_SCREENSHOT set to a folder (and a real display), saves the
// screen with the window open over the main window, for a look by eye.
TEST_F(ReviewWindowTest, Screenshot) {
    // The test is skipped unless the variable names a folder.
    const QString dir = qEnvironmentVariable("REVIEW_SCREENSHOT");
    if (dir.isEmpty()) GTEST_SKIP() << "REVIEW_SCREENSHOT not set";
    state::load(testing_support::source_dir());  // the assets of the source tree
    // The main window is moved off the screen corner so it shows behind the dialog.
    window->move(40, 30);
    for (const auto& [sheet, row, name] :
         {std::tuple{QStringLiteral("어법2단계_Normal"), 0, "grammar"}, std::tuple{QStringLiteral("실전모의고사 1회"), 0, "mock"},
          std::tuple{QStringLiteral("대기열"), 1, "queue"}, std::tuple{QStringLiteral("어휘3단계_Normal"), 0, "vocab"}}) {
        ReviewWindow* w = open_on(sheet, row);
        ASSERT_NE(w, nullptr);
        // The wait gives the window time to paint before the grab.
        QTest::qWait(400);
        if (QString::fromUtf8(name) == QStringLiteral("vocab")) {
            w->button(Button::Help)->click();
            QTest::qWait(400);
            // grabWindow(0) captures the whole screen, including the help notice over the window.
            QApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(QStringLiteral("review_help.png")));
            for (auto* n : w->findChildren<NoticeWindow*>()) n->close();
        }
        QApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(QStringLiteral("review_%1.png").arg(name)));
        // grab() captures only the review window's own pixels.
        w->grab().save(QDir(dir).filePath(QStringLiteral("review_%1_window.png").arg(name)));
        w->close();
        QApplication::processEvents();
    }
}
