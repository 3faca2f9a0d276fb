/*
 * Drives the sign-in flow end to end through StartupFixture: password sign-in, remembered and
 * automatic sign-in, failures and block notices, roles mapped to batch sizes, polled social
 * sign-in, saved social tokens, silent re-login and a short window's layout. The fixture records
 * the server's requests, message boxes, opened web pages and exits, so each test clicks the real
 * widgets and then checks those records. started() brings an app past its delayed automatic
 * sign-in before a test acts. Saved credential files are checked through signin's own loaders and
 * also decrypted by Python's Fernet, so their exact bytes matter.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <thread>

#include "support_ui/login_fixture_helpers.h"
#include "platform/log.h"
#include "core/app_state.h"

using nlohmann::json;

namespace {

// Decrypts a token file with Python's own Fernet under key.key.
QByteArray python_decrypt(const QString& app_data, const QString& file) {
    // The script strips key.key and the token file before decrypting and writes raw bytes to
    // stdout, so the returned bytes are exactly the stored plaintext; on failure the test is
    // marked failed with Python's stderr and the (likely empty) output is still returned.
    auto r = testing_support::run_python(
        QStringLiteral("import sys\nfrom cryptography.fernet import Fernet\n"
                       "k=open(sys.argv[1],'rb').read().strip()\n"
                       "sys.stdout.buffer.write(Fernet(k).decrypt(open(sys.argv[2],'rb').read().strip()))"),
        {QDir(app_data).filePath(QStringLiteral("key.key")), QDir(app_data).filePath(file)});
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();
    return r.out;
}

// The policy is set before start so the app sees it from its first request; the returned app is
// expected to show the login frame.
std::unique_ptr<MainApp> started(StartupFixture& f) {
    f.policy(go_on_policy());
    auto app = f.start();
    EXPECT_TRUE(app->has_frame(MainApp::Frame::Login));
    // past the automatic sign-in's timer (100 ms from the frame's build): due by now, run by the
    // events run after that time, however late the wait itself ran them
    wait_until([] { return false; }, 200);
    QCoreApplication::processEvents();
    return app;
}

// auto_login is clicked rather than set, and only when it differs, so its click handlers run;
// remember_me is set directly afterwards, so the remember argument always decides its final state.
void fill(LoginWindowApp* lf, const QString& id, const QString& pw, bool remember, bool auto_login) {
    lf->login_entry()->setText(id);
    lf->pw_entry()->setText(pw);
    if (lf->auto_login()->isChecked() != auto_login) lf->auto_login()->click();
    lf->remember_me()->setChecked(remember);
}

}  // namespace

TEST(LoginSignIn, PasswordSignInRememberedThenAutoSignIn) {
    StartupFixture f;
    f.server.configure({{"accounts",
                         {{"kim교사", {{"password", "pw1234"}, {"roles", {"subscriber", "administrator"}}, {"slug", "kim"}}}}}});
    std::vector<QString> lines;
    // add_sink returns an id for remove_sink at the end; the sink must be removed before `lines`
    // goes out of scope, since the lambda holds a reference to it.
    int sink = state::app_logger().add_sink([&](const logging::Record& r) { lines.push_back(r.message); });
    {
        auto app = started(f);
        LoginWindowApp* lf = app->login_frame();
        bool admin = false;
        // The hook records the last admin flag the app passes to the main frame.
        app->main_frame_hooks().update_admin_menu_items = [&](bool a) { admin = a; };
        fill(lf, QStringLiteral("kim교사"), QStringLiteral("pw1234"), true, true);
        EXPECT_TRUE(lf->remember_me()->isChecked()) << "auto login ticks remember me";
        lf->login_button()->click();
        // On failure the first message box's text is printed, which is usually the reason the
        // sign-in stopped.
        ASSERT_TRUE(app->session()->is_logged_in()) << (f.boxes.empty() ? "" : f.boxes[0].text.toStdString());
        EXPECT_EQ(app->session()->user_token(), QStringLiteral("standin-token-kim교사"));
        EXPECT_EQ(app->session()->username(), QStringLiteral("kim교사"));
        EXPECT_TRUE(admin);
        // The account's roles include administrator, and the test expects batch size 5 with
        // minimum 1, plus a log line announcing the x5 mode.
        EXPECT_EQ(app->batch_size(), 5);
        EXPECT_EQ(app->session()->batch_min_size(), 1);
        EXPECT_NE(std::find(lines.begin(), lines.end(), QStringLiteral("⚡ 배속 모드 활성화 (x5배속)")), lines.end());
        EXPECT_TRUE(app->session()->mailer());
        // the basic-usage window after the sign-in
        EXPECT_EQ(app->findChildren<NoticeWindow*>().size(), 1);
        // the server saw the sign-in log and the block check
        auto logs = f.server.requests("/log_login");
        ASSERT_EQ(logs.size(), 1u);
        // A password sign-in logs app_version and no login_type; social sign-ins add one (see the
        // later social tests).
        EXPECT_EQ(logs[0]["json"]["app_version"], "v3.1.1");
        EXPECT_FALSE(logs[0]["json"].contains("login_type"));
        EXPECT_EQ(f.server.requests("/block_message").size(), 1u);
        // The role request carries the sign-in token as a Bearer authorization header, so the
        // token must be set before roles are fetched.
        EXPECT_EQ(f.server.requests("/wp-json/myapp/v1/role")[0]["headers"]["authorization"],
                  "Bearer standin-token-kim교사");
    }
    // credentials.enc: owner-only Fernet token, JSON keys in order, non-ASCII escaped
    const QString cred = QDir(f.home.app_data()).filePath(QStringLiteral("credentials.enc"));
    EXPECT_EQ(QFileInfo(cred).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(python_decrypt(f.home.app_data(), QStringLiteral("credentials.enc")),
              QByteArray(R"({"username": "kim\uad50\uc0ac", "password": "pw1234", "remember": true, "auto_login": true})"));

    // the next start signs in by itself
    {
        // The same fixture home is reused, so this start finds the saved file: the ID field is
        // prefilled and the automatic sign-in produces a second log_login.
        auto app = started(f);
        EXPECT_EQ(app->login_frame()->login_entry()->text(), QStringLiteral("kim교사"));
        ASSERT_TRUE(wait_until([&] { return app->session()->is_logged_in(); }));
        EXPECT_EQ(f.server.requests("/log_login").size(), 2u);
        // logout keeps the saved file and the form
        app->perform_logout();
        EXPECT_FALSE(app->session()->is_logged_in());
        EXPECT_FALSE(app->session()->user_token());
        EXPECT_EQ(app->session()->username(), QStringLiteral("kim교사"));
        EXPECT_TRUE(QFileInfo::exists(cred));
        // the exit handler: remember off removes the saved credentials
        app->login_frame()->remember_me()->setChecked(false);
        // Closing runs the exit handler, which deletes the credentials because remember is now
        // off, and the fixture records exactly one exit.
        app->close();
        EXPECT_FALSE(QFileInfo::exists(cred));
        EXPECT_EQ(f.exits.size(), 1u);
    }
    state::app_logger().remove_sink(sink);
}

TEST(LoginSignIn, FailuresAndBlockNotice) {
    StartupFixture f;
    const QString cred = QDir(f.home.app_data()).filePath(QStringLiteral("credentials.enc"));
    auto app = started(f);
    LoginWindowApp* lf = app->login_frame();

    // empty fields
    fill(lf, QString(), QStringLiteral("x"), false, false);
    lf->login_button()->click();
    fill(lf, QStringLiteral("demo"), QString(), false, false);
    lf->login_button()->click();
    ASSERT_EQ(f.boxes.size(), 2u);
    EXPECT_EQ(f.boxes[0].text, QStringLiteral("아이디를 입력하세요."));
    EXPECT_EQ(f.boxes[1].text, QStringLiteral("비밀번호를 입력하세요."));
    EXPECT_TRUE(f.server.requests("/wp-json/jwt-auth/v1/token").empty());

    // a wrong password with remember on: the box, and the wrong password is saved
    f.boxes.clear();
    // Even a failed sign-in saves the credentials when remember is on, so load_credentials returns
    // the wrong password afterwards.
    fill(lf, QStringLiteral("demo"), QStringLiteral("wrong"), true, false);
    lf->login_button()->click();
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].title, QStringLiteral("Login Failed"));
    EXPECT_EQ(f.boxes[0].text,
              QStringLiteral("서버에 문제가 있거나 아이디 혹은 비밀번호를 확인할 수 없습니다. 관리자에게 문의하세요."));
    EXPECT_FALSE(app->session()->is_logged_in());
    auto saved = signin::load_credentials(cred);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->password, QStringLiteral("wrong"));

    // another ID with remember off: the saved file goes before the request
    fill(lf, QStringLiteral("other"), QStringLiteral("x"), false, false);
    lf->login_button()->click();
    // Remember off with a different ID removes the saved file before any request is made.
    EXPECT_FALSE(QFileInfo::exists(cred));

    // a block notice stops the sign-in
    f.boxes.clear();
    // A configured block message for the ID shows its text in a box and stops sign-in even with
    // the right password.
    f.server.configure({{"block_messages", {{"demo", "이용이 제한된 계정입니다."}}}});
    fill(lf, QStringLiteral("demo"), QStringLiteral("demo1234"), false, false);
    lf->login_button()->click();
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].title, QStringLiteral("이용 불가 알림"));
    EXPECT_EQ(f.boxes[0].text, QStringLiteral("이용이 제한된 계정입니다."));
    EXPECT_FALSE(app->session()->is_logged_in());

    // a failed role request: the box, and the sign-in goes on without roles
    f.boxes.clear();
    // nullptr clears the block messages; the role route is scripted to answer 500 once.
    f.server.configure({{"block_messages", nullptr}});
    f.server.script("/wp-json/myapp/v1/role", testing_support::StandinReply::json(500, {{"error", "x"}}));
    // The fields still hold the previous fill, so this is a correct sign-in whose only failure is
    // the role request; it completes with a Fetch Failed box and the default batch size 2.
    lf->login_button()->click();
    ASSERT_TRUE(app->session()->is_logged_in());
    ASSERT_GE(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].title, QStringLiteral("Fetch Failed"));
    EXPECT_EQ(app->batch_size(), 2) << "no roles: the default batch size";
}

// Each case maps roles to a batch size: the highest configured value among the user's roles wins
// (5 over 3, 7 over 3), roles without a value are ignored, and no roles gives default_batch_size,
// 4.
TEST(LoginSignIn, RolesGiveBatchSizeAndAdminEntry) {
    struct Case {
        json config;
        QStringList roles;
        int expected;
    } cases[] = {
        {{{"subscriber", 3}, {"administrator", 5}}, {QStringLiteral("subscriber"), QStringLiteral("administrator")}, 5},
        {{{"subscriber", 3}}, {QStringLiteral("subscriber"), QStringLiteral("administrator")}, 3},
        {{{"subscriber", 3}}, {}, 4},
        {{{"um_custom_role_1", 7}, {"subscriber", 3}}, {QStringLiteral("subscriber"), QStringLiteral("um_custom_role_1")}, 7},
    };
    StartupFixture f;
    for (const auto& c : cases) {
        json p = go_on_policy();
        // Setting the config to null first makes f.policy replace it, so the previous case's role
        // values don't merge into this one.
        p["batch_size_config"] = nullptr;  // replace, not merge
        f.policy(p);
        p["batch_size_config"] = c.config;
        p["default_batch_size"] = 4;
        f.policy(p);
        auto app = f.start();
        std::vector<bool> admin_calls;
        app->main_frame_hooks().update_admin_menu_items = [&](bool a) { admin_calls.push_back(a); };
        app->set_user_role(c.roles);
        EXPECT_EQ(app->batch_size(), c.expected) << c.config.dump();
        // set_user_role calls the admin hook exactly once, with whether administrator is among the
        // roles.
        EXPECT_EQ(admin_calls, std::vector<bool>{c.roles.contains(QStringLiteral("administrator"))});
    }
    // Labels longer than 12 characters keep the first 12 and gain "..."; exactly 12 stay as they
    // are.
    EXPECT_EQ(signin::username_label_text(QStringLiteral("abcdefghijklm")), QStringLiteral("abcdefghijkl..."));
    EXPECT_EQ(signin::username_label_text(QStringLiteral("abcdefghijkl")), QStringLiteral("abcdefghijkl"));
}

TEST(LoginSignIn, SocialSignInCompletesFailsAndTimesOut) {
    StartupFixture f;
    auto app = started(f);
    LoginWindowApp* lf = app->login_frame();
    // The poll settings are reduced so the timeout case below ends within the test's waits.
    lf->flow().set_poll_settings({20, 50});
    // saved password credentials are replaced by the social token when auto login is on
    const QString cred = QDir(f.home.app_data()).filePath(QStringLiteral("credentials.enc"));
    // Saved password credentials with auto login on; a successful social sign-in with auto login
    // is expected to replace them with the social token file.
    signin::save_credentials(cred, QStringLiteral("demo"), QStringLiteral("demo1234"), true, true);
    lf->auto_login()->setChecked(true);

    lf->social_button(QStringLiteral("naver"))->click();
    ASSERT_TRUE(lf->flow().polling_active());
    ASSERT_TRUE(lf->waiting_dialog());
    EXPECT_EQ(lf->waiting_dialog()->windowTitle(), QStringLiteral("소셜 로그인"));
    const QString session = lf->flow().social_login_session_id();
    // The session id is 36 characters, the length of a UUID's text form, and appears in the opened
    // login page's query with desktop=1.
    EXPECT_EQ(session.size(), 36);
    ASSERT_FALSE(f.urls.empty());
    EXPECT_TRUE(f.urls[0].endsWith(QStringLiteral("/wp-json/tolvex-social/v1/login/naver?session_id=") + session +
                                   QStringLiteral("&desktop=1")));
    // a second press while waiting does nothing
    lf->social_button(QStringLiteral("google"))->click();
    // While polling, another provider's button is ignored: the session id stays the same.
    EXPECT_EQ(lf->flow().social_login_session_id(), session);
    ASSERT_TRUE(wait_until([&] { return app->session()->is_logged_in(); }));
    EXPECT_EQ(app->session()->username(), QStringLiteral("demo"));
    EXPECT_FALSE(lf->waiting_dialog());
    EXPECT_FALSE(QFileInfo::exists(cred));
    auto social = signin::load_social_credentials();
    ASSERT_TRUE(social);
    EXPECT_EQ(social->token, QStringLiteral("standin-token-demo"));
    auto logs = f.server.requests("/log_login");
    EXPECT_EQ(logs.back()["json"]["login_type"], "social");
    // The social file's JSON keys come in the order token, username, auto_login, saved_at;
    // saved_at's value varies, so only the prefix is compared.
    const QByteArray plain = python_decrypt(f.home.app_data(), QStringLiteral("social_credentials.pkl"));
    EXPECT_TRUE(plain.startsWith(R"({"token": "standin-token-demo", "username": "demo", "auto_login": true, "saved_at": )"))
        << plain.constData();

    // an error reply
    app->perform_logout();
    f.boxes.clear();
    // An error status ends polling with a login-failed box.
    f.server.configure({{"social_status", {{"status", "error"}}}});
    lf->social_button(QStringLiteral("kakao"))->click();
    ASSERT_TRUE(wait_until([&] { return !f.boxes.empty(); }));
    EXPECT_EQ(f.boxes[0].title, QStringLiteral("로그인 실패"));
    EXPECT_EQ(f.boxes[0].text, QStringLiteral("로그인에 실패했습니다."));
    EXPECT_FALSE(lf->flow().polling_active());

    // no answer in time; registration pages opened once and only web addresses
    f.boxes.clear();
    f.urls.clear();
    // needs_registration keeps polling until the timeout box; the registration page is opened
    // exactly once across repeated polls.
    f.server.configure({{"social_status", {{"status", "needs_registration"}, {"registration_url", "https://example.invalid/reg"}}}});
    lf->social_button(QStringLiteral("google"))->click();
    ASSERT_TRUE(wait_until([&] { return !f.boxes.empty(); }));
    EXPECT_EQ(f.boxes[0].text, QStringLiteral("로그인 시간이 초과되었습니다. 다시 시도해주세요."));
    EXPECT_EQ(std::count(f.urls.begin(), f.urls.end(), QStringLiteral("https://example.invalid/reg")), 1);
    EXPECT_FALSE(app->session()->is_logged_in());

    // a cancelled attempt ends silently, even when its poll would have completed
    f.boxes.clear();
    f.server.configure({{"social_status", nullptr}});
    f.browse_social_pages = false;
    lf->social_button(QStringLiteral("google"))->click();
    // Cancelling stops polling at once; the server then turns to complete, and after 300 ms plus
    // another 200 ms of events the test expects no sign-in and no box, so a late poll result is
    // dropped.
    lf->waiting_dialog()->cancel_button()->click();
    EXPECT_FALSE(lf->flow().polling_active());
    f.server.configure({{"social_status", {{"status", "complete"}, {"token", "standin-token-demo"}}}});
    QThread::msleep(300);
    wait_until([] { return false; }, 200);
    EXPECT_FALSE(app->session()->is_logged_in());
    EXPECT_TRUE(f.boxes.empty());
}

TEST(LoginSignIn, SavedSocialTokenTriedFirst) {
    StartupFixture f;
    const QString cred = QDir(f.home.app_data()).filePath(QStringLiteral("credentials.enc"));
    signin::save_credentials(cred, QStringLiteral("demo"), QStringLiteral("demo1234"), true, true);
    signin::save_social_credentials(QStringLiteral("standin-token-demo"), QStringLiteral("demo"));
    {  // a valid token: the social road, credentials untouched
        auto app = started(f);
        ASSERT_TRUE(wait_until([&] { return app->session()->is_logged_in(); }));
        EXPECT_EQ(f.server.requests("/log_login").back()["json"]["login_type"], "social_auto");
        EXPECT_TRUE(f.server.requests("/wp-json/jwt-auth/v1/token").empty());
    }
    {  // 500 from the current-user route: undecided, signs in with the token anyway
        // repeat(2) makes the current-user route answer 500 twice; the token is still used, no
        // username is set, and the log records social_user.
        f.server.script("/wp-json/wp/v2/users/me", testing_support::StandinReply::json(500, json::object()).repeat(2));
        auto app = started(f);
        ASSERT_TRUE(wait_until([&] { return app->session()->is_logged_in(); }));
        EXPECT_FALSE(app->session()->username());
        EXPECT_EQ(f.server.requests("/log_login").back()["json"]["username"], "social_user");
    }
    {  // an invalid token: the file goes, the saved password signs in
        // An invalid token deletes the social file and falls back to the saved password, the first
        // token-route request in this test.
        signin::save_social_credentials(QStringLiteral("expired"), QStringLiteral("demo"));
        auto app = started(f);
        ASSERT_TRUE(wait_until([&] { return app->session()->is_logged_in(); }));
        EXPECT_FALSE(QFileInfo::exists(signin::social_credentials_file()));
        EXPECT_EQ(f.server.requests("/wp-json/jwt-auth/v1/token").size(), 1u);
    }
}

TEST(LoginSignIn, SilentRelogin) {
    StartupFixture f;
    auto app = started(f);
    // With the server reset and no saved credentials, silent_relogin returns false without
    // requesting a token.
    f.server.reset();
    f.policy(go_on_policy());
    EXPECT_FALSE(app->silent_relogin());
    EXPECT_TRUE(f.server.requests().empty() || f.server.requests("/wp-json/jwt-auth/v1/token").empty());

    const QString cred = QDir(f.home.app_data()).filePath(QStringLiteral("credentials.enc"));
    signin::save_credentials(cred, QStringLiteral("demo"), QStringLiteral("demo1234"), true, false);
    std::vector<QString> lines;
    int sink = state::app_logger().add_sink([&](const logging::Record& r) { lines.push_back(r.message); });
    bool ok = false;
    // silent_relogin runs on a separate thread and is joined before the checks; the subscriber
    // role then gives batch size 3.
    std::thread worker([&] { ok = app->silent_relogin(); });
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(app->session()->user_token(), QStringLiteral("standin-token-demo"));
    EXPECT_EQ(app->session()->user_role(), QStringList{QStringLiteral("subscriber")});
    EXPECT_EQ(app->batch_size(), 3);
    EXPECT_NE(std::find(lines.begin(), lines.end(), QStringLiteral("✅ 자동 재로그인 성공! 새 토큰 발급됨")), lines.end());

    lines.clear();
    // A wrong saved password returns false and logs the server's 403, and no captured line may
    // contain the password.
    signin::save_credentials(cred, QStringLiteral("demo"), QStringLiteral("bad"), true, false);
    EXPECT_FALSE(app->silent_relogin());
    EXPECT_NE(std::find(lines.begin(), lines.end(), QStringLiteral("자동 재로그인 실패: 서버 응답 403")), lines.end());
    // the password never reaches the log
    for (const QString& l : lines) EXPECT_FALSE(l.contains(QStringLiteral("bad")));
    state::app_logger().remove_sink(sink);
}

// Return in the password field signs in once (the field passes the key on to the frame).
TEST(LoginSignIn, ReturnInPasswordFieldSignsInOnce) {
    StartupFixture f;
    auto app = started(f);
    LoginWindowApp* lf = app->login_frame();
    fill(lf, QStringLiteral("demo"), QStringLiteral("demo1234"), false, false);
    QTest::keyClick(lf->pw_entry(), Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return app->session()->is_logged_in(); }));
    // The extra 300 ms gives a duplicate sign-in time to appear; exactly one token request and one
    // log_login are expected.
    wait_until([] { return false; }, 300);
    EXPECT_EQ(f.server.requests("/wp-json/jwt-auth/v1/token").size(), 1u);
    EXPECT_EQ(f.server.requests("/log_login").size(), 1u);
}

// The main frame's copy of the session follows every change: a social sign-in whose
// current-user request fails (no user name), a logout, and a new token from silent_relogin.
TEST(LoginSignIn, MainFrameSessionFollowsSignInLogoutAndRelogin) {
    StartupFixture f;
    f.policy(go_on_policy());
    signin::save_social_credentials(QStringLiteral("standin-token-demo"), QStringLiteral("demo"));
    // The current-user route fails twice, so the social sign-in has no user name and the hook must
    // still be called with an empty label.
    f.server.script("/wp-json/wp/v2/users/me", testing_support::StandinReply::json(500, json::object()).repeat(2));
    auto app = f.start();
    struct Seen {
        QString label;
        bool logged_in;
        QString token;
    };
    std::vector<Seen> seen;
    // The hook reads the session when called, so each entry shows what the frame saw at that
    // moment.
    app->main_frame_hooks().set_username = [&](const QString& name) {
        auto s = app->session();
        seen.push_back({name, s->is_logged_in(), s->user_token().value_or(QString())});
    };
    ASSERT_TRUE(wait_until([&] { return app->session()->is_logged_in(); }));
    ASSERT_FALSE(seen.empty()) << "signed in without a user name, but the frame was never told";
    EXPECT_TRUE(seen.back().logged_in);
    EXPECT_EQ(seen.back().token, QStringLiteral("standin-token-demo"));
    EXPECT_EQ(seen.back().label, QString());

    // Logout must tell the frame too: the last entry is logged out with an empty token.
    app->perform_logout();
    EXPECT_FALSE(seen.back().logged_in);
    EXPECT_EQ(seen.back().token, QString());

    const QString cred = QDir(f.home.app_data()).filePath(QStringLiteral("credentials.enc"));
    signin::save_credentials(cred, QStringLiteral("demo"), QStringLiteral("demo1234"), true, false);
    seen.clear();
    bool ok = false;
    std::thread worker([&] { ok = app->silent_relogin(); });
    worker.join();
    ASSERT_TRUE(ok);
    // The frame's update after silent_relogin may arrive through the event loop, so the test waits
    // for it instead of checking right after join.
    ASSERT_TRUE(wait_until([&] { return !seen.empty(); }));
    EXPECT_TRUE(seen.back().logged_in);
    EXPECT_EQ(seen.back().token, QStringLiteral("standin-token-demo"));
}

// A window shorter than the sign-in form (a 1366x768 screen at 125 %): the lower band scrolls,
// and the last row, the social buttons, can be brought into the frame.
TEST(LoginSignIn, ShortWindowKeepsTheSocialButtonsWithinReach) {
    StartupFixture f;
    auto app = started(f);
    LoginWindowApp* lf = app->login_frame();
    // The minimum size is cleared so the window can shrink to 1077 x 566, below the form's natural
    // height.
    app->setMinimumSize(0, 0);
    app->resize(1077, 566);
    app->show();
    QCoreApplication::processEvents();
    QPushButton* kakao = lf->social_button(QStringLiteral("kakao"));
    auto* scroll = lf->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(kakao);
    QCoreApplication::processEvents();
    // After scrolling, the button's rectangle, mapped into the login frame's coordinates, must lie
    // fully inside the frame.
    const QRect in_frame(kakao->mapTo(lf, QPoint(0, 0)), kakao->size());
    EXPECT_TRUE(lf->rect().contains(in_frame)) << in_frame.y() << " " << lf->height();
}
