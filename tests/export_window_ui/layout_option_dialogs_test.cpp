// The four layout option dialogs, opened on a test owner (offscreen), with their
// boxes and the colour dialog answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "support_ui/desktop_screen.h"
#include "support_ui/layout_dialog_parts.h"
#include "export_window/export_layout_state.h"
#include "export_window/gyojae_options_dialog.h"
#include "export_window/margin_options_dialog.h"
#include "export_window/munje_naeji_options_dialog.h"
#include "export_window/searchable_font_combo_box_widget.h"
#include "export_window_ui/dialog_owner.h"
#include "core/prompts_dialog.h"

using testing_support::parts;

namespace {

// The dialogs are opened from a DialogOwner that is built on the fixture's ExportLayoutState with
// three font names and "나눔고딕". Every message box line is collected into boxes.
class LayoutDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<DialogOwner>(layout, QStringList{"나눔고딕", "Arial", "DejaVu Sans"}, "나눔고딕");
        host->show();
        answers.on_asked = [this](const prompts::Prompt& p) {
            if (p.is_box()) boxes << p.line();
        };
    }
    static void escape(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }
    static void close_box(QWidget* w) { w->close(); }
    // The FocusOut event is sent straight to the entry, so its correction runs without moving the
    // real keyboard focus.
    static void focus_out(QLineEdit* e) {
        QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &ev);
    }
    static void type(QLineEdit* e, const QString& text) {
        // Selecting all first makes the typed text replace the entry's content instead of being
        // inserted into it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }

    ExportLayoutState layout;
    std::unique_ptr<DialogOwner> host;
    prompts::TestAnswerer answers;
    QStringList boxes;
};

// A snapshot of the textbook dialog's fifteen variables: font, size, colour and spacing for both
// text panels plus seven flags. The defaulted == compares every field.
struct TextbookValues {
    QString f1, s1, c1, l1, f2, s2, c2, l2;
    int split, right, a1, a2, scramble, form, korean;
    bool operator==(const TextbookValues&) const = default;
};
TextbookValues textbook(LayoutOptionVars& v) {
    // Fields are copied in declaration order: the 지문분석 panel, then the 한글해석 panel, then the flags.
    return {v.jimun_analysis_font_var, v.jimun_analysis_font_size_var, v.jimun_analysis_font_color_var,
            v.jimun_analysis_line_spacing_var, v.hanjul_haesuk_font_var, v.hanjul_haesuk_font_size_var,
            v.hanjul_haesuk_font_color_var, v.hanjul_haesuk_line_spacing_var, v.jimun_analysis_sentence_split_var,
            v.jimun_analysis_interpretation_right_var, v.hanjul_interpretation_include_answer_var,
            v.hanjul_writing_include_answer_var, v.hanjul_writing_word_scramble_var,
            v.hanjul_writing_word_form_change_var, v.hanjul_writing_korean_only_var};
}

// changes every control of the textbook dialog
void change_all(GyojaeOptionsDialog* d) {
    // This answerer gives "#123456" to each colour dialog opened during the function and checks
    // the dialog's title.
    prompts::TestAnswerer answers;
    answers.color = "#123456";
    answers.on_asked = [](const prompts::Prompt& p) { EXPECT_EQ(p.title, "Choose a color"); };
    parts(d).interpretation_right_check->click();
    parts(d).jimun_font->choose("Arial");
    parts(d).jimun_size->setText("");
    // The size is cleared before typing, so it becomes "11". The spacing keeps its text, so "5" is
    // appended: "1.2" becomes "1.25", as checked afterwards.
    QTest::keyClicks(parts(d).jimun_size, "11");
    QTest::keyClicks(parts(d).jimun_spacing, "5");
    parts(d).jimun_color_button->click();
    parts(d).sentence_split_check->click();
    parts(d).haesuk_font->choose("DejaVu Sans");
    QTest::keyClicks(parts(d).haesuk_size, "9");
    QTest::keyClicks(parts(d).haesuk_spacing, "2");
    parts(d).haesuk_color_button->click();
    parts(d).interpretation_answer_check->click();
    parts(d).writing_answer_check->click();
    parts(d).scramble_check->click();
    parts(d).form_change_check->click();
    parts(d).korean_only_check->click();
}

// Both cancel and Escape undo every change made while the dialog was open, restoring the values
// read at opening, including the Arial set just before.
TEST_F(LayoutDialogsTest, TextbookCancelEscapeDefaultsAndCloseBox) {
    testing_support::DesktopScreen desktop;  // the size it is drawn with
    LayoutOptionVars& v = host->option_vars();
    v.hanjul_haesuk_font_var = QStringLiteral("Arial");
    const TextbookValues before = textbook(v);

    for (int way = 0; way < 2; ++way) {
        auto* d = static_cast<GyojaeOptionsDialog*>(host->open_gyojae_options_dialog());
        EXPECT_EQ(d->windowTitle(), "교재제작 옵션");
        EXPECT_EQ(d->size(), QSize(1150, 400));
        change_all(d);
        const TextbookValues changed = textbook(v);
        EXPECT_EQ(changed.f1, "Arial");
        EXPECT_EQ(changed.s1, "11");
        EXPECT_EQ(changed.l1, "1.25");
        EXPECT_EQ(changed.c1, "#123456");
        EXPECT_EQ(changed.c2, "#123456");
        EXPECT_EQ(changed.korean, 1);
        EXPECT_TRUE(parts(d).jimun_color_button->styleSheet().startsWith("QPushButton { color: #123456; }"));
        QPointer<QDialog> guard(d);
        if (way == 0) parts(d).cancel_button->click();
        else escape(d);
        QApplication::processEvents();
        EXPECT_TRUE(textbook(v) == before) << way;
        // After closing, the dialog is either deleted or hidden.
        EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    }

    // "기본값" then "확인": the start values; "기본값" then "취소": those of before
    auto* d = static_cast<GyojaeOptionsDialog*>(host->open_gyojae_options_dialog());
    parts(d).default_button->click();
    parts(d).cancel_button->click();
    EXPECT_TRUE(textbook(v) == before);
    d = static_cast<GyojaeOptionsDialog*>(host->open_gyojae_options_dialog());
    change_all(d);
    parts(d).default_button->click();
    EXPECT_TRUE(parts(d).jimun_color_button->styleSheet().startsWith("QPushButton { color: #000000; }"));
    parts(d).ok_button->click();
    // After "기본값" and "확인" both fonts are "나눔고딕", the sizes are 8 and 6, the spacings "1.2" and
    // "1", both colours black, and three flags (both include-answer flags and the scramble flag)
    // are on.
    const TextbookValues defaults{"나눔고딕", "8", "#000000", "1.2", "나눔고딕", "6", "#000000", "1", 0, 0, 1, 1, 1, 0, 0};
    EXPECT_TRUE(textbook(v) == defaults);

    // the 한글해석 panel follows "좌지문 우해석"; its values stay; any size text is taken
    d = static_cast<GyojaeOptionsDialog*>(host->open_gyojae_options_dialog());
    // While "좌지문 우해석" is off, all seven 한글해석 widgets are disabled, and the font picker also
    // reports a disabled state, gray text and a disabled entry.
    EXPECT_EQ(parts(d).hanjul_haesuk_widgets.size(), 7);
    for (QWidget* w : parts(d).hanjul_haesuk_widgets) EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(parts(d).haesuk_font->cget_state(), "disabled");
    EXPECT_EQ(parts(d).haesuk_font->cget_text_color(), "gray");
    EXPECT_FALSE(parts(d).haesuk_font->entry()->isEnabled());
    parts(d).interpretation_right_check->click();
    for (QWidget* w : parts(d).hanjul_haesuk_widgets) EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(parts(d).haesuk_font->cget_state(), "normal");
    EXPECT_EQ(parts(d).haesuk_font->cget_text_color(), "black");
    parts(d).haesuk_size->clear();
    // The size entry takes any text, such as "abc", unchecked. Turning the panel off again greys
    // the entry and keeps the stored value.
    QTest::keyClicks(parts(d).haesuk_size, "abc");
    parts(d).interpretation_right_check->click();
    EXPECT_FALSE(parts(d).haesuk_size->isEnabled());
    EXPECT_EQ(v.hanjul_haesuk_font_size_var.get(), "abc");
    // a second press brings the open one forward; the close box keeps
    EXPECT_EQ(host->open_gyojae_options_dialog(), d);
    close_box(d);
    QApplication::processEvents();
    // Unlike cancel and Escape, the close box keeps what was changed in the dialog.
    EXPECT_EQ(v.hanjul_haesuk_font_size_var.get(), "abc");
    EXPECT_EQ(v.jimun_analysis_interpretation_right_var.get(), 0);
    // a colour dialog that is cancelled changes nothing
    d = static_cast<GyojaeOptionsDialog*>(host->open_gyojae_options_dialog());
    // With no colour answer, the colour dialog counts as cancelled and the colour stays black.
    answers.color.reset();
    parts(d).jimun_color_button->click();
    EXPECT_EQ(v.jimun_analysis_font_color_var.get(), "#000000");
    d->on_ok();
}

TEST_F(LayoutDialogsTest, QuestionAndPageFormatDialogs) {
    LayoutOptionVars& v = host->option_vars();
    auto* m = static_cast<MunjeOptionsDialog*>(host->open_munje_options_dialog());
    EXPECT_EQ(m->size(), QSize(400, 300));
    EXPECT_TRUE(parts(m).tf_radio->isChecked());
    EXPECT_FALSE(parts(m).five_radio->isChecked());
    // The radio writes 1 to the variable at once; cancel then restores the 0 found at opening,
    // while the close box keeps the 1.
    parts(m).five_radio->click();
    EXPECT_FALSE(parts(m).tf_radio->isChecked());
    EXPECT_EQ(v.naeyongilchi_question_type_var.get(), 1);
    parts(m).cancel_button->click();
    EXPECT_EQ(v.naeyongilchi_question_type_var.get(), 0);
    m = static_cast<MunjeOptionsDialog*>(host->open_munje_options_dialog());
    parts(m).five_radio->click();
    close_box(m);
    EXPECT_EQ(v.naeyongilchi_question_type_var.get(), 1);

    // Snapshot order: multicol, border, numeric passage number, separate answer, new page per
    // section, the page-break switch and the page-break count.
    auto snapshot = [&v] {
        return QStringList{QString::number(v.multicol_var), QString::number(v.border_flag_var),
                           QString::number(v.passage_number_numeric_var), QString::number(v.separate_answer_var),
                           QString::number(v.new_page_per_section_var),
                           QString::number(v.page_break_after_passages_enabled_var), v.page_break_after_passages_count_var};
    };
    const QStringList before = snapshot();
    EXPECT_EQ(before, (QStringList{"0", "1", "0", "0", "1", "0", "4"}));
    for (int way = 0; way < 2; ++way) {
        auto* n = static_cast<NaejiSeosikOptionsDialog*>(host->open_naeji_seosik_options_dialog());
        EXPECT_EQ(n->size(), QSize(350, 430));
        EXPECT_FALSE(parts(n).count_entry->isEnabled());
        for (QCheckBox* c : {parts(n).multicol_check, parts(n).border_check, parts(n).numeric_check, parts(n).separate_check, parts(n).new_page_check,
                             parts(n).page_break_check})
            c->click();
        EXPECT_TRUE(parts(n).count_entry->isEnabled());
        type(parts(n).count_entry, "0");
        EXPECT_EQ(snapshot(), (QStringList{"1", "0", "1", "1", "0", "1", "0"}));
        // clearing the switch greys the entry and keeps its text
        parts(n).page_break_check->click();
        EXPECT_FALSE(parts(n).count_entry->isEnabled());
        EXPECT_EQ(parts(n).count_entry->text(), "0");
        parts(n).page_break_check->click();
        EXPECT_TRUE(parts(n).count_entry->isEnabled());
        if (way == 0) parts(n).cancel_button->click();
        else escape(n);
        EXPECT_EQ(snapshot(), before) << way;
    }
    auto* n = static_cast<NaejiSeosikOptionsDialog*>(host->open_naeji_seosik_options_dialog());
    // Opening again while the dialog is open returns the same dialog.
    EXPECT_EQ(host->open_naeji_seosik_options_dialog(), n);
    parts(n).multicol_check->click();
    parts(n).ok_button->click();
    EXPECT_EQ(v.multicol_var.get(), 1);
}

TEST_F(LayoutDialogsTest, MarginDialogCorrectsChecksAndLetsGoOfItsWatchers) {
    auto* d = static_cast<MarginOptionsDialog*>(host->open_margin_options_dialog());
    EXPECT_EQ(d->windowTitle(), "여백설정");
    EXPECT_EQ(d->size(), QSize(550, 580));
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    // Opening the dialog attaches watchers to the layout variables; the checks at the end show
    // that it detaches them again.
    EXPECT_GT(layout.margin_top.watcher_count(), 0u);

    // the focus-out correction, silently
    type(parts(d).top_entry, "7");
    // Typing writes through at once. Focus-out then silently clamps "7" to "5.0" and raises a
    // spacing of "0.1" to "0.3", and replaces "x" and "inf" with "1.6" and "1.9", showing no box
    // for any of them.
    EXPECT_EQ(layout.margin_top.get(), "7");
    focus_out(parts(d).top_entry);
    EXPECT_EQ(layout.margin_top.get(), "5.0");
    EXPECT_EQ(parts(d).top_entry->text(), "5.0");
    type(parts(d).spacing_entry, "0.1");
    focus_out(parts(d).spacing_entry);
    EXPECT_EQ(layout.col_spacing.get(), "0.3");
    type(parts(d).bottom_entry, "x");
    focus_out(parts(d).bottom_entry);
    EXPECT_EQ(layout.margin_bottom.get(), "1.6");
    type(parts(d).left_entry, "inf");
    focus_out(parts(d).left_entry);
    EXPECT_EQ(layout.margin_left.get(), "1.9");
    EXPECT_TRUE(boxes.isEmpty());

    // the check of "확인"
    type(parts(d).top_entry, "9");
    // On "확인", an out-of-range 9 gives a warning, is set to "5.0" and is left selected, and the
    // dialog stays open.
    parts(d).ok_button->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "warning|범위 초과|상은(는) 0.5 ~ 5.0 cm 범위여야 합니다.\n5.0(으)로 설정합니다.");
    EXPECT_EQ(layout.margin_top.get(), "5.0");
    EXPECT_EQ(parts(d).top_entry->selectedText(), "5.0");
    EXPECT_TRUE(d->isVisible());
    // Text that is not a number gives an error box instead. The text is kept as typed and
    // selected, and the dialog stays open.
    for (const char* bad : {"1,5", "nan"}) {
        boxes.clear();
        type(parts(d).bottom_entry, bad);
        parts(d).ok_button->click();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], "error|입력 오류|하에 올바른 숫자를 입력하세요.");
        EXPECT_EQ(layout.margin_bottom.get(), bad);
        EXPECT_EQ(parts(d).bottom_entry->selectedText(), bad);
        EXPECT_TRUE(d->isVisible());
    }
    type(parts(d).bottom_entry, "2");

    // mirror margins: labels and sketch, the messages keep 좌/우
    EXPECT_EQ(parts(d).paper_canvas->size(), QSize(164, 224));
    // Mirror margins rename the side labels and enlarge the sketch canvas from 164×224 to 420×300.
    // The range message still names the side as 우: "0.2" is raised to "0.5".
    parts(d).mirror_checkbox->click();
    EXPECT_TRUE(layout.mirror_margins.get());
    EXPECT_EQ(parts(d).left_label->text(), "안쪽");
    EXPECT_EQ(parts(d).right_label->text(), "바깥쪽");
    EXPECT_EQ(parts(d).paper_canvas->size(), QSize(420, 300));
    boxes.clear();
    type(parts(d).right_entry, "0.2");
    parts(d).ok_button->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "warning|범위 초과|우은(는) 0.5 ~ 5.0 cm 범위여야 합니다.\n0.5(으)로 설정합니다.");
    // the sketch follows every write, also from outside
    layout.margin_left = QStringLiteral("1");
    EXPECT_DOUBLE_EQ(parts(d).paper_canvas->sketch().pages[1].left.width(), 8);
    QPointer<QDialog> guard(d);
    boxes.clear();
    // Now every value is in range, so "확인" closes the dialog without a box and keeps the clamped
    // margins and the mirror flag.
    parts(d).ok_button->click();
    EXPECT_TRUE(boxes.isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    EXPECT_EQ(layout.margin_top.get(), "5.0");
    EXPECT_EQ(layout.margin_right.get(), "0.5");
    EXPECT_TRUE(layout.mirror_margins.get());

    // "기본값" then "취소", Escape, the close box: the values found at opening, no watcher of
    // the dialog left (the layout's own reading of each variable stays)
    const ExportLayoutState plain;
    // own is the number of watchers a freshly built layout state keeps on each variable by itself.
    // Returning to it after each close shows that the dialog has detached all of its own watchers.
    const std::size_t own = plain.margin_top.watcher_count();
    for (int way = 0; way < 3; ++way) {
        d = static_cast<MarginOptionsDialog*>(host->open_margin_options_dialog());
        EXPECT_GT(layout.col_spacing.watcher_count(), 0u);
        parts(d).default_button->click();
        EXPECT_EQ(layout.margin_top.get(), "1.5");
        EXPECT_FALSE(layout.mirror_margins.get());
        EXPECT_EQ(parts(d).left_label->text(), "좌");
        if (way == 0) parts(d).cancel_button->click();
        else if (way == 1) escape(d);
        else close_box(d);
        EXPECT_EQ(layout.margin_top.get(), "5.0") << way;
        EXPECT_EQ(layout.margin_left.get(), "1") << way;
        EXPECT_TRUE(layout.mirror_margins.get()) << way;
        for (auto* var : {&layout.margin_top, &layout.margin_bottom, &layout.margin_left, &layout.margin_right,
                          &layout.col_spacing})
            EXPECT_EQ(var->watcher_count(), own) << way;
        EXPECT_EQ(layout.mirror_margins.watcher_count(), plain.mirror_margins.watcher_count());
        // Writing after the close must not reach the closed dialog; this also resets the top
        // margin for the next pass.
        layout.margin_top = QStringLiteral("5.0");  // reaches nothing of the dialog
    }
}

}  // namespace

// Escape closes each layout dialog from where the keyboard focus is: as the dialog opens, and
// after a click into its first entry (the font picker's, in "교재제작 옵션") and then on an empty
// part of the dialog.
TEST_F(LayoutDialogsTest, EscapeClosesEachDialogFromWhereTheFocusIs) {
    using Open = QDialog* (DialogOwner::*)();
    // The four dialogs are tested alike through pointers to DialogOwner's opener methods.
    const Open opens[] = {&DialogOwner::open_gyojae_options_dialog, &DialogOwner::open_munje_options_dialog,
                          &DialogOwner::open_naeji_seosik_options_dialog, &DialogOwner::open_margin_options_dialog};
    // Scans the dialog on a 4 px grid for a point with no child widget. (-1, -1) is returned when
    // none is found, which fails the assert below.
    auto empty_point = [](QWidget* d) {
        for (int y = 4; y < d->height(); y += 4)
            for (int x = 4; x < d->width(); x += 4)
                if (!d->childAt(QPoint(x, y))) return QPoint(x, y);
        return QPoint(-1, -1);
    };
    for (const Open& open : opens) {
        for (const bool clicked : {false, true}) {
            QPointer<QDialog> d = (host.get()->*open)();
            ASSERT_TRUE(d);
            const std::string title = d->windowTitle().toStdString();
            d->activateWindow();
            QApplication::processEvents();
            // A screenshot is saved only when the environment variable names a folder, and only on
            // the pass without clicks.
            if (const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR"); !dir.isEmpty() && !clicked)
                d->grab().save(QDir(dir).filePath(QStringLiteral("layout_dialog_%1.png").arg(&open - opens)));
            if (clicked) {
                // The first line edit, if there is one, is clicked first, then an empty spot, so
                // that focus ends wherever the dialog leaves it after such clicks.
                if (auto* entry = d->findChild<QLineEdit*>()) QTest::mouseClick(entry, Qt::LeftButton);
                const QPoint empty = empty_point(d);
                ASSERT_GE(empty.x(), 0) << title;
                QTest::mouseClick(d, Qt::LeftButton, {}, empty);
                QApplication::processEvents();
            }
            QWidget* focus = QApplication::focusWidget();
            // Escape goes to the focused widget when that widget belongs to the dialog, and to the
            // dialog itself otherwise.
            QTest::keyClick(focus && focus->window() == d ? focus : d.data(), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(!d || !d->isVisible()) << title << (clicked ? " after a click" : " at opening");
            // A dialog that is still alive is closed so that the next pass opens a fresh one.
            if (d) d->close();
            QApplication::processEvents();
        }
    }
}
