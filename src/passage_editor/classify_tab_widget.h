// The tab "출제용 편집기": "분류 실행" and "저장", the classification mode, the title rule
// with its limits and prefixes, and the Korean and extra line-drop options.
#pragma once

#include <QWidget>

#include "passage_editor/passage_classification.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
namespace testing_support {
struct ClassifyTabWidgetParts;
}

namespace passage_editor {

class PlaceholderBox;

class ClassifyTabWidget : public QWidget {
public:
    explicit ClassifyTabWidget(const QString& family, QWidget* parent = nullptr);

    // The options as the controls hold them now.
    ClassifyOptions options() const;

    // Enables the controls of the chosen title rule and greys the other's.
    void apply_title_rule();

private:
    friend class EditorApp;  // the editor window connects the run and save buttons
    friend struct testing_support::ClassifyTabWidgetParts;  // window tests look at the widgets

    QPushButton* run_button = nullptr;   // 분류 실행
    QPushButton* save_button = nullptr;  // 저장
    QButtonGroup* radio_value = nullptr;  // 1-3
    QRadioButton* mode_buttons[3] = {};
    QLineEdit* 분류3_entry = nullptr;
    QButtonGroup* 지문번호규칙radio_value = nullptr;  // 1 자동, 2 수동
    QRadioButton* auto_rule = nullptr;
    QRadioButton* manual_rule = nullptr;
    QLineEdit* 지문번호규칙_entry = nullptr;
    QCheckBox* checkbox_1 = nullptr;
    QCheckBox* checkbox_2 = nullptr;
    QCheckBox* checkbox_3 = nullptr;
    QPlainTextEdit* 지문번호수동지정_entry = nullptr;
    QCheckBox* 한글삭제checkbox = nullptr;
    QPlainTextEdit* 삭제예외_entry = nullptr;
    QPlainTextEdit* 추가삭제옵션_entry = nullptr;

    QString family_;
    PlaceholderBox* prefix_placeholder_ = nullptr;
};

}  // namespace passage_editor
