// "지문변형 일괄 적용": the dashboard's popup that applies one paraphrase setting to every
// selected type. Opens at the defaults (switch off, 2, 2, 0); "확인" hands the four values to
// the dashboard (also those of disabled radios) and closes; "취소" closes without change.
#pragma once

#include <QDialog>

#include "make_questions/dashboard_option.h"

class QPushButton;

namespace paraphrase {
class TransformOptionsFrame;
}

namespace make_questions {

class OptionsDashboard;

class BulkParaphrasePopup : public QDialog {
    Q_OBJECT
public:
    BulkParaphrasePopup(QWidget* parent, const QString& default_font, OptionsDashboard* dashboard);

    paraphrase::TransformOptionsFrame* block() const { return block_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    void on_ok();

private:
    OptionsDashboard* dashboard_;
    paraphrase::TransformOptionsFrame* block_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace make_questions
