/*
 * Saves the loaded workbook sheet as a Word document. The request is checked, a save path is asked
 * for and must end in ".docx". The last ticks and row order are loaded, and the held layout is set
 * from the saved options or from defaults. A converter is built and handed to the replaceable
 * document writer. After writing, the recent folder is recorded, the export popup is closed if the
 * converter asks, and warnings are shown. Warnings can also be grouped by sheet for display.
 */
#include "export_window/export_launch.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/app_state.h"
#include "word_export/excel_to_word.h"
#include "export_window/export_layout_state.h"
#include "export_window/export_selection_store.h"
#include "workbook/recent_files.h"

namespace export_window {

// Allocated once and never freed, so it stays usable during static destruction. Tests may assign
// another writer; reset_document_writer puts the default back.
DocumentWriter& document_writer() {
    static auto& writer = *new DocumentWriter(word_export::excel_to_word);
    return writer;
}

void reset_document_writer() { document_writer() = word_export::excel_to_word; }

// Only the first failing check is reported, in this order. An empty text means the request may go
// ahead.
QString launch_refusal(const LaunchRequest& r) {
    if (r.excel_file.isEmpty()) return QStringLiteral("Excel file is not loaded");
    if (r.sheet_name.isEmpty()) return QStringLiteral("No sheet selected");
    if (!r.logged_in) return QStringLiteral("User is not logged in");
    return QString();
}

// applyoption is true only for the exact text "1". base_url and user_token replace the context's
// values only when non-empty.
word_export::ExportContext export_context(const ExportLayoutState& s, const LaunchRequest& r) {
    word_export::ExportContext c;
    c.base_path = r.base_path;
    c.app_logger = &state::app_logger();
    c.global_text_input_to_extract = r.passages;
    c.applyoption = s.applyoption_var.get() == QStringLiteral("1");
    if (!r.base_url.isEmpty()) c.base_url = r.base_url;
    c.nlp = r.nlp;
    if (!r.user_token.isEmpty()) c.user_token = r.user_token;
    return c;
}

// Any exception from the path dialog through the writer ends as Failed, with an error box and a
// log line. A refusal, a cancel and an empty writer each return before anything is written.
LaunchOutcome save_document_as(ExportState& state, const ExportSelectionStore& store, const LaunchRequest& request,
                               const LaunchUi& ui, const DocumentWriter& writer) {
    const QString refusal = launch_refusal(request);
    if (!refusal.isEmpty()) {
        if (ui.show_error) ui.show_error(QStringLiteral("Error"), refusal);
        return LaunchOutcome::Refused;
    }
    try {
        const auto [folder, name] = recent_files::get_most_recent_folder_and_file();
        const QString output =
            ui.ask_save_path ? ui.ask_save_path(folder, name, kWordFilterName, kWordFilterPattern, QStringLiteral("docx"))
                             : QString();
        if (output.isEmpty()) return LaunchOutcome::Cancelled;
        // A name typed with another extension ("문제집.xlsx", perhaps the open workbook itself)
        // would be replaced by a Word document under that name: refused, nothing written.
        if (QFileInfo(output).suffix().compare(QStringLiteral("docx"), Qt::CaseInsensitive) != 0) {
            if (ui.show_error)
                ui.show_error(QStringLiteral("오류"),
                              QStringLiteral("편집본은 Word 문서(.docx)로만 저장할 수 있습니다.\n선택한 파일: ") + output);
            return LaunchOutcome::Refused;
        }

        const ExportCheckboxState last_state = store.EXPORT_QUESTIONS_load_last_state();
        const QStringList rows_order = store.load_last_rows_order();

        ExportLayoutState& held = state.export_layout;
        // The layout is changed in place in state.export_layout, so the choice stays in the shared
        // state after the save.
        if (held.applyoption_var.get() == QStringLiteral("1"))
            export_layout::load_편집옵션_for_save_document_as(
                held, store.file(QStringLiteral("export_options_presets_last_state.json")));
        else
            export_layout::set_default_values_for_save_document_as(held);

        word_export::ExcelToWordConverter converter(held.layout, export_context(held, request));
        converter.prompts = ui.prompts;
        if (!writer) {
            state::app_logger().info(QStringLiteral("'편집본 추출'은(는) 아직 사용할 수 없습니다."));
            return LaunchOutcome::NotAvailable;
        }
        // An empty result means Abandoned. The recent folder is still recorded and the popup may
        // still close.
        const auto warnings =
            writer(converter, request.excel_file, request.sheet_name, output, last_state, rows_order);

        const QFileInfo out(output);
        recent_files::set_most_recent_folder_and_file(QDir::toNativeSeparators(out.absolutePath()), out.fileName());
        if (converter.close_export_popup && ui.close_export_popup) ui.close_export_popup();
        if (warnings && !warnings->empty() && ui.show_warnings) ui.show_warnings(*warnings);
        return warnings ? LaunchOutcome::Written : LaunchOutcome::Abandoned;
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (ui.show_error) ui.show_error(QStringLiteral("Error"), QStringLiteral("An unexpected error occurred: ") + text);
        state::app_logger().error(QStringLiteral("save_document_as error: ") + text);
        return LaunchOutcome::Failed;
    }
}

// The count is the number of passages that were left out.
QString warnings_heading(int count) {
    return QStringLiteral("⚠️ 편집본 추출 중 %1개의 지문에 문제가 있었습니다.\n다음 지문들이 편집본에 포함되지 않았습니다:")
        .arg(count);
}

// Groups keep the order in which each sheet first appears, and entries keep their input order.
// Example: sheets A, B, A give A with two entries, then B with one.
std::vector<WarningGroup> group_warnings(const std::vector<word_export::ExportWarning>& warnings) {
    std::vector<WarningGroup> groups;
    for (const auto& w : warnings) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const WarningGroup& g) { return g.sheet == w.sheet; });
        if (it == groups.end()) {
            groups.push_back({w.sheet, {}});
            it = groups.end() - 1;
        }
        it->entries.push_back(w);
    }
    return groups;
}

}  // namespace export_window
