// The question document of one export: the chosen sheets and passages of a workbook become
// one Word document (cover, one section per checked row of the type order, the answer part
// appended or written as a separate answer key).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "word_export/converter.h"
#include "word_export/export_rows.h"

namespace word_export {

// Runs the export with the converter's options and writes `output_doc` (and, with a separate
// answer key, "<stem>_정답지.docx" beside it). Returns the rows left out (possibly none) once
// the document is saved, and sets `converter.close_export_popup`; returns no value when the
// export was abandoned (unreadable workbook, no "대기열" sheet, a question without answer,
// a failed save), with no file written. `sheet_name` (the main window's current sheet) is
// accepted and not read. The workbook is only read. A cover that cannot be opened or a
// failure inside a layout or answer writer reaches the caller as an exception.
std::optional<std::vector<ExportWarning>> excel_to_word(ExcelToWordConverter& converter, const QString& excel_file,
                                                        const QString& sheet_name, const QString& output_doc,
                                                        const ExportCheckboxState& last_state,
                                                        const QStringList& rows_order);

}  // namespace word_export
