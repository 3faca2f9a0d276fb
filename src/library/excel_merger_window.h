// "Excel Merger Tool" (ExcelMergerApp): a list of workbooks merged, in list order, into a
// new workbook whose sheets stand in the canonical order of the tools' own list. Needs no
// open workbook and stays open after a merge.
#pragma once

#include <QStringList>
#include <functional>

#include "library/workbook_tools_widget.h"

namespace testing_support {
struct ExcelMergerAppParts;
}

class QListWidget;

namespace workbook_tools {

class ExcelMergerApp : public ToolWindow {
public:
    explicit ExcelMergerApp(FrameHost& frame);

    void add_files();   // "Add Excel Files"
    void clear_files(); // "Clear"
    void move_up();     // "Move Up"
    void move_down();   // "Move Down"
    void update_file_list();
    void select_output_and_merge();  // "Save"
    void start_merging();
    QListWidget* file_list() const { return list_; }

private:
    friend struct testing_support::ExcelMergerAppParts;  // window tests look at the inputs

    QStringList excel_files;  // the inputs in merge order
    QString output_path;

    QListWidget* list_ = nullptr;
};

}  // namespace workbook_tools
