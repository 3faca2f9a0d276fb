#include "standin.h"

#include <zlib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace standin {

namespace {

struct Entry {
    std::string name;
    Installer installer;
};

// Function-local static, so installers registered during static initialisation of other
// translation units always find the vector built before their first push_back.
std::vector<Entry>& registry() {
    static std::vector<Entry> r;
    return r;
}

// ASCII only; bytes outside A–Z pass unchanged, so recorded header names compare
// case-insensitively only for ASCII.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Makes a literal path safe as a regex: "/a.b" becomes "/a\.b", so the dot matches only a dot and
// not any character.
std::string regex_escape(const std::string& s) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string out;
    for (char c : s) {
        if (special.find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// Cap on recorded requests across all routes; past it the oldest record is dropped for each new
// one.
constexpr size_t kMaxRecords = 2000;

}  // namespace

// ---- Reply ----------------------------------------------------------------------------

Reply Reply::from_json(const json& j) {
    // Key precedence: "json" (dumped, keeps the default application/json) beats "body"
    // (text/plain). "malformed" then overrides both, and an explicit "content_type" overrides
    // everything, including malformed.
    if (!j.is_object()) throw std::invalid_argument("a reply must be a JSON object");
    Reply r;
    r.status = j.value("status", 200);
    if (r.status < 100 || r.status > 999) throw std::invalid_argument("status out of range");
    if (j.contains("json")) {
        r.body = j["json"].dump();
    } else if (j.contains("body")) {
        if (!j["body"].is_string()) throw std::invalid_argument("\"body\" must be text");
        r.body = j["body"].get<std::string>();
        r.content_type = "text/plain; charset=utf-8";
    }
    if (j.value("malformed", false)) {
        r.body = R"({"result": "cut off)";
        r.content_type = "application/json";
    }
    if (j.contains("content_type")) r.content_type = j["content_type"].get<std::string>();
    r.delay_ms = j.value("delay_ms", 0);
    r.held = j.value("held", false);
    r.drop = j.value("drop", false);
    r.endless = j.value("endless", false);
    r.times = j.value("times", 1);
    // -1 means "until reset" because take only decrements positive counts; 0 or anything below -1
    // would either never be sent or never be counted down, so both are rejected.
    if (r.times == 0 || r.times < -1) throw std::invalid_argument("\"times\" must be positive or -1");
    if (j.contains("headers")) {
        if (!j["headers"].is_object()) throw std::invalid_argument("\"headers\" must be an object");
        for (auto it = j["headers"].begin(); it != j["headers"].end(); ++it)
            r.headers.emplace_back(it.key(), it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
    }
    return r;
}

// ---- State ------------------------------------------------------------------------------

void State::push(const std::string& route, Reply reply) {
    std::lock_guard lock(m_);
    queued_[route].push_back(std::move(reply));
}

std::optional<Reply> State::take(const std::string& route) {
    std::lock_guard lock(m_);
    auto it = queued_.find(route);
    if (it == queued_.end() || it->second.empty()) return std::nullopt;
    // The front reply is copied before being counted down, so the caller gets the reply even when
    // this call removes it. With times 3, three takes return it and the third pops it; with -1 it
    // stays at the front until reset.
    Reply& front = it->second.front();
    Reply out = front;
    if (front.times > 0 && --front.times == 0) it->second.pop_front();
    return out;
}

void State::record(const std::string& route, const httplib::Request& req) {
    json headers = json::object();
    for (const auto& [k, v] : req.headers) headers[lower(k)] = v;
    json params = json::object();
    for (const auto& [k, v] : req.params) params[k] = v;
    // Parsing without exceptions leaves a discarded value for non-JSON bodies, stored as null
    // under "json". The record is built before taking the lock to keep the critical section short.
    json parsed = json::parse(req.body, nullptr, false);
    json rec = {{"route", route},     {"method", req.method}, {"remote_port", req.remote_port},
                {"path", req.path},   {"target", req.target}, {"params", params},
                {"headers", headers}, {"body", req.body},
                {"json", parsed.is_discarded() ? json(nullptr) : parsed}};
    std::lock_guard lock(m_);
    // Erasing the first element keeps records in arrival order, with the oldest first.
    if (records_.size() >= kMaxRecords) records_.erase(records_.begin());
    records_.push_back(std::move(rec));
}

json State::requests(const std::string& route) const {
    std::lock_guard lock(m_);
    json out = json::array();
    for (const auto& r : records_)
        if (route.empty() || r["route"] == route) out.push_back(r);
    return out;
}

json State::config(const std::string& key, const json& def) const {
    std::lock_guard lock(m_);
    auto it = config_.find(key);
    return it == config_.end() ? def : *it;
}

json State::config_snapshot() const {
    std::lock_guard lock(m_);
    return config_;
}

void State::merge_config(const json& patch) {
    std::lock_guard lock(m_);
    // A non-object patch would replace the whole config under merge-patch rules, so the config is
    // forced back to an object.
    config_.merge_patch(patch);
    if (!config_.is_object()) config_ = json::object();
}

void State::reset() {
    std::lock_guard lock(m_);
    queued_.clear();
    records_.clear();
    config_ = json::object();
    released_ = false;
    // Bumping the generation counter lets hold and sleep_ms, which captured the old value, notice
    // the reset and return.
    ++resets_;
    release_.notify_all();  // a reply held before the reset ends, as a slowed one does
}

void State::hold() const {
    std::unique_lock lock(m_);
    // The 100 ms timeout is needed because set_stopping changes stopping_ without notifying the
    // condition variable, so only polling sees a stop.
    const uint64_t resets = resets_;
    // woken on release or reset; the stop is looked at now and then
    while (!released_ && !stopping_ && resets_ == resets) release_.wait_for(lock, std::chrono::milliseconds(100));
}

void State::release() {
    {
        std::lock_guard lock(m_);
        released_ = true;
    }
    release_.notify_all();
}

void State::sleep_ms(int ms) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // resets_ and stopping_ are atomics, so this loop polls them without the mutex. With ms 50 it
    // sleeps in 20 ms steps and returns after about 60 ms, or earlier on a reset or stop.
    const uint64_t resets = resets_;
    while (!stopping_ && resets_ == resets && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
}

// ---- registry and routes -------------------------------------------------------------------

Registrar::Registrar(const char* name, Installer installer) { registry().push_back({name, installer}); }

namespace {
void be32(std::string& s, uint32_t v) {
    // Writes the most significant byte first: 0x01020304 yields the bytes 01 02 03 04.
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data) {
    // The PNG chunk length counts only the data, while the CRC covers the type and data together,
    // hence the separate body string.
    be32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    be32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
}  // namespace

std::string make_png(uint32_t width, uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        // Each scanline starts with a zero filter byte, as PNG requires one per row. Rows 0, 20,
        // 40 and so on take one fill value and all other rows the other, giving the bands.
        raw += '\0';
        raw += std::string(width, static_cast<char>(y % 20 == 0 ? 0x40 : 0xE0));
    }
    // compressBound gives a worst-case buffer size; compress2 writes the real compressed length
    // back into size, and the buffer is trimmed to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    z.resize(size);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

void send_json(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void send_text(httplib::Response& res, int status, const std::string& body, const std::string& content_type) {
    res.status = status;
    res.set_content(body, content_type);
}

json body_json(const httplib::Request& req) { return json::parse(req.body, nullptr, false); }

std::string bearer_token(const httplib::Request& req) {
    std::string h = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // Only the exact prefix "Bearer " counts: "Bearer abc" gives "abc", while "bearer abc" or a
    // missing header gives "".
    return h.rfind(prefix, 0) == 0 ? h.substr(prefix.size()) : std::string();
}

void send_scripted(const Reply& reply, const State& state, httplib::Response& res) {
    // The delay runs before the hold, so a delayed held reply waits for both. Either wait ends
    // early on a reset or stop, and the reply is still sent.
    if (reply.delay_ms > 0) state.sleep_ms(reply.delay_ms);
    if (reply.held) state.hold();
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    if (reply.endless) {
        // the body again and again, chunked, until the client stops reading
        std::string body = reply.body.empty() ? std::string(64 * 1024, ' ') : reply.body;
        res.set_chunked_content_provider(reply.content_type, [body, &state](size_t, httplib::DataSink& sink) {
            return !state.stopping() && sink.write(body.data(), body.size());
        });
        return;
    }
    if (!reply.drop) {
        res.set_content(reply.body, reply.content_type);
        return;
    }
    // Promise a longer body than is sent, send half, then give up: the client sees the
    // transfer broken off.
    std::string body = reply.body.empty() ? std::string(R"({"result": "dropped"})") : reply.body;
    // Content length is promised at twice the body plus 16. For a 20-byte body, 56 bytes are
    // promised, 10 are written, and the provider returns false, so the response ends short of its
    // length.
    const size_t promised = body.size() * 2 + 16;
    res.set_content_provider(promised, reply.content_type,
                             [body](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) sink.write(body.data(), body.size() / 2);
                                 return false;
                             });
}

namespace {
// Declared ahead so route and prefix_route can call it before its definition below.
void register_pattern(httplib::Server& server, State& state, const std::string& method, const std::string& key,
                      const std::string& pattern, httplib::Server::Handler handler);
}  // namespace

void prefix_route(httplib::Server& server, State& state, const std::string& method, const std::string& prefix,
                  httplib::Server::Handler handler) {
    // "(.+)" requires at least one character after the prefix, so the bare prefix itself does not
    // match; that remainder is capture group 1.
    register_pattern(server, state, method, prefix, regex_escape(prefix) + "(.+)", std::move(handler));
}

void route(httplib::Server& server, State& state, const std::string& method, const std::string& path,
           httplib::Server::Handler handler) {
    register_pattern(server, state, method, path, regex_escape(path), std::move(handler));
}

namespace {
void register_pattern(httplib::Server& server, State& state, const std::string& method, const std::string& key,
                      const std::string& pattern, httplib::Server::Handler handler) {
    // The key is captured by value and the state by reference. Recording happens before the
    // scripted check, so scripted replies are also recorded.
    httplib::Server::Handler wrapped = [&state, key, handler = std::move(handler)](const httplib::Request& req,
                                                                                   httplib::Response& res) {
        state.record(key, req);
        if (auto scripted = state.take(key)) {
            send_scripted(*scripted, state, res);
            return;
        }
        handler(req, res);
    };
    if (method == "GET")
        server.Get(pattern, wrapped);
    else if (method == "POST")
        server.Post(pattern, wrapped);
    else if (method == "PUT")
        server.Put(pattern, wrapped);
    else if (method == "DELETE")
        server.Delete(pattern, wrapped);
    else
        throw std::invalid_argument("unsupported method " + method);
}
}  // namespace

namespace {

void install_control(httplib::Server& server, State& state) {
    // Control routes registered directly on the server are neither recorded nor scriptable; only
    // echo goes through route.
    server.Get("/__standin/health", [](const httplib::Request&, httplib::Response& res) {
        send_json(res, 200, {{"ok", true}});
    });
    server.Post("/__standin/script", [&state](const httplib::Request& req, httplib::Response& res) {
        json j = body_json(req);
        try {
            if (!j.is_object() || !j.contains("route") || !j["route"].is_string())
                throw std::invalid_argument("need {\"route\": \"/path\", \"replies\": [...]}");
            const std::string r = j["route"].get<std::string>();
            std::vector<Reply> replies;
            // "reply" and "replies" may both be given; the single reply is queued first. Every
            // reply is parsed before any is pushed, so one bad reply leaves nothing queued and
            // yields a 400.
            if (j.contains("reply")) replies.push_back(Reply::from_json(j["reply"]));
            if (j.contains("replies")) {
                if (!j["replies"].is_array()) throw std::invalid_argument("\"replies\" must be an array");
                for (const auto& one : j["replies"]) replies.push_back(Reply::from_json(one));
            }
            for (auto& one : replies) state.push(r, std::move(one));
            send_json(res, 200, {{"queued", replies.size()}});
        } catch (const std::exception& e) {
            // A discarded or non-object body, a bad REPLY or a wrong type inside it all end here
            // as a 400 with the message.
            send_json(res, 400, {{"error", e.what()}});
        }
    });
    server.Post("/__standin/config", [&state](const httplib::Request& req, httplib::Response& res) {
        json j = body_json(req);
        if (!j.is_object()) {
            send_json(res, 400, {{"error", "the config patch must be a JSON object"}});
            return;
        }
        state.merge_config(j);
        // Returns the config after the merge, so the caller sees the combined result.
        send_json(res, 200, state.config_snapshot());
    });
    server.Get("/__standin/config", [&state](const httplib::Request&, httplib::Response& res) {
        send_json(res, 200, state.config_snapshot());
    });
    server.Get("/__standin/requests", [&state](const httplib::Request& req, httplib::Response& res) {
        send_json(res, 200, state.requests(req.get_param_value("route")));
    });
    // A scripted-or-echo route for checking clients: replies {"method","body","json","headers"}.
    route(server, state, "POST", "/__standin/echo", [](const httplib::Request& req, httplib::Response& res) {
        json headers = json::object();
        for (const auto& [k, v] : req.headers) headers[lower(k)] = v;
        json parsed = body_json(req);
        send_json(res, 200,
                  {{"method", req.method},
                   {"body", req.body},
                   {"json", parsed.is_discarded() ? json(nullptr) : parsed},
                   {"headers", headers}});
    });
    route(server, state, "GET", "/__standin/echo", [](const httplib::Request& req, httplib::Response& res) {
        json params = json::object();
        for (const auto& [k, v] : req.params) params[k] = v;
        send_json(res, 200, {{"method", req.method}, {"params", params}});
    });
    server.Post("/__standin/release", [&state](const httplib::Request&, httplib::Response& res) {
        state.release();
        send_json(res, 200, {{"ok", true}});
    });
    server.Post("/__standin/reset", [&state](const httplib::Request&, httplib::Response& res) {
        state.reset();
        send_json(res, 200, {{"ok", true}});
    });
}

}  // namespace

void install_all(httplib::Server& server, State& state) {
    install_control(server, state);
    // Registry order follows static initialisation order, which C++ leaves unspecified across
    // translation units. Control routes are mounted first.
    for (const auto& e : registry()) e.installer(server, state);
}

}  // namespace standin
