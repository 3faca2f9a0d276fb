// "가져오기 방식 선택": replace the preset library by an imported one, or merge it in.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "samples/preset_palette.h"

class QPushButton;

namespace samples {

class ImportChoiceDialog : public QDialog {
public:
    ImportChoiceDialog(QWidget* parent, const PresetColors& colors = preset_colors(),
                       const QString& default_font = QString());

    // Waits until the dialog closes: "overwrite", "merge" or none (cancel).
    std::optional<QString> get_choice();

    QPushButton* overwrite_button() const { return overwrite_; }
    QPushButton* merge_button() const { return merge_; }
    QPushButton* cancel_button() const { return cancel_; }


private:
    std::optional<QString> choice_;
    QPushButton* overwrite_ = nullptr;
    QPushButton* merge_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace samples
