// "카테고리 선택": which category a sample is saved into as a preset, with a field for a
// new one. The dialog creates nothing: the caller adds a new category.
#pragma once

#include <QDialog>
#include <QHash>
#include <optional>

#include "samples/copyquestion_presets.h"

class QLineEdit;
class QRadioButton;

namespace samples {

class CategorySelectionDialog : public QDialog {
public:
    CategorySelectionDialog(QWidget* parent, const CopyQuestionPresets& presets_data, const QString& font_family,
                            int font_size, const std::optional<QString>& initial_category);

    // The category name (existing or new), or none after a cancel.
    const std::optional<QString>& selected_category() const { return selected_category_; }
    // Waits until the window closes and returns selected_category().
    std::optional<QString> ask();

    void confirm();
    void cancel();

    QLineEdit* new_category_entry() const { return entry_; }
    QRadioButton* radio(const QString& category) const { return radios_.value(category); }
    QString checked_category() const;
    QStringList radio_order() const { return order_; }

private:
    const CopyQuestionPresets& lib_;
    QString initial_;
    QHash<QString, QRadioButton*> radios_;
    QStringList order_;
    QLineEdit* entry_ = nullptr;
    QString preselected_fallback_;  // "미분류" with no category at all
    std::optional<QString> selected_category_;
};

}  // namespace samples
