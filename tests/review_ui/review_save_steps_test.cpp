// Saving and stepping in the review window on a real main frame (offscreen) over
// temporary workbooks: the word limits of 대기열, the mock key and the type-changed
// question, closing with the changes question, the row and type steps with the table and
// the workbook file behind them, and a save that cannot write keeping the window open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTreeWidget>

#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"
#include "review/review_host_frame.h"
#include "review/review_save.h"
#include "review/review_save_rules.h"
#include "review/review_state.h"
#include "review/review_window.h"
#include "shell/main_frame.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/frame_parts.h"
#include "support_ui/review_frame_fixture.h"
#include "workbook/open_workbook.h"

using namespace review;

namespace {

using testing_support::words;

QByteArray file_hash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class ReviewSaveStepsTest : public testing_support::ReviewFrameTest {
protected:
    void SetUp() override {
        state::unsaved_changes_edit = false;
        ReviewFrameTest::SetUp();
        path = QDir(home.path()).filePath("수업.xlsx");
        testing_support::SheetRows()
            .row("대기열", 1, {"P1", words(60)})
            .row("대기열", 2, {"P2", words(49)})
            .row("대기열", 3, {"P3", words(801)})
            .row("대기열", 4, {"P4", words(800)})
            .row("빈칸추론_Normal", 1, {"P1", words(60), "Q1", "②", "E1"})
            .row("빈칸추론_Normal", 2, {"P2", words(60), "Q2", "①", "E2"})
            .row("빈칸추론_Normal", 3, {"P3", words(60), "Q3", "③", "E3"})
            .row("실전모의고사 1회", 1, {"23-03-고2-18 // 추론_Normal", words(60), "Q", "①", "E"})
            .row("실전모의고사 1회", 2, {"P1 // 빈칸추론_Normal", words(60), "Q", "①", "E"})
            .row("주제_Normal", 1, {"P2", words(60), "QZ", "④", "EZ"})
            .save_as(path);
        frame->load_file(path);
    }
    void TearDown() override {
        ReviewFrameTest::TearDown();
        state::unsaved_changes_edit = false;
    }
    ReviewWindow* open_on(const QString& sheet, int row) {
        select_sheet(sheet);
        EXPECT_EQ(frame->document().treeview_loaded_sheet(), sheet);
        ReviewWindow* w = double_click(row);
        boxes.clear();
        return w;
    }
    QString cell(const QString& sheet, int row, int column) const {
        return xlsx::Workbook::open(path, {.read_only = true})->sheet(sheet).text(row, column);
    }
    void type(ReviewWindow* w, Box b, const QString& text) { w->box(b)->setPlainText(text); }
    void step(ReviewWindow* w, Step s) {
        w->button(s == Step::NextRow ? Button::NextRow
                  : s == Step::PrevRow ? Button::PrevRow
                  : s == Step::FirstRow ? Button::FirstRow
                  : s == Step::LastRow ? Button::LastRow
                  : s == Step::NextType ? Button::NextType
                  : s == Step::PrevType ? Button::PrevType
                  : s == Step::FirstType ? Button::FirstType
                                         : Button::LastType)
            ->click();
        QApplication::processEvents();
    }
    void save_and_close(ReviewWindow* w) {
        w->button(Button::SaveAndClose)->click();
        QApplication::processEvents();
    }
    int selected() const {
        const auto rows = frame->selected_rows();
        return rows.empty() ? -1 : rows.front();
    }

    QString path;
};

}  // namespace

TEST_F(ReviewSaveStepsTest, QueueWordLimitsRefuseSaveAndCloseButNotTheSteppingSave) {
    ReviewWindow* w = open_on("대기열", 1);  // 49 words
    ASSERT_NE(w, nullptr);
    save_and_close(w);
    EXPECT_EQ(boxes, QStringList{"error|오류|지문이 너무 짧습니다. 50단어 이상이 필요합니다. (현재 49 단어)"});
    ASSERT_EQ(popup(), w);
    // modifier+Return saves the same way, inserting no line break
    boxes.clear();
    QTest::keyClick(w->box(Box::Passage), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(w->text(Box::Passage), words(49));
    // the stepping save of the same row goes through
    type(w, Box::Passage, words(49) + " ");
    boxes.clear();
    step(w, Step::NextRow);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(w->text(Box::Id), "P3");
    // 801 words are refused
    save_and_close(w);
    EXPECT_EQ(boxes, QStringList{"error|오류|지문이 너무 깁니다. 800단어 미만가 필요합니다. (현재 801 단어)"});
    // 800 words save and close
    step(w, Step::NextRow);
    boxes.clear();
    type(w, Box::Passage, words(798) + " – end");
    save_and_close(w);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(cell("대기열", 4, 2), words(798) + " - end");  // trimmed, the en dash made "-"
}

TEST_F(ReviewSaveStepsTest, MockKeyAndTheTypeChangedQuestion) {
    ReviewWindow* w = open_on("실전모의고사 1회", 0);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->type_menu());
    EXPECT_EQ(w->id_field()->text(), "23-03-고2-18");
    w->level_menu()->setCurrentText("Hard");
    emit w->level_menu()->activated(w->level_menu()->currentIndex());
    fx->answers.yes_no_cancel = prompts::Reply::Cancel;
    save_and_close(w);
    EXPECT_EQ(boxes, QStringList{"question3|주의|" + kTypeChangedText});
    EXPECT_EQ(popup(), w);
    EXPECT_EQ(cell("실전모의고사 1회", 1, 1), "23-03-고2-18 // 추론_Normal");
    // Yes starts "문제 재출제" for the row and saves nothing
    int remakes = 0;
    frame->review().actions.regenerate = [&](ReviewView&) { ++remakes; };
    emit w->level_menu()->activated(w->level_menu()->currentIndex());
    fx->answers.yes_no_cancel = prompts::Reply::Yes;
    save_and_close(w);
    EXPECT_EQ(remakes, 1);
    EXPECT_EQ(popup(), w);
    EXPECT_EQ(cell("실전모의고사 1회", 1, 1), "23-03-고2-18 // 추론_Normal");
    // answered No, the row is saved with the key of the menus
    emit w->level_menu()->activated(w->level_menu()->currentIndex());
    fx->answers.yes_no_cancel = prompts::Reply::No;
    save_and_close(w);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(cell("실전모의고사 1회", 1, 1), "23-03-고2-18 // 추론_Hard");
}

// "저장 후 닫기" on a mock row whose question and level changed puts the row into the table
// before it asks to re-make the question; answered "취소", or "예" with the re-make ending
// without a result, the table holds an edit the file lacks: the next row step writes it
// (and ▲ shows it back), and so does a run's start after the window was closed.
TEST_F(ReviewSaveStepsTest, AnEditLeftInTheTableByTheReMakeQuestionIsHeld) {
    struct Answer {
        const char* name;
        prompts::Reply reply;
    };
    int remakes = 0;
    for (const Answer a : {Answer{"취소", prompts::Reply::Cancel}, Answer{"예, the re-make failing", prompts::Reply::Yes}}) {
        for (const bool steps : {true, false}) {
            SCOPED_TRACE(std::string(a.name) + (steps ? ", then ▼ and ▲" : ", then closed and a run started"));
            testing_support::SheetRows()
                .row("대기열", 1, {"P1", words(60)})
                .row("실전모의고사 1회", 1, {"23-03-고2-18 // 추론_Normal", words(60), "Q", "①", "E"})
                .row("실전모의고사 1회", 2, {"P1 // 빈칸추론_Normal", words(60), "Q2", "①", "E2"})
                .save_as(path);
            frame->load_file(path);
            frame->review().actions.regenerate = [&](ReviewView&) { ++remakes; };  // ends without a result
            ReviewWindow* w = open_on("실전모의고사 1회", 0);
            ASSERT_NE(w, nullptr);
            type(w, Box::Question, "Q edited");
            w->level_menu()->setCurrentText("Hard");
            emit w->level_menu()->activated(w->level_menu()->currentIndex());
            fx->answers.yes_no_cancel = a.reply;
            save_and_close(w);
            ASSERT_EQ(popup(), w);
            const TableRow held = frame->document().table().row(0);
            ASSERT_EQ(held[0], "23-03-고2-18 // 추론_Hard");
            ASSERT_TRUE(held[2].contains("Q edited")) << held[2].toStdString();
            EXPECT_EQ(cell("실전모의고사 1회", 1, 1), "23-03-고2-18 // 추론_Normal");
            EXPECT_TRUE(frame->document().has_held_edit());
            if (steps) {
                step(w, Step::NextRow);
                step(w, Step::PrevRow);
                EXPECT_EQ(w->text(Box::Question), held[2]);
                EXPECT_EQ(w->level_menu()->currentText(), "Hard");
            } else {
                fx->answers.yes_no_cancel = prompts::Reply::No;  // "변경된 내용이 있습니다. 저장하시겠습니까?"
                w->close();
                QApplication::processEvents();
                ASSERT_EQ(popup(), nullptr);
                // what a run's start asks of the open workbook before it sets any flag
                OpenWorkbook& doc = frame->document();
                EXPECT_EQ(doc.save_sheet(path, doc.listed_sheet(), SaveBy::Run).outcome, SaveOutcome::Wrote);
            }
            const auto back = testing_support::run_python(
                "import sys, openpyxl\nws=openpyxl.load_workbook(sys.argv[1])['실전모의고사 1회']\n"
                "print(ws['A1'].value)\nprint(ws['C1'].value)",
                {path});
            EXPECT_EQ(QString::fromUtf8(back.out).trimmed(), held[0] + "\n" + held[2]);
            EXPECT_FALSE(frame->document().has_held_edit());
            delete popup();
        }
    }
    EXPECT_EQ(remakes, 2);
}

TEST_F(ReviewSaveStepsTest, ClosingAsksAfterAServerResultAndAMemoEdit) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    state::unsaved_changes_edit = true;  // a server result filled the boxes, texts equal
    fx->answers.yes_no_cancel = prompts::Reply::Cancel;
    QTest::keyClick(w->box(Box::Passage), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(boxes, QStringList{"question3|Save Changes|" + kSaveChangesText});
    ASSERT_EQ(popup(), w);
    state::unsaved_changes_edit = false;
    type(w, Box::Memo, "AI choices");
    type(w, Box::Question, "Q1 edited");
    boxes.clear();
    fx->answers.yes_no_cancel = prompts::Reply::Yes;
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(boxes, QStringList{"question3|Save Changes|" + kSaveChangesText});
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(cell("빈칸추론_Normal", 1, 3), "Q1 edited");
    EXPECT_EQ(frame->document().table().row(0)[2], "Q1 edited");
    // only the memo edited: asks; Yes saves the row without it
    w = open_on("빈칸추론_Normal", 1);
    type(w, Box::Memo, "memo only");
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(popup(), nullptr);
    for (int c = 1; c <= 5; ++c) EXPECT_NE(cell("빈칸추론_Normal", 2, c), "memo only");
}

TEST_F(ReviewSaveStepsTest, RowStepsSaveEditsAndLeaveUnchangedRowsUntouched) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    type(w, Box::Memo, "memo");
    step(w, Step::PrevRow);
    EXPECT_EQ(boxes, QStringList{"info|Info|첫 번째 지문입니다."});
    EXPECT_EQ(selected(), 0);
    // unchanged rows needing no stem: the file stays byte for byte as it was
    const QByteArray before = file_hash(path);
    boxes.clear();
    step(w, Step::NextRow);
    step(w, Step::LastRow);
    step(w, Step::FirstRow);
    EXPECT_EQ(file_hash(path), before);
    EXPECT_EQ(selected(), 0);
    step(w, Step::LastRow);
    EXPECT_EQ(w->text(Box::Id), "P3");
    step(w, Step::NextRow);
    EXPECT_EQ(boxes, QStringList{"info|Info|마지막 지문입니다."});
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(w->text(Box::Memo), "memo");
    // an edit before a step is in the workbook after it, the table reloaded behind
    type(w, Box::Explanation, "E3 fixed");
    step(w, Step::PrevRow);
    EXPECT_EQ(cell("빈칸추론_Normal", 3, 5), "E3 fixed");
    EXPECT_EQ(frame->document().table().row(2)[4], "E3 fixed");
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(w->text(Box::Id), "P2");
    EXPECT_EQ(frame->review().actions.step ? 1 : 0, 1);
}

// A row holding cells past E (an imported row's notes) is not an edit of hers: with
// another program's change in the file, the steps from it save nothing and ask nothing, and
// an edit she makes there is written with the cells past E kept.
TEST_F(ReviewSaveStepsTest, CellsPastETheWindowDoesNotShowAreNoEdit) {
    testing_support::SheetRows()
        .row("대기열", 1, {"P1", words(60)})
        .row("빈칸추론_Normal", 1, {"P1", words(60), "Q1", "②", "E1", "", "출처: 6월 모의"})
        .row("빈칸추론_Normal", 2, {"P2", words(60), "Q2", "①", "E2"})
        .row("주제_Normal", 1, {"P1", words(60), "QZ", "④", "EZ", "메모"})
        .save_as(path);
    frame->load_file(path);
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    // another program changes another sheet
    const auto changed = testing_support::run_python(
        "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['A2'] = 'P9'\nwb.save(sys.argv[1])\n",
        {path});
    ASSERT_EQ(changed.exit_code, 0) << changed.err.toStdString();
    const QByteArray theirs = file_hash(path);
    step(w, Step::NextRow);
    step(w, Step::PrevRow);
    step(w, Step::NextType);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(frame->document().get_sheetname(), "주제_Normal");
    EXPECT_EQ(w->text(Box::Question), "QZ");
    EXPECT_EQ(file_hash(path), theirs);
    EXPECT_FALSE(frame->document().has_held_edit());
    // an edit of hers is written (the type step read the file as the other program left
    // it), beside the cells past E
    type(w, Box::Question, "QZ edited");
    step(w, Step::PrevType);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(cell("주제_Normal", 1, 3), "QZ edited");
    EXPECT_EQ(cell("주제_Normal", 1, 6), "메모");
    EXPECT_EQ(cell("빈칸추론_Normal", 1, 7), "출처: 6월 모의");
    EXPECT_EQ(cell("대기열", 2, 1), "P9");
}

TEST_F(ReviewSaveStepsTest, NextRowOn대기열WalksIntoThePaddingRows) {
    ReviewWindow* w = open_on("대기열", 3);  // the last passage
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(frame->document().table().row_count(), 30);
    step(w, Step::NextRow);
    EXPECT_EQ(selected(), 4);
    EXPECT_EQ(w->text(Box::Id), "");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_FALSE(w->box(Box::Question)->isEnabled());
}

TEST_F(ReviewSaveStepsTest, TypeStepsMoveTheSelectorTheTableAndTheWindow) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 1);  // P2
    ASSERT_NE(w, nullptr);
    type(w, Box::Memo, "memo");
    step(w, Step::NextType);  // the mock sheet holds no plain P2; 주제_Normal does
    EXPECT_EQ(frame->document().get_sheetname(), "주제_Normal");
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "주제_Normal");
    EXPECT_EQ(state::sheet_name.get(), "주제_Normal");
    EXPECT_EQ(w->type_field(), "주제_Normal");
    EXPECT_EQ(w->text(Box::Question), "QZ");
    EXPECT_EQ(selected(), 0);
    // no later sheet: the end message, back to the start sheet and row
    step(w, Step::NextType);
    EXPECT_EQ(boxes, QStringList{"error|Error|지문번호 'P2'가 존재하는 마지막 유형입니다."});
    EXPECT_EQ(frame->document().get_sheetname(), "주제_Normal");
    EXPECT_EQ(w->text(Box::Question), "QZ");
    // previous on the first sheet names the id and keeps the row
    boxes.clear();
    step(w, Step::FirstType);
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");
    EXPECT_EQ(selected(), 1);
    EXPECT_FALSE(w->box(Box::Question)->isEnabled());
    step(w, Step::PrevType);
    EXPECT_EQ(boxes, QStringList{"error|Error|지문번호 'P2'가 존재하는 첫 번째 유형입니다."});
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");
    EXPECT_EQ(selected(), 1);
    boxes.clear();
    step(w, Step::LastType);
    EXPECT_EQ(frame->document().get_sheetname(), "주제_Normal");
    EXPECT_EQ(w->text(Box::Memo), "memo");
    // the sheet steps answer whether they ran into the end
    EXPECT_EQ(step_sheet_selector(*frame, path, Direction::Next), SheetStep::AtEnd);
    EXPECT_NE(step_sheet_selector(*frame, path, Direction::Previous), SheetStep::AtEnd);
    EXPECT_EQ(frame->document().get_sheetname(), "실전모의고사 1회");
}

TEST_F(ReviewSaveStepsTest, MockRowWalkFindsOnlyTheSameKey) {
    ReviewWindow* w = open_on("실전모의고사 1회", 1);  // P1 // 빈칸추론_Normal
    ASSERT_NE(w, nullptr);
    step(w, Step::PrevType);  // plain P1 rows do not match
    EXPECT_EQ(boxes, QStringList{"error|Error|지문번호 'P1'가 존재하는 첫 번째 유형입니다."});
    EXPECT_EQ(frame->document().get_sheetname(), "실전모의고사 1회");
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(w->type_menu()->currentText(), "빈칸추론");
}

TEST_F(ReviewSaveStepsTest, ASaveThatCannotWriteKeepsTheWindowAndTheFile) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    const QByteArray before = file_hash(path);
    // refused: the table holds another sheet than the selector shows
    {
        frame->document().set_sheet_selector("주제_Normal");
    }
    type(w, Box::Question, "Q1 new");
    save_and_close(w);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("error|Error|WARNING: Attempting to save sheet '주제_Normal'"));
    EXPECT_EQ(popup(), w);
    EXPECT_EQ(w->text(Box::Question), "Q1 new");
    // a refused stepping save does not step
    boxes.clear();
    step(w, Step::NextRow);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(w->text(Box::Id), "P1");
    EXPECT_EQ(file_hash(path), before);
    {
        frame->document().set_sheet_selector("빈칸추론_Normal");
    }
    // failed: the workbook replaced by one whose sheet part does not parse
    const auto r = testing_support::run_python(
        "import sys, zipfile, shutil\n"
        "src = sys.argv[1]; tmp = src + '.tmp'\n"
        "with zipfile.ZipFile(src) as a, zipfile.ZipFile(tmp, 'w') as b:\n"
        "    for i in a.infolist():\n"
        "        data = a.read(i.filename)\n"
        "        if i.filename.startswith('xl/worksheets/'): data = b'<worksheet><sheetData><row'\n"
        "        b.writestr(i, data)\n"
        "shutil.move(tmp, src)\n",
        {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QByteArray broken = file_hash(path);
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        boxes.clear();
        save_and_close(w);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("error|오류|'빈칸추론_Normal' 시트를 저장하지 못했습니다: "));
        EXPECT_TRUE(boxes[0].endsWith("\n\n수정한 내용은 창에만 남아 있습니다. 원인이 해결되면 다음에 저장할 때 함께 저장됩니다."))
            << boxes[0].toStdString();
        EXPECT_EQ(popup(), w);
        EXPECT_EQ(file_hash(path), broken);
    }
    // the file gone: said as every save into a workbook gone says it, with what becomes of
    // the edit, and in a box at every press, "저장 후 닫기" or ▼ alike: the log pane is behind
    // the window
    QFile::remove(path);
    const QString gone = "'빈칸추론_Normal' 시트를 저장하지 못했습니다: 파일을 찾을 수 없습니다: " + path;
    const QStringList told{"error|오류|" + gone +
                           "\n\n수정한 내용은 창에만 남아 있습니다. 엑셀 파일을 원래 자리에 되돌려 놓으면 "
                           "다음에 저장할 때 함께 저장됩니다."};
    for (const bool steps : {false, false, true, true}) {
        SCOPED_TRACE(steps ? "▼" : "저장 후 닫기");
        boxes.clear();
        testing_support::LogCapture log;
        if (steps)
            step(w, Step::NextRow);
        else
            save_and_close(w);
        EXPECT_EQ(boxes, told);
        EXPECT_EQ(log.messages(logging::Level::Error), QStringList{gone});
        EXPECT_EQ(popup(), w);
        EXPECT_EQ(selected(), 0);
        EXPECT_EQ(w->text(Box::Question), "Q1 new");
    }
}

TEST_F(ReviewSaveStepsTest, AFailedReexplainsTextIsNeverSavedOverTheExplanation) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    const QString failure = QStringLiteral("해설 재시도에 실패했습니다. '문제 재출제'를 시도해보세요.");
    frame->review().kept_explanation = ReviewState::KeptExplanation{"E1", failure};
    type(w, Box::Explanation, failure);
    type(w, Box::Question, "Q1 kept");
    state::unsaved_changes_edit = true;
    save_and_close(w);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(cell("빈칸추론_Normal", 1, 5), "E1");
    EXPECT_EQ(cell("빈칸추론_Normal", 1, 3), "Q1 kept");
    // busy until the action's last step has come: saves and steps are refused
    w = open_on("빈칸추론_Normal", 0);
    frame->review().server_action_running = true;
    step(w, Step::NextRow);
    save_and_close(w);
    EXPECT_EQ(boxes, (QStringList{"info|Info|" + kBusyText, "info|Info|" + kBusyText}));
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(popup(), w);
    frame->review().server_action_running = false;
}

// Not a check: with REVIEW_SCREENSHOT set to a folder (and a real display), saves the
// screen with the changes question over the review window, for a look by eye.
TEST_F(ReviewSaveStepsTest, Screenshot) {
    const QString dir = qEnvironmentVariable("REVIEW_SCREENSHOT");
    if (dir.isEmpty()) GTEST_SKIP() << "REVIEW_SCREENSHOT not set";
    window->move(40, 30);
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    QTest::qWait(300);
    type(w, Box::Question, "Q1 edited");
    fx->answers.active = false;  // the real question, for the picture
    QTimer::singleShot(600, [dir] {
        QApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("review_save_changes.png"));
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Cancel)->click();
    });
    QTest::keyClick(w->box(Box::Passage), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(popup(), w);
}

// The word count under the passage keeps the window's font through the steps (it fell back to
// the application's smaller one when a step redrew it).
TEST_F(ReviewSaveStepsTest, TheWordCountKeepsItsFontThroughTheSteps) {
    ReviewWindow* w = open_on("빈칸추론_Normal", 0);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const QFont opened = w->word_count_label()->font();
    EXPECT_EQ(opened.family(), w->font().family());
    EXPECT_EQ(opened.pointSizeF(), w->font().pointSizeF());
    for (const Step s : {Step::NextRow, Step::NextType, Step::PrevType}) {
        step(w, s);
        EXPECT_EQ(w->word_count_label()->font().toString(), opened.toString()) << int(s);
    }
}
