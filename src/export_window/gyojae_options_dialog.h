// "교재제작 옵션": the textbook part of the export layout (the 지문분석 passage format, the
// Korean translation beside the passage, the answer and hint choices of 한줄해석연습 and
// 한줄영작연습), bound live to fifteen variables of the layout window.
#pragma once

#include <QLabel>
#include <QList>

#include "export_window/layout_option_dialog.h"

namespace testing_support {
struct GyojaeOptionsDialogParts;
}

class SearchableFontComboBox;

class GyojaeOptionsDialog : public LayoutOptionDialog {
    Q_OBJECT
public:
    GyojaeOptionsDialog(QWidget* owner, LayoutOptionsOwner& holder);

    void select_color();                      // 지문분석
    void select_hanjul_haesuk_color();        // 한글해석
    void update_hanjul_haesuk_section_state();
    void reset_to_defaults();                 // "기본값"
    void show_custom_tooltip(QWidget* mark, const QString& text);
    void hide_custom_tooltip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void before_close() override { hide_custom_tooltip(); }

private:
    friend struct testing_support::GyojaeOptionsDialogParts;  // window tests look at the widgets

    SearchableFontComboBox* jimun_font = nullptr;
    QLineEdit* jimun_size = nullptr;
    QPushButton* jimun_color_button = nullptr;
    QLineEdit* jimun_spacing = nullptr;
    QCheckBox* sentence_split_check = nullptr;
    QCheckBox* interpretation_right_check = nullptr;
    SearchableFontComboBox* haesuk_font = nullptr;
    QLineEdit* haesuk_size = nullptr;
    QPushButton* haesuk_color_button = nullptr;
    QLineEdit* haesuk_spacing = nullptr;
    QCheckBox* interpretation_answer_check = nullptr;
    QCheckBox* writing_answer_check = nullptr;
    QCheckBox* scramble_check = nullptr;
    QCheckBox* form_change_check = nullptr;
    QCheckBox* korean_only_check = nullptr;
    QLabel* haesuk_title = nullptr;
    QList<QWidget*> hanjul_haesuk_widgets;  // its four labels and three inputs (the picker greys itself)
    QList<QLabel*> help_marks;
    QPushButton* default_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* ok_button = nullptr;

    void paint_color_button(QPushButton* b, const QString& color);
    QFrame* font_section(QWidget* parent, const QString& title, const QString& help, bool jimun);
    QLabel* add_title_row(QFrame* panel, const QString& title, const QString& help);

    LayoutOptionsOwner& holder_;
    QStringList fonts_;
    QLabel* tooltip_ = nullptr;
};
