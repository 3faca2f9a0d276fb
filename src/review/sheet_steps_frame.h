// The review window's sheet steps over the open workbook: the sheet names from the file,
// the document's sheet list and selector sheet, the process-wide current sheet name, the
// review window's type field and the table load (`load`, the main frame's road, which
// also refreshes what it shows of the table). FrameReviewHost steps through it.
#pragma once

#include <QPointer>
#include <functional>

#include "review/review_host.h"

class OpenWorkbook;
class QWidget;
struct ReviewState;

namespace review {

class DocumentSheetSteps : public SheetStepHost {
public:
    using LoadSheet = std::function<void(const QString& path, const QString& sheet)>;
    // `box_owner`: the owner of the error box when the review window is not open.
    DocumentSheetSteps(OpenWorkbook& document, ReviewState& review, QWidget* box_owner, LoadSheet load, QString path);

    QStringList read_sheet_names() override;
    void set_selector_names(const QStringList& names) override;
    QString selector_sheet() const override;
    void show_sheet(const QString& sheet) override;
    QString id_text() const override;
    void error(const QString& title, const QString& text) override;

private:
    OpenWorkbook& document_;
    ReviewState& review_;
    QPointer<QWidget> box_owner_;
    LoadSheet load_;
    QString path_;
};

}  // namespace review
