// The notice window ("알림": the server's notice, a review type's help) and the basic-usage
// window built like it, with the pieces every window that shows a text with web links is
// made of (the start-up dialogs too): the text box whose addresses are links, the dark
// button bar and its buttons and the UI font. A clicked link opens through
// support_links::open_url, where tests watch it (message boxes go through core/prompts_dialog).
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QPushButton;
class QTextBrowser;

namespace linked_text {

// The UI font family of these windows (the font handler's choice; the toolkit's default
// until set), and a font of it.
void set_default_font_family(const QString& family);
QString default_font_family();
QFont ui_font(int point_size, bool bold = false);

// The text as HTML with its web addresses made links.
QString linkified_html(const QString& text);
// A read-only text box showing `text` with its links; a click opens the link
// (support_links::open_url).
QTextBrowser* text_box(const QString& text);
// The dark bar under the text that holds the buttons, and one of its buttons.
QWidget* button_bar();
QPushButton* bar_button(const QString& text, int width, int height, const QString& fill, const QString& hover,
                        const QString& border = QStringLiteral("grey"));

}  // namespace linked_text

// The notice window (modal, kept above every window, optional box) and the basic-usage window
// (not modal, kept above the window it is opened from, the box always there), over the window
// they are opened from. "확인" calls on_confirm with the box's
// state.
class NoticeWindow : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Notice, BasicUsage };
    NoticeWindow(QWidget* parent, Kind kind, const QString& text, bool show_checkbox, bool box_start);
    QCheckBox* checkbox() const { return box_; }
    QAbstractButton* ok_button() const { return ok_; }
    QString shown_text() const;

    std::function<void(bool dont_show_again)> on_confirm;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void confirm();
    Kind kind_;
    QTextBrowser* text_;
    QCheckBox* box_ = nullptr;
    QAbstractButton* ok_;
};
