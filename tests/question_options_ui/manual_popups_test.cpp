// The two marking windows on a real main frame (offscreen) with a fixture workbook: the
// list's statuses, the editor on the workbook passage or the stored text, confirm, restore
// and close, "기본값 복원", a composer row's editor with a fake composer, and 요약's boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/app_state.h"
#include "generation/run_selection.h"
#include "generation/run_state.h"
#include "question_options/manual_mocktest_composer.h"
#include "question_options/manual_placement.h"
#include "question_options/manual_placement_popup.h"
#include "question_options/manual_question_popup.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"

using namespace question_options;

namespace {

// The composer as the option dialogs see it; records what it is asked.
class FakeComposer : public QObject, public ManualMocktestComposer {
public:
    QString mocktest_options_file_path() const override { return "/tmp/manual_mocktest_options.json"; }
    // Counts the destroy notices the editor sends to its composer, so a test can check how often
    // that happened.
    void _handle_option_popup_destroy(QObject*) override { ++destroyed; }
    void update_all_option_button_colors() override { ++recoloured; }
    // Records each status request as "row|key", writing "none" when no row is given, so the whole
    // sequence compares as one list; a request with no row for key "P1 // 빈칸추론_Hard" records
    // "none|P1 // 빈칸추론_Hard".
    void update_current_status_label수동실모(std::optional<int> row, const QString& key) override {
        status_calls << QStringLiteral("%1|%2").arg(row ? QString::number(*row) : QStringLiteral("none"), key);
    }
    QStringList status_calls;
    int destroyed = 0, recoloured = 0;
};

// Runs pending events, then delivers the posted DeferredDelete events explicitly, so windows
// closed through deleteLater are destroyed and their QPointer guards read null before the next
// check.
void flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns the first visible top-level widget of type T, or nullptr; editors are found this way
// because a row button's click hands nothing back.
template <typename T>
T* visible_top_level() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// Looks the button up by object name among all descendants; gives nullptr when no child carries
// that name.
QPushButton* button_named(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromUtf8(name)); }

class ManualPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The workbook lives in the temporary home, so every test starts from a freshly written
        // file.
        workbook = QDir(home.path()).filePath("수업.xlsx");
        // Builds the fixture workbook with openpyxl: sheet 대기열 holds id/passage pairs, with id 2
        // stored as a number and a two-line passage for P3, plus an empty 빈칸추론_Normal sheet.
        auto r = testing_support::run_python(
            "import sys, openpyxl\n"
            "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '대기열'\n"
            "ws.append(['P1', 'The first passage.'])\n"
            "ws.append([2, 'The second passage.'])\n"
            "ws.append(['P3', 'Third one.\\nSecond line.'])\n"
            "wb.create_sheet('빈칸추론_Normal')\n"
            "wb.save(sys.argv[1])\n",
            {workbook});
        // A failing script stops SetUp and prints the script's error output.
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        // Message boxes are not shown but appended to boxes as "kind|title|text", which the
        // warning checks compare against.
        fx = std::make_unique<testing_support::MainFrameFixture>(testing_support::MainFrameOptions{
            .box_lines = &boxes, .size = QSize(), .logged_in = false, .show = false});
        window = fx->window.get();
        frame = fx->frame;
        // The edited-text store is reached through a shared accessor, so it is emptied here and in
        // TearDown to keep one test's marks out of the next.
        store().clear();
    }
    void TearDown() override {
        // Guards are collected before any delete: deleting a list also deletes its child editor,
        // whose guard then reads null, so that later delete gets nullptr and does nothing.
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<ManualPlacementPopup*>(w) || dynamic_cast<ManualQuestionPopup문제선택*>(w)) left << w;
        for (const QPointer<QWidget>& w : left) delete w.data();  // an editor goes with its list
        // The main frame goes only after the popups under its window are gone.
        fx.reset();
        store().clear();
    }
    ManualEditedTexts& store() { return manual_edited_texts(); }
    // Ids are given one per line; the level is fixed at "Normal".
    ManualQuestionPopup문제선택* open_list(const QString& ids, const QString& type = "빈칸추론") {
        auto* list = new ManualQuestionPopup문제선택(window, frame, workbook, {}, ids, type, "Normal");
        list->show();
        return list;
    }

    // Declared first so it is destroyed last, after the frame fixture that works inside it.
    testing_support::TempHome home;
    std::unique_ptr<testing_support::MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    QString workbook;
    QStringList boxes;
};

}  // namespace

TEST_F(ManualPopupsTest, ListShowsTheIdsWithTheirStatusAndTheEditorStoresAMarkedPassage) {
    // A marked P3 makes row 3 start as 수동.
    store().set("P3 // 빈칸추론", "Third [[one]].");
    // A key with a level suffix differs from "P1 // 빈칸추론", so row 1 must still read 자동.
    store().set("P1 // 빈칸추론_Hard", "a composer row's mark is another key");
    // The trailing newline adds no row: three ids give three rows.
    QPointer<ManualQuestionPopup문제선택> list = open_list("P1\n2\nP3\n");
    EXPECT_EQ(list->windowTitle(), "수동으로 출제할 문제 선택");
    EXPECT_EQ(list->minimumSize(), QSize(580, 400));
    EXPECT_TRUE(list->isModal());
    ASSERT_EQ(list->row_count(), 3);
    // Rows are counted from 1, so row 2 holds the numeric id.
    EXPECT_EQ(list->row_id(2), "2");
    EXPECT_EQ(list->status_label(1)->text(), "자동");
    EXPECT_EQ(list->status_label(2)->text(), "자동");
    EXPECT_EQ(list->status_label(3)->text(), "수동");
    EXPECT_TRUE(list->status_label(3)->styleSheet().contains("color: red"));
    EXPECT_FALSE(list->status_label(1)->styleSheet().contains("red"));

    // "수동출제" on row 1: the editor on the 대기열 passage
    list->row_button(1)->click();
    QPointer<ManualPlacementPopup> editor = visible_top_level<ManualPlacementPopup>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), list.data());
    EXPECT_EQ(editor->windowTitle(), "수동출제할 지문 수정");
    EXPECT_EQ(editor->minimumSize(), QSize(650, 400));
    // With nothing stored for P1, the editor shows the 대기열 passage for that id.
    EXPECT_EQ(editor->passage_box()->toPlainText(), "The first passage.");
    // Only the 요약 type gets a second box.
    EXPECT_EQ(editor->summary_box(), nullptr);
    EXPECT_EQ(editor->instruction_label()->text(), "빈칸으로 출제할 부분을 [[   ]]로 표시하세요. (대괄호 2개씩)");
    // no marks: the warning, nothing stored, the editor stays
    button_named(editor, "ok_button")->click();
    EXPECT_EQ(boxes, QStringList{"warning|경고|빈칸으로 출제할 부분을 [[  ]]로 표시하세요."});
    EXPECT_FALSE(store().contains("P1 // 빈칸추론"));
    ASSERT_FALSE(editor.isNull());
    // marked: stored under "id // type", the row turns 수동 in red, the editor closes
    editor->passage_box()->setPlainText("  The [[first]] passage.  ");
    button_named(editor, "ok_button")->click();
    flush();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(store().value("P1 // 빈칸추론"), "The [[first]] passage.");
    EXPECT_EQ(list->status_label(1)->text(), "수동");
    EXPECT_TRUE(list->status_label(1)->styleSheet().contains("color: red"));

    // the numeric id: the workbook passage; reopening row 3 shows the stored text
    list->row_button(2)->click();
    editor = visible_top_level<ManualPlacementPopup>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->passage_box()->toPlainText(), "The second passage.");
    // Closing without confirming stores nothing and leaves row 2 as it was.
    editor->close();
    flush();
    list->row_button(3)->click();
    editor = visible_top_level<ManualPlacementPopup>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->passage_box()->toPlainText(), "Third [[one]].");
    // restore then close: the workbook passage back, the key gone, the row 자동
    button_named(editor, "restore_button")->click();
    EXPECT_EQ(editor->passage_box()->toPlainText(), "Third one.\nSecond line.");
    EXPECT_FALSE(store().contains("P3 // 빈칸추론"));
    EXPECT_EQ(list->status_label(3)->text(), "수동");  // refreshed when the editor closes
    button_named(editor, "close_button")->click();
    flush();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(list->status_label(3)->text(), "자동");
    // Restore removes only its own key; the level-suffixed key stays.
    EXPECT_EQ(store().value("P1 // 빈칸추론_Hard"), "a composer row's mark is another key");

    // "확인" closes the list
    list->ok_button()->click();
    flush();
    EXPECT_TRUE(list.isNull());
}

TEST_F(ManualPopupsTest, RestoreAllAsksThenClearsEveryListedPassage) {
    store().set("P1 // 빈칸추론", "x [[y]]");
    store().set("2 // 빈칸추론", "x [[y]]");
    store().set("P1 // 순서", "another type stays");
    auto* list = open_list("P1\n2");
    // The fixture answers the question box with No, so restore_all returns false and every key
    // stays.
    fx->box_answer = false;
    EXPECT_FALSE(list->restore_all());
    EXPECT_EQ(boxes, QStringList{"question|주의|수동으로 수정한 지문을 모두 원래 지문으로 복원하시겠습니까?"});
    EXPECT_TRUE(store().contains("P1 // 빈칸추론"));
    fx->box_answer = true;
    // Answered Yes, only the keys of the listed ids under this type go; "P1 // 순서" has another
    // type and stays.
    list->restore_button()->click();
    EXPECT_FALSE(store().contains("P1 // 빈칸추론"));
    EXPECT_FALSE(store().contains("2 // 빈칸추론"));
    EXPECT_TRUE(store().contains("P1 // 순서"));
    EXPECT_EQ(list->status_label(1)->text(), "자동");
    EXPECT_EQ(list->status_label(2)->text(), "자동");
    EXPECT_TRUE(list->isVisible());
    // Escape closes the window
    QPointer<ManualQuestionPopup문제선택> guard(list);
    QTest::keyClick(list, Qt::Key_Escape);
    flush();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ManualPopupsTest, AnEmptyIdListShowsOneEmptyRowWhoseEditorOpensEmpty) {
    // An empty id text still gives one row, with an empty id and status 자동.
    auto* list = open_list("");
    ASSERT_EQ(list->row_count(), 1);
    EXPECT_EQ(list->row_id(1), "");
    EXPECT_EQ(list->status_label(1)->text(), "자동");
    // open_editor returns the editor directly instead of through a click.
    ManualPlacementPopup* editor = list->open_editor(1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->passage_box()->toPlainText(), "");
    // 영작1 and 영작2 need no marks: an empty-id row of 영작1 stores too
    auto* list2 = open_list("P1", "영작1");
    // For 영작1, confirm accepts the unmarked workbook passage and stores it unchanged.
    ManualPlacementPopup* e2 = list2->open_editor(1);
    ASSERT_TRUE(e2->confirm());
    EXPECT_EQ(store().value("P1 // 영작1"), "The first passage.");
    EXPECT_EQ(list2->status_label(1)->text(), "수동");
}

TEST_F(ManualPopupsTest, AComposerRowsEditorStoresUnderTheLevelKeyAndRefreshesTheComposer) {
    FakeComposer composer;
    store().set("P1 // 빈칸추론", "the list window's mark");
    // Built directly as a composer row: row 4, id P1, level Hard, a save callback bound to the
    // fake and the main frame's store; its key joins id, type and level.
    auto* editor = new ManualPlacementPopup(window, {}, workbook, 4, "P1", "빈칸추론", "Hard",
                                            mocktest_save_callback(&composer), &frame->run().manual_edited_texts(),
                                            "실모", &composer);
    editor->show();
    EXPECT_EQ(editor->key(), "P1 // 빈칸추론_Hard");
    // The text stored under "P1 // 빈칸추론" is not shown because the key differs.
    EXPECT_EQ(editor->passage_box()->toPlainText(), "The first passage.");  // not the list window's text
    editor->passage_box()->setPlainText("The [[first]] passage.");
    // modifier+Return in the passage box confirms
    QPointer<ManualPlacementPopup> guard(editor);
    // Ctrl+Return inside the passage box confirms and closes the editor.
    QTest::keyClick(editor->passage_box(), Qt::Key_Return, Qt::ControlModifier);
    flush();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(store().value("P1 // 빈칸추론_Hard"), "The [[first]] passage.");
    EXPECT_EQ(store().value("P1 // 빈칸추론"), "the list window's mark");
    // The composer hears one status request for the stored key, with no row.
    EXPECT_EQ(composer.status_calls, QStringList{"none|P1 // 빈칸추론_Hard"});

    // reopened: the stored text; restore and Escape: key gone, the composer refreshed again
    editor = new ManualPlacementPopup(window, {}, workbook, 4, "P1", "빈칸추론", "Hard",
                                      mocktest_save_callback(&composer), nullptr, "실모", &composer);
    editor->show();
    EXPECT_EQ(editor->passage_box()->toPlainText(), "The [[first]] passage.");
    editor->restore();
    guard = editor;
    QTest::keyClick(editor, Qt::Key_Escape);
    flush();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(store().contains("P1 // 빈칸추론_Hard"));
    // Restore plus Escape brings the second status request.
    EXPECT_EQ(composer.status_calls.size(), 2);
    // composer_of gives back the composer for an object that implements it and nullptr for a plain
    // QObject.
    EXPECT_EQ(composer_of(&composer), &composer);
    QObject plain;
    EXPECT_EQ(composer_of(&plain), nullptr);
}

TEST_F(ManualPopupsTest, SummaryEditorSplitsComposesAndRefusesThePlaceholder) {
    auto* list = open_list("P3", "요약");
    ManualPlacementPopup* editor = list->open_editor(1);
    ASSERT_NE(editor->summary_box(), nullptr);
    // For 요약 the passage box is read-only; only the summary box below it is edited.
    EXPECT_TRUE(editor->passage_box()->isReadOnly());
    EXPECT_EQ(editor->passage_box()->toPlainText(), "Third one.\nSecond line.");
    EXPECT_TRUE(editor->summary_shows_placeholder());
    EXPECT_TRUE(editor->summary_box()->styleSheet().contains("grey"));
    // the placeholder left in the box fails the check
    EXPECT_FALSE(editor->confirm());
    EXPECT_EQ(boxes.value(0), "warning|경고|아래 창에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[  ]]로 표시하세요.");
    // focus empties the placeholder; leaving it empty brings it back
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    // Focus in clears the placeholder and drops the grey style; focus out with the box still empty
    // puts the placeholder back.
    QApplication::sendEvent(editor->summary_box(), &in);
    EXPECT_EQ(editor->summary_box()->toPlainText(), "");
    EXPECT_FALSE(editor->summary_box()->styleSheet().contains("grey"));
    QApplication::sendEvent(editor->summary_box(), &out);
    EXPECT_TRUE(editor->summary_shows_placeholder());
    // Spaces around the summary are trimmed; the stored text is the passage, a blank line, then
    // the summary.
    editor->summary_box()->setPlainText("  It [[is]] a [[test]].  ");
    ASSERT_TRUE(editor->confirm());
    EXPECT_EQ(store().value("P3 // 요약"), "Third one.\nSecond line.\n\nIt [[is]] a [[test]].");
    // reopened: split into the two boxes
    editor = list->open_editor(1);
    EXPECT_EQ(editor->passage_box()->toPlainText(), "Third one.\nSecond line.");
    EXPECT_EQ(editor->summary_box()->toPlainText(), "It [[is]] a [[test]].");
    EXPECT_FALSE(editor->summary_shows_placeholder());
    // restore: the passage again and the placeholder
    editor->restore();
    EXPECT_TRUE(editor->summary_shows_placeholder());
    EXPECT_FALSE(store().contains("P3 // 요약"));
    editor->close();
    // a stored text with three "[[" reopens whole, with the placeholder below
    store().set("P3 // 요약", "A [[marked]] passage.\n\nIt [[is]] a [[test]].");
    editor = list->open_editor(1);
    EXPECT_EQ(editor->passage_box()->toPlainText(), "A [[marked]] passage.\n\nIt [[is]] a [[test]].");
    EXPECT_TRUE(editor->summary_shows_placeholder());
}
