// The plain prompt editor "커스텀 프롬프트 편집" that the submission opens (update_prompt),
// and the preset row that it shares with the model-choice window: save the text under a
// name, pick a name to load its prompt, delete the shown name.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "platform/json_store.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace make_questions {

// The preset controls over one prompt text box. Reads the preset file when made and
// writes it whole after every change; a file that cannot be written is logged and the
// window stays usable.
class PromptPresetControls {
public:
    PromptPresetControls(QPlainTextEdit* text, QLineEdit* name, QComboBox* combo, QString resting_text);

    // "저장": the trimmed name (none: nothing); the text box's content, trimmed, stored
    // under it; the box lists the names and shows it; the entry is emptied. True when saved.
    bool save();
    // Picking a name: the text box takes that preset's prompt.
    void pick(const QString& name);
    // "삭제": removes the shown preset; the box shows the first remaining name or nothing.
    bool remove();

    const ojson& presets() const { return presets_; }
    QComboBox* combo() const { return combo_; }
    QLineEdit* name_entry() const { return name_; }

private:
    void refresh(const QString& shown);
    void write();

    QPlainTextEdit* text_;
    QLineEdit* name_;
    QComboBox* combo_;
    QString resting_text_;
    ojson presets_;
    bool updating_ = false;
};

// A read-only preset box that shows `resting_text` (greyed hint) while no name is chosen.
QComboBox* make_preset_combo(QWidget* parent);

class CustomPromptWindow : public QDialog {
    Q_OBJECT
public:
    // `prompt` is the text the box starts with (the main frame's existing_prompt).
    explicit CustomPromptWindow(const QString& prompt, QWidget* parent = nullptr);

    QPlainTextEdit* text_box() const { return text_; }
    PromptPresetControls& presets() { return *presets_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* delete_button() const { return delete_; }
    QPushButton* select_button() const { return select_; }

    // "선택": writes the text, trimmed, to custom_prompt.txt and closes.
    void select();

private:
    QPlainTextEdit* text_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* select_ = nullptr;
    std::unique_ptr<PromptPresetControls> presets_;
};

// Bottom-bar button style: white (or #FEF9E0), hover #DDA15C, black text.
QString prompt_button_style(const QString& background = QStringLiteral("white"));

}  // namespace make_questions
