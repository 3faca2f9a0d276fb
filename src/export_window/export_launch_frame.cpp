/*
 * Runs the Word export over the main frame. It fills a LaunchRequest from the frame's workbook,
 * sheet, session and the program-wide paths, and wraps the frame's boxes, save dialog, export
 * window and warnings dialog as LaunchUi callbacks. It hands both, with the frame's ExportState, a
 * fresh selection store and the current document writer, to save_document_as. The passage list and
 * the open export window come from shared program state, not from the frame.
 */
#include "export_window/export_launch_frame.h"

#include <QPointer>

#include "core/prompts_dialog.h"
#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "export_window/export_launch.h"
#include "export_window/export_layout_state.h"
#include "export_window/export_selection_store.h"
#include "export_window/export_selection_window.h"
#include "export_window/export_warnings_dialog.h"
#include "make_questions/passage_checkbox_list_widget.h"
#include "word_export/answer_sections_popup.h"
#include "platform/nlp/nlp.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

namespace export_window {

namespace {

// The export window's passage list as the converter reads it.
class PassageListSource : public word_export::PassageIdSource {
public:
    // Empty when the shared text-input slot holds no PassageCheckboxList or the list has no model.
    QString get() const override {
        auto* list = qobject_cast<make_questions::PassageCheckboxList*>(state::global_text_input_to_extract.data());
        if (!list || !list->model()) return QString();
        return list->model()->get();
    }
};

}  // namespace

void launch_export(FrameHost& frame, QWidget* owner) {
    QWidget* box_parent = owner ? owner : &frame;
    PassageListSource passages;
    LaunchRequest request;
    request.excel_file = frame.document().path();
    request.sheet_name = frame.document().get_sheetname();
    // Edit mode counts as logged out whatever the session reports.
    request.logged_in = !frame.edit_mode() && frame.is_logged_in();
    request.passages = &passages;
    // The frame's own base path wins; an empty one falls back to the program-wide path.
    request.base_path = frame.base_path().isEmpty() ? state::base_path() : frame.base_path();
    request.base_url = state::base_url();
    request.user_token = frame.account().user_token().value_or(QString());
    request.nlp = nlp::loaded() ? &nlp::pipeline() : nullptr;

    // The warnings callback checks this QPointer, so a destroyed frame gives no parent window and
    // an empty font family.
    QPointer<FrameHost> guard(&frame);
    LaunchUi ui;
    ui.show_error = [box_parent](const QString& title, const QString& text) {
        prompts::show_box(box_parent, QStringLiteral("error"), title, text);
    };
    ui.ask_save_path = [owner, &frame](const QString& dir, const QString& name, const QString& filter,
                                       const QString& pattern, const QString& suffix) {
        // The filter reaches the dialog as one text, e.g. "Word Documents (*.docx)".
        return prompts::ask_save_path(owner ? owner : &frame, QString(), dir, name, QStringLiteral("%1 (%2)").arg(filter, pattern), suffix);
    };
    // Asks the export window to finish itself through its invokable finalize_popup; the widget is
    // simply closed only when that call fails.
    ui.close_export_popup = [] {
        QObject* popup = state::export_popup.data();
        if (!popup) return;
        // the window's own close after a written document stores nothing more
        if (!QMetaObject::invokeMethod(popup, "finalize_popup"))
            if (auto* w = qobject_cast<QWidget*>(popup)) w->close();
    };
    ui.show_warnings = [guard](const std::vector<word_export::ExportWarning>& warnings) {
        show_export_warnings(guard ? guard->window() : nullptr, warnings, guard ? guard->font_family() : QString());
    };
    // The converter's prompt window lives on this stack frame, so ui.prompts points to it only for
    // the save_document_as call below.
    word_export::ExportPromptsPopup prompts(box_parent);
    ui.prompts = &prompts;
    ExportSelectionStore store;
    save_document_as(frame.export_state(), store, request, ui, document_writer());
}

void install_frame_openers(FrameHost& frame) {
    QPointer<FrameHost> guard(&frame);
    // Through the guard, the opener does nothing once the frame is destroyed.
    frame.openers().extract_checkbox = [guard] {
        if (guard) open_export_selection_window(*guard);
    };
}

}  // namespace export_window
