// The main window's side of saving and stepping in the review window: ReviewHost over
// FrameHost (its table, undo manager, selector and workbook roads, the session's word-limit
// exemption, the message boxes), and the entries save_and_close, close_request and step of
// ReviewState::actions that run the review logic through it.
#pragma once

#include <QPointer>
#include <functional>

#include "review/review_host.h"
#include "review/sheet_steps_frame.h"

class FrameHost;
class QWidget;

namespace review {

class FrameReviewHost : public ReviewHost {
public:
    explicit FrameReviewHost(FrameHost& frame);

    QStringList read_sheet_names() override { return steps_.read_sheet_names(); }
    void set_selector_names(const QStringList& names) override { steps_.set_selector_names(names); }
    QString selector_sheet() const override { return steps_.selector_sheet(); }
    void show_sheet(const QString& sheet) override { steps_.show_sheet(sheet); }
    QString id_text() const override { return steps_.id_text(); }
    void error(const QString& title, const QString& text) override;

    std::optional<int> selected_row() const override;
    int row_count() const override;
    TableRow row(int index) const override;
    void set_cell(int row, int column, const QString& text) override;
    void select_row(int row) override;
    void save_undo_state() override;
    QString workbook_path() const override;
    SaveResult save_sheet(const QString& sheet, SaveBy by) override;
    bool has_held_edit() const override;
    void update_filepath_label() override;
    void load_sheet(const QString& sheet) override;
    SheetStep step_sheet(Direction direction) override;
    bool word_limits_apply() const override;
    bool busy() const override;
    QString explanation_to_save(const QString& box_text) const override;
    void forget_kept_explanation() override;
    void regenerate(ReviewView& view) override;
    void info(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    Answer3 ask_yes_no_cancel(const QString& title, const QString& text) override;
    void refocus(ReviewView& view) override;

private:
    QWidget* box_parent() const;
    FrameHost& frame_;
    DocumentSheetSteps steps_;
};

// One step of the sheet selector from the review window (its previous and next sheet
// buttons and keys): the selector, the current sheet name, the type field and the table
// move one sheet on in the workbook at `path`.
SheetStep step_sheet_selector(FrameHost& frame, const QString& path, Direction direction);

// Fills save_and_close, close_request and step of the frame's review actions, and tells the
// frame's document what the open window holds that its row does not (row_in_edit).
void install_frame_save_and_steps(FrameHost& frame);

}  // namespace review
