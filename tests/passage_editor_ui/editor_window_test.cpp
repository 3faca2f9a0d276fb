// The passage editor window driven offscreen through a fake main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "passage_editor/editor_fakes.h"
#include "passage_editor/advanced_tab_widget.h"
#include "passage_editor/classify_tab_widget.h"
#include "passage_editor/edit_cell_popup.h"
#include "passage_editor/editor_window.h"
#include "passage_editor/tool_options_popup.h"
#include <QRadioButton>
#include <QLineEdit>
#include <QDialog>
#include "passage_editor/placeholder_box_widget.h"
#include "core/app_state.h"
#include "widgets/tooltip_widget.h"
#include "support/test_support.h"
#include "support_ui/desktop_screen.h"
#include "support_ui/editor_parts.h"

using namespace passage_editor;
using editor_test::FakeHost;
using editor_test::words;
using testing_support::parts;

// Lets gtest print QString values in failed comparisons as quoted UTF-8 text instead of raw bytes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Each test builds one Fixture: a shown 1200 by 800 frame standing for the main window, a FakeHost
// that records what the editor asks of it, and the editor made on that host. The editor is held
// through a QPointer because it deletes itself when it closes, and the tests check that the
// pointer has gone null.
struct Fixture {
    QWidget frame;
    FakeHost host;
    QPointer<EditorApp> editor;
    Fixture() {
        frame.resize(1200, 800);
        frame.show();
        // The frame is set on the host before the editor is built, since the editor takes it as
        // its parent (the first test checks parentWidget against it).
        host.frame = &frame;
        editor = new EditorApp(host);
        editor->show();
        editor->activateWindow();
        // The key-press tests send keys to the editor's widgets, so the window must be active
        // first; as an EXPECT, a timeout fails the test but the fixture still finishes building.
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor, testing_support::kPatienceMs));
    }
    ~Fixture() {
        // Cell popups are top-level windows of their own, so they are found among all top-level
        // widgets and deleted before the editor; deleting through data() does nothing when the
        // editor already closed itself and the pointer is null.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<EditCellPopup*>(w)) delete w;
        delete editor.data();
    }
    void classify(const QString& text) {
        // The run reads the edit box as it is now, with whatever classify mode and options are set
        // on the tab.
        parts(editor).edit_box->setPlainText(text);
        parts(editor).classify().run_button->click();
    }
    QStringList ids() const {
        // Column 0 of each top-level row in table order; a blank inserted row gives "".
        QStringList out;
        for (int i = 0; i < parts(editor).tree_view->topLevelItemCount(); ++i) out << parts(editor).tree_view->topLevelItem(i)->text(0);
        return out;
    }
    // "P1" … "Pn", each over 60 words
    void fill(int n) {
        // For n = 2 the text is "P1", sixty words, "P2", sixty words, one per line; sixty words
        // keeps each passage clear of the red mark a 30-word passage gets. The ASSERT returns only
        // from this helper, so the calling test goes on even when the count is wrong.
        QStringList l;
        for (int i = 1; i <= n; ++i) l << QStringLiteral("P%1").arg(i) << words(60);
        classify(l.join(u'\n'));
        ASSERT_EQ(parts(editor).preview.row_count(), n);
    }
};

int open_cell_popups() {
    // Only visible popups count, so one closed but not yet deleted is left out.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<EditCellPopup*>(w) && w->isVisible()) ++n;
    return n;
}

// Closed popups and a closed editor are destroyed through deferred deletes; sending those events
// now destroys them without an event loop, so QPointers read null right after.
void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST(EditorWindow, OpensWithItsStartValues) {
    testing_support::DesktopScreen desktop;
    testing_support::TempHome home;
    Fixture f;
    EditorApp& e = *f.editor;
    EXPECT_EQ(e.windowTitle(), "지문 편집기");
    EXPECT_EQ(e.minimumSize(), QSize(1100, 700));
    // Application-modal, so the frame behind takes no input while the editor is open.
    EXPECT_EQ(e.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(e.parentWidget(), &f.frame);
    // The edit box opens holding its placeholder, not empty.
    EXPECT_EQ(parts(e).edit_box->toPlainText(), "Write here.");
    EXPECT_EQ(parts(e).tabs->currentIndex(), 0);
    EXPECT_EQ(parts(e).tabs->tabText(0), "출제용 편집기");
    EXPECT_EQ(parts(e).tabs->tabText(1), "고급 편집기");
    EXPECT_EQ(parts(e).tree_view->headerItem()->text(0), "지문번호");
    EXPECT_EQ(parts(e).tree_view->topLevelItemCount(), 0);
    // the menu bar "편집"
    ASSERT_EQ(parts(e).menu_bar->actions().size(), 1);
    EXPECT_EQ(parts(e).menu_bar->actions()[0]->text(), "편집");
    QStringList entries;
    for (QAction* a : parts(e).window_edit_menu->actions()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{"실행취소(Ctrl+z)", "재실행(Ctrl+Shift+z)"}));
    // classification options
    const ClassifyOptions o = parts(e).classify_tab->options();
    // Classify tab start values: mode 1, chunk limit 150, title rule 1 with limit 10, all three
    // sentence-ending checks on, and the placeholders in the prefix and Korean exception boxes.
    EXPECT_EQ(o.mode, 1);
    EXPECT_EQ(o.chunk_limit_text, "150");
    EXPECT_EQ(o.title_rule, 1);
    EXPECT_EQ(o.title_limit_text, "10");
    EXPECT_TRUE(o.not_ending_period && o.not_ending_exclaim && o.not_ending_question);
    EXPECT_EQ(o.title_prefix_text, kTitlePrefixPlaceholder);
    EXPECT_FALSE(parts(e).classify().지문번호수동지정_entry->isEnabled());
    EXPECT_EQ(o.korean_exception_text, kKoreanExceptionPlaceholder);
    EXPECT_FALSE(o.drop_korean);
    EXPECT_TRUE(o.extra_drop_text.isEmpty());
    // Choosing the manual title rule swaps which inputs are live: its entry turns on while
    // checkbox_1 and the rule entry turn off.
    parts(e).classify().manual_rule->click();
    EXPECT_TRUE(parts(e).classify().지문번호수동지정_entry->isEnabled());
    EXPECT_FALSE(parts(e).classify().checkbox_1->isEnabled());
    EXPECT_FALSE(parts(e).classify().지문번호규칙_entry->isEnabled());
    // advanced tab: every deleter box off, no transform, placeholders in the boxes
    const auto a = parts(e).advanced();
    // Each box's text is streamed on failure so the failing one can be told apart.
    for (QCheckBox* c : {a.check01, a.check02, a.check02_1, a.check03, a.check04, a.check05, a.check06, a.check07,
                         a.check08})
        EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
    EXPECT_EQ(a.tab.transform(), 0);
    EXPECT_EQ(a.check06_textbox->toPlainText(), "여러 항목은 엔터로 구분");
    EXPECT_EQ(a.delete_exception_textbox->toPlainText(), "이 문자로 시작시 삭제 예외\n(여러 항목은 엔터로 구분)");
    // Placeholder text in the advanced boxes is shown grey through the style sheet.
    EXPECT_TRUE(a.check06_textbox->styleSheet().contains("color: grey"));
    QStringList radios;
    for (QAbstractButton* b : a.편집기_radio_var->buttons()) radios << b->text();
    EXPECT_EQ(radios, (QStringList{"문장 쪼개기", "문장 합치기", "정답 채우기", "스크램블", "한영교차", "단어 뜻 분리", "찾아 바꾸기"}));
    // Eight option buttons, one for each popup index 0 to 7 that open_options_popup takes below.
    EXPECT_EQ(a.option_buttons.size(), 8u);
    // the popup settings start fresh
    EXPECT_EQ(parts(e).popup_settings.remembered_number, 10);
    EXPECT_EQ(parts(e).popup_settings.whatnumber_state, 2);
    EXPECT_EQ(parts(e).popup_settings.checkbox_states[0], 1);
    EXPECT_EQ(parts(e).popup_settings.checkbox_states[1], 0);
}

TEST(EditorWindow, ClassifiesMarksAndRefusesAPlaceholder) {
    testing_support::TempHome home;
    Fixture f;
    // Unit 2 gets 30 words against 60 and 55 for the others, so only its row should be marked.
    f.classify(QStringList{"Unit 1", words(60), "Unit 2", words(30), "Unit 3", words(55)}.join('\n'));
    EXPECT_EQ(f.ids(), (QStringList{"Unit 1", "Unit 2", "Unit 3"}));
    QTreeWidget* t = parts(f.editor).tree_view;
    // The short passage's text column turns red; backgrounds alternate, #F5F5F5 on even rows and
    // #FAFAFA on odd, and UserRole + 1 carries both parity and error as "oddrow error".
    EXPECT_EQ(t->topLevelItem(1)->foreground(1).color(), QColor("red"));
    EXPECT_NE(t->topLevelItem(0)->foreground(1).color(), QColor("red"));
    EXPECT_EQ(t->topLevelItem(0)->background(0).color(), QColor("#F5F5F5"));
    EXPECT_EQ(t->topLevelItem(1)->background(0).color(), QColor("#FAFAFA"));
    EXPECT_EQ(t->topLevelItem(1)->data(0, Qt::UserRole + 1).toString(), "oddrow error");

    // the placeholder alone: the box, and the preview as it was
    parts(f.editor).edit_box->setPlainText(kEditPlaceholder);
    // The placeholder alone is refused in every classify mode.
    for (int m : {1, 2, 3}) {
        // Cleared each round so the size check counts only this mode's box.
        f.host.boxes.clear();
        parts(f.editor).classify().mode_buttons[m - 1]->click();
        parts(f.editor).classify().run_button->click();
        ASSERT_EQ(f.host.boxes.size(), 1u);
        EXPECT_EQ(f.host.boxes[0].kind, "info");
        EXPECT_EQ(f.host.boxes[0].title, "포맷 오류");
        // Mode 1 reports kNoTitleError, modes 2 and 3 kFirstTitleError; the rows from the earlier
        // run stay, so a refused run leaves the preview as it was.
        EXPECT_EQ(f.host.boxes[0].text, m == 1 ? kNoTitleError : kFirstTitleError);
        EXPECT_EQ(f.ids(), (QStringList{"Unit 1", "Unit 2", "Unit 3"}));
    }
}

TEST(EditorWindow, PreviewEditsAndUndoKeys) {
    testing_support::TempHome home;
    Fixture f;
    f.fill(4);
    EditorApp& e = *f.editor;
    // With rows 1 and 3 selected, one blank row goes in above row 1 only, and P2 to P4 move down
    // by one.
    e.select_rows({1, 3});
    e.insert_row_above();
    EXPECT_EQ(f.ids(), (QStringList{"P1", "", "P2", "P3", "P4"}));
    // the selection stays on the rows chosen before
    EXPECT_EQ(e.selected_rows(), (std::vector<int>{2, 4}));
    // The inserted row at index 1 takes the odd-row colour.
    EXPECT_EQ(parts(e).tree_view->topLevelItem(1)->background(0).color(), QColor("#FAFAFA"));

    // delete all: one blank row; modifier+Z in the table undoes it
    parts(e).tree_view->selectAll();
    e.delete_row();
    EXPECT_EQ(f.ids(), QStringList{""});
    parts(e).tree_view->setFocus();
    QTest::keyClick(parts(e).tree_view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.ids(), (QStringList{"P1", "", "P2", "P3", "P4"}));
    // Ctrl+Shift+Z redoes the delete; the Ctrl+Z after it brings the five rows back for the next
    // step.
    QTest::keyClick(parts(e).tree_view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.ids(), QStringList{""});
    QTest::keyClick(parts(e).tree_view, Qt::Key_Z, Qt::ControlModifier);

    // modifier+Z while typing in the edit box undoes the preview once, beside the box's own
    parts(e).edit_box->setFocus();
    // Typing gives the box an undo history of its own.
    QTest::keyClicks(parts(e).edit_box, "abc");
    const size_t depth = parts(e).undo_manager1.undo_depth();
    QTest::keyClick(parts(e).edit_box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(parts(e).undo_manager1.undo_depth(), depth - 1);
    // From P1, blank, P2, P3, P4 the one preview undo goes back to the four rows before the
    // insert.
    EXPECT_EQ(f.ids(), (QStringList{"P1", "P2", "P3", "P4"}));
}

TEST(EditorWindow, EditCellPopupGuardAndMarks) {
    testing_support::TempHome home;
    Fixture f;
    f.fill(2);
    EditorApp& e = *f.editor;
    e.select_rows({0});
    // edit_cell takes a column and a click time; the second call, a tenth of a second later, is
    // ignored, so only one popup opens.
    e.edit_cell(1, 1000.0);
    e.edit_cell(1, 1000.1);  // the third click of a fast triple click
    ASSERT_EQ(open_cell_popups(), 1);
    EditCellPopup* popup = parts(e).cell_popup;
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->windowTitle(), "Edit Cell");
    // Column 1 opens the passage text of the selected row.
    EXPECT_EQ(popup->text_box()->toPlainText(), words(60));
    EXPECT_EQ(popup->save_button()->text(), "Save");
    EXPECT_EQ(popup->cancel_button()->text(), "Cancel");
    // unchanged: no snapshot
    popup->save_button()->click();
    flush_deletes();
    EXPECT_EQ(parts(e).undo_manager1.undo_depth(), 0u);
    // down to 30 words with modifier+Return: red at once
    e.edit_cell(1, 1001.0);
    ASSERT_TRUE(parts(e).cell_popup);
    parts(e).cell_popup->text_box()->setPlainText(words(30));
    QTest::keyClick(parts(e).cell_popup->text_box(), Qt::Key_Return, Qt::ControlModifier);
    flush_deletes();
    EXPECT_EQ(parts(e).preview.at(0).text, words(30));
    EXPECT_EQ(parts(e).tree_view->topLevelItem(0)->foreground(0).color(), QColor("red"));
    // The changed text pushed exactly one undo snapshot.
    EXPECT_EQ(parts(e).undo_manager1.undo_depth(), 1u);
    // Escape cancels
    e.edit_cell(0, 1002.0);
    ASSERT_TRUE(parts(e).cell_popup);
    parts(e).cell_popup->text_box()->setPlainText("changed");
    QTest::keyClick(parts(e).cell_popup->text_box(), Qt::Key_Escape);
    flush_deletes();
    EXPECT_EQ(parts(e).preview.at(0).id, "P1");
    // nothing selected: nothing opens
    parts(e).tree_view->clearSelection();
    e.edit_cell(0, 1003.0);
    EXPECT_EQ(open_cell_popups(), 0);
}

TEST(EditorWindow, HoverShowsTheWholeCell) {
    testing_support::TempHome home;
    Fixture f;
    // P1 gets 600 words, far more than its cell can show.
    f.classify(QStringList{"P1", words(600), "P2"}.join('\n') + "\n" + words(60));
    EditorApp& e = *f.editor;
    const QRect r = parts(e).tree_view->visualItemRect(parts(e).tree_view->topLevelItem(0));
    // Five pixels into column 1 on row 0 lies inside the passage text cell.
    const QPoint text_cell(parts(e).tree_view->columnViewportPosition(1) + 5, r.center().y());
    // The second point is the pointer's position on the screen, from which the tooltip is placed.
    e.on_treeview_motion(text_cell, QPoint(300, 300));
    ASSERT_TRUE(parts(e).tooltip->is_shown());
    EXPECT_EQ(parts(e).tooltip->window()->text(), words(600));
    // too tall to open 20 pixels below the pointer: moved up, it stands within the screen
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(parts(e).tooltip->window()->geometry()));
    // The tooltip's width is kept at 660 pixels or less.
    EXPECT_LE(parts(e).tooltip->window()->width(), 660);
    // Leaving the table hides the tooltip.
    e.on_treeview_leave();
    EXPECT_FALSE(parts(e).tooltip->is_shown());
    // an empty cell shows nothing
    e.select_rows({0});
    e.insert_row_above();
    // After the insert row 0 is blank; five pixels in is its empty id cell, so no tooltip shows.
    e.on_treeview_motion(QPoint(5, r.center().y()), QPoint(300, 300));
    EXPECT_FALSE(parts(e).tooltip->is_shown());
}

TEST(EditorWindow, KeysSaveAndClose) {
    testing_support::TempHome home;
    Fixture f;
    EditorApp& e = *f.editor;
    // modifier+Return from the edit box: the save (here: an empty preview)
    parts(e).edit_box->setFocus();
    QTest::keyClick(parts(e).edit_box, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_EQ(f.host.boxes[0].text, "'대기열 미리보기'가 비어 있습니다.");
    // The key ran the save and inserted no newline into the box.
    EXPECT_FALSE(parts(e).edit_box->toPlainText().contains('\n'));
    // no workbook and the prompt cancelled: the editor stays with its preview
    f.fill(1);
    f.host.boxes.clear();
    // With file_saved false the host has no workbook to save into.
    f.host.file_saved = false;
    parts(e).classify().save_button->click();
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_EQ(f.host.boxes[0].text, "파일이 선택되지 않았습니다. 파일을 먼저 생성하거나 열어주세요.");
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(f.ids(), QStringList{"P1"});
    // The host's slot stays untouched while the editor remains open.
    EXPECT_EQ(f.host.slot_cleared, 0);
    // Escape closes without a question and switches the main window's help back on
    QTest::keyClick(parts(e).edit_box, Qt::Key_Escape);
    flush_deletes();
    // After the deferred delete the editor is gone, the host's slot has been cleared once and
    // rebinds counted once.
    EXPECT_TRUE(f.editor.isNull());
    EXPECT_EQ(f.host.slot_cleared, 1);
    EXPECT_EQ(f.host.rebinds, 1);
}

TEST(EditorWindow, ASuccessfulSaveCloses) {
    testing_support::TempHome home;
    Fixture f;
    const QString path = home.path() + "/book.xlsx";
    // A real workbook with the queue sheet, so the save has somewhere to write.
    auto wb = xlsx::Workbook::create(kQueueSheet);
    wb->save_as(path);
    f.host.path_at_opening = path;
    // built again so it takes the path at opening
    delete f.editor.data();
    f.editor = new EditorApp(f.host);
    f.editor->show();
    f.fill(2);
    // A save that succeeds closes the editor, puts the path first in the host's recent list and
    // clears the host's slot.
    parts(f.editor).classify().save_button->click();
    flush_deletes();
    EXPECT_TRUE(f.editor.isNull());
    EXPECT_EQ(f.host.recent.value(0), path);
    EXPECT_EQ(f.host.slot_cleared, 1);
    auto back = xlsx::Workbook::open(path, {.read_only = true});
    // The second passage is read back from row 2, column 1 of the queue sheet.
    EXPECT_EQ(back->sheet(kQueueSheet).text(2, 1), "P2");
}

TEST(EditorWindow, EditBoxPlaceholderAndContextMenu) {
    testing_support::TempHome home;
    Fixture f;
    EditorApp& e = *f.editor;
    // The placeholder is shown at 25px; real text drops to 12px in black.
    EXPECT_TRUE(parts(e).edit_box->styleSheet().contains("font-size: 25px"));
    // The clipboard text holds a line separator, a form feed and an en dash.
    QApplication::clipboard()->setText(QStringLiteral("a\u2028b\fc – d"));
    e.paste_text();
    EXPECT_EQ(parts(e).edit_box->toPlainText(), "a\nbc - d");
    EXPECT_TRUE(parts(e).edit_box->styleSheet().contains("font-size: 12px"));
    EXPECT_TRUE(parts(e).edit_box->styleSheet().contains("color: black"));
    parts(e).edit_box->selectAll();
    // cut_text moves the selection to the clipboard, and undo_text puts it back.
    e.cut_text();
    EXPECT_EQ(QApplication::clipboard()->text(), "a\nbc - d");
    EXPECT_TRUE(parts(e).edit_box->toPlainText().isEmpty());
    e.undo_text();
    EXPECT_EQ(parts(e).edit_box->toPlainText(), "a\nbc - d");
    QStringList entries;
    // Separators are written as "-" so the whole menu layout compares as one list.
    for (QAction* a : parts(e).edit_box_menu->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, (QStringList{"복사", "붙여넣기", "잘라내기", "-", "실행취소", "재실행"}));
    entries.clear();
    for (QAction* a : parts(e).table_menu->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, (QStringList{"행 삽입(위)", "행 삽입(아래)", "행 삭제", "-", "실행취소", "재실행"}));
    // blank on leaving: the placeholder again
    parts(e).edit_box->clear();
    e.on_entry_focusout();
    EXPECT_EQ(parts(e).edit_box->toPlainText(), "Write here.");
    EXPECT_TRUE(parts(e).edit_box->styleSheet().contains("color: grey"));
}

TEST(EditorWindow, AdvancedTabFindBoxAndInterleave) {
    testing_support::TempHome home;
    Fixture f;
    EditorApp& e = *f.editor;
    const auto a = parts(e).advanced();
    parts(e).tabs->setCurrentIndex(1);
    a.find_textbox->setFocus();
    // Typing into the find box selects the find-and-replace transform; erasing all four letters
    // sets it back to 0.
    QTest::keyClicks(a.find_textbox, "word");
    EXPECT_EQ(a.tab.transform(), kFindReplace);
    for (int i = 0; i < 4; ++i) QTest::keyClick(a.find_textbox, Qt::Key_Backspace);
    EXPECT_EQ(a.tab.transform(), 0);
    QTest::keyClicks(a.find_textbox, "x");
    // The transform is cleared by hand so that the Tab below has to set it again.
    a.tab.set_transform(0);
    // Tab in the find box inserts nothing, selects find-and-replace and moves focus to the replace
    // box.
    QTest::keyClick(a.find_textbox, Qt::Key_Tab);
    EXPECT_EQ(a.tab.transform(), kFindReplace);
    EXPECT_EQ(a.find_textbox->toPlainText(), "x");
    EXPECT_TRUE(a.replace_textbox->hasFocus());

    // "한영교차" twice: two headers, the placeholder gone
    a.edit_checks[kInterleave]->click();
    // A scramble click sits between the two interleave clicks; each interleave click adds
    // "(A)\n\n(B)\n\n", so two give four headers, and the placeholder is replaced by black text.
    a.edit_checks[kScramble]->click();
    a.edit_checks[kInterleave]->click();
    EXPECT_EQ(parts(e).edit_box->toPlainText(), "(A)\n\n(B)\n\n(A)\n\n(B)\n\n");
    EXPECT_TRUE(parts(e).edit_box->styleSheet().contains("color: black"));

    // key releases in the list box turn its check box on and off
    a.check06_textbox->setFocus();
    QTest::keyClicks(a.check06_textbox, "Q");
    EXPECT_TRUE(a.check06->isChecked());
    QTest::keyClick(a.check06_textbox, Qt::Key_Backspace);
    EXPECT_FALSE(a.check06->isChecked());

    // the tools run: the pre-check's message, then a run that one undo takes back
    parts(e).edit_box->setPlainText(QString());
    a.check02->setChecked(false);
    a.delete_run_button->click();
    ASSERT_FALSE(f.host.boxes.empty());
    // The pre-check stops the run and only shows its message.
    EXPECT_EQ(f.host.boxes.back().text, "삭제할 유형을 선택하세요.");
    parts(e).edit_box->setPlainText("A    B\n한글 줄\nkeep");
    a.check01->setChecked(true);
    a.check03->setChecked(true);
    a.delete_run_button->click();
    // With check01 and check03 on, "A    B" becomes "A  B", the Korean line is removed and "keep"
    // stays.
    EXPECT_EQ(parts(e).edit_box->toPlainText(), "A  B\nkeep");
    // One undo restores the whole text, so the delete run is a single undo step.
    parts(e).edit_box->undo();
    EXPECT_EQ(parts(e).edit_box->toPlainText(), "A    B\n한글 줄\nkeep");
    a.tab.set_transform(kFindReplace);
    // The find text is the two characters backslash and n, which the run takes as a line break:
    // each break becomes a space.
    a.find_textbox->setPlainText("\\n");
    a.replace_textbox->setPlainText(" ");
    a.edit_run_button->click();
    EXPECT_EQ(parts(e).edit_box->toPlainText(), "A    B 한글 줄 keep");
}

// The option popups: "확인" remembers and ticks, Escape remembers without ticking (the
// word count entry keeps N unset for "abc"), and the title strings are shared.
TEST(EditorWindow, OptionPopups) {
    testing_support::TempHome home;
    Fixture f;
    EditorApp& e = *f.editor;
    const auto a = parts(e).advanced();
    // Picking the second radio and rejecting still stores 한글옵션_radio_state as 1, but check03 stays
    // unticked.
    auto* korean = static_cast<ToolOptionsPopup*>(e.open_options_popup(0, false));
    korean->findChildren<QRadioButton*>()[1]->setChecked(true);
    korean->reject();
    EXPECT_EQ(parts(e).popup_settings.한글옵션_radio_state, 1);
    EXPECT_FALSE(a.check03->isChecked());
    auto* words_popup = static_cast<ToolOptionsPopup*>(e.open_options_popup(4, false));
    auto* entry = words_popup->findChild<QLineEdit*>("word_count_entry");
    ASSERT_TRUE(entry);
    // The entry opens with remembered_number, 10.
    EXPECT_EQ(entry->text(), "10");
    entry->setText("abc");
    parts(words_popup).ok_button->click();
    // "abc" is no number, so remembered_number ends up 0 and check07 stays off though OK was
    // pressed; the popup opened again shows an empty entry.
    EXPECT_FALSE(parts(e).popup_settings.remembered_number);
    EXPECT_FALSE(a.check07->isChecked());
    auto* words_again = static_cast<ToolOptionsPopup*>(e.open_options_popup(4, false));
    EXPECT_EQ(words_again->findChild<QLineEdit*>("word_count_entry")->text(), "");
    words_again->reject();
    auto* lists = static_cast<ToolOptionsPopup*>(e.open_options_popup(5, false));
    // Blank lines are dropped and the others kept as typed, spaces included: "x\n\n y " gives "x"
    // and " y ".
    lists->findChildren<QPlainTextEdit*>()[0]->setPlainText("x\n\n y ");
    parts(lists).ok_button->click();
    EXPECT_EQ(parts(e).popup_settings.unwanted_prefixes, (QStringList{"x", " y "}));
    EXPECT_TRUE(a.check08->isChecked());
    auto* titles = static_cast<ToolOptionsPopup*>(e.open_options_popup(6, false));
    titles->findChild<QPlainTextEdit*>()->setPlainText("Q");
    // Ctrl+Return accepts like OK: the text is stored as 제목인식 and the transform becomes
    // kJoinSentences.
    QTest::keyClick(titles->findChild<QPlainTextEdit*>(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(parts(e).popup_settings.제목인식, "Q");
    EXPECT_EQ(a.tab.transform(), kJoinSentences);
    auto* fill = static_cast<ToolOptionsPopup*>(e.open_options_popup(7, false));
    // Index 7 shows the value stored through index 6; rejecting it leaves the transform as index 6
    // set it.
    EXPECT_EQ(fill->findChild<QPlainTextEdit*>()->toPlainText(), "Q");
    fill->reject();
    EXPECT_EQ(a.tab.transform(), kJoinSentences);
}

TEST(EditorWindow, KeyManagerCopiesChosenRows) {
    testing_support::TempHome home;
    Fixture f;
    f.fill(3);
    EditorApp& e = *f.editor;
    // The table's Ctrl+C and Ctrl+A then go through that key handler here too.
    e.install_copy_manager();  // as on macOS
    e.select_rows({0, 2});
    parts(e).tree_view->setFocus();
    QTest::keyClick(parts(e).tree_view, Qt::Key_C, Qt::ControlModifier);
    // Each selected row gives its id and text, each in double quotes, joined by a tab; rows are
    // joined by newlines with none at the end, and the unselected P2 is left out.
    EXPECT_EQ(QApplication::clipboard()->text(), "\"P1\"\t\"" + words(60) + "\"\n\"P3\"\t\"" + words(60) + "\"");
    // Ctrl+A selects all three rows.
    QTest::keyClick(parts(e).tree_view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(e.selected_rows().size(), 3u);
}

// Pictures of the window for a look by eye (set TOLVEX_SCREENSHOT_DIR and run under a real
// display): both tabs, with a classified preview.
TEST(EditorWindow, Screenshots) {
    const QString dir = qEnvironmentVariable("TOLVEX_SCREENSHOT_DIR");
    // Without the variable the test is skipped, so ordinary runs write no pictures.
    if (dir.isEmpty()) GTEST_SKIP() << "TOLVEX_SCREENSHOT_DIR not set";
    testing_support::TempHome home;
    Fixture f;
    f.frame.setWindowTitle("Tolvex");
    f.classify(QStringList{"1번 Unit 1", words(60), "2번", words(30), "3번", words(120)}.join('\n'));
    parts(f.editor).edit_placeholder->show_typed_look();
    parts(f.editor).edit_box->setPlainText("Unit 1\nThe quick brown fox jumps over the lazy dog. 한글 문장도 보입니다.\n");
    // The short waits let the window lay out and paint before each grab.
    QTest::qWait(200);
    f.editor->grab().save(QDir(dir).filePath("editor_tab1.png"));
    parts(f.editor).tabs->setCurrentIndex(1);
    QTest::qWait(200);
    f.editor->grab().save(QDir(dir).filePath("editor_tab2.png"));
    f.editor->select_rows({0});
    f.editor->edit_cell(1, 5000.0);
    QTest::qWait(200);
    // Grabbed only when a popup opened.
    if (parts(f.editor).cell_popup) parts(f.editor).cell_popup->grab().save(QDir(dir).filePath("edit_cell.png"));
    // Deleting through a null pointer does nothing when no popup opened.
    delete parts(f.editor).cell_popup.data();
    // One picture per option popup, indices 0 to 7; each is rejected before the next opens.
    for (int i = 0; i < 8; ++i) {
        QDialog* p = f.editor->open_options_popup(i, false);
        QTest::qWait(150);
        p->grab().save(QDir(dir).filePath(QStringLiteral("tool_popup_%1.png").arg(i)));
        p->reject();
    }
}
