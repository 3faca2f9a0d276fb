// A one-line input in the preset manager's colours (a new or changed category name).
#pragma once

#include <QDialog>
#include <optional>

#include "samples/preset_palette.h"

class QLineEdit;

namespace samples {

class StyledInputDialog : public QDialog {
public:
    StyledInputDialog(QWidget* parent, const QString& title, const QString& prompt,
                      const PresetColors& colors = preset_colors(), const QString& prefill = QString(),
                      const QString& default_font = QString());

    // Waits until the window closes: the entered text stripped (possibly empty), or none
    // when cancelled.
    std::optional<QString> get_input();

    QLineEdit* entry() const { return entry_; }
    void confirm();


private:
    QLineEdit* entry_ = nullptr;
    std::optional<QString> result_;
    QString title_, prompt_;
};

}  // namespace samples
