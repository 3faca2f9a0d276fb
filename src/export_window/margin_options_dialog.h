// "여백설정": the page margins, the gap between the two columns and the mirror-margins switch
// of the main frame's export layout, with a live sketch of the page.
#pragma once

#include <array>

#include "export_window/layout_option_dialog.h"
#include "export_window/margin_rules.h"

namespace testing_support {
struct MarginOptionsDialogParts;
}

struct ExportLayoutState;

// The page sketch: paints margin_rules::sketch of the current values.
class MarginSketchWidget : public QWidget {
    Q_OBJECT
public:
    explicit MarginSketchWidget(QWidget* parent) : QWidget(parent) {}
    void set_sketch(margin_rules::Sketch s);
    const margin_rules::Sketch& sketch() const { return sketch_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    margin_rules::Sketch sketch_;
};

class MarginOptionsDialog : public LayoutOptionDialog {
    Q_OBJECT
public:
    MarginOptionsDialog(QWidget* owner, LayoutOptionsOwner& holder);

    void _apply_mirror_state();
    void update_paper_preview();
    void reset_to_defaults();  // "기본값"
    bool validate_inputs();    // the check of "확인"
    void on_ok_checked();      // "확인"
    void _select_entry(QLineEdit* entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct testing_support::MarginOptionsDialogParts;  // window tests look at the widgets

    QLineEdit* top_entry = nullptr;
    QLineEdit* bottom_entry = nullptr;
    QLineEdit* left_entry = nullptr;
    QLineEdit* right_entry = nullptr;
    QLineEdit* spacing_entry = nullptr;
    QLabel* left_label = nullptr;
    QLabel* right_label = nullptr;
    QCheckBox* mirror_checkbox = nullptr;
    MarginSketchWidget* paper_canvas = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* default_button = nullptr;
    QPushButton* ok_button = nullptr;

    std::array<UiVar<QString>*, 5> vars() const;
    std::array<QLineEdit*, 5> entries() const;
    std::array<QString, 5> values() const;
    ExportLayoutState& m_;
};
