// What the tests of the layout window "편집 옵션" look at and set inside a
// ThumbnailPopupWindow: the four text blocks' pickers and entries, the cover texts, the named
// formats' controls, the cover bar, the dialog buttons and the cover gallery. The window keeps
// them private; tests reach them here.
//
//   parts(w).size_entries[0]->setText("12");
//   parts(w).gallery->thumbnails()[1]->click();
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "export_window/scrollable_image_frame.h"
#include "export_window/searchable_font_combo_box_widget.h"
#include "export_window/thumbnail_popup_window.h"

namespace testing_support {

struct ThumbnailPopupWindowParts {
    explicit ThumbnailPopupWindowParts(ThumbnailPopupWindow& w)
        : window(w),
          font_pickers(w.font_pickers),
          size_entries(w.size_entries),
          line_entries(w.line_entries),
          color_buttons(w.color_buttons),
          tagremoval_check(w.tagremoval_check),
          school_grade_entry(w.school_grade_entry),
          week_entry(w.week_entry),
          preset_name_entry(w.preset_name_entry),
          presets_combobox(w.presets_combobox),
          select_button(w.select_button),
          save_button(w.save_button),
          delete_button(w.delete_button),
          cover_bar_buttons(w.cover_bar_buttons),
          dialog_buttons(w.dialog_buttons),
          gallery(w.gallery_) {}

    ThumbnailPopupWindow& window;

    const std::array<SearchableFontComboBox*, 4>& font_pickers;
    const std::array<QLineEdit*, 4>& size_entries;
    const std::array<QLineEdit*, 2>& line_entries;  // 지문, 해설지
    const std::array<QPushButton*, 4>& color_buttons;
    QCheckBox* const tagremoval_check;
    QLineEdit* const school_grade_entry;
    QLineEdit* const week_entry;
    QLineEdit* const preset_name_entry;
    QComboBox* const presets_combobox;
    QPushButton* const select_button;
    QPushButton* const save_button;
    QPushButton* const delete_button;
    const std::array<QPushButton*, 4>& cover_bar_buttons;  // 표지 추가, 폴더 열기, 초기값, 관리 모드
    const std::array<QPushButton*, 4>& dialog_buttons;  // 내지 서식 옵션, '교재' 옵션, '문제' 옵션, 여백설정
    ScrollableImageFrame* const& gallery;  // rebuilt when the covers change
};

inline ThumbnailPopupWindowParts parts(ThumbnailPopupWindow& window) { return ThumbnailPopupWindowParts(window); }
inline ThumbnailPopupWindowParts parts(ThumbnailPopupWindow* window) { return ThumbnailPopupWindowParts(*window); }

}  // namespace testing_support
