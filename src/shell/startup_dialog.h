// The windows of the start-up and sign-in roads: the version dialog ("Version Outdated"),
// the connection-error dialog ("연결 오류") and the social sign-in waiting dialog ("소셜
// 로그인"). They are made of the linked-text pieces of widgets/notice_window_widget.h, where
// the notice and basic-usage windows ("알림") live and links open. The version and
// connection-error dialogs stand over the window they are opened from, the waiting dialog in the
// middle of the screen.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QAbstractButton;
class QTextBrowser;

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
    // `problem`: what keeps the program from the server, when it is not the server (the
    // program's internet library missing); empty: the server cannot be reached.
    explicit ConnectionErrorDialog(QWidget* parent, const QString& problem = {});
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
