// The table editing roads through the real main frame: the keys reach their operations
// (undo and redo on the window, the sheet steps once per press, Backspace with the 대기열
// warning, Shift+Down, the row shortcuts), the row menu's mock-exam entries, and every
// editing road refused while a run is busy with the file left as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "workbook/daegiyeol_delete_warning_dialog.h"
#include "shell/main_frame.h"
#include "shell/main_table_host_frame.h"
#include "workbook/table_editing.h"
#include "core/ui_theme.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/frame_parts.h"

namespace {

using Box = testing_support::RecordedBox;

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TableEditWindow : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<testing_support::MainFrameFixture>(testing_support::MainFrameOptions{
            .size = QSize(), .logged_in = false, .menu_bar = true, .show = false});
        window = fx->window.get();
        frame = fx->frame;
        path = QDir(home.path()).filePath("project.xlsx");
        auto wb = xlsx::Workbook::create("대기열");
        for (int r = 1; r <= 3; ++r) {
            wb->sheet("대기열").set_text(r, 1, QStringLiteral("%1").arg(r));
            wb->sheet("대기열").set_text(r, 2, QStringLiteral("passage %1").arg(r));
        }
        wb->append_sheet("빈칸추론_Normal").set_text(1, 1, "b-1");
        wb->append_sheet("실전모의고사 1회").set_text(1, 1, "m-1");
        wb->save_as(path);
        frame->load_file(path);
        fx->boxes.clear();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, testing_support::kPatienceMs));
        testing_support::parts(frame).treeview->setFocus();
    }
    void TearDown() override { fx.reset(); }
    QString id(int row) const { return testing_support::parts(frame).treeview->topLevelItem(row)->text(0); }
    void select(std::vector<int> rows) { frame->select_rows(rows, rows.empty() ? -1 : rows.front()); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(testing_support::parts(frame).treeview, static_cast<Qt::Key>(k), mods);
    }
    static QStringList entries(QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    testing_support::TempHome home;
    std::unique_ptr<testing_support::MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    QString path;
};

}  // namespace

// The editing keys work through the real window. Copy row 0 and paste on row 2, undo it, then redo
// with focus elsewhere. Shift+Down extends the selection, and the Control+Shift arrows step or
// jump between sheets.
TEST_F(TableEditWindow, KeysReachTheirOperations) {
    ASSERT_EQ(id(0), "1");
    // the row shortcuts on the table, then undo and redo from anywhere in the window
    select({0});
    key(Qt::Key_C, Qt::ControlModifier);
    select({2});
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(id(2), "1");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(id(2), "3");
    // Focus moves to the sheet selector so redo is shown to reach its operation from outside the
    // table.
    testing_support::parts(frame).sheet_selector->setFocus();
    QTest::keyClick(testing_support::parts(frame).sheet_selector, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(id(2), "1");
    // None of the steps above may raise a message box.
    EXPECT_TRUE(fx->boxes.empty());

    // Shift+Down extends the selection by one row
    testing_support::parts(frame).treeview->setFocus();
    // From a single row 0, Shift+Down must give exactly rows 0 and 1.
    select({0});
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(frame->selected_rows(), (std::vector<int>{0, 1}));

    // Control+Shift steps once per press, wrapping; with Alt the first and the last sheet
    key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    // One Control+Shift+Down press moves from the queue sheet to the next sheet only, whose first
    // id is b-1.
    EXPECT_EQ(frame->document().get_sheetname(), "빈칸추론_Normal");
    EXPECT_EQ(id(0), "b-1");
    // Adding Alt jumps from the second sheet straight to the last one.
    key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(frame->document().get_sheetname(), "실전모의고사 1회");
    // One step forward from the last sheet wraps to the first.
    key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");
    // Left steps backward, so from the first sheet it wraps to the last.
    key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame->document().get_sheetname(), "실전모의고사 1회");
    // Alt with Up jumps to the first sheet, and the queue rows are shown again.
    key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");
    EXPECT_EQ(id(0), "1");
}

TEST_F(TableEditWindow, BackspaceOnTheQueueAsksAndRemembersDontShowAgain) {
    // 취소 keeps the rows
    select({0});
    // The warning is modal, so the key click below blocks inside its event loop. This timer fires
    // inside that loop and presses cancel. If no warning dialog is active, the lambda does
    // nothing.
    QTimer::singleShot(50, [] {
        if (auto* w = qobject_cast<WarningWindowDialog*>(QApplication::activeModalWidget()))
            w->findChild<QPushButton*>("cancelButton")->click();
    });
    key(Qt::Key_Backspace);
    // After cancel, row 0 still reads "1".
    EXPECT_EQ(id(0), "1");
    // 삭제 with the box ticked deletes, and the next delete asks no more
    bool asked = false;
    // The second dialog gets its don't-show-again box ticked and is confirmed. The flag asked
    // proves that Delete opened the dialog as well.
    QTimer::singleShot(50, [&] {
        if (auto* w = qobject_cast<WarningWindowDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            w->dont_show_again()->setChecked(true);
            w->findChild<QPushButton*>("okButton")->click();
        }
    });
    key(Qt::Key_Delete);
    // If the timer found no dialog, asked stays false, and this fails even if a row was removed.
    EXPECT_TRUE(asked);
    EXPECT_EQ(id(0), "2");
    // The ticked box is reported back through table_editing, so later deletes on the queue sheet
    // skip the dialog.
    EXPECT_TRUE(table_editing::dont_show_queue_delete_warning());
    select({0});
    key(Qt::Key_Backspace);  // no window: a modal one would block here
    // Row "2" was deleted with no dialog and no box, leaving "3" first.
    EXPECT_EQ(id(0), "3");
    EXPECT_TRUE(fx->boxes.empty());
}

TEST_F(TableEditWindow, RowMenuOffersTheMockExamEntriesOnlyOnMockExamSheets) {
    // Centre of the first row. Every right click uses it, so the menu opened is the row menu.
    const QPoint on_row = testing_support::parts(frame).treeview->visualItemRect(testing_support::parts(frame).treeview->topLevelItem(0)).center();
    testing_support::parts(frame).right_click(on_row);
    // Only the menu's action list is read, so the menu is hidden again before the checks.
    testing_support::parts(frame).context_menu->hide();
    EXPECT_FALSE(entries(testing_support::parts(frame).context_menu).contains("유형별 정렬"));
    // In this workbook the last sheet is "실전모의고사 1회".
    testing_support::parts(frame).table().select_sheet(table_editing::SheetStep::Last);
    testing_support::parts(frame).right_click(on_row);
    testing_support::parts(frame).context_menu->hide();
    const QStringList mock = entries(testing_support::parts(frame).context_menu);
    // The three entries must stand together in this order, right from 내림차순 정렬.
    EXPECT_EQ(mock.mid(mock.indexOf("내림차순 정렬"), 3),
              (QStringList{"내림차순 정렬", "유형별 정렬", "유형별 정렬 세팅"}));
    // Back on the queue sheet both mock-exam entries must be gone. Counting them proves no copy is
    // left behind.
    testing_support::parts(frame).table().select_sheet(table_editing::SheetStep::First);
    testing_support::parts(frame).right_click(on_row);
    testing_support::parts(frame).context_menu->hide();
    EXPECT_EQ(entries(testing_support::parts(frame).context_menu).count("유형별 정렬"), 0);
    EXPECT_EQ(entries(testing_support::parts(frame).context_menu).count("유형별 정렬 세팅"), 0);
}

TEST_F(TableEditWindow, EveryEditIsRefusedWhileARunIsBusyAndViewingStaysAllowed) {
    // Rows 0 and 1 are copied first, so paste has rows to insert and its refusal can only come
    // from the busy run.
    select({0, 1});
    testing_support::parts(frame).table().copy_row();
    testing_support::parts(frame).treeview->header()->sectionClicked(1);  // remembers 지문 for Backspace without rows
    select({0});
    // Saved bytes before any attempt; the end of the test compares against them.
    const QByteArray before = file_bytes(path);
    // While this shared flag is set, every editing road below must refuse.
    state::processing_flag = true;
    // Each road is a label, used in failure messages, and the action to try.
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"move up", [&] { testing_support::parts(frame).table().move_row_up(); }},
        {"move down", [&] { testing_support::parts(frame).table().move_row_down(); }},
        {"insert above", [&] { testing_support::parts(frame).table().insert_row_above(); }},
        {"insert below", [&] { testing_support::parts(frame).table().insert_row_below(); }},
        {"delete", [&] { testing_support::parts(frame).table().delete_row(); }},
        {"cut", [&] { testing_support::parts(frame).table().cut_row(); }},
        {"paste", [&] { testing_support::parts(frame).table().paste_row(); }},
        {"sort ascending", [&] { testing_support::parts(frame).table().sort_ascend(); }},
        {"sort descending", [&] { testing_support::parts(frame).table().sort_descend(); }},
        {"undo", [&] { testing_support::parts(frame).table().undo(); }},
        {"Backspace on rows", [&] { key(Qt::Key_Backspace); }},
        {"Backspace clears a column", [&] { testing_support::parts(frame).treeview->clearSelection(); key(Qt::Key_Delete); }},
    };
    for (const auto& [name, road] : roads) {
        // Boxes are cleared before each road so exactly one box can be counted for it.
        fx->boxes.clear();
        road();
        // undo with an empty stack says nothing at all
        if (std::string(name) == "undo") continue;
        // Every other road must raise exactly one box, titled "Error", with the busy text.
        ASSERT_EQ(fx->boxes.size(), 1u) << name;
        EXPECT_EQ(fx->boxes[0].title, "Error") << name;
        EXPECT_EQ(fx->boxes[0].text, "출제중엔 내용을 수정할 수 없습니다.") << name;
        // Row 0 is selected again after each road, because a road can change the selection (the
        // last one clears it).
        select({0});
    }
    // Find-replace and number editing are driven through their confirm handlers on the table host,
    // not through their dialogs.
    MainTableHost& host = MainTableHost::of(*frame);
    // Each handler is tried with the flag field false and then true. Both variants must refuse
    // with the busy text.
    for (bool all : {false, true}) {
        fx->boxes.clear();
        table_editing::on_find_replace_confirm(host, {"1", "X", "전체", all, true});
        ASSERT_EQ(fx->boxes.size(), 1u);
        EXPECT_EQ(fx->boxes[0].text, "출제중엔 내용을 수정할 수 없습니다.");
        fx->boxes.clear();
        table_editing::on_number_edit_confirm(host, {"2024-", true, all});
        ASSERT_EQ(fx->boxes.size(), 1u);
        EXPECT_EQ(fx->boxes[0].text, "출제중엔 내용을 수정할 수 없습니다.");
    }
    // viewing another sheet stays allowed
    testing_support::parts(frame).table().select_sheet(table_editing::SheetStep::Next);
    // Switching sheets is not an edit, so it still works while busy.
    EXPECT_EQ(frame->document().get_sheetname(), "빈칸추론_Normal");
    state::processing_flag = false;
    // None of the refused roads wrote to the file.
    EXPECT_EQ(file_bytes(path), before);
    testing_support::parts(frame).table().select_sheet(table_editing::SheetStep::First);
    // Back on the queue sheet, rows still read 1 and 2 in order, so the shown table is unchanged
    // too.
    EXPECT_EQ(id(0), "1");
    EXPECT_EQ(id(1), "2");
}

TEST(TableEditWarningLook, TextBoxFollowsTheAppearance) {
    testing_support::TempHome home;
    // One dialog is built per mode. Its text box style must carry that mode's fg and text colours,
    // at 14 points.
    for (const char* mode : {"Light", "Dark"}) {
        ui_theme::set_appearance_mode(mode);
        WarningWindowDialog w(nullptr, table_editing::queue_delete_warning_text(), "삭제");
        const ui_theme::TextWidgetColors c = ui_theme::get_text_widget_colors();
        EXPECT_TRUE(w.text_box()->styleSheet().contains(c.fg_color)) << mode;
        EXPECT_TRUE(w.text_box()->styleSheet().contains(c.text_color)) << mode;
        EXPECT_EQ(w.text_box()->font().pointSize(), 14);
    }
    // The mode goes back to System so later tests do not inherit Dark.
    ui_theme::set_appearance_mode("System");
}

// An edit made in one workbook can no longer be undone after another workbook was opened,
// even when the first one is opened again.
TEST_F(TableEditWindow, OpeningAnotherWorkbookEmptiesTheUndoStacks) {
    select({0});
    // An inserted row puts an edit on the undo stack. A row count of at least 4 shows the insert
    // took effect.
    testing_support::parts(frame).table().insert_row_below();
    ASSERT_EQ(frame->document().table().row_count() >= 4, true);
    const QString other = QDir(home.path()).filePath("other.xlsx");
    {
        auto wb = xlsx::Workbook::create("대기열");
        wb->sheet("대기열").set_text(1, 1, "x");
        wb->save_as(other);
    }
    // Another workbook is loaded and then the first is reloaded. Undo after that must leave the
    // saved file as it is.
    frame->load_file(other);
    frame->load_file(path);
    // The snapshot is taken after the reload, so any write made by undo would show in the
    // comparison.
    const QByteArray before = file_bytes(path);
    testing_support::parts(frame).table().undo();
    EXPECT_EQ(file_bytes(path), before);
}
