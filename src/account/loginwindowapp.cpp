/*
 * Signs a user in to the site and keeps what a sign-in yields. UserSession holds the token, name,
 * roles, batch sizes and mailer behind one mutex, so any thread can read or set them. Saved logins
 * are JSON objects encrypted with the app's cipher suite and written for the owner only; a file
 * that decrypts or parses badly is deleted when it is loaded. AccountClient turns each HTTP
 * request into a Reply holding connected, status, body and error instead of throwing. SignInFlow
 * drives three roads: the password form, the saved auto-login, and the social road, where a
 * background thread polls the site and posts results to the UI thread through PollShared.
 * silent_relogin repeats the password sign-in from the saved file without any UI.
 */
#include "account/loginwindowapp.h"

#include "platform/atomic_file.h"
#include "platform/fernet.h"
#include "platform/http_client.h"
#include "platform/json_bounds.h"
#include "platform/ui_poster.h"
#include "core/app_state.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <system_error>
#include <thread>

// ---- UserSession ------------------------------------------------------------------------

std::optional<QString> UserSession::user_token() const {
    std::lock_guard l(m_);
    return token_;
}
void UserSession::set_user_token(std::optional<QString> token) {
    std::lock_guard l(m_);
    token_ = std::move(token);
}
QString UserSession::authorization() const {
    std::lock_guard l(m_);
    // Empty when no token is held; otherwise the header value, so callers can send it as is.
    return token_ ? QStringLiteral("Bearer ") + *token_ : QString();
}
std::optional<QString> UserSession::username() const {
    std::lock_guard l(m_);
    return username_;
}
void UserSession::set_username_value(std::optional<QString> name) {
    std::lock_guard l(m_);
    username_ = std::move(name);
}
QStringList UserSession::user_role() const {
    std::lock_guard l(m_);
    return roles_;
}
void UserSession::set_user_role_value(QStringList roles) {
    std::lock_guard l(m_);
    roles_ = std::move(roles);
}
bool UserSession::is_admin() const {
    std::lock_guard l(m_);
    // Admin rights rest only on this exact role string being in the list.
    return roles_.contains(QStringLiteral("administrator"));
}
bool UserSession::is_logged_in() const {
    std::lock_guard l(m_);
    return logged_in_;
}
void UserSession::set_logged_in(bool on) {
    std::lock_guard l(m_);
    logged_in_ = on;
}
int UserSession::batch_size() const {
    std::lock_guard l(m_);
    return batch_size_;
}
int UserSession::batch_min_size() const {
    std::lock_guard l(m_);
    return batch_min_size_;
}
// Both values are set under one lock, so a reader never sees a new size with an old minimum.
void UserSession::set_batch(int size, int min_size) {
    std::lock_guard l(m_);
    batch_size_ = size;
    batch_min_size_ = min_size;
}
// Returns a shared_ptr copy, so a caller keeps the mailer alive even if set_mailer replaces it
// meanwhile.
std::shared_ptr<BackupMailer> UserSession::mailer() const {
    std::lock_guard l(m_);
    return mailer_;
}
void UserSession::set_mailer(std::shared_ptr<BackupMailer> mailer) {
    std::lock_guard l(m_);
    mailer_ = std::move(mailer);
}

namespace signin {

namespace {

// Both conversions go through UTF-8, so Korean text survives the trip between QString and the JSON
// library.
std::string s(const QString& q) { return q.toStdString(); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// Empty for a non-object, a missing key or a non-string value, so callers cannot tell a missing
// field from an empty one.
QString json_text(const ojson& o, const char* key) {
    if (!o.is_object()) return {};
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return {};
    return q(it->get<std::string>());
}

// The JSON text of an object with ", " and ": " separators and non-ASCII escaped, in the
// order of its keys.
QByteArray spaced_json(const ojson& o) {
    // Each key and value is dumped compact with non-ASCII escaped (the third argument), joined by
    // ", " and ": ", in the order the object iterates; e.g. remember true then auto_login false
    // gives {"remember": true, "auto_login": false}.
    std::string out = "{";
    bool first = true;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        out += ojson(it.key()).dump(-1, ' ', true);
        out += ": ";
        out += it.value().dump(-1, ' ', true);
    }
    out += "}";
    return QByteArray::fromStdString(out);
}

// Missing: no file. Error: the read failed or decryption threw. Broken: decryption gave nothing,
// or the plaintext is not a JSON object. Callers delete the file only on Broken.
enum class ReadResult { Ok, Missing, Broken, Error };

// Reads and decrypts a token file into a JSON object.
ReadResult read_token_file(const QString& path, ojson& out) {
    // Checked first so an absent file is reported as Missing and never treated as broken.
    if (!QFileInfo::exists(path)) return ReadResult::Missing;
    bool ok = false;
    QByteArray token = atomic_file::read(path, &ok);
    if (!ok) return ReadResult::Error;
    std::optional<QByteArray> plain;
    try {
        // Trimmed so a trailing newline or spaces around the stored token do not make decryption
        // fail.
        plain = state::cipher_suite().decrypt(token.trimmed());
    } catch (const std::exception&) {
        return ReadResult::Error;
    }
    // No plaintext means the token did not decrypt with the current key, which counts as a broken
    // file rather than an I/O error.
    if (!plain) return ReadResult::Broken;
    try {
        // A parse error becomes Broken, as does valid JSON that is not an object (checked below).
        out = json_bounds::parse<ojson>(std::string_view(plain->constData(), plain->size()));
    } catch (const std::exception&) {
        return ReadResult::Broken;
    }
    return out.is_object() ? ReadResult::Ok : ReadResult::Broken;
}

// Encrypts, then writes atomically with owner-only permissions; a false return from the write or
// an exception from encrypt or write is logged with the file name, and the caller gets false.
bool write_token_file(const QString& path, const QByteArray& plaintext) {
    QString error;
    try {
        if (atomic_file::write(path, state::cipher_suite().encrypt(plaintext), atomic_file::Readers::OwnerOnly, &error)) return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    logging::get(QStringLiteral("signin")).warning(QFileInfo(path).fileName() + QStringLiteral(" 저장 실패: ") + error);
    return false;
}

// Only a real JSON boolean counts; a missing key, a string "true" or a number 1 all give def.
bool json_bool(const ojson& o, const char* key, bool def) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : def;
}

}  // namespace

// ---- saved files ----------------------------------------------------------------------

QString social_credentials_file() { return state::app_file(QStringLiteral("social_credentials.pkl")); }

// The four fields of the password file, in the order set here.
QByteArray credentials_plaintext(const SavedCredentials& c) {
    ojson o = ojson::object();
    o["username"] = s(c.username);
    o["password"] = s(c.password);
    o["remember"] = c.remember;
    o["auto_login"] = c.auto_login;
    return spaced_json(o);
}

// With remember off the file is deleted and the call reports success; with it on, the written
// remember flag is always true, whatever the caller passed.
bool save_credentials(const QString& path, const QString& username, const QString& password, bool remember,
                      bool auto_login) {
    if (!remember) {
        if (QFileInfo::exists(path)) QFile::remove(path);
        return true;
    }
    return write_token_file(path, credentials_plaintext({username, password, true, auto_login}));
}

// A broken file is removed before returning nothing; a missing or unreadable one is left alone.
// Missing fields load as empty text or false.
std::optional<SavedCredentials> load_credentials(const QString& path) {
    ojson o;
    switch (read_token_file(path, o)) {
        case ReadResult::Ok: break;
        case ReadResult::Broken: QFile::remove(path); [[fallthrough]];
        default: return std::nullopt;
    }
    SavedCredentials c;
    c.username = json_text(o, "username");
    c.password = json_text(o, "password");
    c.remember = json_bool(o, "remember", false);
    c.auto_login = json_bool(o, "auto_login", false);
    return c;
}

// username is written as JSON null when unknown; saved_at is seconds since the epoch with the
// milliseconds as a fraction, e.g. 12,345 ms gives 12.345.
bool save_social_credentials(const QString& token, const std::optional<QString>& username) {
    ojson o = ojson::object();
    o["token"] = s(token);
    o["username"] = username ? ojson(s(*username)) : ojson(nullptr);
    o["auto_login"] = true;
    o["saved_at"] = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return write_token_file(social_credentials_file(), spaced_json(o));
}

// username stays unset unless it is a string, and saved_at unless it is a number, so a null
// written by save_social_credentials reads back as no name.
std::optional<SavedSocialLogin> load_social_credentials() {
    const QString path = social_credentials_file();
    ojson o;
    switch (read_token_file(path, o)) {
        case ReadResult::Ok: break;
        case ReadResult::Broken: QFile::remove(path); [[fallthrough]];
        default: return std::nullopt;
    }
    SavedSocialLogin l;
    l.token = json_text(o, "token");
    if (auto it = o.find("username"); it != o.end() && it->is_string()) l.username = q(it->get<std::string>());
    l.auto_login = json_bool(o, "auto_login", false);
    if (auto it = o.find("saved_at"); it != o.end() && it->is_number()) l.saved_at = it->get<double>();
    return l;
}

void clear_social_credentials() {
    const QString path = social_credentials_file();
    if (QFileInfo::exists(path)) QFile::remove(path);
}

// ---- role-dependent values -----------------------------------------------------------

int batch_size_for_roles(const QStringList& roles, const QMap<QString, int>& config, int default_size) {
    // The first role of this fixed priority list that the user has and the config names wins; e.g.
    // roles {subscriber, administrator} with both in config give the administrator value, and an
    // administrator missing from config falls through to the next role, then to default_size.
    for (const char* role : {"administrator", "um_custom_role_1", "subscriber"}) {
        const QString r = QString::fromLatin1(role);
        if (roles.contains(r) && config.contains(r)) return config.value(r);
    }
    return default_size;
}

QString batch_mode_log_line(int size) {
    return QStringLiteral("⚡ 배속 모드 활성화 (x") + QString::number(size) + QStringLiteral("배속)");
}

QString username_label_text(const QString& name) {
    // Names over 12 characters (UTF-16 units) become their first 12 plus "...", 15 in all; a name
    // of exactly 12 is kept whole.
    if (name.size() > 12) return name.left(12) + QStringLiteral("...");
    return name;
}

// ---- addresses ------------------------------------------------------------------------

QString social_login_url(const QString& site, const QString& provider, const QString& session_id) {
    // The session id and desktop flag let the site tie this browser sign-in to the poll that later
    // asks auth-status with the same id.
    return site + QStringLiteral("/wp-json/tolvex-social/v1/login/") + provider + QStringLiteral("?session_id=") +
           session_id + QStringLiteral("&desktop=1");
}

QString provider_display_name(const QString& provider) {
    if (provider == u"google") return QStringLiteral("Google");
    if (provider == u"naver") return QStringLiteral("네이버");
    if (provider == u"kakao") return QStringLiteral("카카오");
    // An unknown provider is shown by its own id.
    return provider;
}

// Parsed strictly after trimming; only http or https (any case) with a non-empty host pass, so
// e.g. a file: or javascript: address is refused before it is opened.
bool is_web_address(const QString& url) {
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == u"http" || scheme == u"https") && !u.host().isEmpty();
}

// ---- calls ------------------------------------------------------------------------------

namespace {
// every start-up and sign-in request: 10 s to connect, 30 s in all
const http::Timeouts kDefault = http::Timeouts::seconds(10, 30);
// The short timeouts serve the users/me and auth-status calls, and five seconds serves social
// log_login calls.
const http::Timeouts kTenSeconds = http::Timeouts::seconds(10, 10);
const http::Timeouts kFiveSeconds = http::Timeouts::seconds(5, 5);
// every reply of the start-up and sign-in requests is a small JSON object
constexpr std::size_t kReplyBytes = std::size_t{1} << 20;
}  // namespace

// A null transport gets the default one, so tests can pass their own.
AccountClient::AccountClient(QString base, QString site, std::shared_ptr<http::Transport> transport)
    : base_(std::move(base)),
      site_(std::move(site)),
      client_(std::make_unique<http::Client>(transport ? std::move(transport) : http::make_transport())) {}

AccountClient::~AccountClient() = default;

// A body that does not parse gives a discarded value, which is not an object, so every is_object
// check below rejects it.
ojson AccountClient::Reply::json() const {
    return json_bounds::parse_or_discarded<ojson>(std::string_view(body.constData(), body.size()));
}

namespace {
// connected is set as soon as f returns a response, whatever its status; a thrown std::exception
// leaves connected false and keeps its message in error.
template <class F>
AccountClient::Reply call(F&& f) {
    AccountClient::Reply r;
    try {
        http::Response resp = f();
        r.connected = true;
        r.status = resp.status;
        r.body = QByteArray::fromStdString(resp.body);
    } catch (const std::exception& e) {
        r.error = QString::fromUtf8(e.what());
    }
    return r;
}

// Any 2xx counts; a refused connection counts as failure.
bool ok_status(const AccountClient::Reply& r) { return r.connected && r.status >= 200 && r.status < 300; }

http::Headers bearer(const QString& token) { return {{"Authorization", "Bearer " + token.toStdString()}}; }
}  // namespace

// Asks base_, the app's own server, not the site.
AccountClient::Reply AccountClient::check_version() {
    return call(
        [&] { return client_->get(s(base_ + QStringLiteral("/check_version")), {}, kDefault, kReplyBytes); });
}

// Returns the raw Reply, so silent_relogin can log the status and error while login_to_wordpress
// only needs success.
AccountClient::Reply AccountClient::token_request(const QString& username, const QString& password) {
    return call([&] {
        return client_->post_form(s(site_ + QStringLiteral("/wp-json/jwt-auth/v1/token")),
                                  {{"username", s(username)}, {"password", s(password)}}, {}, kDefault, kReplyBytes);
    });
}

// Nothing for no connection, a non-2xx status or a body that is not an object; the object itself
// may still lack a token.
std::optional<ojson> AccountClient::login_to_wordpress(const QString& username, const QString& password) {
    Reply r = token_request(username, password);
    if (!ok_status(r)) return std::nullopt;
    ojson o = r.json();
    if (!o.is_object()) return std::nullopt;
    return o;
}

// Nothing on failure; an object without a "roles" array gives an empty list, and non-string
// entries are skipped.
std::optional<QStringList> AccountClient::fetch_user_role_custom(const QString& token) {
    Reply r = call([&] {
        return client_->get(s(site_ + QStringLiteral("/wp-json/myapp/v1/role")), bearer(token), kDefault, kReplyBytes);
    });
    if (!ok_status(r)) return std::nullopt;
    ojson o = r.json();
    if (!o.is_object()) return std::nullopt;
    QStringList roles;
    if (auto it = o.find("roles"); it != o.end() && it->is_array())
        for (const auto& e : *it)
            if (e.is_string()) roles << q(e.get<std::string>());
    return roles;
}

// Only status 200 is accepted. The name is taken from slug, then name, then "user-" with the id; a
// missing or null id gives "user-unknown".
std::optional<QString> AccountClient::fetch_username_from_token(const QString& token) {
    Reply r = call([&] {
        return client_->get(s(site_ + QStringLiteral("/wp-json/wp/v2/users/me")), bearer(token), kTenSeconds,
                            kReplyBytes);
    });
    if (!r.connected || r.status != 200) return std::nullopt;
    ojson o = r.json();
    if (!o.is_object()) return std::nullopt;
    if (QString slug = json_text(o, "slug"); !slug.isEmpty()) return slug;
    if (QString name = json_text(o, "name"); !name.isEmpty()) return name;
    auto it = o.find("id");
    if (it == o.end() || it->is_null()) return QStringLiteral("user-unknown");
    return QStringLiteral("user-") + (it->is_string() ? q(it->get<std::string>()) : q(json_bounds::excerpt(*it)));
}

// true for 200, false only for 401 or 403; no connection or any other status leaves the answer
// unknown, which auto_login_check treats as still valid.
std::optional<bool> AccountClient::validate_token(const QString& token) {
    Reply r = call([&] {
        return client_->get(s(site_ + QStringLiteral("/wp-json/wp/v2/users/me")), bearer(token), kTenSeconds,
                            kReplyBytes);
    });
    if (!r.connected) return std::nullopt;
    if (r.status == 200) return true;
    if (r.status == 401 || r.status == 403) return false;
    return std::nullopt;
}

// The session id is URL-encoded because it goes into the query string.
AccountClient::Reply AccountClient::auth_status(const QString& session_id) {
    return call([&] {
        return client_->get(s(site_ + QStringLiteral("/wp-json/tolvex-social/v1/auth-status?session_id=")) +
                                http::url_encode(s(session_id)),
                            {}, kTenSeconds, kReplyBytes);
    });
}

// The reply is ignored and errors are swallowed by call; a social sign-in (login_type set) waits
// five seconds at most, a password one the default.
void AccountClient::log_login(const QString& username, const std::optional<QString>& login_type) {
    ojson body = ojson::object();
    body["username"] = s(username);
    body["app_version"] = s(state::currentappver);
    if (login_type) body["login_type"] = s(*login_type);
    call([&] {
        return client_->post_json(s(base_ + QStringLiteral("/log_login")), body, {},
                                  login_type ? kFiveSeconds : kDefault, kReplyBytes);
    });
}

// Nothing when the request fails, the body is not an object or block_messages is missing or empty;
// any non-empty text blocks the sign-in.
std::optional<QString> AccountClient::get_block_message(const QString& username) {
    ojson body = ojson::object();
    body["username"] = s(username);
    Reply r = call([&] {
        return client_->post_json(s(base_ + QStringLiteral("/block_message")), body, {}, kDefault, kReplyBytes);
    });
    if (!ok_status(r)) return std::nullopt;
    ojson o = r.json();
    if (!o.is_object()) return std::nullopt;
    QString text = json_text(o, "block_messages");
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// ---- the sign-in roads ----------------------------------------------------------------

struct SignInFlow::PollShared {
    // Guards every field below; held by the flow and by each poll thread through shared_ptr, so it
    // outlives the flow.
    std::mutex m;
    // True while a social sign-in is waiting; cancel, error, completion and the destructor clear
    // it.
    bool active = false;
    // The session id of the waiting sign-in; results from an older session are dropped by
    // comparing against it.
    QString current;
    SignInFlow* flow = nullptr;  // cleared by the flow's destructor (UI thread)
    PostTarget ui;                // the flow's receiver
};

SignInFlow::SignInFlow(SignInUi& ui, QString base, QString site, QString credentials_file)
    : ui_(ui),
      credentials_file_(std::move(credentials_file)),
      client_(std::make_unique<AccountClient>(std::move(base), std::move(site))),
      shared_(std::make_shared<PollShared>()) {
    // Set here and cleared in the destructor, so posted results never reach a destroyed flow.
    shared_->flow = this;
    shared_->ui = posts_.target();
}

// Clearing active stops the poll loop at its next check, and clearing flow makes results already
// posted do nothing.
SignInFlow::~SignInFlow() {
    std::lock_guard l(shared_->m);
    shared_->active = false;
    shared_->flow = nullptr;
}

bool SignInFlow::polling_active() const {
    std::lock_guard l(shared_->m);
    return shared_->active;
}

QString SignInFlow::social_login_session_id() const {
    std::lock_guard l(shared_->m);
    return shared_->current;
}

namespace {
const QString kLoginFailed = QStringLiteral("Login Failed");
const QString kBlocked = QStringLiteral("이용 불가 알림");
}  // namespace

// On failure the user sees an error box and gets an empty list; callers still hand over with it.
QStringList SignInFlow::roles_or_box(const QString& token) {
    auto roles = client_->fetch_user_role_custom(token);
    if (!roles) {
        ui_.error_box(QStringLiteral("Fetch Failed"), QStringLiteral("사용자의 권한 정보를 가져올 수 없습니다."));
        return {};
    }
    return *roles;
}

// Empty fields are refused before any network call or file change.
bool SignInFlow::실행_perform_login(const QString& username, const QString& password, bool remember,
                                    bool auto_login) {
    if (username.isEmpty()) {
        ui_.error_box(kLoginFailed, QStringLiteral("아이디를 입력하세요."));
        return false;
    }
    if (password.isEmpty()) {
        ui_.error_box(kLoginFailed, QStringLiteral("비밀번호를 입력하세요."));
        return false;
    }
    return perform_login(username, password, remember, auto_login);
}

bool SignInFlow::perform_login(const QString& username, const QString& password, bool remember, bool auto_login) {
    // A saved file for another user, or a sign-in without remember, is deleted before the attempt;
    // load_credentials already removes a broken one.
    if (auto saved = load_credentials(credentials_file_); saved && (saved->username != username || !remember))
        QFile::remove(credentials_file_);

    std::optional<ojson> reply = client_->login_to_wordpress(username, password);
    // The failure box is shown but the flow goes on, so the form values below are still saved.
    if (!reply)
        ui_.error_box(kLoginFailed,
                      QStringLiteral("서버에 문제가 있거나 아이디 혹은 비밀번호를 확인할 수 없습니다. 관리자에게 문의하세요."));

    // kept as it always was: the form's values are saved even when the sign-in failed
    if (remember) {
        // A password auto-login drops any saved social sign-in, so auto_login_check does not pick
        // the social road first next time.
        save_credentials(credentials_file_, username, password, remember, auto_login);
        if (auto_login) clear_social_credentials();
    }

    // Only after saving: a failed or token-less reply ends the sign-in here.
    if (!reply) return false;
    const QString token = json_text(*reply, "token");
    if (token.isEmpty()) return false;

    // The sign-in is logged before the block check, so blocked users are logged too.
    client_->log_login(username);
    // A block message stops the sign-in before roles are fetched or the UI receives anything.
    if (auto block = client_->get_block_message(username)) {
        ui_.info_box(kBlocked, *block);
        return false;
    }
    QStringList roles = roles_or_box(token);
    // Roles may be empty here after a failed fetch.
    ui_.hand_over(token, username, roles);
    return true;
}

// The saved social sign-in is tried first; only when it is absent, off, token-less or rejected
// does the saved password file get a turn.
void SignInFlow::auto_login_check() {
    if (auto social = load_social_credentials(); social && social->auto_login && !social->token.isEmpty()) {
        std::optional<bool> valid = client_->validate_token(social->token);
        // An unknown answer (no connection or other status) proceeds as if valid; only an explicit
        // 401 or 403 clears the saved social file.
        if (!valid.has_value() || *valid) {
            complete_social_login_from_saved(social->token);
            return;
        }
        clear_social_credentials();
    }
    // perform_login with remember true rewrites the password file on this road.
    if (auto saved = load_credentials(credentials_file_); saved && saved->auto_login)
        perform_login(saved->username, saved->password, true, true);
}

// A fresh UUID per attempt lets stale poll results be told apart; the empty return means nothing
// was started.
QString SignInFlow::social_login(const QString& provider) {
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        std::lock_guard l(shared_->m);
        // A sign-in already waiting wins: the second call opens no browser and starts no thread.
        if (shared_->active) return {};
        shared_->active = true;
        shared_->current = session;
    }
    ui_.open_url(social_login_url(client_->site(), provider, session));
    ui_.show_waiting_dialog(provider);
    try {
        // The thread gets shared_ptr, session, site and poll settings by value and never the flow,
        // so it touches the flow only through deliver on the UI thread.
        poll_thread_.start(QStringLiteral("the social sign-in's poll"),
                           [shared = shared_, session, site = client_->site(), poll = poll_](std::stop_token stop) {
                               poll_auth_status(shared, session, site, poll, stop);
                           });
    } catch (const std::system_error&) {
        // If the thread cannot start, the error path clears active so a new attempt is allowed.
        social_login_error(QStringLiteral("로그인 상태를 확인할 수 없습니다. 다시 시도해주세요."));
        return {};
    }
    return session;
}

// Clearing active makes the poll thread stop within one 50 ms step and makes any result already
// posted a no-op.
void SignInFlow::cancel_social_login() {
    {
        std::lock_guard l(shared_->m);
        shared_->active = false;
    }
    ui_.close_waiting_dialog();
}

void SignInFlow::social_login_error(const QString& message) {
    {
        std::lock_guard l(shared_->m);
        shared_->active = false;
    }
    ui_.close_waiting_dialog();
    ui_.error_box(QStringLiteral("로그인 실패"), message);
}

// Runs on the poll's own thread: network calls only; every result is posted to the UI
// thread, where it counts only while this session is still the one waiting.
void SignInFlow::poll_auth_status(std::shared_ptr<PollShared> shared, QString session_id, QString site,
                                  SocialPollSettings settings, std::stop_token stop) {
    // the flow's owner ends this thread (the flow going, the program's end) or a cancel does
    auto still_current = [shared, session_id, stop] {
        if (stop.stop_requested()) return false;
        std::lock_guard l(shared->m);
        return shared->active && shared->current == session_id;
    };
    // Runs fn(flow) on the UI thread if this session is still current there.
    auto deliver = [shared, session_id](std::function<void(SignInFlow&)> fn) {
        ui_poster().post(shared->ui, [shared, session_id, fn = std::move(fn)] {
            SignInFlow* flow = nullptr;
            {
                std::lock_guard l(shared->m);
                if (!shared->active || shared->current != session_id) return;
                flow = shared->flow;
            }
            if (flow) fn(*flow);
        });
    };

    // A client of its own on this thread, with an empty base since only auth_status is called, so
    // the flow's client is never used from two threads.
    AccountClient client(QString(), site);
    bool registration_opened = false;
    // The poll lasts at most attempts rounds of one request plus interval_ms of waiting; e.g. 60
    // rounds of 2,000 ms wait about two minutes plus request times.
    for (int attempt = 0; attempt < settings.attempts; ++attempt) {
        if (!still_current()) return;
        AccountClient::Reply r = client.auth_status(session_id);
        // No connection, a non-200 status or an unknown status just waits for the next round.
        if (r.connected && r.status == 200) {
            ojson o = r.json();
            const QString status = json_text(o, "status");
            // "complete" without a token is treated like still pending.
            if (status == u"complete") {
                const QString token = json_text(o, "token");
                if (!token.isEmpty()) {
                    deliver([token](SignInFlow& f) { f.complete_social_login(token); });
                    return;
                }
            } else if (status == u"error") {
                QString message = json_text(o, "message");
                if (message.isEmpty()) message = QStringLiteral("로그인에 실패했습니다.");
                deliver([message](SignInFlow& f) { f.social_login_error(message); });
                return;
            } else if (status == u"needs_registration") {
                const QString url = json_text(o, "registration_url");
                // one page per attempt, and only a web address
                if (!registration_opened && is_web_address(url)) {
                    registration_opened = true;
                    deliver([url](SignInFlow& f) { f.ui_.open_url(url); });
                }
            }
        }
        // wait, in short steps so a cancel is seen soon
        for (int waited = 0; waited < settings.interval_ms; waited += 50) {
            if (!still_current()) return;
            // Sleeps in 50 ms slices with a shorter last one; e.g. interval 120 gives 50, 50, 20.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, settings.interval_ms - waited)));
        }
    }
    // The timeout message is sent only if no cancel or newer session came meanwhile.
    if (still_current())
        deliver([](SignInFlow& f) { f.social_login_error(QStringLiteral("로그인 시간이 초과되었습니다. 다시 시도해주세요.")); });
}

// active is cleared first so further deliveries for this session are ignored while the network
// calls below run on the UI thread.
void SignInFlow::complete_social_login(const QString& token) {
    {
        std::lock_guard l(shared_->m);
        shared_->active = false;
    }
    ui_.close_waiting_dialog();
    QStringList roles = roles_or_box(token);
    std::optional<QString> username = client_->fetch_username_from_token(token);
    // Without a username the block check is skipped and the sign-in goes on.
    if (username) {
        if (auto block = client_->get_block_message(*username)) {
            ui_.info_box(kBlocked, *block);
            return;
        }
    }
    // The password file is removed so the next start takes the saved social road.
    if (ui_.auto_login_ticked()) {
        save_social_credentials(token, username);  // a failed write is not shown
        if (QFileInfo::exists(credentials_file_)) QFile::remove(credentials_file_);
    }
    // "social_user" stands in the log when the site gave no name.
    client_->log_login(username.value_or(QStringLiteral("social_user")), QStringLiteral("social"));
    ui_.hand_over(token, username, roles);
}

// A blocked user also loses the saved social file, so the next start does not try it again.
void SignInFlow::complete_social_login_from_saved(const QString& token) {
    std::optional<QString> username = client_->fetch_username_from_token(token);
    if (username) {
        if (auto block = client_->get_block_message(*username)) {
            ui_.info_box(kBlocked, *block);
            clear_social_credentials();
            return;
        }
    }
    QStringList roles = roles_or_box(token);
    client_->log_login(username.value_or(QStringLiteral("social_user")), QStringLiteral("social_auto"));
    ui_.hand_over(token, username, roles);
}

// ---- silent re-sign-in ----------------------------------------------------------------

bool silent_relogin(UserSession& session, AccountClient& client, const QString& credentials_file,
                    const std::function<void(const QStringList&)>& set_roles,
                    const std::function<void()>& roles_failed) {
    // The file is read directly rather than through load_credentials, so a broken file is logged
    // but not deleted; any thrown error ends in the catch below as false.
    logging::Logger& log = state::app_logger();
    const QString fail = QStringLiteral("자동 재로그인 실패: ");
    try {
        if (!QFileInfo::exists(credentials_file)) {
            log.warning(fail + QStringLiteral("저장된 자격 증명이 없습니다"));
            return false;
        }
        bool ok = false;
        QByteArray token_bytes = atomic_file::read(credentials_file, &ok);
        // Thrown so the catch logs it with the same prefix as the other failures.
        if (!ok) throw std::runtime_error("credentials.enc를 읽을 수 없습니다");
        std::optional<QByteArray> plain = state::cipher_suite().decrypt(token_bytes.trimmed());
        if (!plain) {
            log.error(fail + QStringLiteral("자격 증명 복호화 오류"));
            return false;
        }
        // A parse failure gives a discarded value, caught by the is_object check.
        ojson saved = json_bounds::parse_or_discarded<ojson>(std::string_view(plain->constData(), plain->size()));
        if (!saved.is_object()) {
            log.error(fail + QStringLiteral("자격 증명 파싱 오류"));
            return false;
        }
        const QString username = json_text(saved, "username");
        const QString password = json_text(saved, "password");
        if (username.isEmpty() || password.isEmpty()) {
            log.warning(fail + QStringLiteral("자격 증명이 불완전합니다"));
            return false;
        }
        log.info(QStringLiteral("🔄 자동 재로그인 시도 중... (사용자: ") + username + QStringLiteral(")"));
        AccountClient::Reply r = client.token_request(username, password);
        if (!r.connected) {
            log.error(fail + QStringLiteral("네트워크 오류 - ") + r.error);
            return false;
        }
        // Only 200 counts here, unlike login_to_wordpress, which takes any 2xx.
        if (r.status != 200) {
            log.error(fail + QStringLiteral("서버 응답 ") + QString::number(r.status));
            return false;
        }
        ojson reply = r.json();
        if (reply.is_discarded()) {
            log.error(fail + QStringLiteral("자격 증명 파싱 오류"));
            return false;
        }
        const QString token = json_text(reply, "token");
        if (token.isEmpty()) {
            log.error(fail + QStringLiteral("토큰을 받지 못했습니다"));
            return false;
        }
        // Token and logged-in state are set before roles are fetched, so a role failure still
        // leaves the user signed in and the result true.
        session.set_user_token(token);
        session.set_logged_in(true);
        std::optional<QStringList> roles = client.fetch_user_role_custom(token);
        if (!roles) {
            if (roles_failed) roles_failed();
        } else if (!roles->isEmpty() && set_roles) {
            set_roles(*roles);
        }
        log.info(QStringLiteral("✅ 자동 재로그인 성공! 새 토큰 발급됨"));
        return true;
    } catch (const std::exception& e) {
        log.error(fail + QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace signin
