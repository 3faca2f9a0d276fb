// custom_file_exists_dialog "파일 이름 중복": asks what to do with an audio file that exists
// already (덮어쓰기, 다른 이름으로 저장, 건너뛰기, and "전체 적용" for the rest of the run).
// Shown on the UI thread (the frame's RunEffects::ask_file_exists); the run's worker waits for
// the answer.
#pragma once

#include <QDialog>

#include "generation/tts_audio.h"

class QCheckBox;
class QPushButton;

namespace tts {

class FileExistsDialog : public QDialog {
    Q_OBJECT
public:
    FileExistsDialog(const QString& final_file_name, QWidget* parent = nullptr);

    FileExistsAnswer answer() const;
    QPushButton* button(ExistingChoice c) const;
    QCheckBox* apply_to_all_box() const { return all_; }

    // dialog_choice: stores a button's choice and closes the dialog.
    void dialog_choice(ExistingChoice c);

private:
    ExistingChoice choice_ = ExistingChoice::None;
    QPushButton* overwrite_ = nullptr;
    QPushButton* new_name_ = nullptr;
    QPushButton* skip_ = nullptr;
    QCheckBox* all_ = nullptr;
};

// Runs the dialog modally over `parent` and returns the answer (UI thread).
FileExistsAnswer custom_file_exists_dialog(QWidget* parent, const QString& final_file_name);

}  // namespace tts
