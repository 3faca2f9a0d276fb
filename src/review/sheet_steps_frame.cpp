/*
 * Implements the review window's sheet steps over one open workbook and its review state, for the
 * file at path_. Sheet names are read straight from the file. The selector's list is replaced
 * while its current sheet is handed along. show_sheet pushes a chosen sheet into the selector, the
 * process-wide sheet name, the review window's type field, and finally the table load. Errors
 * appear over the review popup while it is open, and otherwise over box_owner_.
 */
#include "review/sheet_steps_frame.h"

#include <QWidget>

#include "core/app_state.h"
#include "core/prompts_dialog.h"
#include "platform/xlsx/workbook.h"
#include "review/review_state.h"
#include "workbook/open_workbook.h"

namespace review {

DocumentSheetSteps::DocumentSheetSteps(OpenWorkbook& document, ReviewState& review, QWidget* box_owner, LoadSheet load,
                                       QString path)
    : document_(document), review_(review), box_owner_(box_owner), load_(std::move(load)), path_(std::move(path)) {}

QStringList DocumentSheetSteps::read_sheet_names() {
    // The file is opened read-only on each call, so the names come from the file on disk, not from
    // the document's list.
    return xlsx::Workbook::open(path_, xlsx::OpenOptions{.read_only = true})->sheet_names();
}

void DocumentSheetSteps::set_selector_names(const QStringList& names) {
    document_.set_sheet_names(names, document_.get_sheetname());
}

QString DocumentSheetSteps::selector_sheet() const { return document_.get_sheetname(); }

void DocumentSheetSteps::show_sheet(const QString& sheet) {
    document_.show_sheet_name(sheet);  // the selector shows it without loading the table
    state::sheet_name.set(sheet);
    // The type field is set only while the review window has a view. load_ runs last, and only
    // when one was given.
    if (ReviewView* view = review_.view()) view->set_type_field(sheet);
    if (load_) load_(path_, sheet);
}

QString DocumentSheetSteps::id_text() const {
    const ReviewView* view = review_.view();
    // With no view open, the id text is empty.
    return view ? view->text(Box::Id) : QString();
}

void DocumentSheetSteps::error(const QString& title, const QString& text) {
    QWidget* parent = qobject_cast<QWidget*>(review_.review_popup.data());
    prompts::show_box(parent ? parent : box_owner_.data(), QStringLiteral("error"), title, text);
}

}  // namespace review
