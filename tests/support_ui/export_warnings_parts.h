// What the tests of "편집본 추출 경고" look at inside an ExportWarningsDialog: its heading,
// the warnings' text and "확인". The dialog keeps them private; tests reach them here.
//
//   EXPECT_EQ(parts(dialog).ok_button->text(), "확인");
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "export_window/export_warnings_dialog.h"

namespace testing_support {

struct ExportWarningsDialogParts {
    explicit ExportWarningsDialogParts(ExportWarningsDialog& w)
        : dialog(w),
          heading(w.heading),
          text_box(w.text_box),
          ok_button(w.ok_button) {}

    ExportWarningsDialog& dialog;

    QLabel* const heading;
    QTextEdit* const text_box;
    QPushButton* const ok_button;
};

inline ExportWarningsDialogParts parts(ExportWarningsDialog* dialog) { return ExportWarningsDialogParts(*dialog); }

}  // namespace testing_support
