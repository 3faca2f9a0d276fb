// The two sorting tools of the "정렬" menu: "지문번호 정렬 툴" (CombinedSortingApp: rows
// by passage id, ascending or descending, or every sheet by the order of 대기열) and
// "유형순서 정렬 및 빈 시트 삭제 툴" (ExcelSheetSortingApp: the sheets in the canonical
// order, empty ones removed). Both are non-modal and act on the workbook path given at
// opening; the current sheet is read from the selector when a button is pressed.
#pragma once

#include <QStringList>

#include "library/workbook_tools_widget.h"

class QButtonGroup;
class QLabel;

namespace workbook_tools {

class CombinedSortingApp : public ToolWindow {
public:
    CombinedSortingApp(FrameHost& frame, const QString& excel_file);
    int method() const;  // 1, 2 or 3
    void set_method(int method);
    void update_buttons();
    void execute_sorting_current();  // "현재 유형만 실행"
    void execute_sorting_all();      // "전체 유형 실행"
    QPushButton* current_button() const { return current_button_; }
    QPushButton* all_button() const { return all_button_; }

private:
    void finish(const QString& shown_sheet);
    QString excel_file_;
    QButtonGroup* methods_ = nullptr;
    QPushButton* current_button_ = nullptr;
    QPushButton* all_button_ = nullptr;
};

class ExcelSheetSortingApp : public ToolWindow {
public:
    ExcelSheetSortingApp(FrameHost& frame, const QString& excel_file, const QStringList& order);
    void execute_sheet_sorting();  // "실행"

private:
    QString excel_file_;
    QStringList order_;
};

}  // namespace workbook_tools
