// Sign-in and the account session, without widgets: the user session, the saved
// credentials and social token, the calls to the account site and the generation server
// made while signing in, the sign-in roads (password, automatic, social with its status
// poll), the batch size from roles, and silent_relogin.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/json_store.h"
#include "platform/owned_thread.h"
#include "platform/ui_poster.h"

namespace http {
class Client;
class Transport;
}  // namespace http
class BackupMailer;

// ---- the session --------------------------------------------------------------------

// The signed-in account: token, name, roles and the role-dependent settings. Shared by the
// UI thread and the run's worker (silent_relogin writes the token there), so every field
// is read and written under a lock.
class UserSession {
public:
    explicit UserSession(bool edit_mode = false) : edit_mode_(edit_mode) {}

    bool edit_mode() const { return edit_mode_; }

    std::optional<QString> user_token() const;
    void set_user_token(std::optional<QString> token);
    // "Bearer <token>", or "" when there is no token.
    QString authorization() const;

    std::optional<QString> username() const;
    void set_username_value(std::optional<QString> name);

    QStringList user_role() const;
    void set_user_role_value(QStringList roles);
    bool is_admin() const;

    bool is_logged_in() const;
    void set_logged_in(bool on);

    // the batch processor's size (the batch road reads it); 2 and 2 before any roles
    int batch_size() const;
    int batch_min_size() const;
    void set_batch(int size, int min_size);

    std::shared_ptr<BackupMailer> mailer() const;
    void set_mailer(std::shared_ptr<BackupMailer> mailer);

private:
    mutable std::mutex m_;
    const bool edit_mode_;
    std::optional<QString> token_;
    std::optional<QString> username_;
    QStringList roles_;
    bool logged_in_ = false;
    int batch_size_ = 2;
    int batch_min_size_ = 2;
    std::shared_ptr<BackupMailer> mailer_;
};

namespace signin {

// ---- saved files ----------------------------------------------------------------------

QString social_credentials_file();  // social_credentials.pkl in the app-data folder

struct SavedCredentials {
    QString username;
    QString password;
    bool remember = true;
    bool auto_login = false;
};

struct SavedSocialLogin {
    QString token;
    std::optional<QString> username;
    bool auto_login = true;
    double saved_at = 0;
};

// The plaintext of credentials.enc: {"username", "password", "remember", "auto_login"} in
// that order, non-ASCII escaped.
QByteArray credentials_plaintext(const SavedCredentials& c);

// remember on: writes the file (owner-only, a Fernet token under key.key); off: deletes it.
bool save_credentials(const QString& path, const QString& username, const QString& password, bool remember,
                      bool auto_login);
// none when missing; a token that does not decrypt or a plaintext that is not a JSON
// object deletes the file; another read error leaves it.
std::optional<SavedCredentials> load_credentials(const QString& path);

bool save_social_credentials(const QString& token, const std::optional<QString>& username);
std::optional<SavedSocialLogin> load_social_credentials();
void clear_social_credentials();

// ---- role-dependent values -----------------------------------------------------------

// The first of "administrator", "um_custom_role_1", "subscriber" that the user holds and
// that the map has; otherwise the default.
int batch_size_for_roles(const QStringList& roles, const QMap<QString, int>& config, int default_size);
// "⚡ 배속 모드 활성화 (x<size>배속)"
QString batch_mode_log_line(int size);
// The user-name label: the first 12 characters and "..." for a longer name.
QString username_label_text(const QString& name);

// ---- addresses ------------------------------------------------------------------------

QString social_login_url(const QString& site, const QString& provider, const QString& session_id);
QString provider_display_name(const QString& provider);
// true for an absolute http or https address
bool is_web_address(const QString& url);

// ---- calls ------------------------------------------------------------------------------

// The calls of start-up and sign-in. Every call has a connect and a total time-out, so the
// UI thread never waits without a bound. Not shared between threads: the poll has its own.
class AccountClient {
public:
    // base: generation server; site: account site. A null transport uses the process's
    // transport factory (curl in production).
    AccountClient(QString base, QString site, std::shared_ptr<http::Transport> transport = nullptr);
    ~AccountClient();

    const QString& base() const { return base_; }
    const QString& site() const { return site_; }

    struct Reply {
        bool connected = false;  // a reply with a status came back
        int status = 0;
        QByteArray body;
        QString error;  // transport failure text
        // the body as JSON (discarded when it is not JSON)
        ojson json() const;
    };

    // GET {base}/check_version
    Reply check_version();
    // W1, raw reply (silent_relogin needs the status)
    Reply token_request(const QString& username, const QString& password);
    // W1: the reply object, or none when the connection fails, the status is not 2xx or
    // the body is not a JSON object
    std::optional<ojson> login_to_wordpress(const QString& username, const QString& password);
    // W2: the roles (empty when absent), or none when the request failed
    std::optional<QStringList> fetch_user_role_custom(const QString& token);
    // W3: slug, else name, else "user-<id>" ("user-unknown"); none when the request failed
    std::optional<QString> fetch_username_from_token(const QString& token);
    // W3: true for 200, false for 401/403, none otherwise
    std::optional<bool> validate_token(const QString& token);
    // W5
    Reply auth_status(const QString& session_id);
    // G9: failures ignored; social sign-ins pass a login_type and get a 5 s limit
    void log_login(const QString& username, const std::optional<QString>& login_type = std::nullopt);
    // G10: the block notice, or none (a failure of any kind counts as none)
    std::optional<QString> get_block_message(const QString& username);

private:
    QString base_;
    QString site_;
    std::unique_ptr<http::Client> client_;
};

// ---- the sign-in roads ----------------------------------------------------------------

// What the roads need from the windows.
class SignInUi {
public:
    virtual ~SignInUi() = default;
    virtual void error_box(const QString& title, const QString& text) = 0;
    virtual void info_box(const QString& title, const QString& text) = 0;
    // Hand-over to the main frame: fill the session, raise the main frame, offer the
    // basic-usage window.
    virtual void hand_over(const QString& token, const std::optional<QString>& username,
                           const QStringList& roles) = 0;
    virtual void open_url(const QString& url) = 0;
    virtual void show_waiting_dialog(const QString& provider) = 0;
    virtual void close_waiting_dialog() = 0;
    // the form's "auto login" box
    virtual bool auto_login_ticked() const = 0;
};

struct SocialPollSettings {
    int attempts = 150;
    int interval_ms = 2000;
};

// The sign-in roads, run on the UI thread (the social poll on its own thread).
class SignInFlow {
public:
    SignInFlow(SignInUi& ui, QString base, QString site, QString credentials_file);
    ~SignInFlow();

    AccountClient& client() { return *client_; }
    const QString& credentials_file() const { return credentials_file_; }
    void set_poll_settings(SocialPollSettings s) { poll_ = s; }

    // The password road; true when it reached the hand-over.
    bool perform_login(const QString& username, const QString& password, bool remember, bool auto_login);
    // The form's button: checks the entries, then perform_login.
    bool 실행_perform_login(const QString& username, const QString& password, bool remember, bool auto_login);
    // Saved social token first, then saved credentials with auto login.
    void auto_login_check();

    // Social sign-in: ignored while one is waiting; returns the session id (empty when
    // ignored).
    QString social_login(const QString& provider);
    void cancel_social_login();
    void social_login_error(const QString& message);
    void complete_social_login(const QString& token);
    void complete_social_login_from_saved(const QString& token);
    bool polling_active() const;
    QString social_login_session_id() const;

private:
    struct PollShared;
    // The poll's thread: network calls only, nothing of the flow itself.
    static void poll_auth_status(std::shared_ptr<PollShared> shared, QString session_id, QString site,
                                 SocialPollSettings settings, std::stop_token stop);
    QStringList roles_or_box(const QString& token);

    SignInUi& ui_;
    QString credentials_file_;
    std::unique_ptr<AccountClient> client_;
    std::shared_ptr<PollShared> shared_;
    SocialPollSettings poll_;
    PostReceiver posts_;
    // The social sign-in's poll (and one cancelled that has not seen it yet): asked to stop
    // and joined first as the flow goes, and at the program's end.
    OwnedThreads poll_thread_;
};

// ---- silent re-sign-in ----------------------------------------------------------------

// Signs in again with credentials.enc after an expired token, on the caller's thread.
// Sets the session's token and logged-in flag; a non-empty role list goes to set_roles, a
// failed role request to roles_failed (the caller posts its box to the UI thread).
// Logs every outcome to the application log; shows no box itself.
bool silent_relogin(UserSession& session, AccountClient& client, const QString& credentials_file,
                    const std::function<void(const QStringList&)>& set_roles,
                    const std::function<void()>& roles_failed = {});

}  // namespace signin
