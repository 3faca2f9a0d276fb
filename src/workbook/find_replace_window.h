// The find-and-replace window "찾아 바꾸기" (not modal, stays open after each run). It only
// collects the input; 실행 hands a FindReplaceRequest to the main frame
// (table_editing::on_find_replace_confirm).
#pragma once

#include <QWidget>
#include <functional>

#include "workbook/table_editing.h"

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;
namespace copymanager {
class CopyManager;
}

class FindReplaceWindow : public QWidget {
    Q_OBJECT
public:
    using Confirm = std::function<void(const table_editing::FindReplaceRequest&)>;
    // `text_manager` (optional) serves the text boxes' shortcuts.
    FindReplaceWindow(Confirm on_confirm, QWidget* parent = nullptr, copymanager::CopyManager* text_manager = nullptr);

    table_editing::FindReplaceRequest request() const;
    void run();

    QPlainTextEdit* find_box() const { return find_; }
    QPlainTextEdit* replace_box() const { return replace_; }
    QButtonGroup* section_group() const { return section_; }
    QButtonGroup* scope_group() const { return scope_; }
    QButtonGroup* case_group() const { return case_; }
    QPushButton* run_button() const { return run_button_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Confirm on_confirm_;
    QPlainTextEdit* find_ = nullptr;
    QPlainTextEdit* replace_ = nullptr;
    QButtonGroup* section_ = nullptr;
    QButtonGroup* scope_ = nullptr;
    QButtonGroup* case_ = nullptr;
    QPushButton* run_button_ = nullptr;
};
