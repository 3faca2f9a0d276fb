// What the tests of the library chooser look at and press inside a LoadTextOrQuestionPopup:
// its three buttons and their tooltips. The chooser keeps them private; tests reach them here.
//
//   parts(chooser).past_exam_button->click();
#pragma once

#include <QToolButton>
#include <memory>
#include <vector>

#include "library/library_chooser_popup.h"
#include "widgets/tooltip_widget.h"

namespace testing_support {

struct LoadTextOrQuestionPopupParts {
    explicit LoadTextOrQuestionPopupParts(library::LoadTextOrQuestionPopup& w)
        : popup(w),
          passages_button(w.passages_button),
          past_exam_button(w.past_exam_button),
          variants_button(w.variants_button),
          tooltips(w.tooltips) {}

    library::LoadTextOrQuestionPopup& popup;

    // the three buttons, left to right
    QToolButton* const passages_button;
    QToolButton* const past_exam_button;
    QToolButton* const variants_button;
    const std::vector<std::unique_ptr<ToolTip유형설명>>& tooltips;  // the three buttons', in their order
};

inline LoadTextOrQuestionPopupParts parts(library::LoadTextOrQuestionPopup* chooser) {
    return LoadTextOrQuestionPopupParts(*chooser);
}

}  // namespace testing_support
