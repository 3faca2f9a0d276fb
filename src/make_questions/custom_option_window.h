// CustomOptionWindow "커스텀 프롬프트 편집": the 커스텀 type's prompt with its presets and
// the choice of the language model. "확인" stores the model as last_ai in app_options.json,
// writes the prompt and ticks the 커스텀 box through the setter when one was given; the
// close box and Escape save nothing.
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace testing_support {
struct CustomOptionWindowParts;
}

class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace make_questions {

class PromptPresetControls;

class CustomOptionWindow : public QDialog {
    Q_OBJECT
public:
    CustomOptionWindow(QWidget* master, std::function<void(bool)> set_checkbox_func = {});
    ~CustomOptionWindow() override;

    // the chosen model's id, after "확인"
    const std::optional<QString>& selected_ai() const { return selected_ai_; }

    QString chosen_display_name() const;
    QPlainTextEdit* text_box() const { return text_; }
    PromptPresetControls& presets() { return *presets_; }
    QRadioButton* model_button(const QString& display_name) const { return radios_.value(display_name); }
    QPushButton* save_button() const { return save_; }
    QPushButton* delete_button() const { return delete_; }
    QPushButton* ok_button() const { return ok_; }

    void confirm();  // "확인"

private:
    friend struct testing_support::CustomOptionWindowParts;  // window tests look at the preselection

    std::function<void(bool)> set_checkbox_func_;
    QString last_ai_;                     // the display name preselected
    std::optional<QString> selected_ai_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* ok_ = nullptr;
    QHash<QString, QRadioButton*> radios_;
    std::unique_ptr<PromptPresetControls> presets_;
};

// open_custom_options / open_custom_options_from_menu: runs the window and waits; the
// chosen model id after "확인", none otherwise.
std::optional<QString> run_custom_option_window(QWidget* master, std::function<void(bool)> set_checkbox_func = {});

}  // namespace make_questions
