// "동형문제 프리셋 도움말": how a same-form sample is written and numbered, with a built-in
// sample the teacher can try ("샘플 사용해보기" fills the owner's four boxes; nothing is
// saved). The sample editor's help (CopyQuestionHelpDialog) and the preset editor's.
#pragma once

#include <QDialog>
#include <functional>

#include "samples/copyquestion_sample.h"

class QPlainTextEdit;
class QPushButton;

class HelpDialog : public QDialog {
    // no Q_OBJECT: connections use lambdas
public:
    // `load_sample` fills the owner's boxes with the built-in sample.
    HelpDialog(QWidget* parent, const QString& font_family, int font_size,
               std::function<void(const CopyQuestionFields&)> load_sample);
    void load_sample();
    QPlainTextEdit* text_box() const { return text_; }
    QPushButton* sample_button() const { return sample_; }

private:
    std::function<void(const CopyQuestionFields&)> load_sample_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* sample_ = nullptr;
};

// The sample editor's help: the HelpDialog over the editor.
using CopyQuestionHelpDialog = HelpDialog;
