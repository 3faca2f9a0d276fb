// The modal warning window ("알림"): a read-only text with clickable web addresses, the
// check box "다시 보지 않기", "취소" (only with the OK label "삭제") and the OK button.
// OK or Return stores the check box under dont_show_again_대기열삭제 in notice_data.json
// (when it is shown) and gives true; 취소 or Escape give false; closing the window by its
// frame gives none. 500 by 400, taller where its text needs it and the screen has the room.
#pragma once

#include <QDialog>
#include <optional>

class QCheckBox;
class QTextBrowser;

class WarningWindowDialog : public QDialog {
    Q_OBJECT
public:
    WarningWindowDialog(QWidget* parent, const QString& message, const QString& ok_label, bool show_checkbox = true);

    enum Outcome { ClosedByFrame = QDialog::Rejected, Confirmed = 1, Cancelled = 2 };

    QCheckBox* dont_show_again() const { return check_; }
    QTextBrowser* text_box() const { return text_; }
    void confirm();
    void cancel();

    // The message as HTML with every web address a link.
    static QString message_html(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* check_ = nullptr;
    QTextBrowser* text_ = nullptr;
};

// warning_window: shows the window modally and waits.
std::optional<bool> warning_window(QWidget* parent, const QString& message, const QString& ok_label,
                                   bool show_checkbox = true);
// Backspace/Delete on 대기열: the warning with the OK label "삭제"; true deletes.
bool confirm_daegiyeol_delete(QWidget* parent);
