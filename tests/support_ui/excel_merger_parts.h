// What the tests of the "Excel Merger Tool" look at inside an ExcelMergerApp: the input files in
// merge order. The window keeps them private; tests reach them here.
//
//   EXPECT_EQ(parts(merger).excel_files, (QStringList{path, other}));
#pragma once

#include <QStringList>

#include "library/excel_merger_window.h"

namespace testing_support {

struct ExcelMergerAppParts {
    explicit ExcelMergerAppParts(workbook_tools::ExcelMergerApp& w)
        : window(w),
          excel_files(w.excel_files) {}

    workbook_tools::ExcelMergerApp& window;

    const QStringList& excel_files;  // the inputs in merge order
};

inline ExcelMergerAppParts parts(workbook_tools::ExcelMergerApp* merger) { return ExcelMergerAppParts(*merger); }

}  // namespace testing_support
