#include "support_ui/login_fixture_helpers.h"

#include "core/support_links.h"
#include "platform/http_client.h"
#include "widgets/appearance_widget.h"

StartupFixture::StartupFixture() {
    // The scope lives only as long as the fixture, so the program's environment names this server
    // for the test alone.
    env = std::make_unique<testing_support::StandinServer::EnvScope>(server.point_program_here());
    // Message boxes are recorded; other prompts go through `answers` unrecorded.
    answers.on_asked = [this](const prompts::Prompt& p) {
        if (p.is_box()) boxes.push_back({p.kind, p.title, p.text});
    };
    // the program installs the desktop's opener once, at its first window: installed now,
    // it cannot take the recorder's place when the program starts
    appearance::install_desktop_sources();
    previous_opener_ = support_links::set_url_opener([this](const QString& url) {
        urls.push_back(url);
        // Only social sign-in URLs are fetched, and only while browse_social_pages is set. Any
        // exception from the fetch is swallowed, so the recorder still reports the page as opened.
        if (browse_social_pages && url.contains(QStringLiteral("/tolvex-social/v1/login/"))) {
            http::Client c;
            try {
                c.get(url.toStdString());
            } catch (...) {
            }
        }
        return true;
    });
    MainApp::set_exit_function([this](int status) { exits.push_back(status); });
}

StartupFixture::~StartupFixture() {
    // The opener saved at construction goes back, so a following test's program is not left with
    // this fixture's recorder capturing into freed memory.
    support_links::set_url_opener(std::move(previous_opener_));
    MainApp::set_exit_function({});
}

std::unique_ptr<MainApp> StartupFixture::start() { return std::make_unique<MainApp>(true); }

// Returns on the first title match; the box's text and kind are not compared.
bool StartupFixture::has_box(const QString& title) const {
    for (const Box& b : boxes)
        if (b.title == title) return true;
    return false;
}

nlohmann::json go_on_policy() {
    return {{"latest_version", "3.1.1"},
            {"min_allowed_version", "3.0.0"},
            {"warning_version", "3.0.0"},
            {"notice_message", ""},
            {"warning_message", ""},
            {"blocked_versions", nlohmann::json::array()},
            {"allowed_temp_versions", nlohmann::json::array()},
            {"batch_size_config", {{"subscriber", 3}, {"administrator", 5}}},
            {"default_batch_size", 2}};
}
