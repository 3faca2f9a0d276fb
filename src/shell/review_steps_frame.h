// The main window's side of a sheet step of the review window: the sheet names from the
// workbook file, the sheet selector, the current sheet name, the review window's type
// field and the table load, over MainFrame. MainFrame's update_sheet_selector_to_previous
// and update_sheet_selector_to_next run the step through it; the review window's steps use
// it for the sheets they show.
#pragma once

#include "review/review_host.h"

class MainFrame;

class FrameSheetSteps : public review::SheetStepHost {
public:
    FrameSheetSteps(MainFrame& frame, QString path) : frame_(frame), path_(std::move(path)) {}
    QStringList read_sheet_names() override;
    void set_selector_names(const QStringList& names) override;
    QString selector_sheet() const override;
    void show_sheet(const QString& sheet) override;
    QString id_text() const override;
    void error(const QString& title, const QString& text) override;

private:
    MainFrame& frame_;
    QString path_;
};
