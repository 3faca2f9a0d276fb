// "현재 파일에서 지문 전체 삭제 툴" (ExcelDeleteAppCurrent): removes chosen passages from
// every sheet of the open workbook (대기열 spared on request). The ids are ticked from
// 대기열 (Shift ticks a range) or typed one per line. Modal over the main window.
#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "library/workbook_tools_widget.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace workbook_tools {

class ExcelDeleteAppCurrent : public ToolWindow {
public:
    ExcelDeleteAppCurrent(FrameHost& frame, const QString& excel_file);

    void load_items_from_waiting_sheet();
    void on_checkbox_click(int index, bool shift);  // after the box toggled itself
    void select_all();
    void select_none();
    void execute_delete();                            // "삭제 실행"
    void perform_deletion(const QStringList& ids);

    const std::vector<QCheckBox*>& boxes() const { return boxes_; }
    QPlainTextEdit* typed_box() const { return typed_; }
    QCheckBox* spare_box() const { return spare_; }
    QString header_text() const;
    QString list_message() const { return list_message_; }


private:
    QString excel_file_;
    QWidget* list_inner_ = nullptr;
    std::vector<QCheckBox*> boxes_;
    QStringList ids_;
    std::optional<int> anchor_;
    QPlainTextEdit* typed_ = nullptr;
    QCheckBox* spare_ = nullptr;
    QString list_message_;
    QLabel* header_ = nullptr;
};

}  // namespace workbook_tools
