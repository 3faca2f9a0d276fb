// What the tests of "모의고사 원본문제 불러오기" look at and press inside a DragDropDialogTK:
// the menus, both lists, the sort buttons and the import controls. The dialog keeps them
// private; tests reach them here.
//
//   parts(d).type_radio->click();
//   EXPECT_EQ(parts(d).left_tree->topLevelItemCount(), 3);
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "library/import_list_widget.h"
#include "library/past_exam_import_dialog.h"

namespace testing_support {

// Binds one dialog's private widgets for the tests. Each pointer member is copied once, at
// construction, and is const. A widget the dialog replaces afterwards is therefore not seen
// through an existing parts object; call parts() again to pick it up. The dialog itself is held by
// reference, so the parts object must not outlive it. right_tree keeps its MultiDragDropTreeview
// type, so tests can use that class's own members and not only QTreeWidget's. The initializer list
// follows the declaration order, so members are bound top to bottom.
struct DragDropDialogTKParts {
    explicit DragDropDialogTKParts(library::DragDropDialogTK& w)
        : dialog(w),
          whole_radio(w.whole_radio),
          type_radio(w.type_radio),
          left_grade(w.left_grade),
          left_year(w.left_year),
          month_menu(w.month_menu),
          right_year(w.right_year),
          type_menu(w.type_menu),
          fetch_button(w.fetch_button),
          left_tree(w.left_tree),
          right_tree(w.right_tree),
          left_rate_up(w.left_rate_up),
          right_id_up(w.right_id_up),
          right_rate_up(w.right_rate_up),
          right_rate_down(w.right_rate_down),
          copy_selected_button(w.copy_selected_button),
          copy_all_button(w.copy_all_button),
          count_label(w.count_label),
          existing_set_radio(w.existing_set_radio),
          set_menu(w.set_menu),
          generate_button(w.generate_button) {}

    library::DragDropDialogTK& dialog;

    QRadioButton* const whole_radio;
    QRadioButton* const type_radio;
    QComboBox* const left_grade;
    QComboBox* const left_year;
    QComboBox* const month_menu;
    QComboBox* const right_year;
    QComboBox* const type_menu;
    QPushButton* const fetch_button;
    QTreeWidget* const left_tree;
    library::MultiDragDropTreeview* const right_tree;
    QPushButton* const left_rate_up;
    QPushButton* const right_id_up;
    QPushButton* const right_rate_up;
    QPushButton* const right_rate_down;
    QPushButton* const copy_selected_button;
    QPushButton* const copy_all_button;
    QLabel* const count_label;
    QRadioButton* const existing_set_radio;
    QComboBox* const set_menu;
    QPushButton* const generate_button;
};

// The pointer is dereferenced without a check; pass a live dialog.
inline DragDropDialogTKParts parts(library::DragDropDialogTK* dialog) { return DragDropDialogTKParts(*dialog); }

}  // namespace testing_support
