// What the tests of the four layout option dialogs ("교재제작 옵션", "문제 옵션", "내지 서식
// 옵션", "여백설정") look at and set inside them: their entries, boxes, buttons, the margin
// sketch and the help tooltip. The dialogs keep them private; tests reach them here.
//
//   parts(d).top_entry->setText("25");
//   parts(d).ok_button->click();
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>

#include "export_window/gyojae_options_dialog.h"
#include "export_window/margin_options_dialog.h"
#include "export_window/munje_naeji_options_dialog.h"
#include "export_window/searchable_font_combo_box_widget.h"

namespace testing_support {

// "교재제작 옵션"
struct GyojaeOptionsDialogParts {
    // Every widget pointer is read from the dialog once, here. The two lists and the tooltip are
    // bound by reference instead, so they keep following the dialog after construction.
    explicit GyojaeOptionsDialogParts(GyojaeOptionsDialog& w)
        : dialog(w),
          jimun_font(w.jimun_font),
          jimun_size(w.jimun_size),
          jimun_color_button(w.jimun_color_button),
          jimun_spacing(w.jimun_spacing),
          sentence_split_check(w.sentence_split_check),
          interpretation_right_check(w.interpretation_right_check),
          haesuk_font(w.haesuk_font),
          haesuk_size(w.haesuk_size),
          haesuk_color_button(w.haesuk_color_button),
          haesuk_spacing(w.haesuk_spacing),
          interpretation_answer_check(w.interpretation_answer_check),
          writing_answer_check(w.writing_answer_check),
          scramble_check(w.scramble_check),
          form_change_check(w.form_change_check),
          korean_only_check(w.korean_only_check),
          hanjul_haesuk_widgets(w.hanjul_haesuk_widgets),
          help_marks(w.help_marks),
          default_button(w.default_button),
          cancel_button(w.cancel_button),
          ok_button(w.ok_button),
          tooltip(w.tooltip_) {}

    // Held by reference, so using this object after the dialog is destroyed dangles.
    GyojaeOptionsDialog& dialog;

    SearchableFontComboBox* const jimun_font;
    QLineEdit* const jimun_size;
    QPushButton* const jimun_color_button;
    QLineEdit* const jimun_spacing;
    QCheckBox* const sentence_split_check;
    QCheckBox* const interpretation_right_check;
    SearchableFontComboBox* const haesuk_font;
    QLineEdit* const haesuk_size;
    QPushButton* const haesuk_color_button;
    QLineEdit* const haesuk_spacing;
    QCheckBox* const interpretation_answer_check;
    QCheckBox* const writing_answer_check;
    QCheckBox* const scramble_check;
    QCheckBox* const form_change_check;
    QCheckBox* const korean_only_check;
    // A reference to the dialog's own list, so widgets it adds or removes later show up here.
    const QList<QWidget*>& hanjul_haesuk_widgets;  // the 한글해석 section's labels and inputs
    const QList<QLabel*>& help_marks;
    QPushButton* const default_button;
    QPushButton* const cancel_button;
    QPushButton* const ok_button;
    // A reference to the dialog's pointer member, not a copy of it. A parts object taken before a
    // help mark is hovered still reads the tooltip the dialog shows later, and reads whatever the
    // dialog leaves in that member afterwards.
    QLabel* const& tooltip;  // the help marks' tooltip while one is shown
};

// "문제 옵션"
struct MunjeOptionsDialogParts {
    // Only the two radio buttons and the cancel button are copied; this dialog's parts expose no
    // confirm button.
    explicit MunjeOptionsDialogParts(MunjeOptionsDialog& w)
        : dialog(w),
          tf_radio(w.tf_radio),
          five_radio(w.five_radio),
          cancel_button(w.cancel_button) {}

    MunjeOptionsDialog& dialog;

    QRadioButton* const tf_radio;
    QRadioButton* const five_radio;
    QPushButton* const cancel_button;
};

// "내지 서식 옵션"
struct NaejiSeosikOptionsDialogParts {
    // The six checkboxes, the count entry and both buttons are fixed snapshots, so take the parts
    // again if the dialog rebuilds any of them.
    explicit NaejiSeosikOptionsDialogParts(NaejiSeosikOptionsDialog& w)
        : dialog(w),
          multicol_check(w.multicol_check),
          border_check(w.border_check),
          numeric_check(w.numeric_check),
          separate_check(w.separate_check),
          new_page_check(w.new_page_check),
          page_break_check(w.page_break_check),
          count_entry(w.count_entry),
          cancel_button(w.cancel_button),
          ok_button(w.ok_button) {}

    NaejiSeosikOptionsDialog& dialog;

    QCheckBox* const multicol_check;
    QCheckBox* const border_check;
    QCheckBox* const numeric_check;
    QCheckBox* const separate_check;
    QCheckBox* const new_page_check;
    QCheckBox* const page_break_check;
    QLineEdit* const count_entry;
    QPushButton* const cancel_button;
    QPushButton* const ok_button;
};

// "여백설정"
struct MarginOptionsDialogParts {
    // All twelve members are pointer snapshots; none is bound by reference, so nothing the dialog
    // reassigns later is reflected here.
    explicit MarginOptionsDialogParts(MarginOptionsDialog& w)
        : dialog(w),
          top_entry(w.top_entry),
          bottom_entry(w.bottom_entry),
          left_entry(w.left_entry),
          right_entry(w.right_entry),
          spacing_entry(w.spacing_entry),
          left_label(w.left_label),
          right_label(w.right_label),
          mirror_checkbox(w.mirror_checkbox),
          paper_canvas(w.paper_canvas),
          cancel_button(w.cancel_button),
          default_button(w.default_button),
          ok_button(w.ok_button) {}

    MarginOptionsDialog& dialog;

    QLineEdit* const top_entry;
    QLineEdit* const bottom_entry;
    QLineEdit* const left_entry;
    QLineEdit* const right_entry;
    QLineEdit* const spacing_entry;
    QLabel* const left_label;
    QLabel* const right_label;
    QCheckBox* const mirror_checkbox;
    // Points at the margin sketch widget itself, so tests can inspect what it currently draws
    // after the entries change.
    MarginSketchWidget* const paper_canvas;
    QPushButton* const cancel_button;
    QPushButton* const default_button;
    QPushButton* const ok_button;
};

// Each overload dereferences the dialog pointer without a check, so a null dialog is undefined
// behaviour. Every call returns a new parts object that reads the dialog's pointers as they are at
// that call.
inline GyojaeOptionsDialogParts parts(GyojaeOptionsDialog* dialog) { return GyojaeOptionsDialogParts(*dialog); }
inline MunjeOptionsDialogParts parts(MunjeOptionsDialog* dialog) { return MunjeOptionsDialogParts(*dialog); }
inline NaejiSeosikOptionsDialogParts parts(NaejiSeosikOptionsDialog* dialog) { return NaejiSeosikOptionsDialogParts(*dialog); }
inline MarginOptionsDialogParts parts(MarginOptionsDialog* dialog) { return MarginOptionsDialogParts(*dialog); }

}  // namespace testing_support
