/*
 * Implements ReviewHost over FrameHost. The selector and sheet calls go to a DocumentSheetSteps
 * built on the frame's document and review state, the table calls go to the document's table, and
 * message boxes open over the review popup while it exists, else over the frame.
 * install_frame_save_and_steps wires the review actions to save_edit, cancel_edit and run_step,
 * and builds a fresh FrameReviewHost for each call. The closures hold a QPointer to the frame, so
 * after the frame is destroyed they do nothing, except close_request, which still closes the
 * window.
 */
#include "review/review_host_frame.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "review/review_navigation.h"
#include "review/review_save.h"
#include "review/review_state.h"
#include "review/review_window.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

namespace review {

namespace {
// The loader captures only a QPointer, so a loader that outlives the frame skips the load instead
// of using a destroyed frame.
DocumentSheetSteps::LoadSheet frame_loader(FrameHost& frame) {
    QPointer<FrameHost> f(&frame);
    return [f](const QString& path, const QString& sheet) {
        if (f) f->document().load_sheet(path, sheet);
    };
}
}  // namespace

// `steps_` receives the document's path once, at construction. step_sheet builds its own
// DocumentSheetSteps from the current workbook_path() on every call.
FrameReviewHost::FrameReviewHost(FrameHost& frame)
    : frame_(frame), steps_(frame.document(), frame.review(), &frame, frame_loader(frame), frame.document().path()) {}

// A short-lived DocumentSheetSteps for a single step. The shared step_sheet_selector reads the
// sheet names, checks the ends and shows the next sheet.
SheetStep step_sheet_selector(FrameHost& frame, const QString& path, Direction direction) {
    DocumentSheetSteps steps(frame.document(), frame.review(), &frame, frame_loader(frame), path);
    return step_sheet_selector(steps, direction);
}

QWidget* FrameReviewHost::box_parent() const {
    // qobject_cast gives null when the popup pointer has been cleared or does not hold a widget,
    // and then the frame is the parent.
    QWidget* window = qobject_cast<QWidget*>(frame_.review().review_popup.data());
    return window ? window : &frame_;
}

void FrameReviewHost::error(const QString& title, const QString& text) {
    prompts::show_box(box_parent(), QStringLiteral("error"), title, text);
}

std::optional<int> FrameReviewHost::selected_row() const {
    // The front element of the frame's selected_rows is taken, and an empty selection gives no
    // row.
    const std::vector<int> rows = frame_.selected_rows();
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

int FrameReviewHost::row_count() const { return frame_.document().table().row_count(); }
TableRow FrameReviewHost::row(int index) const { return frame_.document().table().row(index); }
void FrameReviewHost::set_cell(int row, int column, const QString& text) {
    frame_.document().table().set_cell(row, column, text);
}
void FrameReviewHost::select_row(int row) {
    // The row is both selected and made current before it is scrolled into view.
    frame_.select_rows({row}, row);
    frame_.scroll_to_row(row);
}
void FrameReviewHost::save_undo_state() { frame_.document().undo_manager().save_state(); }
QString FrameReviewHost::workbook_path() const { return frame_.document().path(); }

SaveResult FrameReviewHost::save_sheet(const QString& sheet, SaveBy by) {
    return frame_.document().save_sheet(workbook_path(), sheet, by);
}

bool FrameReviewHost::has_held_edit() const { return frame_.document().has_held_edit(); }

void FrameReviewHost::update_filepath_label() { frame_.update_filepath_label(); }
void FrameReviewHost::load_sheet(const QString& sheet) { frame_.document().load_sheet(workbook_path(), sheet); }

SheetStep FrameReviewHost::step_sheet(Direction direction) {
    return step_sheet_selector(frame_, workbook_path(), direction);
}

// Word limits apply unless the frame's user name is on the exemption list.
bool FrameReviewHost::word_limits_apply() const { return !state::is_word_limit_exempt(frame_.username()); }

// The server actions' hooks: busy until an action's last step has reached the UI thread;
// after a failed "해설 재시도" the row's real explanation, not the failure text.
bool FrameReviewHost::busy() const { return frame_.review().server_action_busy(); }
QString FrameReviewHost::explanation_to_save(const QString& box_text) const {
    return frame_.review().explanation_to_save(box_text);
}
void FrameReviewHost::forget_kept_explanation() { frame_.review().forget_kept_explanation(); }

void FrameReviewHost::regenerate(ReviewView& view) {
    // When no regenerate action is installed, the request is only logged as not available.
    if (const auto& action = frame_.review().actions.regenerate)
        action(view);
    else
        state::log_not_available(QStringLiteral("문제 재출제"));
}

void FrameReviewHost::info(const QString& title, const QString& text) {
    prompts::show_box(box_parent(), QStringLiteral("info"), title, text);
}

bool FrameReviewHost::ask_yes_no(const QString& title, const QString& text) {
    return prompts::show_box(box_parent(), QStringLiteral("question"), title, text);
}

Answer3 FrameReviewHost::ask_yes_no_cancel(const QString& title, const QString& text) {
    // Cancel leaves the switch and, like any other reply, ends as Answer3::Cancel.
    switch (prompts::ask_yes_no_cancel(box_parent(), title, text)) {
    case prompts::Reply::Yes: return Answer3::Yes;
    case prompts::Reply::No: return Answer3::No;
    case prompts::Reply::Cancel: break;
    }
    return Answer3::Cancel;
}

void FrameReviewHost::refocus(ReviewView& view) {
    // Only a ReviewWindow can be raised and focused. Any other ReviewView is left alone.
    auto* window = dynamic_cast<ReviewWindow*>(&view);
    if (!window) return;
    window->raise();
    window->activateWindow();
    if (QWidget* question = window->box(Box::Question)) question->setFocus();
}

// Each closure copies the guard rather than a reference to the frame, because the actions can be
// called after the frame has gone.
void install_frame_save_and_steps(FrameHost& frame) {
    const QPointer<FrameHost> guard(&frame);
    ReviewActions& actions = frame.review().actions;
    actions.save_and_close = [guard](ReviewView& view) {
        if (!guard) return;
        FrameReviewHost host(*guard);
        save_edit(host, view, guard->review());
    };
    actions.close_request = [guard](ReviewView& view) {
        // Without a frame there is nothing to save into, and the window is still closed so it does
        // not stay open.
        if (!guard) {
            view.close_window();
            return;
        }
        FrameReviewHost host(*guard);
        cancel_edit(host, view, guard->review());
    };
    actions.step = [guard](ReviewView& view, Step step) {
        if (!guard) return;
        FrameReviewHost host(*guard);
        run_step(host, view, guard->review(), step);
    };
    // what the open window holds that its row does not, for an end nobody can be asked at
    frame.document().set_row_in_edit([guard]() -> std::optional<RowInEdit> {
        // Gives no row in edit when the frame has gone or when no review view is open.
        ReviewView* view = guard ? guard->review().view() : nullptr;
        if (!view) return std::nullopt;
        const FrameReviewHost host(*guard);
        return row_in_edit(host, *view, guard->review());
    });
}

}  // namespace review
