// Shortcuts by physical key, on widgets under the offscreen platform: the table's row
// shortcuts, the text boxes' cleaned paste, the 대기열 warning window and the find-and-
// replace and passage-id windows.
#include <QApplication>
#include <QButtonGroup>
#include <QPointer>
#include <QTextBrowser>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "workbook/daegiyeol_delete_warning_dialog.h"
#include "workbook/find_replace_window.h"
#include "core/app_state.h"
#include "workbook/passage_id_tool_window.h"
#include "workbook/shortcut_keys_widget.h"
#include "workbook/table_editing.h"
#include "support/test_support.h"

using namespace shortcut_keys;

namespace {

// A key event as the platform would deliver it: the key code the layout produced, the
// modifiers, and the physical key's native code for this platform.
QKeyEvent key_event(int qt_key, Qt::KeyboardModifiers mods, PhysicalKey physical, const QString& text = {}) {
    // Only the codes for the running platform are filled in. On macOS the scan code and virtual
    // key both take the mac value. On Windows the virtual key takes the win value and the scan
    // code is set to 1. Elsewhere only the scan code takes the X11 value.
    quint32 scan = 0, vk = 0;
    const Platform p = current_platform();
    auto code = [&](int mac, int win, int x11) {
        if (p == Platform::MacOS) scan = vk = static_cast<quint32>(mac);
        else if (p == Platform::Windows) vk = static_cast<quint32>(win), scan = 1;
        else scan = static_cast<quint32>(x11);
    };
    // PhysicalKey::Other leaves both native codes at zero, so the event carries only its Qt key
    // code; the native-code test shows the key code then decides.
    switch (physical) {
    case PhysicalKey::A: code(0, 65, 38); break;
    case PhysicalKey::C: code(8, 67, 54); break;
    case PhysicalKey::V: code(9, 86, 55); break;
    case PhysicalKey::X: code(7, 88, 53); break;
    case PhysicalKey::Z: code(6, 90, 52); break;
    case PhysicalKey::Other: break;
    }
    // The native modifiers argument is 0, and the text is what the layout typed, empty for presses
    // sent without it.
    return QKeyEvent(QEvent::KeyPress, qt_key, mods, scan, vk, 0, text);
}

}  // namespace

// Each row pairs a key press with the action expected over the table and over a text box. A
// non-zero symbol is the Latin letter the layout produced; symbol 0 is a layout giving another
// character on that physical key. The two flags, by the rows, are the shortcut modifier and Shift.
// The text box acts only when the symbol is 0, leaving Latin-letter presses to the toolkit. The
// table acts on both, except plain Z, which it leaves to the window.
TEST(ShortcutKeys, TableAndTextActions) {
    struct Case {
        KeyPress key;
        Action table;
        Action text;
    };
    const std::vector<Case> cases = {
        {{PhysicalKey::C, 'c', true, false}, Action::CopyRows, Action::None},
        {{PhysicalKey::C, 0, true, false}, Action::CopyRows, Action::TextCopy},  // Korean ㅊ
        {{PhysicalKey::V, 'v', true, false}, Action::PasteRows, Action::None},   // toolkit pastes unchanged
        {{PhysicalKey::V, 0, true, false}, Action::PasteRows, Action::TextCleanPaste},
        {{PhysicalKey::X, 0, true, false}, Action::CutRows, Action::TextCut},
        {{PhysicalKey::A, 'a', true, false}, Action::SelectAllRows, Action::None},
        {{PhysicalKey::A, 0, true, false}, Action::SelectAllRows, Action::TextSelectAll},
        {{PhysicalKey::Z, 'z', true, false}, Action::None, Action::None},  // the window binding undoes
        {{PhysicalKey::Z, 0, true, false}, Action::Undo, Action::TextUndo},
        {{PhysicalKey::Z, 'z', true, true}, Action::None, Action::None},
        {{PhysicalKey::Z, 0, true, true}, Action::Redo, Action::TextRedo},
        {{PhysicalKey::V, 0, false, false}, Action::None, Action::None},  // no modifier
        {{PhysicalKey::Other, 'q', true, false}, Action::None, Action::None},
    };
    for (const auto& c : cases) {
        // The streamed physical key and symbol name the failing row in the output.
        EXPECT_EQ(table_action(c.key), c.table) << int(c.key.physical) << c.key.symbol;
        EXPECT_EQ(text_action(c.key), c.text) << int(c.key.physical) << c.key.symbol;
    }
}

// physical_key takes the platform, virtual key, scan code and Qt key code. On macOS the native
// code wins even over a Hangul key code, on Windows the virtual key decides whatever the scan
// code, and on X11 the scan code decides and a non-zero virtual key is ignored. Only with both
// native codes zero does the Qt key code count, and an unknown X11 scan code gives Other even with
// Qt::Key_C.
TEST(ShortcutKeys, PhysicalKeyFromNativeCodes) {
    struct Case {
        Platform platform;
        quint32 vk, scan;
        int qt_key;
        PhysicalKey key;
    };
    const std::vector<Case> cases = {
        {Platform::MacOS, 9, 9, 0x3139 /* ㄹ-like symbol */, PhysicalKey::V},
        {Platform::MacOS, 0, 0, Qt::Key_A, PhysicalKey::A},
        {Platform::MacOS, 6, 6, Qt::Key_Z, PhysicalKey::Z},
        {Platform::Windows, 67, 46, 0, PhysicalKey::C},
        {Platform::Windows, 88, 45, 0, PhysicalKey::X},
        {Platform::X11, 0x1000, 55, 0, PhysicalKey::V},
        {Platform::X11, 0, 52, 0, PhysicalKey::Z},
        {Platform::X11, 0, 0, Qt::Key_C, PhysicalKey::C},  // no native codes: the key code
        {Platform::X11, 0, 10, Qt::Key_C, PhysicalKey::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(physical_key(c.platform, c.vk, c.scan, c.qt_key), c.key);
}

// Eight presses reach a filter on the table whose callback records each action and returns true.
// Only six actions come back: Ctrl+Z with the Latin key code is left to the window, the same
// physical Z with a Hangul key code gives undo or, with Shift, redo, and a press without a
// modifier is typing.
TEST(ShortcutKeys, TableFilterRoutesRowShortcutsOnce) {
    QTableWidget table(3, 5);
    std::vector<Action> got;
    ShortcutKeyFilter::install_on_table(&table, [&](Action a) {
        got.push_back(a);
        return true;
    });
    // sendEvent delivers synchronously, so got is complete as soon as the last send returns.
    auto send = [&](QKeyEvent e) { QCoreApplication::sendEvent(&table, &e); };
    send(key_event(Qt::Key_C, Qt::ControlModifier, PhysicalKey::C, "c"));
    send(key_event(Qt::Key_V, Qt::ControlModifier, PhysicalKey::V, "v"));
    send(key_event(Qt::Key_X, Qt::ControlModifier, PhysicalKey::X));
    send(key_event(Qt::Key_A, Qt::ControlModifier, PhysicalKey::A));
    send(key_event(Qt::Key_Z, Qt::ControlModifier, PhysicalKey::Z));                     // window's binding
    send(key_event(0x314B, Qt::ControlModifier, PhysicalKey::Z));                        // ㅋ: by key code
    send(key_event(0x314B, Qt::ControlModifier | Qt::ShiftModifier, PhysicalKey::Z));   // redo
    send(key_event(Qt::Key_C, Qt::NoModifier, PhysicalKey::C, "c"));                     // typing
    EXPECT_EQ(got, (std::vector<Action>{Action::CopyRows, Action::PasteRows, Action::CutRows, Action::SelectAllRows,
                                        Action::Undo, Action::Redo}));
}

// The clipboard holds 1, an en dash and 2. A Ctrl press on the V key that types a Hangul letter
// must paste the text with the dash made plain and write that text back to the clipboard.
TEST(ShortcutKeys, TextFilterPastesCleanedTextWhenTheLayoutGivesAnotherSymbol) {
    QPlainTextEdit box;
    ShortcutKeyFilter::install_on_text(&box);
    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"1\u20132"));
    QKeyEvent korean = key_event(0x314D /* ㅍ */, Qt::ControlModifier, PhysicalKey::V, QString::fromUtf16(u"ㅍ"));
    QCoreApplication::sendEvent(&box, &korean);
    QKeyEvent again = key_event(0x314D, Qt::ControlModifier, PhysicalKey::V, QString::fromUtf16(u"ㅍ"));
    QCoreApplication::sendEvent(&box, &again);  // within 50 ms: ignored
    // The paste lands after sendEvent returns, hence the timed wait. The qWait after it gives an
    // unwanted second paste time to appear, and the box must still hold a single copy.
    QTRY_COMPARE_WITH_TIMEOUT(box.toPlainText(), QString("1-2"), testing_support::kPatienceMs);
    QTest::qWait(100);
    EXPECT_EQ(box.toPlainText(), QString("1-2"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("1-2"));
}

// The notice file is seeded with an unrelated key, so the test can check that storing the choice
// keeps it.
TEST(WarningWindow, RemembersDontShowAgainOnDeleteOnly) {
    testing_support::TempHome home;
    table_editing::save_warning_data(ojson{{"last_notice_shown", "n1"}});
    {
        // Built with the delete label, the dialog shows an unchecked don't-show-again box and a
        // cancel button.
        WarningWindowDialog w(nullptr, table_editing::queue_delete_warning_text(), "삭제");
        ASSERT_NE(w.dont_show_again(), nullptr);
        EXPECT_FALSE(w.dont_show_again()->isChecked());
        EXPECT_EQ(w.windowTitle(), "알림");
        ASSERT_NE(w.findChild<QPushButton*>("cancelButton"), nullptr);
        w.dont_show_again()->setChecked(true);
        QTest::keyClick(&w, Qt::Key_Escape);  // 취소: nothing stored
        EXPECT_EQ(w.result(), WarningWindowDialog::Cancelled);
        EXPECT_FALSE(table_editing::dont_show_queue_delete_warning());
    }
    {
        WarningWindowDialog w(nullptr, table_editing::queue_delete_warning_text(), "삭제");
        w.dont_show_again()->setChecked(true);
        // Only confirming with the box ticked stores the choice, checked after this dialog is
        // destroyed at the end of its block.
        w.findChild<QPushButton*>("okButton")->click();
        EXPECT_EQ(w.result(), WarningWindowDialog::Confirmed);
    }
    EXPECT_TRUE(table_editing::dont_show_queue_delete_warning());
    const ojson data = table_editing::load_warning_data();
    EXPECT_EQ(data.value("last_notice_shown", ""), "n1");  // other keys kept
    // The raw file is read to check how it is written, not just what it holds.
    QFile f(state::notice_data_file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.contains("\n  \"")) << raw.toStdString();  // indentation of 2
    EXPECT_TRUE(raw.contains("dont_show_again_대기열삭제"));     // Korean kept as is

    // Return confirms; without "삭제" there is no 취소; addresses become links
    WarningWindowDialog plain(nullptr, "see https://example.com/a now", "확인", false);
    // Built with another label and a false last argument, the dialog has neither a cancel button
    // nor a don't-show-again box.
    EXPECT_EQ(plain.findChild<QPushButton*>("cancelButton"), nullptr);
    EXPECT_EQ(plain.dont_show_again(), nullptr);
    EXPECT_TRUE(plain.text_box()->toHtml().contains("href=\"https://example.com/a\""));
    QTest::keyClick(&plain, Qt::Key_Return);
    EXPECT_EQ(plain.result(), WarningWindowDialog::Confirmed);

    // the modal road: the caller waits and gets the answer
    QTimer::singleShot(50, [] {
        // The timer is armed before the call because a modal dialog blocks it; the cast finds the
        // dialog as the active modal widget and does nothing when none is open, and the call must
        // return true.
        if (auto* w = qobject_cast<WarningWindowDialog*>(QApplication::activeModalWidget()))
            w->findChild<QPushButton*>("okButton")->click();
    });
    EXPECT_TRUE(confirm_daegiyeol_delete(nullptr));
}

// The find-and-replace window hands its input to its callback on each run and stays open; the
// passage-id window does the same for its number edit.
TEST(ToolWindows, FindReplaceAndPassageIdWindowsHandOverTheirInput) {
    std::optional<table_editing::FindReplaceRequest> got;
    // The window has no parent and is not deleted here; Escape closes it, and the QPointer lets
    // the later check pass whether closing hides or deletes it.
    auto* w = new FindReplaceWindow([&](const table_editing::FindReplaceRequest& r) { got = r; });
    EXPECT_EQ(w->windowTitle(), "찾아 바꾸기");
    EXPECT_EQ(w->size(), QSize(760, 270));
    w->show();
    QTest::keyClicks(w->find_box(), "abc.");
    QTest::keyClick(w->find_box(), Qt::Key_Tab);  // moves on, types no tab
    EXPECT_EQ(w->find_box()->toPlainText(), "abc.");
    QTest::keyClick(w->replace_box(), Qt::Key_Tab);  // the replace box takes a typed tab
    EXPECT_EQ(w->replace_box()->toPlainText(), "\t");
    // The text is a backslash and 1, which must reach the request unchanged.
    w->replace_box()->setPlainText("\\1");
    w->section_group()->button(3)->click();  // 문제
    w->scope_group()->button(1)->click();    // 전체유형
    w->case_group()->button(1)->click();     // 구분 없음
    w->run_button()->click();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->find, "abc.");
    EXPECT_EQ(got->replace, "\\1");
    EXPECT_EQ(got->section, "문제");
    EXPECT_TRUE(got->all_types);
    EXPECT_FALSE(got->case_sensitive);
    EXPECT_TRUE(w->isVisible());  // stays open after a run
    QPointer<FindReplaceWindow> guard(w);
    QTest::keyClick(w->find_box(), Qt::Key_Escape);  // Escape in a box closes the window
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull() || !guard->isVisible(), testing_support::kPatienceMs);

    std::optional<table_editing::NumberEditRequest> edit;
    // Left at its default buttons, the passage-id window asks for the text in front and for all
    // types; button 1 in the position and scope groups turns both off.
    auto* p = new PassageIdToolWindow([&](const table_editing::NumberEditRequest& r) { edit = r; });
    EXPECT_EQ(p->windowTitle(), "지문번호 일괄수정 툴");
    p->text_box()->setPlainText("2024-");
    p->run_button()->click();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, "2024-");
    EXPECT_TRUE(edit->in_front);
    EXPECT_TRUE(edit->all_types);
    p->position_group()->button(1)->click();
    p->scope_group()->button(1)->click();
    p->run_button()->click();
    EXPECT_FALSE(edit->in_front);
    EXPECT_FALSE(edit->all_types);
    // This window is deleted directly, unlike the find-and-replace one closed by Escape.
    delete p;
}
