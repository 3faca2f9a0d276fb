// The basic-usage window ("알림"): the basic-usage text with its links and the box
// "다시 보지 않기", stored in newfile_notice_data.json.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QTextBrowser;

namespace basic_usage {

// The basic-usage text (안내메시지), ending with the image manual page.
QString 안내메시지();

QString newfile_notice_data_file();  // ~/.my_application_data/newfile_notice_data.json
// dont_show_again of newfile_notice_data.json (false when missing or unreadable).
bool newfile_dont_show_again();
// Reads the object, sets dont_show_again, writes it back.
void save_notice_preferences_mainframe(bool dont_show_again);

// Text as rich text: every run of non-blank characters starting with http:// or https://
// becomes a link.
QString linkify(const QString& text);

}  // namespace basic_usage

class BasicUsageWindow : public QDialog {
    Q_OBJECT
public:
    BasicUsageWindow(QWidget* parent, const QString& text);

    QCheckBox* dont_show_again_box() const { return box_; }
    QTextBrowser* text_box() const { return text_; }
    // "확인", Return and Escape: store the box and close.
    void confirm();

protected:
    void reject() override;  // Escape
    void closeEvent(QCloseEvent* e) override;  // the close button: closes without storing

private:
    QCheckBox* box_;
    QTextBrowser* text_;
    bool closing_by_button_ = false;
    bool done_ = false;
};

namespace basic_usage {
// Opens the window (not modal, kept above others) and returns it.
BasicUsageWindow* manual_window(QWidget* parent, const QString& text);
}  // namespace basic_usage
