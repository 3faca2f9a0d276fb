// The editor's "저장": appends the preview rows to the 대기열 sheet of the workbook through
// the main window, after the id, text and word-count checks.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "passage_editor/editor_host.h"
#include "passage_editor/passage_classification.h"
#include "workbook/project_workbook.h"

namespace passage_editor {

inline const QString kQueueSheet = QStringLiteral("대기열");

enum class QueueSaveOutcome {
    EmptyPreview,  // information box; the editor stays open
    NoWorkbook,    // the new-workbook prompt made no file: error box; the editor stays open
    CheckFailed,   // the "오류" box with the check lines; nothing written
    WriteFailed,   // the rows are not in the file (the main window's save did not write them,
                   // or the editor's own write failed): error box or the save's log line;
                   // the editor stays open
    Saved,         // written, logged, label and recent files set: the editor closes
};

// The twelve steps of the save. `workbook_path` is the editor's path (empty when no
// workbook was open); it becomes the new workbook's path when the prompt makes one.
QueueSaveOutcome append_content_to_main_treeview(EditorHost& host, QString& workbook_path,
                                                 const std::vector<PreviewRow>& preview);

// Step 9: writes the rows (trimmed, cells an .xlsx cannot hold cleaned) into the sheet from
// row 1 and column A after emptying its used range, and saves, telling `saved` what it wrote.
// The failure's text, or none.
std::optional<QString> write_rows_into_sheet(const QString& path, const QString& sheet_name,
                                             const std::vector<QStringList>& rows, const SavedInto& saved);

// The log record of a save.
QString saved_log_text(const QString& nfc_path);

}  // namespace passage_editor
