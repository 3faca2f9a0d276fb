// What the tests of the export selection window "추출 유형 선택" look at and set inside an
// ExportSelectionWindow: the row order, the result boxes, the passage list, the buttons and
// preset controls, the rows' handles and dragging, the cover folder and the layout window.
// The window keeps them private; tests reach them here.
//
//   parts(w).all_button->click();
//   EXPECT_EQ(parts(w).rows.first(), "지문분석");
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <map>
#include <optional>

#include "export_window/drag_reorder_frame.h"
#include "export_window/export_selection_window.h"
#include "make_questions/passage_checkbox_list_widget.h"

namespace testing_support {

// a drag of the result rows
struct DragReorderManagerParts {
    explicit DragReorderManagerParts(DragReorderManager& m)
        : manager(m), start_index(m.start_index), drop_index(m.drop_index) {}

    DragReorderManager& manager;

    const std::optional<int>& start_index;  // the dragged row (none between drags)
    const std::optional<int>& drop_index;   // where it would land
};

struct ExportSelectionWindowParts {
    explicit ExportSelectionWindowParts(ExportSelectionWindow& w)
        : window(w),
          rows(w.rows),
          checkbox_vars(w.checkbox_vars),
          covers_folder(w.covers_folder),
          passage_list(w.passage_list),
          select_all_button(w.select_all_button),
          reset_order_button(w.reset_order_button),
          all_button(w.all_button),
          all_h_button(w.all_h_button),
          preset_save_button(w.preset_save_button),
          preset_delete_button(w.preset_delete_button),
          order_delete_button(w.order_delete_button),
          cancel_button(w.cancel_button),
          edit_options_button(w.edit_options_button),
          submit_button(w.submit_button),
          remember_check(w.remember_check),
          applyoption_check(w.applyoption_check),
          preset_entry(w.preset_entry),
          order_entry(w.order_entry),
          preset_combo(w.preset_combo),
          order_combo(w.order_combo),
          counts_label(w.counts_label),
          note_label(w.note_label),
          handles(w.handles),
          layout_popup(w.layout_popup),
          drag_manager(w.drag_) {}

    ExportSelectionWindow& window;

    QStringList& rows;
    const std::map<QString, QPointer<QCheckBox>>& checkbox_vars;
    QString& covers_folder;  // the layout window's cover folder
    make_questions::PassageCheckboxList* const passage_list;
    QPushButton* const select_all_button;
    QPushButton* const reset_order_button;
    QPushButton* const all_button;
    QPushButton* const all_h_button;
    QPushButton* const preset_save_button;
    QPushButton* const preset_delete_button;
    QPushButton* const order_delete_button;
    QPushButton* const cancel_button;
    QPushButton* const edit_options_button;
    QPushButton* const submit_button;
    QCheckBox* const remember_check;
    QCheckBox* const applyoption_check;
    QLineEdit* const preset_entry;
    QLineEdit* const order_entry;
    QComboBox* const preset_combo;
    QComboBox* const order_combo;
    QLabel* const counts_label;
    QLabel* const note_label;
    std::map<QString, QPushButton*>& handles;  // row name → its "≡"
    const QPointer<QWidget>& layout_popup;  // the layout window while it is open
    DragReorderManager* const drag_manager;  // the result rows' dragging

    DragReorderManagerParts drag() const { return DragReorderManagerParts(*drag_manager); }
};

inline ExportSelectionWindowParts parts(ExportSelectionWindow* window) { return ExportSelectionWindowParts(*window); }

}  // namespace testing_support
