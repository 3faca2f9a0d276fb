// Shared fixture of the start-up and sign-in window tests: a temporary home, the
// stand-in server with the program pointed at it, and recorders for message boxes,
// browser pages and the program's end.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include "core/prompts_dialog.h"
#include "core/support_links.h"
#include "shell/main_window.h"
#include "shell/startup_dialog.h"
#include "widgets/notice_window_widget.h"
#include "support/standin.h"
#include "support/test_support.h"

struct Box {
    prompts::Kind kind;
    QString title;
    QString text;
};

class StartupFixture {
public:
    StartupFixture();
    ~StartupFixture();

    testing_support::TempHome home;
    testing_support::StandinServer server;
    std::unique_ptr<testing_support::StandinServer::EnvScope> env;
    prompts::TestAnswerer answers;
    std::vector<Box> boxes;  // the boxes asked, in order
    std::vector<QString> urls;
    std::vector<int> exits;
    // what an opened page does (default: the social sign-in page is fetched, as a browser would)
    bool browse_social_pages = true;

    std::unique_ptr<MainApp> start();
    void policy(const nlohmann::json& p) { server.configure({{"policy", p}}); }
    bool has_box(const QString& title) const;

private:
    support_links::UrlOpener previous_opener_;
};

using testing_support::wait_until;

nlohmann::json go_on_policy();
