// What the tests of the passage and variant-set imports ("모의고사 지문 불러오기", "모의고사
// 변형문제 불러오기") look at and press inside an ExamImportDialog: the menus, both lists,
// the import list's buttons, the target choice and the import button. The dialog keeps them
// private; tests reach them here.
//
//   parts(d).fetch_button->click();
//   EXPECT_EQ(parts(d).left_list->topLevelItemCount(), 2);
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "library/exam_import_dialog.h"
#include "library/import_list_widget.h"

namespace testing_support {

struct ExamImportDialogParts {
    explicit ExamImportDialogParts(library::ExamImportDialog& w)
        : dialog(w),
          grade_menu(w.grade_menu),
          year_menu(w.year_menu),
          month_menu(w.month_menu),
          fetch_button(w.fetch_button),
          left_list(w.left_list),
          right_list(w.right_list),
          copy_selected_button(w.copy_selected_button),
          copy_all_button(w.copy_all_button),
          clear_button(w.clear_button),
          count_label(w.count_label),
          new_radio(w.new_radio),
          existing_radio(w.existing_radio),
          current_file_line(w.current_file_line),
          action_button(w.action_button) {}

    library::ExamImportDialog& dialog;

    QComboBox* const grade_menu;
    QComboBox* const year_menu;
    QComboBox* const month_menu;
    QPushButton* const fetch_button;
    QTreeWidget* const left_list;
    library::MultiDragDropTreeview* const right_list;
    QPushButton* const copy_selected_button;
    QPushButton* const copy_all_button;
    QPushButton* const clear_button;
    QLabel* const count_label;
    QRadioButton* const new_radio;
    QRadioButton* const existing_radio;
    QLineEdit* const current_file_line;
    QPushButton* const action_button;
};

inline ExamImportDialogParts parts(library::ExamImportDialog* dialog) { return ExamImportDialogParts(*dialog); }

}  // namespace testing_support
