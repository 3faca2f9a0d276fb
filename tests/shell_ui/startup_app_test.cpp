#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include "core/support_links.h"
#include "platform/curl_library.h"
#include "shell/login_frame.h"

#include "support_ui/desktop_screen.h"
#include "support_ui/login_fixture_helpers.h"

using nlohmann::json;
using testing_support::StandinReply;

// Every policy outcome reaches its dialog and its buttons' road.
TEST(StartupApp, PolicyOutcomesReachTheirDialogs) {
    StartupFixture f;
    ASSERT_TRUE(f.server.running());

    // blocked version: outdated dialog; Cancel ends the program
    json p = go_on_policy();
    p["blocked_versions"] = {"3.1.1"};
    p["latest_version"] = "v3.2";
    f.policy(p);
    {
        auto app = f.start();
        auto* d = qobject_cast<VersionDialog*>(app->open_dialog());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Version Outdated"));
        EXPECT_TRUE(d->shown_text().contains(QStringLiteral("현재 버전: 3.1.1\n최신 버전: 3.2")));
        EXPECT_TRUE(d->shown_text().endsWith(QStringLiteral("아래에서 'OK'를 클릭하시면 다운로드 페이지로 이동합니다.")));
        EXPECT_FALSE(app->has_frame(MainApp::Frame::Login));
        d->cancel_button()->click();
        EXPECT_EQ(f.exits, std::vector<int>{0});
        EXPECT_TRUE(f.urls.empty());
    }
    // OK opens the download page and ends the program
    f.exits.clear();
    {
        auto app = f.start();
        qobject_cast<VersionDialog*>(app->open_dialog())->ok_button()->click();
        ASSERT_EQ(f.urls.size(), 1u);
        EXPECT_TRUE(f.urls[0].endsWith(QStringLiteral("/download")));
        EXPECT_EQ(f.exits.size(), 1u);
    }
    // warning: "나중에" builds both frames and shows no notice
    f.exits.clear();
    p = go_on_policy();
    p["warning_version"] = "3.1.1";
    p["warning_message"] = "새 버전이 있습니다.";
    p["notice_message"] = "공지입니다";
    f.policy(p);
    {
        auto app = f.start();
        auto* d = qobject_cast<VersionDialog*>(app->open_dialog());
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->shown_text().startsWith(QStringLiteral("새 버전이 있습니다.")));
        EXPECT_EQ(d->cancel_button()->text(), QStringLiteral("나중에"));
        EXPECT_EQ(d->ok_button()->text(), QStringLiteral("업데이트"));
        d->cancel_button()->click();
        EXPECT_TRUE(f.exits.empty());
        EXPECT_TRUE(app->has_frame(MainApp::Frame::Login));
        EXPECT_TRUE(app->has_frame(MainApp::Frame::Main));
        EXPECT_TRUE(app->findChildren<NoticeWindow*>().isEmpty());
    }
    // go on: frames built at once
    f.policy(go_on_policy());
    {
        auto app = f.start();
        EXPECT_FALSE(app->open_dialog());
        EXPECT_TRUE(app->has_frame(MainApp::Frame::Login));
    }
}

TEST(StartupApp, ServerDownOffersRetryEditModeAndExit) {
    StartupFixture f;
    f.policy(go_on_policy());
    f.server.script("/check_version", {testing_support::StandinReply::json(503, {{"error", "busy"}}).repeat(2)});
    auto app = f.start();
    auto* d = qobject_cast<ConnectionErrorDialog*>(app->open_dialog());
    ASSERT_TRUE(d) << "a 503 gives the connection-error dialog";
    EXPECT_EQ(d->windowTitle(), QStringLiteral("연결 오류"));
    EXPECT_TRUE(d->shown_text().startsWith(QStringLiteral("서버에 연결할 수 없습니다.\nOrlenfield 측에 문의하세요.\n\n(문의: ")));
    // still down: a fresh dialog
    d->retry_button()->click();
    auto* d2 = qobject_cast<ConnectionErrorDialog*>(app->open_dialog());
    ASSERT_TRUE(d2);
    EXPECT_NE(d, d2);
    // up again: the frames are built
    d2->retry_button()->click();
    EXPECT_TRUE(app->has_frame(MainApp::Frame::Login));
    EXPECT_TRUE(f.exits.empty());

    // server stopped: "종료" ends, the close button too
    f.server.stop();
    auto app2 = f.start();
    auto* d3 = qobject_cast<ConnectionErrorDialog*>(app2->open_dialog());
    ASSERT_TRUE(d3);
    d3->exit_button()->click();
    EXPECT_EQ(f.exits, std::vector<int>{0});
}

// With the program's internet library missing or broken no request leaves: the dialog says
// so and names the file tried, rather than blaming the server; its whole text shows, and
// edit mode still opens.
TEST(StartupApp, AMissingInternetLibraryIsNamedNotTheServer) {
    StartupFixture f;
    f.policy(go_on_policy());
    for (const char* library : {"libtolvex-no-such-curl.so.4", "libz.so.1"}) {
        SCOPED_TRACE(library);
        curl_library::set_names_for_tests({library});
        auto app = f.start();
        auto* d = qobject_cast<ConnectionErrorDialog*>(app->open_dialog());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("연결 오류"));
        EXPECT_TRUE(d->shown_text().startsWith(QStringLiteral("프로그램의 인터넷 연결 라이브러리를 불러올 수 없어\n")))
            << d->shown_text().toStdString();
        EXPECT_TRUE(d->shown_text().contains(QStringLiteral("(불러오려 한 파일: ") + QString::fromUtf8(library) + u')'));
        EXPECT_FALSE(d->shown_text().contains(QStringLiteral("서버에 연결할 수 없습니다")));
        auto* label = d->findChild<QLabel*>();
        ASSERT_TRUE(label);
        EXPECT_GE(label->height(), label->sizeHint().height());
        if (const QString shots = qEnvironmentVariable("TOLVEX_SHOTS_DIR"); !shots.isEmpty())
            d->grab().save(QDir(shots).filePath(QStringLiteral("library_missing_%1.png").arg(library)));
        d->edit_mode_button()->click();
        EXPECT_TRUE(app->edit_mode());
    }
    curl_library::set_names_for_tests({});
    auto app = f.start();
    EXPECT_FALSE(app->open_dialog());  // the library back: the server answers
}

TEST(StartupApp, EditModeRefusesLogoutAndHasNoSignIn) {
    StartupFixture f;
    f.server.stop();
    auto app = f.start();
    auto* d = qobject_cast<ConnectionErrorDialog*>(app->open_dialog());
    ASSERT_TRUE(d);
    d->edit_mode_button()->click();
    EXPECT_FALSE(app->has_frame(MainApp::Frame::Login));
    EXPECT_TRUE(app->has_frame(MainApp::Frame::Main));
    EXPECT_TRUE(app->edit_mode());
    // the window's least size fits the screen (the test screen, 800x800, is narrower than 1100)
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(app->minimumWidth(), free.width());
    EXPECT_LE(app->minimumHeight(), free.height());
    EXPECT_LE(app->height(), free.height());
    EXPECT_FALSE(app->session()->user_token());
    EXPECT_TRUE(app->session()->user_role().isEmpty());
    app->perform_logout();
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].title, QStringLiteral("편집모드"));
    EXPECT_EQ(f.boxes[0].text, QStringLiteral("편집모드에서는 로그아웃할 수 없습니다."));
    // no notice was received
    app->open_notice_window();
    auto notices = app->findChildren<NoticeWindow*>();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0]->shown_text(), QStringLiteral("공지사항이 없습니다."));
    EXPECT_FALSE(notices[0]->checkbox());
    EXPECT_EQ(app->policy().default_batch_size, 2);
    // the application's own close handler stays
    bool cleaned = false;
    app->main_frame_hooks().cleanup_system_resources = [&] { cleaned = true; };
    app->close();
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(f.exits, std::vector<int>{0});
}

TEST(StartupApp, NoticeShownUntilDismissedWithTheBox) {
    StartupFixture f;
    json p = go_on_policy();
    p["notice_message"] = "점검 안내 https://example.invalid/n";
    f.policy(p);
    {
        auto app = f.start();
        auto notices = app->findChildren<NoticeWindow*>();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(app->has_frame(MainApp::Frame::Login)) << "the frames are built while the notice is open";
        ASSERT_TRUE(notices[0]->checkbox());
        EXPECT_FALSE(notices[0]->checkbox()->isChecked());
        // Escape stores nothing
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(notices[0], &esc);
    }
    {
        auto app = f.start();
        auto notices = app->findChildren<NoticeWindow*>();
        ASSERT_EQ(notices.size(), 1) << "closed with Escape: shown again";
        notices[0]->checkbox()->setChecked(true);
        notices[0]->ok_button()->click();
    }
    {
        auto app = f.start();
        EXPECT_TRUE(app->findChildren<NoticeWindow*>().isEmpty());
    }
    p["notice_message"] = "점검 안내 https://example.invalid/n!";
    f.policy(p);
    {
        auto app = f.start();
        auto notices = app->findChildren<NoticeWindow*>();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_FALSE(notices[0]->checkbox()->isChecked());
    }
}

// A window the start opens (the outdated dialog, the connection error, the notice) waits, built,
// until the application window is shown, and then opens centred over it: shown first, it was
// placed where the window was still to go (above the window's middle, or beside the window where
// the window manager put it elsewhere).
TEST(StartupApp, StartUpWindowsOpenOverTheApplicationWindowOnceItIsShown) {
    StartupFixture f;
    json outdated = go_on_policy();
    outdated["min_allowed_version"] = "3.2";
    json notice = go_on_policy();
    notice["notice_message"] = "점검 안내";
    const std::vector<std::pair<QString, StandinReply>> starts = {
        {QStringLiteral("Version Outdated"), StandinReply::json(200, outdated)},
        {QStringLiteral("연결 오류"), StandinReply::json(503, {{"error", "busy"}})},
        {QStringLiteral("알림"), StandinReply::json(200, notice)},
    };
    for (const auto& [title, reply] : starts) {
        SCOPED_TRACE(title.toStdString());
        f.server.script("/check_version", reply);
        auto app = f.start();
        QWidget* w = nullptr;
        for (QWidget* c : app->findChildren<QWidget*>())
            if (c->isWindow() && c->windowTitle() == title) w = c;
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible());
        app->show();
        ASSERT_TRUE(wait_until([w] { return w->isVisible(); }));
        QApplication::processEvents();
        const QPoint owner = QRect(app->pos(), app->size() + window_placement::kFrameExtra).center();
        const QPoint centre = QRect(w->pos(), w->size() + window_placement::kFrameExtra).center();
        EXPECT_LE((centre - owner).manhattanLength(), 2)
            << "centred at " << centre.x() << "," << centre.y() << ", the window at " << owner.x() << "," << owner.y();
        app->hide();
    }
}

// On a 1024x768 screen at 150 % (683x479 points free, less the task bar) the notice and the
// basic-usage window, drawn 700 wide, stand inside the free area with their frames, "확인" whole.
TEST(StartupApp, NoticeWindowsFitASmallScaledScreen) {
    const QRect free(0, 0, 683, 479);
    testing_support::DesktopScreen small(free);
    for (NoticeWindow::Kind kind : {NoticeWindow::Kind::Notice, NoticeWindow::Kind::BasicUsage}) {
        NoticeWindow w(nullptr, kind, QStringLiteral("점검 안내"), true, false);
        w.show();
        QApplication::processEvents();
        EXPECT_LE(w.width() + window_placement::kFrameExtra.width(), free.width());
        EXPECT_LE(w.height() + window_placement::kFrameExtra.height(), free.height());
        EXPECT_TRUE(w.rect().contains(QRect(w.ok_button()->mapTo(&w, QPoint(0, 0)), w.ok_button()->size())));
    }
}

// A link clicked in the notice's text and the sign-in page's links all open through the one
// opener, so the desktop's browser gets each address once.
TEST(StartupApp, NoticeLinksAndPageButtonsOpenThroughTheOneOpener) {
    StartupFixture f;
    json p = go_on_policy();
    p["notice_message"] = "점검 안내 https://example.invalid/n 참고";
    f.policy(p);
    auto app = f.start();
    app->show();  // as the program starts: the notice opens once the window is shown
    auto notices = app->findChildren<NoticeWindow*>();
    ASSERT_EQ(notices.size(), 1);
    ASSERT_TRUE(wait_until([&] { return notices[0]->isVisible(); }));
    auto* text = notices[0]->findChild<QTextBrowser*>();
    ASSERT_TRUE(text);
    QTextCursor link = text->document()->find(QStringLiteral("example.invalid"));
    ASSERT_FALSE(link.isNull());
    const QPoint at = text->cursorRect(link).center();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(f.urls, std::vector<QString>{QStringLiteral("https://example.invalid/n")});
    notices[0]->ok_button()->click();

    ASSERT_TRUE(app->login_frame());
    for (const char* label : {"Sign up", "Forgot ID/Password?"}) {
        bool clicked = false;
        for (QPushButton* b : app->login_frame()->findChildren<QPushButton*>())
            if (b->text() == QLatin1String(label)) {
                b->click();
                clicked = true;
            }
        EXPECT_TRUE(clicked) << label;
    }
    EXPECT_EQ(f.urls, (std::vector<QString>{QStringLiteral("https://example.invalid/n"), support_links::signup_page(),
                                            support_links::password_reset_page()}));
}
