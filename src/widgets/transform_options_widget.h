// The paraphrase settings block: the switch "지문을 변형하여 출제" and three rows of radio
// buttons (지문 난이도, 지문 길이, 내용 변경 방식) that edit one TransformValues. Built by the
// dashboard's bulk popup, the per-type option dialogs and the sample editor's paraphrase
// dialog; they differ only in the variant (the first content-change label and the four
// descriptions), the hover descriptions and whether the texts follow the dark appearance.
// While the switch is off the labels are grey and the ten radios disabled, keeping their
// values.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/paraphrase_settings.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class ToolTip유형설명;

namespace paraphrase {

enum class TransformVariant { A, B, C, D };

class TransformOptionsFrame : public QFrame {
    Q_OBJECT
public:
    // `font_family` empty: the UI font.
    explicit TransformOptionsFrame(QWidget* parent = nullptr, const QString& font_family = {},
                                   TransformVariant variant = TransformVariant::A);
    ~TransformOptionsFrame() override;

    // Values in and out; setting them runs the toggle.
    void set_values(const TransformValues& values);
    // A row's value -1 in values() stands for no selection.
    TransformValues values() const;
    // Leaves a row (0..2) without a selection (a stored value none of its radios shows).
    void clear_selection(int row);

    // The delayed hover descriptions on the four content-change radios. `attach` hangs one
    // on a radio (e.g. the main frame's tooltips, so its global switch applies); without one
    // the block keeps its own ToolTip유형설명 (500 ms).
    void enable_descriptions(std::function<void(QWidget* radio, const QString& text)> attach = {});
    // Enabled texts white in the dark appearance, black in the light one (the option
    // dialogs); otherwise always black.
    void set_follow_dark_appearance(bool follow);
    // The switch's label bold and its box `box_size` pixels square (18 by default).
    void set_switch_emphasis(bool bold, int box_size = 18);

    static QString first_label(TransformVariant variant);
    static QStringList descriptions(TransformVariant variant);  // for 0, 1, 2, 3
    static QStringList row_titles();                           // "지문 난이도:", ...

    // ---- views for owners and tests ----
    QCheckBox* switch_box() const { return switch_; }
    QLabel* row_label(int row) const { return labels_.at(row); }          // 0..2
    QRadioButton* radio(int row, int value) const;                        // row 0..2; values as listed
    QList<QRadioButton*> radios() const;                                  // the ten
    TransformVariant variant() const { return variant_; }

signals:
    void values_changed();

private:
    void toggle();
    QString enabled_text_color() const;

    TransformVariant variant_;
    QString font_family_;
    bool follow_dark_ = false;
    int switch_box_ = 18;
    QCheckBox* switch_ = nullptr;
    std::vector<QLabel*> labels_;
    std::vector<QButtonGroup*> groups_;
    std::vector<std::unique_ptr<ToolTip유형설명>> tips_;
};

}  // namespace paraphrase
