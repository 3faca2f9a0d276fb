// "편집본 추출 경고": the rows an export left out, grouped by sheet. Not modal, kept above the
// other windows; "확인", Escape and Return close it.
#pragma once

#include <QDialog>
#include <vector>

#include "word_export/converter.h"

namespace testing_support {
struct ExportWarningsDialogParts;
}

class QLabel;
class QPushButton;
class QTextEdit;

class ExportWarningsDialog : public QDialog {
    Q_OBJECT
public:
    ExportWarningsDialog(const std::vector<word_export::ExportWarning>& warnings, const QString& font_family,
                         QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend struct testing_support::ExportWarningsDialogParts;  // window tests look at the widgets

    QLabel* heading = nullptr;
    QTextEdit* text_box = nullptr;
    QPushButton* ok_button = nullptr;
};

namespace export_window {

// Shows the dialog over `parent` (nothing for an empty list); it deletes itself when closed.
ExportWarningsDialog* show_export_warnings(QWidget* parent, const std::vector<word_export::ExportWarning>& warnings,
                                           const QString& font_family = QString());

}  // namespace export_window
