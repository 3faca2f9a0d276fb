// The tab "고급 편집기": the deleter's boxes ("◼ 삭제기") and the transforms' radio group
// ("◼ 편집기") with the find and replace boxes, each block under its heading and run button; in
// a window shorter than the tab, each block's controls scroll under their heading, so both run
// buttons stay in sight. The window connects the run and option buttons to the tools.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "passage_editor/advanced_tools.h"

class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
namespace testing_support {
struct AdvancedTabWidgetParts;
}

namespace passage_editor {

class AdvancedTabWidget : public QWidget {
public:
    explicit AdvancedTabWidget(const QString& family, QWidget* parent = nullptr);

    // 편집기_radio_var: 0 when no transform is chosen.
    int transform() const;
    void set_transform(int value);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend class EditorApp;  // the editor window runs the tools with them
    friend struct testing_support::AdvancedTabWidgetParts;  // window tests look at the widgets

    // Runs each time "한영교차" becomes the chosen transform.
    std::function<void()> on_interleave_chosen;

    QPushButton* delete_run_button = nullptr;  // 삭제 실행
    QPushButton* edit_run_button = nullptr;    // 편집 실행
    QCheckBox* check01 = nullptr;
    QCheckBox* check02 = nullptr;
    QCheckBox* check02_1 = nullptr;
    QCheckBox* check03 = nullptr;
    QCheckBox* check04 = nullptr;
    QCheckBox* check05 = nullptr;
    QCheckBox* check06 = nullptr;
    QCheckBox* check07 = nullptr;
    QCheckBox* check08 = nullptr;
    QPlainTextEdit* check06_textbox = nullptr;
    QPlainTextEdit* delete_exception_textbox = nullptr;
    QButtonGroup* 편집기_radio_var = nullptr;
    std::map<int, QRadioButton*> edit_checks;  // by value
    QPlainTextEdit* find_textbox = nullptr;
    QPlainTextEdit* replace_textbox = nullptr;
    // in screen order: 한글 문장, 영어 문장, 숫자/문자, 특정 문자열, 단어 n개 이상/이하,
    // 수능 독해 발문, 문장 합치기, 정답 채우기
    std::vector<QPushButton*> option_buttons;

    std::vector<QScrollArea*> blocks_;  // the two blocks' controls, each scrolling in a short window
    QString family_;
};

}  // namespace passage_editor
