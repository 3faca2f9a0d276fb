// "Editor" on a real main frame: one editor at a time, the refusal while a run is busy, the
// left-panel help off while it is open and back after any closing, and a whole save into
// 대기열 read back with openpyxl (a teacher's note past column E stays with its passage).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "core/app_state.h"
#include "passage_editor/classify_tab_widget.h"
#include "passage_editor/editor_fakes.h"
#include "passage_editor/editor_host_frame.h"
#include "passage_editor/editor_window.h"
#include "shell/main_frame.h"
#include "widgets/tooltip_widget.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "support_ui/editor_parts.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/frame_parts.h"

using namespace passage_editor;
using editor_test::words;
using testing_support::parts;

namespace {

// Widgets closed with deleteLater are destroyed only when DeferredDelete events are delivered.
// Tests send them before counting editors or checking a QPointer for null.
void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class EditorOpenerTest : public ::testing::Test {
protected:
    // The frame opens at 1300 by 850 with a menu bar and no login. The editor openers are
    // installed before it is shown, so the editor button works from the first press.
    void SetUp() override {
        fx = std::make_unique<testing_support::MainFrameFixture>(
            testing_support::MainFrameOptions{.size = {1300, 850},
                                              .logged_in = false,
                                              .menu_bar = true,
                                              .before_show = [](MainFrame& f) { install_frame_openers(f); }});
        window = fx->window.get();
        frame = fx->frame;
    }
    // fx is reset before the TempHome member is destroyed, so the frame is gone while the home
    // folder still exists.
    void TearDown() override { fx.reset(); }
    // Counts only editors that are not already closing, so one that is closed but not yet deleted
    // is left out.
    int editors() const {
        int n = 0;
        for (EditorApp* e : window->findChildren<EditorApp*>()) n += !e->is_closing();
        return n;
    }
    // Help counts as on while the tooltip of menu button 3 is bound; an open editor unbinds it.
    bool help_on() const { return testing_support::parts(frame).menubutton_tooltip(3)->is_bound(); }
    // Fills the editor's text box and runs the classify tab, which fills the preview rows that the
    // save button writes.
    void classify(EditorApp* e, const QString& text) {
        parts(e).edit_box->setPlainText(text);
        parts(e).classify().run_button->click();
    }

    testing_support::TempHome home;
    std::unique_ptr<testing_support::MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
};

}  // namespace

// Trace: the first press opens an editor over the window and unbinds the help. A second press and
// open_editor both return that same editor. Closing it and flushing deletes brings the count to 0
// and rebinds the help.
TEST_F(EditorOpenerTest, OneEditorAtATimeAndTheHelpComesBack) {
    testing_support::press(testing_support::parts(frame).editor_button);
    EditorApp* e = open_editor(*frame);
    ASSERT_TRUE(e);
    EXPECT_FALSE(help_on());
    EXPECT_EQ(e->parentWidget(), window);
    EXPECT_TRUE(window->frameGeometry().contains(e->geometry().center()));  // over its owner
    testing_support::press(testing_support::parts(frame).editor_button);
    EXPECT_EQ(editors(), 1);
    EXPECT_EQ(open_editor(*frame), e);
    EXPECT_FALSE(help_on());
    e->on_popup_close();
    flush_deletes();
    EXPECT_EQ(editors(), 0);
    EXPECT_TRUE(help_on());
    testing_support::press(testing_support::parts(frame).editor_button);  // the slot was cleared: a new editor opens
    EXPECT_EQ(editors(), 1);
    EXPECT_TRUE(fx->boxes.empty());
}

// With processing_flag set, the press opens nothing and shows only the error box, and the help
// stays bound.
TEST_F(EditorOpenerTest, RefusedWhileARunIsBusy) {
    state::processing_flag = true;
    testing_support::press(testing_support::parts(frame).editor_button);
    EXPECT_EQ(editors(), 0);
    ASSERT_EQ(fx->boxes.size(), 1u);
    EXPECT_EQ(fx->boxes[0].title, "Error");
    EXPECT_EQ(fx->boxes[0].text, "진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 기존 작업을 중단하세요.");
    EXPECT_TRUE(help_on());
}

// The workbook's sheet is named Sheet1, with a note in column F of the E1 row and a blank row
// before E2. After the save, 대기열 reads back as four rows: E1 with its note, E2, P1 and P2, with
// the blank row gone.
TEST_F(EditorOpenerTest, SaveAppendsToTheQueueOfTheOpenWorkbook) {
    const QString path = home.path() + "/수업.xlsx";
    const auto made = testing_support::run_python(
        "import sys, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\nws.title = 'Sheet1'\n"
        "for row in [['E1', 'old', None, None, None, '출처: 6월 모의'], [None, None], ['E2', 'older']]:\n    ws.append(row)\n"
        "wb.create_sheet('빈칸추론_Normal')\nwb.save(sys.argv[1])\n",
        {path});
    ASSERT_EQ(made.exit_code, 0) << made.err.constData();
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);
    testing_support::press(testing_support::parts(frame).editor_button);
    QPointer<EditorApp> e = open_editor(*frame);
    ASSERT_TRUE(e);
    // The classify input alternates an id line and its passage: P1 with 60 words, then P2 with 80.
    classify(e, QStringList{"P1", words(60), "P2", words(80)}.join('\n'));
    QStringList log;
    state::app_logger().set_level(logging::Level::Info);
    // The sink is removed right after the click, so only messages logged during the save reach the
    // list.
    const int sink = state::app_logger().add_sink([&](const logging::Record& r) { log << r.message; });
    parts(e).classify().save_button->click();
    state::app_logger().remove_sink(sink);
    flush_deletes();
    // A successful save closes the editor, so after the deletes are flushed the QPointer is null.
    EXPECT_TRUE(e.isNull());
    // The streamed text reads boxes[0], but gtest evaluates it only when the check fails, that is,
    // when a box exists.
    EXPECT_TRUE(fx->boxes.empty()) << fx->boxes[0].text.toStdString();
    const auto r = testing_support::run_python(
        "import sys, json, openpyxl\nws = openpyxl.load_workbook(sys.argv[1])['대기열']\n"
        "print(json.dumps([[c.value for c in row] for row in ws.iter_rows(max_col=6)]))",
        {path});
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(rows.size(), 4) << r.out.constData();
    EXPECT_EQ(rows[0].toArray()[0].toString(), "E1");
    EXPECT_EQ(rows[0].toArray()[5].toString(), "출처: 6월 모의");
    EXPECT_EQ(rows[1].toArray()[0].toString(), "E2");
    EXPECT_EQ(rows[2].toArray()[0].toString(), "P1");
    EXPECT_EQ(rows[3].toArray()[1].toString(), words(80));
    EXPECT_TRUE(log.contains(saved_log_text(path)));
    // the status strip keeps its row count: E1, E2 and the two new passages
    EXPECT_TRUE(testing_support::parts(frame).filepath_label->text().startsWith("[총 4행] 위에서 특정 행을 더블클릭하여"))
        << testing_support::parts(frame).filepath_label->text().toStdString();
    EXPECT_TRUE(testing_support::parts(frame).filepath_label->text().endsWith("\n현재 파일 경로 (클릭 시 이동): " + path));
    // The saved path heads the recent files, and the help is bound again once the editor has
    // closed.
    EXPECT_EQ(frame->document().recent_files().value(0), path);
    EXPECT_TRUE(help_on());
    // the main table shows the saved queue
    EXPECT_EQ(frame->document().table().cell(3, 0), "P2");
}

// A save its checks refuse leaves 대기열 in the main table as the file holds it, empty rows
// between the passages included: nothing of the teacher's is held, so the next road writes
// nothing, logs no held edit written, and asks nothing about another program's change.
TEST_F(EditorOpenerTest, ARefusedSaveLeavesNoEditInTheTable) {
    const QString path = home.path() + "/수업.xlsx";
    const auto made = testing_support::run_python(
        "import sys, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\nws.title = '대기열'\n"
        "for row in [['E1', 'old'], [None, None], ['E2', 'older']]:\n    ws.append(row)\n"
        "wb.create_sheet('빈칸추론_Normal')['A1'] = 'E1'\nwb.save(sys.argv[1])\n",
        {path});
    ASSERT_EQ(made.exit_code, 0) << made.err.constData();
    frame->load_file(path);
    testing_support::press(testing_support::parts(frame).editor_button);
    QPointer<EditorApp> e = open_editor(*frame);
    ASSERT_TRUE(e);
    // Ten words fails the save's length check and gives one "오류" box. The main table keeps the
    // blank row 1 and E2 at row 2 as the file holds them, and there is no held edit.
    classify(e, QStringList{"P1", words(10)}.join('\n'));
    parts(e).classify().save_button->click();
    ASSERT_EQ(fx->boxes.size(), 1u);
    EXPECT_EQ(fx->boxes[0].title, "오류");
    EXPECT_EQ(frame->document().table().cell(1, 0), "");
    EXPECT_EQ(frame->document().table().cell(2, 0), "E2");
    EXPECT_FALSE(frame->document().has_held_edit());
    e->on_popup_close();
    flush_deletes();
    // another program changes the file; then another sheet is chosen
    const auto changed = testing_support::run_python(
        "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\nwb['빈칸추론_Normal']['B1'] = 'theirs'\n"
        "wb.save(sys.argv[1])\n",
        {path});
    ASSERT_EQ(changed.exit_code, 0) << changed.err.constData();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes after the other program's change are kept to show that switching sheets writes
    // nothing over them.
    const QByteArray theirs = file.readAll();
    file.close();
    fx->boxes.clear();
    fx->answers.asked.clear();
    testing_support::LogCapture log(QStringLiteral("app"), logging::Level::Info);
    testing_support::parts(frame).choose_sheet("빈칸추론_Normal");
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "빈칸추론_Normal");
    EXPECT_TRUE(fx->answers.asked.empty()) << fx->answers.lines().join('\n').toStdString();
    for (const QString& m : log.messages()) EXPECT_FALSE(m.contains("창에만 남아 있던 수정")) << m.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), theirs);
}

// With no workbook and the save dialog cancelled, the editor stays open with its one preview row,
// and the document still has no path. Setting a file answer then lets the next save create that
// workbook and close the editor.
TEST_F(EditorOpenerTest, NoWorkbookAndThePromptCancelledKeepsTheEditor) {
    testing_support::press(testing_support::parts(frame).editor_button);
    QPointer<EditorApp> e = open_editor(*frame);
    ASSERT_TRUE(e);
    classify(e, QStringList{"P1", words(60)}.join('\n'));
    fx->file_answer.clear();  // the save dialog cancelled
    parts(e).classify().save_button->click();
    flush_deletes();
    ASSERT_TRUE(e);
    ASSERT_EQ(fx->boxes.size(), 1u);
    EXPECT_EQ(fx->boxes[0].text, "파일이 선택되지 않았습니다. 파일을 먼저 생성하거나 열어주세요.");
    EXPECT_EQ(parts(e).preview.row_count(), 1);
    EXPECT_TRUE(frame->document().path().isEmpty());

    // the prompt makes a workbook: the passages go into its 대기열
    fx->boxes.clear();
    fx->file_answer = home.path() + "/new.xlsx";
    parts(e).classify().save_button->click();
    flush_deletes();
    EXPECT_TRUE(e.isNull());
    EXPECT_TRUE(fx->boxes.empty());
    auto wb = xlsx::Workbook::open(fx->file_answer, {.read_only = true});
    EXPECT_EQ(wb->sheet(kQueueSheet).text(1, 1), "P1");
}

// The whole screen with the editor over the main window, for a look by eye (set
// TOLVEX_SCREENSHOT_DIR and run under a real display).
TEST_F(EditorOpenerTest, ScreenshotOverTheMainWindow) {
    const QString dir = qEnvironmentVariable("TOLVEX_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TOLVEX_SCREENSHOT_DIR not set";
    window->setWindowTitle("Tolvex v3.1.1");
    window->move(20, 20);
    // The waits give the window system time to move and paint the windows before the grab.
    QTest::qWait(300);
    testing_support::press(testing_support::parts(frame).editor_button);
    EditorApp* e = open_editor(*frame);
    ASSERT_TRUE(e);
    e->on_entry_click();
    parts(e).edit_box->setPlainText("18번\n다음 글의 목적으로 가장 적절한 것은?\nDear Ms. Kim, I am writing to ask about the schedule.");
    QTest::qWait(500);
    // grabWindow(0) captures the whole primary screen, so both the main window and the editor over
    // it land in the image.
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/screen_editor.png");
}
