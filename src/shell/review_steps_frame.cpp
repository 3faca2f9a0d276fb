/*
 * Adapts MainFrame to review::SheetStepHost. A step reads the workbook's sheet names, refills the
 * selector without firing its change signal, shows the chosen sheet in the selector, the state,
 * the review view and the table, and reports errors over the review popup when one exists. The two
 * update_sheet_selector_to_* methods run a step in one direction and report when it reached the
 * end.
 */
#include "shell/review_steps_frame.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "platform/xlsx/workbook.h"
#include "review/review_state.h"
#include "shell/main_frame.h"

namespace {

// The selector shows the value without loading the table; a name outside its list shows
// as its placeholder, as at start.
void show_in_selector(QComboBox* box, const QString& value) {
    // Blocking signals keeps the index change from loading the table through the selector's change
    // handler.
    const QSignalBlocker block(box);
    const int i = box->findText(value);
    if (i >= 0) {
        box->setCurrentIndex(i);
    } else {
        // With index -1 the combo shows its placeholder text, so a name missing from the list is
        // still shown.
        box->setPlaceholderText(value);
        box->setCurrentIndex(-1);
    }
}

}  // namespace

QStringList FrameSheetSteps::read_sheet_names() {
    // Opens the file read-only on every call, so the names reflect the file as it is now.
    return xlsx::Workbook::open(path_, xlsx::OpenOptions{.read_only = true})->sheet_names();
}

void FrameSheetSteps::set_selector_names(const QStringList& names) {
    // The name is read before the list is replaced, so it can be shown again after the refill.
    const QString value = frame_.get_sheetname();
    QComboBox* box = frame_.sheet_selector;
    {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(names);
    }
    show_in_selector(box, value);
}

QString FrameSheetSteps::selector_sheet() const { return frame_.get_sheetname(); }

void FrameSheetSteps::show_sheet(const QString& sheet) {
    show_in_selector(frame_.sheet_selector, sheet);
    // The state and the review view's type field are updated before the table load, so both
    // already name the new sheet when it loads.
    state::sheet_name.set(sheet);
    if (review::ReviewView* view = frame_.review().view()) view->set_type_field(sheet);
    frame_.load_excel_into_treeview(path_, sheet);
}

QString FrameSheetSteps::id_text() const {
    const review::ReviewView* view = frame_.review().view();
    return view ? view->text(review::Box::Id) : QString();
}

void FrameSheetSteps::error(const QString& title, const QString& text) {
    // The error box is placed over the review popup while one is open, and over the frame
    // otherwise.
    QWidget* parent = qobject_cast<QWidget*>(frame_.review().review_popup.data());
    prompts::show_box(parent ? parent : &frame_, QStringLiteral("error"), title, text);
}

// ---- MainFrame's sheet steps ------------------------------------------------------------------

review::SheetStep MainFrame::step_sheet_selector(const QString& path, review::Direction direction) {
    FrameSheetSteps steps(*this, path);
    return review::step_sheet_selector(steps, direction);
}

bool MainFrame::update_sheet_selector_to_previous(const QString& path) {
    // True only when the step reports AtEnd; every other outcome gives false.
    return step_sheet_selector(path, review::Direction::Previous) == review::SheetStep::AtEnd;
}

bool MainFrame::update_sheet_selector_to_next(const QString& path) {
    return step_sheet_selector(path, review::Direction::Next) == review::SheetStep::AtEnd;
}
