// The passage-id tool "지문번호 일괄수정 툴" (not modal): a text to put in front of or
// behind every passage id, in every sheet or the shown one. 실행 hands a NumberEditRequest
// to the main frame (table_editing::on_number_edit_confirm).
#pragma once

#include <QWidget>
#include <functional>

#include "workbook/table_editing.h"

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;

class PassageIdToolWindow : public QWidget {
    Q_OBJECT
public:
    using Confirm = std::function<void(const table_editing::NumberEditRequest&)>;
    explicit PassageIdToolWindow(Confirm on_confirm, QWidget* parent = nullptr);

    table_editing::NumberEditRequest request() const;
    void run();

    QPlainTextEdit* text_box() const { return text_; }
    QButtonGroup* position_group() const { return position_; }
    QButtonGroup* scope_group() const { return scope_; }
    QPushButton* run_button() const { return run_button_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Confirm on_confirm_;
    QPlainTextEdit* text_ = nullptr;
    QButtonGroup* position_ = nullptr;
    QButtonGroup* scope_ = nullptr;
    QPushButton* run_button_ = nullptr;
};
