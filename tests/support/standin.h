// Test fixture for the stand-in server: starts the built standin_server on a free port of
// 127.0.0.1, waits until it answers, lets the test script its replies, and stops it.
//
//   testing_support::StandinServer server;           // started; ASSERT_TRUE(server.running())
//   server.script("/process_passage", {StandinReply::json(500, {{"error", "boom"}})});
//   server.configure({{"policy", {{"latest_version", "v3.1.1"}}}});
//   StandinServer::EnvScope env = server.point_program_here();   // TOLVEX_BASE_URL etc.
//   ... run the code under test against server.base_url() ...
//   auto seen = server.requests("/process_passage");  // what the server received
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

class QProcess;

namespace testing_support {

// One scripted reply (see tools/standin_server/standin.h for the wire form).
struct StandinReply {
    int status = 200;
    nlohmann::json json_body;   // sent as JSON unless null
    std::string raw_body;       // sent as is when json_body is null
    std::string content_type;   // default: JSON for json_body, text/plain for raw_body
    std::vector<std::pair<std::string, std::string>> headers;
    int delay_ms = 0;
    bool held = false;       // sent once the test calls release()
    bool malformed = false;  // a cut-off JSON body
    bool drop = false;       // the connection breaks off in the middle of the body
    bool endless = false;    // chunked, the body repeated until the client goes away
    int times = 1;           // -1: every time until reset

    static StandinReply json(int status, nlohmann::json body);
    static StandinReply text(int status, std::string body, std::string content_type = "text/plain; charset=utf-8");
    static StandinReply malformed_json(int status = 200);
    static StandinReply dropped();
    // A reply that never ends: `piece` (64 KB of blanks when empty) sent again and again.
    static StandinReply endless_stream(std::string piece = {}, std::string content_type = "application/json");
    StandinReply& after_ms(int ms) { delay_ms = ms; return *this; }
    // Sent only once the test calls StandinServer::release(): a reply as slow as the test needs,
    // whatever the machine's speed.
    StandinReply& until_released() { held = true; return *this; }
    StandinReply& repeat(int n) { times = n; return *this; }
    StandinReply& header(std::string k, std::string v) { headers.emplace_back(std::move(k), std::move(v)); return *this; }

    nlohmann::json to_wire() const;
};

class StandinServer {
public:
    // Starts the server at once (on a free port); running() tells whether it came up.
    StandinServer();
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    bool running() const;
    int port() const { return port_; }
    QString base_url() const;      // "http://127.0.0.1:PORT"
    std::string base_url_std() const { return base_url().toStdString(); }
    QByteArray output() const;     // what the server wrote to stderr so far (diagnostics)

    // Queue replies for a path (exact, e.g. "/process_passage"); each request takes the next.
    bool script(const std::string& route, const std::vector<StandinReply>& replies);
    bool script(const std::string& route, const StandinReply& reply) { return script(route, std::vector{reply}); }
    // Merged into the server's config (RFC 7386): route files read their settings there.
    bool configure(const nlohmann::json& patch);
    bool reset();
    // Sends the held replies (until_released), the waiting ones and every later one.
    bool release();
    // The requests the server received for a path (all paths when empty), oldest first;
    // each {"route","method","path","params","headers" (names in lower case),"body","json"}.
    nlohmann::json requests(const std::string& route = {}) const;

    void stop();

    // Points the program's server addresses (TOLVEX_BASE_URL, TOLVEX_ACCOUNT_URL, the
    // speech service TOLVEX_SPEECH_URL at base + "/v1/audio/speech" and
    // TOLVEX_PLANTUML_URL at its public diagram route) at this server until the returned
    // scope ends.
    class EnvScope {
    public:
        explicit EnvScope(const QString& url);
        ~EnvScope();
        EnvScope(EnvScope&& other) noexcept;
        EnvScope(const EnvScope&) = delete;
        EnvScope& operator=(const EnvScope&) = delete;

    private:
        bool active_ = true;
        QByteArray old_base_, old_account_, old_plantuml_;
        bool had_base_ = false, had_account_ = false, had_plantuml_ = false;
        QByteArray old_speech_;
        bool had_speech_ = false;
    };
    [[nodiscard]] EnvScope point_program_here() const { return EnvScope(base_url()); }

    static QString program();  // path of the built standin_server

private:
    nlohmann::json control(const std::string& method, const std::string& path, const nlohmann::json& body,
                           bool* ok) const;

    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    mutable QByteArray err_;
};

}  // namespace testing_support
