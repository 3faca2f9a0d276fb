// The launch of a Word export ("편집본 추출" after the export window's own checks): the
// refusals, the save dialog, the stored or reset layout options, one converter, the document
// writer, the remembered folder, closing the export window and the warnings. Everything the
// launch needs of windows comes through `LaunchUi`, and the writer through `DocumentWriter`,
// so the launch runs headless in tests.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "export_window/export_selection.h"
#include "word_export/converter.h"

struct ExportState;
struct ExportLayoutState;
namespace nlp {
class Pipeline;
}

namespace export_window {

class ExportSelectionStore;

// Writes the document: the converter's `excel_to_word` (workbook path, sheet name, output
// path, the selection, the row order). The warnings after a saved document, none when the
// export was abandoned; the converter's `close_export_popup` tells whether it was saved.
using DocumentWriter = std::function<std::optional<std::vector<word_export::ExportWarning>>(
    word_export::ExcelToWordConverter& converter, const QString& excel_file, const QString& sheet_name,
    const QString& output_doc, const ExportCheckboxState& last_state, const QStringList& rows_order)>;

// The writer the launch calls: the converter's `excel_to_word`. Tests put a writer of their
// own here; an empty one makes the launch log its "not available" line at the last step.
DocumentWriter& document_writer();
// Puts the converter's `excel_to_word` back (after a test's own writer).
void reset_document_writer();

inline const QString kWordFilterName = QStringLiteral("Word Documents");
inline const QString kWordFilterPattern = QStringLiteral("*.docx");

struct LaunchRequest {
    QString excel_file;      // empty: no workbook open
    QString sheet_name;      // the sheet selector's value
    bool logged_in = false;  // false in edit mode
    const word_export::PassageIdSource* passages = nullptr;  // the export window's passage list
    QString base_path;
    QString base_url;
    QString user_token;
    const nlp::Pipeline* nlp = nullptr;
};

struct LaunchUi {
    // An error box over the export window.
    std::function<void(const QString& title, const QString& text)> show_error;
    // The save dialog: start folder and name, the filter's name and pattern, the default
    // suffix; the chosen path or empty (cancelled).
    std::function<QString(const QString& dir, const QString& name, const QString& filter_name,
                          const QString& pattern, const QString& suffix)>
        ask_save_path;
    // Closes the export window when one is open.
    std::function<void()> close_export_popup;
    // "편집본 추출 경고"
    std::function<void(const std::vector<word_export::ExportWarning>&)> show_warnings;
    // the converter's own error boxes and its nothing-to-export window (none: logged only)
    word_export::ExportPromptSink* prompts = nullptr;
};

enum class LaunchOutcome { Refused, Cancelled, Written, Abandoned, Failed, NotAvailable };

// The refusal text of the three checks, or empty.
QString launch_refusal(const LaunchRequest& request);

// What the converter takes of the running program: the request's values and "옵션 적용".
word_export::ExportContext export_context(const ExportLayoutState& layout, const LaunchRequest& request);

// save_document_as. An empty writer ends the launch, before the stored options are applied,
// with the one "not available" log line.
LaunchOutcome save_document_as(ExportState& state, const ExportSelectionStore& store, const LaunchRequest& request,
                               const LaunchUi& ui, const DocumentWriter& writer);

// ---- the warnings dialog's content -------------------------------------------------------

// "⚠️ 편집본 추출 중 {n}개의 지문에 문제가 있었습니다.\n다음 지문들이 편집본에 포함되지 않았습니다:"
QString warnings_heading(int count);
struct WarningGroup {
    QString sheet;
    std::vector<word_export::ExportWarning> entries;
};
// By sheet, the groups in the order of each sheet's first warning.
std::vector<WarningGroup> group_warnings(const std::vector<word_export::ExportWarning>& warnings);

}  // namespace export_window
