// The windows of the start-up and sign-in roads: the version dialog ("Version Outdated"),
// the connection-error dialog ("연결 오류"), the notice and basic-usage windows ("알림")
// and the social sign-in waiting dialog ("소셜 로그인"); plus the one place where browser
// pages are opened, so tests can watch them (message boxes go through core/prompts_dialog).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QTextBrowser;

namespace startup_ui {

// Opens a page in the default browser (tests install a recorder instead).
void open_url(const QString& url);
using UrlHandler = std::function<void(const QString&)>;
void set_url_handler(UrlHandler handler);

// The UI font family of these windows (the font handler's choice; the toolkit's default
// until set).
void set_default_font_family(const QString& family);
QString default_font_family();

// The text as HTML with its web addresses made links.
QString linkified_html(const QString& text);

}  // namespace startup_ui

// The one dialog behind the outdated and the warning dialogs.
class VersionDialog : public QDialog {
    Q_OBJECT
public:
    VersionDialog(QWidget* parent, const QString& title, const QString& text, const QString& ok_text,
                  const QString& cancel_text);
    QAbstractButton* ok_button() const { return ok_; }
    QAbstractButton* cancel_button() const { return cancel_; }
    QString shown_text() const;

    std::function<void()> on_ok, on_cancel, on_close;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QTextBrowser* text_;
    QAbstractButton* ok_;
    QAbstractButton* cancel_;
    bool handled_ = false;
};

class ConnectionErrorDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionErrorDialog(QWidget* parent);
    QAbstractButton* retry_button() const { return retry_; }
    QAbstractButton* edit_mode_button() const { return edit_; }
    QAbstractButton* exit_button() const { return exit_; }
    QString shown_text() const;

    std::function<void()> on_retry, on_edit_mode, on_exit;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QAbstractButton* retry_;
    QAbstractButton* edit_;
    QAbstractButton* exit_;
    class QLabel* label_;
    bool handled_ = false;
};

// The notice window (modal, optional box) and the basic-usage window (not modal, the box
// always there). "확인" calls on_confirm with the box's state.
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

class SocialWaitingDialog : public QDialog {
    Q_OBJECT
public:
    SocialWaitingDialog(QWidget* parent, const QString& provider);
    QAbstractButton* cancel_button() const { return cancel_; }
    std::function<void()> on_cancel;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QAbstractButton* cancel_;
    bool closing_by_code_ = false;

public:
    // closes without calling on_cancel
    void close_quietly();
};
