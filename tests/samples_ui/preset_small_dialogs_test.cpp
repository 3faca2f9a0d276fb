// The preset library's small dialogs, offscreen.
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "samples/category_selection_dialog.h"
#include "samples/copyquestion_help_dialog.h"
#include "samples/import_choice_dialog.h"
#include "samples/preset_tooltip_widget.h"
#include "samples/styled_input_dialog.h"
#include "support_ui/desktop_screen.h"

using namespace samples;

namespace {
// The parsed text becomes the library's whole root, so each test states only the categories it
// needs.
CopyQuestionPresets lib_of(const char* text) {
    CopyQuestionPresets lib;
    lib.root = ojson::parse(text);
    return lib;
}
// Runs `act` on the dialog once its own event loop runs.
template <class D, class F>
void when_open(D& d, F act) {
    // A zero-delay single shot fires only once an event loop runs, here the loop that ask,
    // get_input or get_choice starts; d is the timer's context, so the call is dropped if d is
    // destroyed first.
    QTimer::singleShot(0, &d, [&d, act] { act(d); });
}
}  // namespace

TEST(CategorySelectionDialogTest, RadiosOrderPreselectionAndTypedNameWins) {
    const CopyQuestionPresets lib = lib_of(R"({"categories": {"B": {}, "미분류": {}, "A": {}}})");
    // The initial category "없음" is not a key, so the test expects the preselection to fall back to
    // 미분류.
    CategorySelectionDialog d(nullptr, lib, "Arial", 12, QString("없음"));
    EXPECT_EQ(d.windowTitle(), "카테고리 선택");
    // The JSON lists B, 미분류, A; the expected order puts 미분류 first and then A before B.
    EXPECT_EQ(d.radio_order(), (QStringList{"미분류", "A", "B"}));
    EXPECT_TRUE(d.radio("미분류")->isChecked());  // a missing initial category
    d.radio("B")->setChecked(true);
    // Typed text wins over the checked radio and is trimmed: "  A  " is returned as "A" although B
    // is checked.
    d.new_category_entry()->setText("  A  ");  // typed, although it exists and B is chosen
    when_open(d, [](CategorySelectionDialog& dd) { dd.confirm(); });
    EXPECT_EQ(d.ask(), QString("A"));

    CategorySelectionDialog e(nullptr, lib, "Arial", 12, QString("B"));
    EXPECT_TRUE(e.radio("B")->isChecked());
    when_open(e, [](CategorySelectionDialog& dd) { dd.confirm(); });
    EXPECT_EQ(e.ask(), QString("B"));

    CategorySelectionDialog f(nullptr, lib, "Arial", 12, std::nullopt);
    when_open(f, [](CategorySelectionDialog& dd) { dd.reject(); });  // Escape, close box
    // Rejecting, as Escape or the close box do, makes ask return nullopt rather than a category.
    EXPECT_EQ(f.ask(), std::nullopt);

    const CopyQuestionPresets no_unclassified = lib_of(R"({"categories": {"Z": {}, "A": {}}})");
    CategorySelectionDialog g(nullptr, no_unclassified, "Arial", 12, std::nullopt);
    // With no 미분류 and no initial category, Z, listed first in the JSON, is checked rather than the
    // alphabetically first A.
    EXPECT_TRUE(g.radio("Z")->isChecked());  // the first in key order

    // a category named with "&" reads as it stands, not as a shortcut mark ("Q&A" showed "QA")
    const CopyQuestionPresets amp = lib_of(R"({"categories": {"Q&A": {}, "미분류": {}}})");
    CategorySelectionDialog h(nullptr, amp, "Arial", 12, QString("Q&A"));
    ASSERT_NE(h.radio("Q&A"), nullptr);
    // Qt reads a single & in button text as a shortcut marker, so the label doubles it; an empty
    // mnemonic shows no shortcut letter is left, and ask still returns the name undoubled.
    EXPECT_EQ(h.radio("Q&A")->text(), "Q&&A");
    EXPECT_TRUE(QKeySequence::mnemonic(h.radio("Q&A")->text()).isEmpty());
    when_open(h, [](CategorySelectionDialog& dd) { dd.confirm(); });
    EXPECT_EQ(h.ask(), QString("Q&A"));
}

TEST(StyledInputDialogTest, BlanksGiveEmptyTextAndCancelGivesNone) {
    StyledInputDialog d(nullptr, "카테고리 추가", "새 카테고리 이름을 입력하세요:");
    d.entry()->setText("   ");
    when_open(d, [](StyledInputDialog& dd) { dd.confirm(); });
    // A blank entry confirmed gives an empty string, not nullopt, so callers can tell confirming
    // with nothing from cancelling.
    EXPECT_EQ(d.get_input(), QString(""));

    StyledInputDialog e(nullptr, "카테고리 이름 변경", "'A' 카테고리의 새 이름을 입력하세요:", preset_colors(), "A");
    // The fifth argument is the initial text, and the test expects it selected so typing replaces
    // it.
    EXPECT_EQ(e.entry()->selectedText(), "A");
    when_open(e, [](StyledInputDialog& dd) { dd.reject(); });
    EXPECT_EQ(e.get_input(), std::nullopt);

    StyledInputDialog f(nullptr, "t", "p");
    f.entry()->setText(" 이름 ");
    when_open(f, [](StyledInputDialog& dd) { emit dd.entry()->returnPressed(); });
    // returnPressed confirms like the OK path, and the result is trimmed: " 이름 " gives "이름".
    EXPECT_EQ(f.get_input(), QString("이름"));
}

TEST(PresetTooltipTest, EmptyTextShowsNothingAndEnteringTwiceShowsOneBox) {
    QWidget host;
    host.resize(100, 40);
    host.show();
    auto* empty = new PresetTooltip(&host, "", "Arial", 12);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&host, &enter);
    // With empty text, Enter on the host creates no box.
    EXPECT_EQ(empty->box(), nullptr);
    delete empty;

    auto* tip = new PresetTooltip(&host, "문제1) 윗글의 제목으로 가장 적절한 것은?", "Arial", 12);
    const int before = QApplication::topLevelWidgets().size();
    QApplication::sendEvent(&host, &enter);
    QFrame* first = tip->box();
    ASSERT_NE(first, nullptr);
    QApplication::sendEvent(&host, &enter);
    EXPECT_EQ(tip->box(), first);
    // The second Enter reuses the box: box() is unchanged and the top-level widget count rises by
    // exactly one.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before + 1);
    // The box opens at the host's local point (20, 20) mapped to global coordinates.
    EXPECT_EQ(first->pos(), host.mapToGlobal(QPoint(20, 20)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&host, &leave);
    // Leave destroys the box, so box() is null and the next Enter builds a new one.
    EXPECT_EQ(tip->box(), nullptr);

    // at the screen's bottom-right corner the box stands within the screen, left of and above the
    // button
    testing_support::DesktopScreen screen({0, 0, 683, 472});
    // The host's global top-left becomes (660, 450); the usual offset would put the box at (680,
    // 470), past the 683 x 472 screen, so the test expects it moved inside the screen and wholly
    // left of the host.
    host.move(host.pos() + QPoint(660, 450) - host.mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&host, &enter);
    ASSERT_NE(tip->box(), nullptr);
    EXPECT_TRUE(QRect(0, 0, 683, 472).contains(tip->box()->geometry()));
    EXPECT_LT(tip->box()->geometry().right(), host.mapToGlobal(QPoint(0, 0)).x());
    QApplication::sendEvent(&host, &leave);
}

TEST(HelpDialogTest, SampleButtonFillsTheBoxesAndCloses) {
    PaneTexts got;
    HelpDialog d(nullptr, "Arial", 12, [&](const PaneTexts& t) { got = t; });
    EXPECT_EQ(d.windowTitle(), "동형문제 프리셋 도움말");
    EXPECT_TRUE(d.text_box()->toPlainText().startsWith("이곳에 문제의 샘플을 입력해두면"));
    EXPECT_TRUE(d.text_box()->toPlainText().endsWith("해설2) ~~~"));
    // The dialog is shown first, so isVisible being false afterwards proves the click closed it.
    d.show();
    d.sample_button()->click();
    // The callback receives the sample's panes: 지문 starts with "(A)", 정답 is "④" and 문제 holds
    // choices ① to ⑤.
    EXPECT_TRUE(got.지문.startsWith("(A)\n"));
    EXPECT_EQ(got.정답, "④");
    EXPECT_TRUE(got.문제.contains("①[") && got.문제.contains("⑤["));
    EXPECT_FALSE(d.isVisible());
}

TEST(ImportChoiceDialogTest, ButtonsGiveTheirModes) {
    struct Case {
        int button;  // 0 overwrite, 1 merge, 2 cancel
        std::optional<QString> expected;
    };
    for (const Case& c : {Case{0, QString("overwrite")}, Case{1, QString("merge")}, Case{2, std::nullopt}}) {
        ImportChoiceDialog d(nullptr);
        EXPECT_EQ(d.windowTitle(), "가져오기 방식 선택");
        // get_choice blocks in the dialog's loop, so the click is deferred into it; c is captured
        // by reference, which holds because the timer fires during get_choice in the same
        // iteration.
        QTimer::singleShot(0, &d, [&d, &c] {
            QPushButton* b[3] = {d.overwrite_button(), d.merge_button(), d.cancel_button()};
            b[c.button]->click();
        });
        EXPECT_EQ(d.get_choice(), c.expected);
    }
}
