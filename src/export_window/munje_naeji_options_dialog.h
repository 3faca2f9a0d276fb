// "문제 옵션" (the form of the 내용일치 question) and "내지 서식 옵션" (the page format of
// the question pages): small dialogs bound live to the layout window's variables.
#pragma once

#include "export_window/layout_option_dialog.h"

namespace testing_support {
struct MunjeOptionsDialogParts;
struct NaejiSeosikOptionsDialogParts;
}

class QRadioButton;

class MunjeOptionsDialog : public LayoutOptionDialog {
    Q_OBJECT
public:
    MunjeOptionsDialog(QWidget* owner, LayoutOptionsOwner& holder);

private:
    friend struct testing_support::MunjeOptionsDialogParts;  // window tests look at the widgets

    QRadioButton* tf_radio = nullptr;    // "T/F 형식", 0
    QRadioButton* five_radio = nullptr;  // "5지선다", 1
    QPushButton* cancel_button = nullptr;
    QPushButton* ok_button = nullptr;
};

class NaejiSeosikOptionsDialog : public LayoutOptionDialog {
    Q_OBJECT
public:
    NaejiSeosikOptionsDialog(QWidget* owner, LayoutOptionsOwner& holder);

    // enables the count entry exactly while "페이지당 문제 수:" is ticked
    void _toggle_page_break_after_passages_entry();

private:
    friend struct testing_support::NaejiSeosikOptionsDialogParts;  // window tests look at the widgets

    QCheckBox* multicol_check = nullptr;
    QCheckBox* border_check = nullptr;
    QCheckBox* numeric_check = nullptr;
    QCheckBox* separate_check = nullptr;
    QCheckBox* new_page_check = nullptr;
    QCheckBox* page_break_check = nullptr;
    QLineEdit* count_entry = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* ok_button = nullptr;

    LayoutOptionsOwner& holder_;
};
