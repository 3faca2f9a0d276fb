// The single-sheet tools of the "편집" menu: "현재 유형 전체 삭제 툴" (ExcelSheetDeleteApp),
// "새 시트 생성 툴" (ExcelSheetCreateApp) and "현재 시트 이름 변경 툴"
// (ExcelSheetRenameApp). Non-modal; the delete and rename windows act on the sheet the
// selector showed when they opened.
#pragma once

#include "library/workbook_tools_widget.h"

class QLineEdit;

namespace workbook_tools {

class ExcelSheetDeleteApp : public ToolWindow {
public:
    ExcelSheetDeleteApp(FrameHost& frame, const QString& excel_file, const QString& sheet_name);
    void delete_sheet();  // "삭제 실행" or Return

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString excel_file_, sheet_name_;
};

class ExcelSheetCreateApp : public ToolWindow {
public:
    ExcelSheetCreateApp(FrameHost& frame, const QString& excel_file);
    void create_sheet();  // "확인" or Return
    QLineEdit* entry() const { return entry_; }

private:
    QString excel_file_;
    QLineEdit* entry_ = nullptr;
};

class ExcelSheetRenameApp : public ToolWindow {
public:
    ExcelSheetRenameApp(FrameHost& frame, const QString& excel_file, const QString& sheet_name);
    void rename_sheet();  // "확인" or Return
    QLineEdit* entry() const { return entry_; }

private:
    QString excel_file_, sheet_name_;
    QLineEdit* entry_ = nullptr;
};

}  // namespace workbook_tools
