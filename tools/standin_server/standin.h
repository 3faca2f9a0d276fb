// The stand-in server's framework: shared scripted state, the route registry and the
// helpers route files use.
//
// Adding routes: make a file routes_<topic>.cpp in this folder and register an installer:
//
//   #include "standin.h"
//   namespace {
//   void install(httplib::Server& server, standin::State& state) {
//       standin::route(server, state, "POST", "/my_route", [&](const httplib::Request& req, httplib::Response& res) {
//           standin::send_json(res, 200, {{"ok", true}});
//       });
//   }
//   const standin::Registrar reg("my topic", install);
//   }  // namespace
//
// standin::route records every request and, when a test queued scripted replies for that
// path, sends the next of them instead of calling the handler.
//
// Control interface (used by tests through tests/support/standin.h):
//   GET  /__standin/health               {"ok":true}
//   POST /__standin/script               {"route":"/p","replies":[REPLY, ...]}   (or "reply": REPLY)
//        REPLY: {"status":500, "json":{...}} | {"body":"raw text", "content_type":"text/html"}
//               optional "delay_ms", "held":true (sent once the test releases the held replies),
//               "headers":{"Retry-After":"1"}, "times":n (-1: until reset),
//               "malformed":true (a cut-off JSON body), "drop":true (headers sent, then the
//               connection is broken off in the middle of the body), "endless":true (a
//               chunked body that repeats the body until the client goes away)
//   POST /__standin/config               a JSON object merged into the config (RFC 7386 merge)
//   GET  /__standin/config               the config
//   GET  /__standin/requests?route=/p    the recorded requests (all routes without "route")
//   POST /__standin/release              every held reply waiting now, and every one to come, is sent
//   POST /__standin/reset                queued replies, records and config cleared; replies held again
//   GET/POST /__standin/echo             echoes the request (scriptable like any route)
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

using json = nlohmann::json;

struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    int delay_ms = 0;
    bool held = false;  // sent once the test releases the held replies
    bool drop = false;
    bool endless = false;
    int times = 1;  // how often this reply is sent; -1: until reset

    // From the control interface's REPLY object; throws std::invalid_argument on nonsense.
    static Reply from_json(const json& j);
};

// What all routes share. Thread-safe: the server runs handlers on a pool of threads.
class State {
public:
    void push(const std::string& route, Reply reply);
    std::optional<Reply> take(const std::string& route);

    void record(const std::string& route, const httplib::Request& req);
    json requests(const std::string& route = {}) const;

    // A top-level key of the config, or `def` when it is absent.
    json config(const std::string& key, const json& def = nullptr) const;
    json config_snapshot() const;
    void merge_config(const json& patch);

    void reset();

    // Waits, returning early when the server is stopping or is reset.
    void sleep_ms(int ms) const;
    // Waits until the held replies are released (or the server is stopping or is reset).
    void hold() const;
    void release();
    void set_stopping() { stopping_ = true; }
    bool stopping() const { return stopping_; }

private:
    mutable std::mutex m_;
    std::map<std::string, std::deque<Reply>> queued_;
    std::vector<json> records_;
    json config_ = json::object();
    bool released_ = false;
    mutable std::condition_variable release_;
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> resets_{0};
};

using Installer = void (*)(httplib::Server&, State&);

// Registers an installer at static initialisation; install_all calls each once.
struct Registrar {
    Registrar(const char* name, Installer installer);
};

void install_all(httplib::Server& server, State& state);

// Registers method + path (an exact path; regex characters are escaped). Every request is
// recorded, then a queued scripted reply for the path wins over the handler.
void route(httplib::Server& server, State& state, const std::string& method, const std::string& path,
           httplib::Server::Handler handler);

// Registers method + every path that begins with `prefix` (and has more after it). Records
// and scripted replies are keyed by the prefix; the handler reads the rest in req.matches[1].
void prefix_route(httplib::Server& server, State& state, const std::string& method, const std::string& prefix,
                  httplib::Server::Handler handler);

// Sends a scripted reply (delay, drop, endless, headers).
void send_scripted(const Reply& reply, const State& state, httplib::Response& res);

void send_json(httplib::Response& res, int status, const json& body);
// A real 8-bit grey PNG of that size (a band every 20 rows).
std::string make_png(uint32_t width, uint32_t height);
void send_text(httplib::Response& res, int status, const std::string& body,
               const std::string& content_type = "text/plain; charset=utf-8");

// The request body as JSON (a discarded value when it is not JSON).
json body_json(const httplib::Request& req);
// The bearer token of the Authorization header ("" when none).
std::string bearer_token(const httplib::Request& req);

}  // namespace standin
