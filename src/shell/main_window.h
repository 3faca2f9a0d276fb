// The application window MainApp: start-up (window, version policy, notices), the two
// frames stacked in one cell (sign-in frame and main frame), edit mode, the close and exit
// handlers, and the session hooks the main frame uses.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>

#include "shell/login_frame.h"
#include "account/loginwindowapp.h"
#include "account/version_policy.h"
#include "core/prompts_dialog.h"

class QStackedLayout;

class VersionDialog;
class ConnectionErrorDialog;
class NoticeWindow;

class MainApp : public QWidget {
    Q_OBJECT
public:
    // Builds the main frame (the hub window's frame) for this application; edit_mode for
    // the edit mode. Until the real main frame is plugged in, an empty frame is used.
    using MainFrameFactory = std::function<QWidget*(MainApp& app, bool edit_mode)>;
    static void set_main_frame_factory(MainFrameFactory factory);

    // What MainApp calls on the main frame; the factory (or the frame itself) fills these.
    struct MainFrameHooks {
        // The session changed (token, name, roles, signed-in flag): the frame, which reads
        // the account session, refreshes its user label and run buttons. Called after
        // every change of the session.
        std::function<void(const QString& username)> set_username;
        std::function<void(bool is_admin)> update_admin_menu_items;       // the admin-only entry
        std::function<void(int size, int min_size)> set_batch_processor;  // a new batch processor
        std::function<void()> update_run_button_state;
        std::function<void()> cleanup_system_resources;  // ends keep-awake
        std::function<QString()> workbook_path;          // the open workbook's path
        // Before the window closes: the rows the window holds that no file does are settled
        // (OpenWorkbook::settle_unsaved_rows); false when the teacher stays (they are kept),
        // and the window stays open.
        std::function<bool()> may_close;
    };
    MainFrameHooks& main_frame_hooks() { return hooks_; }

    // Ends keep-awake processes left over from an earlier run (the keep-awake module
    // installs it; nothing happens without one).
    static void set_orphan_cleanup(std::function<void()> fn);
    // How the program ends (tests record it instead); default: quit the event loop.
    static void set_exit_function(std::function<void(int status)> fn);

    // run_startup: steps of the start, ending in check_app_version and its dispatch.
    explicit MainApp(bool run_startup = true);
    ~MainApp() override;

    // ---- start-up and version policy
    int check_app_version();
    void dispatch(int result);
    void show_version_outdated_message();
    void show_version_upgrade_message(const QString& warning_message);
    VersionDialog* _show_version_dialog(const QString& title, const QString& text, const QString& ok_text,
                                        const QString& cancel_text, bool cancel_exits);
    void _exit_application();
    // `problem`: the text shown in place of the server's (see ConnectionErrorDialog)
    ConnectionErrorDialog* show_connection_error_dialog(const QString& problem = {});
    void launch_edit_mode();
    void initialize_app();
    enum class Frame { Login, Main };
    void show_frame(Frame frame);
    bool has_frame(Frame frame) const;
    LoginWindowApp* login_frame() const { return login_; }
    QWidget* main_frame() const { return main_; }
    QDialog* open_dialog() const { return dialog_; }

    // ---- notices
    void check_notice_and_show_if_needed(const QString& notice);
    NoticeWindow* notice_window(const QString& text, bool show_checkbox = true);
    NoticeWindow* manual_window(const QString& text);
    // the help menu's "공지사항 보기"
    void open_notice_window();
    QString notice_message() const;

    // ---- what the start tells
    // A box the start shows once (the recovery copies an earlier end made): over this window,
    // in front, after the start's own windows (the version dialogs, the connection error, the
    // notice "알림"): at once where none is open or waiting, else once they are closed. A
    // test's answerer answers it instead (prompts::open_box).
    void tell_after_start(prompts::Kind kind, const QString& title, const QString& text);

    // ---- the policy (2 and an empty map before a reply)
    version_policy::VersionPolicy policy() const;
    // the batch road lowers the size when the server asks
    void set_batch_settings(const QMap<QString, int>& config, int default_size);
    const QString& current_version() const { return current_version_; }
    const QString& default_font() const { return default_font_; }
    const QString& 안내메시지() const { return 안내메시지_; }
    const QString& newfile_notice_data() const { return newfile_notice_data_; }

    // ---- session (the hooks of the main frame)
    std::shared_ptr<UserSession> session() const { return session_; }
    bool edit_mode() const { return session_->edit_mode(); }
    void hand_over(const QString& token, const std::optional<QString>& username, const QStringList& roles);
    void set_username(const QString& username);
    void set_user_role(const QStringList& roles);
    // W2 with the session's token; the "Fetch Failed" box on failure
    QStringList fetch_user_role_custom(const QString& token);
    void perform_logout();
    // After a 401: signs in again with the saved credentials, on the calling thread.
    bool silent_relogin();
    // "⚡ 배속 모드 …" size of the last set_user_role
    int batch_size() const { return session_->batch_size(); }

    // ---- close and exit
    void handle_app_exit();
    void set_close_handler(std::function<void()> handler);
    // Ends the program (the exit hooks run as the event loop ends).
    void end_program(int status = 0);
    bool ending() const { return ending_; }
    void set_icon(const QString& image_path);
    void cleanup_orphaned_caffeinate();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void place_frames(QWidget* login, QWidget* main);
    // Hands the session as it now is to the main frame (sign-in without a user name,
    // logout, a new token from silent_relogin).
    void sync_frame_session();
    // Shows `d` as the open start-up dialog (show_in_front).
    void replace_dialog(QDialog* d);
    // Shows `w` in front with the focus; one opened while this window is built (at start)
    // waits until this window is shown.
    void show_in_front(QWidget* w);
    // Shows the boxes tell_after_start keeps, once no start window is open or waiting.
    void tell_when_start_windows_closed();

    QStackedLayout* stack_;
    QPointer<LoginWindowApp> login_;
    QPointer<QWidget> main_;
    QPointer<QWidget> waiting_main_;  // built, not yet in the layout (place_frames)
    QPointer<QDialog> dialog_;
    QList<QPointer<QWidget>> waiting_;  // opened before this window was shown, in order
    QPointer<QDialog> start_notice_;      // the notice "알림" of the start
    QList<QPointer<QWidget>> told_after_;  // tell_after_start's boxes, until the start's windows close
    MainFrameHooks hooks_;
    std::shared_ptr<UserSession> session_;
    mutable std::mutex policy_m_;
    version_policy::VersionPolicy policy_;
    bool policy_received_ = false;
    QString current_version_;
    QString default_font_;
    QString 안내메시지_;
    QString newfile_notice_data_;
    std::function<void()> close_handler_;
    bool ending_ = false;
    PostTarget posts_;  // this window as the receiver of what workers post to it
};
