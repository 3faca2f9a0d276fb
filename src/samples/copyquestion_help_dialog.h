// "동형문제 프리셋 도움말": how a same-form sample is written and numbered, with a button
// that puts the built-in sample into the four boxes of the window that opened it (the
// preset editor, or the sample editor).
#pragma once

#include <QDialog>
#include <functional>

#include "samples/sample_preset_bar.h"

class QPlainTextEdit;
class QPushButton;

namespace samples {

class HelpDialog : public QDialog {
public:
    // load_sample receives the built-in sample on "샘플 사용해보기" (the dialog then closes).
    HelpDialog(QWidget* parent, const QString& font_family, int font_size,
               std::function<void(const PaneTexts&)> on_sample);

    void load_sample();
    QPlainTextEdit* text_box() const { return text_; }
    QPushButton* sample_button() const { return sample_; }

private:
    std::function<void(const PaneTexts&)> on_sample_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* sample_ = nullptr;
};

}  // namespace samples
