// The export selection as plain data: the check-box state of the export window and the rows
// the window offers for a workbook. The window that shows them builds on these.
#pragma once

#include <QString>
#include <QStringList>
#include <map>

#include "export_window/hwpx_exporter.h"  // ExportCheckboxState

namespace export_window {

struct DynamicRows {
    QStringList type_rows;                    // rows of DEFAULT_ROWS_ORDER with a sheet, in that order
    std::map<QString, QStringList> levels;    // per type row: "Normal" / "Hard" present as "<row>_<level>" sheets
    QStringList copyquestion_rows;            // sheets beginning "동형문제", the bare name first, others sorted
    QStringList mock_test_rows;               // "실전모의고사…"
    QStringList past_test_rows;               // "기출문제세트…"
};

// From the workbook's sheet names ("대기열" is left out).
DynamicRows get_dynamic_rows_and_levels(const QStringList& sheet_names);

}  // namespace export_window
