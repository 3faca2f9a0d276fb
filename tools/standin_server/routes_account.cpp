// Start-up and account routes of the stand-in: the version policy, the sign-in log, the
// block notice, and the account site's token, role, current-user and social sign-in
// routes. One demo account ("demo" / "demo1234") unless the config gives others.
//
// Config keys (all optional):
//   "policy":         the /check_version reply (default: the program goes on)
//   "accounts":       {"<user>": {"password", "roles", "slug", "name", "id"}, ...}
//   "block_messages": {"<user>": "notice text"}
//   "social_user":    the account a social sign-in completes for (default "demo")
//   "social_status":  a fixed auth-status reply, e.g. {"status":"error","message":"..."}
#include <mutex>
#include <set>

#include "standin.h"

namespace {

using standin::json;

// The /check_version reply used whenever the config's "policy" is missing or not an object: latest
// 3.1.1, minimum 3.0.0, and batch sizes of 3 for subscribers, 5 for administrators and 2
// otherwise.
json default_policy() {
    return {{"latest_version", "3.1.1"},
            {"min_allowed_version", "3.0.0"},
            {"allowed_temp_versions", json::array()},
            {"blocked_versions", json::array()},
            {"notice_message", ""},
            {"warning_version", "3.0.0"},
            {"warning_message", ""},
            {"batch_size_config", {{"subscriber", 3}, {"administrator", 5}}},
            {"default_batch_size", 2}};
}

// Read on each call: the config's "accounts" object as it stands, or else the single demo account.
// Every route below looks users up through this function.
json accounts(const standin::State& state) {
    json a = state.config("accounts");
    if (a.is_object()) return a;
    return {{"demo",
             {{"password", "demo1234"}, {"roles", {"subscriber"}}, {"slug", "demo"}, {"name", "Demo Teacher"}, {"id", 1}}}};
}

// A token is this prefix followed by the user name, so "standin-token-demo" belongs to "demo";
// user_of_token reverses this.
const std::string kTokenPrefix = "standin-token-";

// The account a bearer token belongs to ("" when none).
std::string user_of_token(const standin::State& state, const httplib::Request& req) {
    const std::string token = standin::bearer_token(req);
    // rfind at position 0 only tests for the prefix at the start. Any other bearer value,
    // including an empty one, maps to no user.
    if (token.rfind(kTokenPrefix, 0) != 0) return {};
    const std::string user = token.substr(kTokenPrefix.size());
    // The name must still be a key in the accounts, so a well-formed token for a name that is not
    // configured gives "".
    return accounts(state).contains(user) ? user : std::string();
}

// Guards g_opened_sessions, because the login pages and the auth-status poll can run at the same
// time. Nothing here ever removes an entry from the set.
std::mutex g_m;
std::set<std::string> g_opened_sessions;  // social sign-in pages opened (the browser step)

void install(httplib::Server& server, standin::State& state) {
    standin::route(server, state, "GET", "/check_version", [&](const httplib::Request&, httplib::Response& res) {
        json p = state.config("policy");
        standin::send_json(res, 200, p.is_object() ? p : default_policy());
    });

    // Only checks that the body is an object with a "username"; nothing is recorded.
    standin::route(server, state, "POST", "/log_login", [&](const httplib::Request& req, httplib::Response& res) {
        json b = standin::body_json(req);
        if (!b.is_object() || !b.contains("username")) {
            standin::send_json(res, 400, {{"error", "username required"}});
            return;
        }
        standin::send_json(res, 200, {{"status", "ok"}});
    });

    standin::route(server, state, "POST", "/block_message", [&](const httplib::Request& req, httplib::Response& res) {
        json b = standin::body_json(req);
        // A missing username becomes "", so the lookup simply finds no notice.
        std::string user = b.is_object() ? b.value("username", std::string()) : std::string();
        json blocks = state.config("block_messages", json::object());
        // An unknown user or a non-string notice gives an empty text, still with status 200.
        std::string text = blocks.is_object() && blocks.contains(user) && blocks[user].is_string()
                               ? blocks[user].get<std::string>()
                               : std::string();
        standin::send_json(res, 200, {{"block_messages", text}});
    });

    standin::route(server, state, "POST", "/wp-json/jwt-auth/v1/token",
                   [&](const httplib::Request& req, httplib::Response& res) {
                       // The credentials are read as request parameters (query or form), not from
                       // a JSON body.
                       const std::string user = req.get_param_value("username");
                       const std::string pw = req.get_param_value("password");
                       json a = accounts(state);
                       // value() yields "" for an account without a "password" field, so such an
                       // account accepts an empty password.
                       if (!a.contains(user) || a[user].value("password", std::string()) != pw) {
                           standin::send_json(res, 403,
                                              {{"code", "[jwt_auth] incorrect_password"},
                                               {"message", "The username or password is incorrect."},
                                               {"data", {{"status", 403}}}});
                           return;
                       }
                       standin::send_json(res, 200,
                                          {{"token", kTokenPrefix + user},
                                           {"user_email", user + "@example.invalid"},
                                           {"user_nicename", a[user].value("slug", user)},
                                           {"user_display_name", a[user].value("name", user)}});
                   });

    standin::route(server, state, "GET", "/wp-json/myapp/v1/role", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string user = user_of_token(state, req);
        if (user.empty()) {
            standin::send_json(res, 401, {{"code", "jwt_auth_invalid_token"}, {"message", "invalid token"}});
            return;
        }
        // An account without "roles" answers with an empty array rather than an error.
        standin::send_json(res, 200, {{"roles", accounts(state)[user].value("roles", json::array())}});
    });

    standin::route(server, state, "GET", "/wp-json/wp/v2/users/me", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string user = user_of_token(state, req);
        if (user.empty()) {
            standin::send_json(res, 401, {{"code", "rest_not_logged_in"}, {"message", "not logged in"}});
            return;
        }
        json acc = accounts(state)[user];
        // The id falls back to 1 and the name and slug fall back to the user name.
        standin::send_json(res, 200,
                           {{"id", acc.value("id", 1)}, {"name", acc.value("name", user)}, {"slug", acc.value("slug", user)}});
    });

    // Each provider gets the same handler. Opening the page stands for the browser step: it
    // records the session_id that auth-status later asks about.
    for (const char* provider : {"google", "naver", "kakao"}) {
        standin::route(server, state, "GET", std::string("/wp-json/tolvex-social/v1/login/") + provider,
                       [&](const httplib::Request& req, httplib::Response& res) {
                           const std::string session = req.get_param_value("session_id");
                           // An empty session_id is rejected here, so it is never recorded and
                           // auth-status keeps answering "pending" for it.
                           if (session.empty()) {
                               standin::send_text(res, 400, "session_id required");
                               return;
                           }
                           {
                               std::lock_guard l(g_m);
                               g_opened_sessions.insert(session);
                           }
                           standin::send_text(res, 200,
                                              "<html><body><p>로그인이 완료되었습니다. 프로그램으로 돌아가세요.</p></body></html>",
                                              "text/html; charset=utf-8");
                       });
    }

    standin::route(server, state, "GET", "/wp-json/tolvex-social/v1/auth-status",
                   [&](const httplib::Request& req, httplib::Response& res) {
                       const std::string session = req.get_param_value("session_id");
                       json fixed = state.config("social_status");
                       // A configured "social_status" object overrides everything, whatever the
                       // session.
                       if (fixed.is_object()) {
                           standin::send_json(res, 200, fixed);
                           return;
                       }
                       bool opened = false;
                       {
                           std::lock_guard l(g_m);
                           opened = g_opened_sessions.count(session) > 0;
                       }
                       // The status stays "pending" until a provider page has been opened with
                       // this same session_id.
                       if (!opened) {
                           standin::send_json(res, 200, {{"status", "pending"}});
                           return;
                       }
                       // Defaults to "demo", and a non-string value also falls back to "demo". The
                       // name is not checked against the accounts here, so an unknown name yields
                       // a token that the role and users/me routes then reject.
                       json user = state.config("social_user", "demo");
                       standin::send_json(res, 200,
                                          {{"status", "complete"},
                                           {"token", kTokenPrefix + (user.is_string() ? user.get<std::string>() : "demo")}});
                   });
}

// Hands install to standin::Registrar under the name "account" when this namespace-scope object is
// constructed.
const standin::Registrar reg("account", install);

}  // namespace
