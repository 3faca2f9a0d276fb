// Our HTTP client over libcurl.
//
// A Client owns one Transport; the production transport (CurlTransport) keeps one curl
// handle, so consecutive requests reuse one connection until reset_session(). Every
// request carries its own connect and total time-outs; certificates are always verified.
// Tests put a ScriptedTransport (or any Transport) in its place to script replies.
//
//   http::Client client;                                  // curl underneath
//   auto r = client.post_json(url, body, {{"Authorization", "Bearer " + token}});
//   if (r.status == 200) use(r.json());
//
// A transport failure (refused or dropped connection, time-out, broken transfer, bad
// certificate, a reply body past the request's cap) throws http::TransportError; any
// status, 4xx and 5xx included, is a reply. A request made on an OwnedThread that is asked
// to stop ends at once (kind Stopped; one in flight within about a second), so its owner
// need not wait for a slow server.
//
// Every request caps the reply body it takes (Request::max_body_bytes, default
// kDefaultMaxBodyBytes); each road sets what it can need. Past the cap the transfer stops
// at once (nothing more is read) and the request fails with kind TooLarge.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class Sleeper;
namespace curl_library {
struct Api;
}

namespace http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The reply body a request takes when its road names no cap of its own.
inline constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{16} << 20;
// Response headers past this many bytes in all fail the request as TooLarge too.
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{256} << 10;

// 0 means "no limit".
struct Timeouts {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds total{30000};

    static Timeouts seconds(double connect_s, double total_s);
    static Timeouts none() { return {std::chrono::milliseconds(0), std::chrono::milliseconds(0)}; }
};

struct Request {
    std::string method = "GET";  // GET, POST, PUT, DELETE, HEAD, OPTIONS
    std::string url;             // non-ASCII characters are percent-encoded when sent
    Headers headers;
    std::string body;
    Timeouts timeouts;
    bool follow_redirects = true;  // http and https targets only, at most 5
    // The most body bytes the reply may bring (as decoded); past it: TransportError(TooLarge).
    std::size_t max_body_bytes = kDefaultMaxBodyBytes;
};

struct Response {
    int status = 0;
    Headers headers;  // as received (names in their own case)
    std::string body;
    std::string effective_url;

    // The first header of that name, case ignored; "" when absent.
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
    // The body parsed as JSON; throws nlohmann::json::parse_error when it is not JSON or
    // nests deeper than json_bounds::kMaxDepth.
    nlohmann::json json() const;
    // The body parsed as JSON; a discarded value (is_discarded()) when it is not JSON (or too deep).
    nlohmann::json json_or_discarded() const;
};

class TransportError : public std::runtime_error {
public:
    enum class Kind {
        Connection,     // refused, reset, dropped, transfer broken off, name not resolved
        Timeout,        // the connect or total time-out ran out
        TooManyRetries, // a retried status still came back after the last retry
        TooLarge,       // the reply's body (or headers) went past the request's cap
        Stopped,        // the thread was asked to stop (OwnedThread): ended before its reply, never repeated
        Other,          // certificate, protocol, bad address, ...
    };
    TransportError(Kind kind, std::string message, std::string url)
        : std::runtime_error(std::move(message)), kind_(kind), url_(std::move(url)) {}
    Kind kind() const { return kind_; }
    const std::string& url() const { return url_; }

private:
    Kind kind_;
    std::string url_;
};

// Sends one request and returns the reply, or throws TransportError.
class Transport {
public:
    virtual ~Transport() = default;
    virtual Response perform(const Request& request) = 0;
    // Drops any kept connection; the next request opens a new one.
    virtual void reset() {}
};

// libcurl, one easy handle reused for every request (one connection kept per host).
// Requests on one transport are serialised. The library is opened by the first request
// (platform/curl_library); when it cannot be, every request fails with kind Other and
// the loader's reason.
class CurlTransport final : public Transport {
public:
    CurlTransport();
    // The library from these file names instead of the process's (tests: one that is missing).
    explicit CurlTransport(std::vector<std::string> library_names);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    Response perform(const Request& request) override;
    void reset() override;

private:
    const curl_library::Api& api(const std::string& url);  // throws TransportError when unusable

    std::mutex m_;
    std::vector<std::string> library_names_;  // empty: the process's libcurl
    const curl_library::Api* api_ = nullptr;
    void* curl_ = nullptr;                    // CURL*
};

// Replies from a script, for unit tests. Each perform() records the request and takes the
// next step: a reply, a transport failure, or a function of the request.
class ScriptedTransport final : public Transport {
public:
    using Step = std::function<Response(const Request&)>;

    ScriptedTransport& reply(int status, std::string body, Headers headers = {});
    ScriptedTransport& reply_json(int status, const nlohmann::json& body, Headers headers = {});
    ScriptedTransport& fail(TransportError::Kind kind, std::string message = "connection refused");
    ScriptedTransport& step(Step step);
    // Used when the script is used up (default: a Connection failure "no scripted reply").
    ScriptedTransport& otherwise(Step step);

    Response perform(const Request& request) override;
    void reset() override;

    std::vector<Request> requests() const;
    int reset_count() const;
    size_t remaining() const;

private:
    mutable std::mutex m_;
    std::deque<Step> steps_;
    Step otherwise_;
    std::vector<Request> requests_;
    int resets_ = 0;
};

// Status-based retries with exponential back-off (off unless retries > 0).
// The n-th repeat (n = 1, 2, ...) waits backoff_factor * 2^(n-1) seconds, or the reply's
// Retry-After seconds when that is given and larger. Transport failures of kind
// Connection or Timeout are repeated too. A listed status that still comes back after the
// last repeat throws TransportError(TooManyRetries).
struct RetryPolicy {
    int retries = 0;
    double backoff_factor = 0.0;
    std::vector<int> status_forcelist{408, 429, 500, 502, 503, 504};
    bool retry_transport_failures = true;
    double max_backoff_seconds = 120.0;

    double backoff_seconds(int repeat_number) const;  // the wait before repeat n (1-based)
};

class Client {
public:
    // A null transport gives make_transport() (a CurlTransport unless a test installed a factory).
    explicit Client(std::shared_ptr<Transport> transport = nullptr);

    Response send(const Request& request);
    // Repeats as the policy says; waits go through the sleeper (the process's default
    // sleeper when null).
    Response send(const Request& request, const RetryPolicy& policy, Sleeper* sleeper = nullptr);

    // max_body_bytes: the reply's cap (Request::max_body_bytes).
    Response get(const std::string& url, const Headers& headers = {}, Timeouts timeouts = {},
                 std::size_t max_body_bytes = kDefaultMaxBodyBytes);
    // Body as UTF-8 JSON, "Content-Type: application/json" unless the headers give one.
    Response post_json(const std::string& url, const nlohmann::json& body, const Headers& headers = {},
                       Timeouts timeouts = {}, std::size_t max_body_bytes = kDefaultMaxBodyBytes);
    Response post_json(const std::string& url, const nlohmann::ordered_json& body, const Headers& headers = {},
                       Timeouts timeouts = {}, std::size_t max_body_bytes = kDefaultMaxBodyBytes);
    // application/x-www-form-urlencoded body.
    Response post_form(const std::string& url, const Headers& fields, const Headers& headers = {},
                       Timeouts timeouts = {}, std::size_t max_body_bytes = kDefaultMaxBodyBytes);

    // Closes the kept connection; later requests open a new one with the same settings.
    void reset_session();

    Transport& transport() { return *transport_; }
    std::shared_ptr<Transport> transport_ptr() const { return transport_; }

private:
    std::shared_ptr<Transport> transport_;
};

// The failure of a reply past its cap: "응답이 이 요청의 한도 8 MB보다 큽니다".
TransportError too_large(const std::string& url, std::size_t max_body_bytes);

// "a=1&b=x%20y": form encoding of fields (UTF-8).
std::string form_encode(const Headers& fields);
// Percent-encodes one component (unreserved characters kept).
std::string url_encode(std::string_view text);
// The URL with every byte outside printable ASCII percent-encoded (e.g. a Korean path).
std::string encode_non_ascii(std::string_view url);

// Makes the transport for code that builds its own clients (production: CurlTransport).
// Tests install a factory that hands out scripted transports; nullptr restores curl.
using TransportFactory = std::function<std::shared_ptr<Transport>()>;
std::shared_ptr<Transport> make_transport();
void set_transport_factory(TransportFactory factory);

}  // namespace http
