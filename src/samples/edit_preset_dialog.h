// "프리셋 편집: …": writes one preset (its name and four texts) into the provider's library.
#pragma once

#include <QDialog>
#include <functional>

#include "samples/copyquestion_presets.h"
#include "samples/sample_preset_bar.h"

class QLineEdit;
class QPlainTextEdit;

namespace samples {

// A modal editor for one preset in one category. old_name_ is the name it opened with and is
// passed to store_preset together with the edited name on save.
class EditPresetDialog : public QDialog {
public:
    EditPresetDialog(QWidget* parent, PresetProvider& provider, const QString& category, const QString& preset_name,
                     const ojson& preset_data, const QString& font_family, int font_size,
                     std::function<void()> on_save_callback);

    void save_changes();
    void cancel();
    void increase_font_size();
    void decrease_font_size();
    void show_help();

    QLineEdit* name_entry() const { return name_; }
    // Valid indices are 0 to 3 only; there is no range check.
    QPlainTextEdit* box(int i) const { return boxes_[i]; }  // 0 지문, 1 문제, 2 정답, 3 해설
    int text_size() const { return size_; }
    void set_texts(const PaneTexts& texts);

protected:
    // Escape and the window's close button come through here to cancel. Cancel calls
    // QDialog::reject directly, so this override does not recurse.
    void reject() override { cancel(); }

private:
    void apply_size();

    PresetProvider& provider_;
    QString category_;
    QString old_name_;
    QString family_;
    std::function<void()> on_save_;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* boxes_[4] = {};
    // The value 12 only holds until the constructor reads the size file.
    int size_ = 12;
};

}  // namespace samples
