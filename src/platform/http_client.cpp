/*
 * Sends HTTP requests through a Transport: Client::send refuses headers holding line breaks and
 * requests on a thread asked to stop, then hands the request to the transport, optionally
 * repeating it as a RetryPolicy says, with waits through a Sleeper. CurlTransport loads the
 * libcurl API on first use and keeps one easy handle under a mutex, resetting its options before
 * each request and collecting body and headers through a capped Sink. ScriptedTransport replays
 * queued steps and records every request. make_transport builds transports from a process-wide
 * factory, falling back to curl.
 */
#include "platform/http_client.h"

#include <algorithm>
#include <string_view>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/curl_library.h"
#include "platform/json_bounds.h"
#include "platform/owned_thread.h"
#include "platform/sleeper.h"

namespace http {

namespace {

// ASCII case-insensitive equality, as header names compare; bytes go through unsigned char because
// tolower of a negative char is undefined.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trim(std::string s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// State of one transfer shared by both callbacks: header_bytes counts over every status line of a
// redirect chain, and too_large tells perform that a refused chunk, not the network, ended the
// transfer.
struct Sink {
    Response* response;
    std::size_t max_body = 0;
    std::size_t header_bytes = 0;
    bool too_large = false;
};

// Taking less than curl hands over ends the transfer at once (CURLE_WRITE_ERROR).
size_t write_body(char* data, size_t size, size_t n, void* user) {
    auto* s = static_cast<Sink*>(user);
    // The body never grows past max_body, so the subtraction cannot wrap; e.g. cap 10, 8 bytes
    // held, a 3-byte chunk: 3 > 2, refused.
    if (size * n > s->max_body - s->response->body.size()) {
        s->too_large = true;
        return 0;
    }
    s->response->body.append(data, size * n);
    return size * n;
}

size_t write_header(char* data, size_t size, size_t n, void* user) {
    auto* s = static_cast<Sink*>(user);
    // Counted before the status-line check, so headers of earlier responses in a redirect chain
    // count toward kMaxHeaderBytes as well.
    s->header_bytes += size * n;
    if (s->header_bytes > kMaxHeaderBytes) {
        s->too_large = true;
        return 0;
    }
    std::string line(data, size * n);
    if (line.rfind("HTTP/", 0) == 0) {
        // a new status line (after a redirect or a 100 Continue): start over
        s->response->headers.clear();
        return size * n;
    }
    // Lines without a colon, such as the blank line ending the headers, are skipped; trimming each
    // value also drops its trailing CR LF.
    auto colon = line.find(':');
    if (colon != std::string::npos)
        s->response->headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return size * n;
}

// curl asks this while a transfer goes on (at least about once a second, during the
// connection too): a thread asked to stop aborts it (CURLE_ABORTED_BY_CALLBACK).
int stop_when_asked(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

TransportError stopped(const std::string& url) {
    return TransportError(TransportError::Kind::Stopped, "요청이 중단되었습니다", url);
}

// A request on a thread asked to stop is not sent.
void refuse_when_stopped(const Request& request) {
    if (OwnedThread::stop_token_here().stop_requested()) throw stopped(request.url);
}

// Client::send repeats only Connection and Timeout, so this mapping decides which curl failures
// can be retried.
TransportError::Kind kind_of(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return TransportError::Kind::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return TransportError::Kind::Connection;
        default:
            return TransportError::Kind::Other;
    }
}

}  // namespace

Timeouts Timeouts::seconds(double connect_s, double total_s) {
    // Truncates toward zero: 1.5 s gives 1500 ms, and 0.0004 s gives 0, which means no limit.
    return {std::chrono::milliseconds(static_cast<long long>(connect_s * 1000)),
            std::chrono::milliseconds(static_cast<long long>(total_s * 1000))};
}

// ---- Response ----------------------------------------------------------------------

std::string Response::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return v;
    return {};
}

bool Response::has_header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return true;
    return false;
}

nlohmann::json Response::json() const { return json_bounds::parse<nlohmann::json>(body); }

nlohmann::json Response::json_or_discarded() const { return json_bounds::parse_or_discarded<nlohmann::json>(body); }

TransportError too_large(const std::string& url, std::size_t max_body_bytes) {
    std::string limit;
    // Picks the largest unit that divides the cap exactly: 8388608 gives 8 MB, 2048 gives 2 KB,
    // and 1536 stays in bytes.
    if (max_body_bytes >= (1u << 20) && max_body_bytes % (1u << 20) == 0)
        limit = std::to_string(max_body_bytes >> 20) + " MB";
    else if (max_body_bytes >= 1024 && max_body_bytes % 1024 == 0)
        limit = std::to_string(max_body_bytes >> 10) + " KB";
    else
        limit = std::to_string(max_body_bytes) + "바이트";
    return TransportError(TransportError::Kind::TooLarge,
                          "응답이 이 요청의 한도 " + limit + "보다 큽니다", url);
}

// ---- encoding ------------------------------------------------------------------------

std::string url_encode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // Kept bytes are the unreserved set; every other byte, each byte of a UTF-8 sequence
        // included, becomes %XX, so a space gives %20.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string form_encode(const Headers& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += '&';
        out += url_encode(k);
        out += '=';
        out += url_encode(v);
    }
    return out;
}

std::string encode_non_ascii(std::string_view url) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        // Only control bytes, space, DEL and bytes above 0x7F are encoded; '%' and the delimiters
        // pass through, so escapes already in the URL stay as they are.
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// ---- CurlTransport --------------------------------------------------------------------

CurlTransport::CurlTransport() = default;

CurlTransport::CurlTransport(std::vector<std::string> library_names) : library_names_(std::move(library_names)) {}

CurlTransport::~CurlTransport() {
    // curl_ is set only after api() loaded api_, so api_ is valid whenever a handle exists.
    if (curl_) api_->easy_cleanup(static_cast<CURL*>(curl_));
}

const curl_library::Api& CurlTransport::api(const std::string& url) {
    // A failed load leaves api_ null, so the next request tries to open the library again and
    // throws again if it still cannot.
    if (!api_) {
        const curl_library::Loaded loaded =
            library_names_.empty() ? curl_library::get() : curl_library::open(library_names_);
        if (!loaded.api) throw TransportError(TransportError::Kind::Other, loaded.error, url);
        api_ = loaded.api;
    }
    return *api_;
}

void CurlTransport::reset() {
    // Holding m_ keeps the handle from being freed while perform is using it.
    std::lock_guard lock(m_);
    // nothing was sent yet: there is no connection to drop
    if (!curl_) return;
    api_->easy_cleanup(static_cast<CURL*>(curl_));
    curl_ = nullptr;
}

Response CurlTransport::perform(const Request& request) {
    std::lock_guard lock(m_);
    const std::string url = encode_non_ascii(request.url);
    const curl_library::Api& lib = api(url);
    if (!curl_) curl_ = lib.easy_init();
    CURL* c = static_cast<CURL*>(curl_);
    if (!c) throw TransportError(TransportError::Kind::Other, "인터넷 연결을 준비할 수 없습니다 (curl)", url);
    // Options go back to their defaults; the kept connection stays.
    lib.easy_reset(c);

    Response response;
    Sink sink{&response, request.max_body_bytes};
    // curl writes a detail message here on failure; the buffer lives on this stack frame, so the
    // handle's pointer to it is unset after the transfer.
    char errbuf[CURL_ERROR_SIZE];
    errbuf[0] = 0;

    const auto setopt = lib.easy_setopt;
    setopt(c, CURLOPT_URL, url.c_str());
    setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    setopt(c, CURLOPT_NOSIGNAL, 1L);
    setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
    setopt(c, CURLOPT_MAXREDIRS, 5L);
    setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode
    setopt(c, CURLOPT_USERAGENT, "tolvex-http/" LIBCURL_VERSION);
    setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeouts.connect.count()));
    setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeouts.total.count()));
    setopt(c, CURLOPT_WRITEFUNCTION, write_body);
    setopt(c, CURLOPT_WRITEDATA, &sink);
    setopt(c, CURLOPT_HEADERFUNCTION, write_header);
    setopt(c, CURLOPT_HEADERDATA, &sink);
    // A local: curl keeps its address only through the easy_perform below.
    const std::stop_token stop = OwnedThread::stop_token_here();
    if (stop.stop_possible()) {
        setopt(c, CURLOPT_XFERINFOFUNCTION, stop_when_asked);
        setopt(c, CURLOPT_XFERINFODATA, &stop);
        setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const std::string& m = request.method;
    if (m == "GET") {
        setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (m == "HEAD") {
        setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        // Other verbs are sent as a custom request; with a body, curl sends it as request fields
        // under that verb. POSTFIELDS points into request.body without copying it, which holds
        // because the transfer ends before perform returns.
        if (m != "POST") setopt(c, CURLOPT_CUSTOMREQUEST, m.c_str());
        if (m == "POST" || !request.body.empty()) {
            setopt(c, CURLOPT_POST, 1L);
            setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        }
    }

    curl_slist* list = nullptr;
    for (const auto& [k, v] : request.headers) list = lib.slist_append(list, (k + ": " + v).c_str());
    // no "Expect: 100-continue" round trip on large bodies
    list = lib.slist_append(list, "Expect:");
    setopt(c, CURLOPT_HTTPHEADER, list);

    CURLcode rc = lib.easy_perform(c);
    lib.slist_free_all(list);
    // Unset because the list was just freed and errbuf dies with this frame; the reused handle
    // must not keep either pointer.
    setopt(c, CURLOPT_HTTPHEADER, nullptr);
    setopt(c, CURLOPT_ERRORBUFFER, nullptr);

    // Checked before rc: a refused chunk makes curl report a write error, which would otherwise
    // surface as kind Other.
    if (sink.too_large) throw too_large(url, request.max_body_bytes);
    if (rc == CURLE_ABORTED_BY_CALLBACK) throw stopped(url);
    if (rc != CURLE_OK) {
        std::string message = lib.easy_strerror(rc);
        // The generic message for the code, with curl's detail appended when it adds something.
        if (errbuf[0] && message != errbuf) message += std::string(": ") + errbuf;
        throw TransportError(kind_of(rc), message, url);
    }
    long status = 0;
    lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    char* eff = nullptr;
    if (lib.easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) response.effective_url = eff;
    return response;
}

// ---- ScriptedTransport ----------------------------------------------------------------

ScriptedTransport& ScriptedTransport::reply(int status, std::string body, Headers headers) {
    // Body and headers are copied into each reply, so one step given to otherwise can answer any
    // number of requests.
    return step([status, body = std::move(body), headers = std::move(headers)](const Request& req) {
        Response r;
        r.status = status;
        r.body = body;
        r.headers = headers;
        r.effective_url = req.url;
        return r;
    });
}

ScriptedTransport& ScriptedTransport::reply_json(int status, const nlohmann::json& body, Headers headers) {
    headers.emplace_back("Content-Type", "application/json");
    return reply(status, body.dump(), std::move(headers));
}

ScriptedTransport& ScriptedTransport::fail(TransportError::Kind kind, std::string message) {
    return step([kind, message = std::move(message)](const Request& req) -> Response {
        throw TransportError(kind, message, req.url);
    });
}

ScriptedTransport& ScriptedTransport::step(Step s) {
    std::lock_guard lock(m_);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedTransport& ScriptedTransport::otherwise(Step s) {
    std::lock_guard lock(m_);
    otherwise_ = std::move(s);
    return *this;
}

Response ScriptedTransport::perform(const Request& request) {
    Step s;
    {
        // The step is taken under the lock but run after it is released, so a step may call
        // requests() or other locked members without deadlocking.
        std::lock_guard lock(m_);
        requests_.push_back(request);
        if (!steps_.empty()) {
            s = std::move(steps_.front());
            steps_.pop_front();
        } else {
            s = otherwise_;
        }
    }
    // An empty step: the script is used up and no otherwise step was set.
    if (!s) throw TransportError(TransportError::Kind::Connection, "no scripted reply", request.url);
    Response r = s(request);
    // the cap holds for scripted replies too, so a road's handling of it can be tested here
    if (r.body.size() > request.max_body_bytes) throw too_large(request.url, request.max_body_bytes);
    return r;
}

void ScriptedTransport::reset() {
    std::lock_guard lock(m_);
    ++resets_;
}

std::vector<Request> ScriptedTransport::requests() const {
    std::lock_guard lock(m_);
    return requests_;
}

int ScriptedTransport::reset_count() const {
    std::lock_guard lock(m_);
    return resets_;
}

size_t ScriptedTransport::remaining() const {
    std::lock_guard lock(m_);
    return steps_.size();
}

// ---- RetryPolicy and Client ------------------------------------------------------------

double RetryPolicy::backoff_seconds(int repeat_number) const {
    // E.g. factor 0.5: repeats 1, 2 and 3 wait 0.5, 1 and 2 seconds, and the doubling stops at
    // max_backoff_seconds.
    if (repeat_number < 1 || backoff_factor <= 0) return 0.0;
    double w = backoff_factor * std::pow(2.0, repeat_number - 1);
    return std::min(w, max_backoff_seconds);
}

Client::Client(std::shared_ptr<Transport> transport)
    : transport_(transport ? std::move(transport) : make_transport()) {}

namespace {

// A header made of outside input (a token, a key from a reply) that holds a line break would
// add header lines of its own to the request: such a request is never sent.
void refuse_split_headers(const Request& request) {
    // The explicit length 3 puts the NUL in the set; a view built from the plain literal would end
    // before it.
    static constexpr std::string_view kBreaks("\r\n\0", 3);
    for (const auto& [name, value] : request.headers)
        if (name.find_first_of(kBreaks) != std::string::npos || value.find_first_of(kBreaks) != std::string::npos)
            throw TransportError(TransportError::Kind::Other,
                                 "요청 헤더 '" + name.substr(0, std::min<size_t>(name.find_first_of(kBreaks), 64)) +
                                     "'에 줄바꿈이 있어 요청을 보내지 않았습니다",
                                 request.url);
}

}  // namespace

Response Client::send(const Request& request) {
    refuse_split_headers(request);
    refuse_when_stopped(request);
    return transport_->perform(request);
}

Response Client::send(const Request& request, const RetryPolicy& policy, Sleeper* sleeper) {
    refuse_split_headers(request);
    std::shared_ptr<Sleeper> keep;
    // keep holds the default sleeper alive through the whole loop.
    if (!sleeper) {
        keep = default_sleeper();
        sleeper = keep.get();
    }
    // Attempt 0 is the first send and later attempts are repeats, so retries 2 sends at most three
    // times; with retries 0 the first attempt is already last, and a listed status throws
    // TooManyRetries.
    for (int attempt = 0;; ++attempt) {
        const bool last = attempt >= policy.retries;
        double retry_after = 0.0;
        try {
            refuse_when_stopped(request);
            Response r = transport_->perform(request);
            const bool listed = std::find(policy.status_forcelist.begin(), policy.status_forcelist.end(),
                                          r.status) != policy.status_forcelist.end();
            if (!listed) return r;
            if (last)
                throw TransportError(TransportError::Kind::TooManyRetries,
                                     "재시도 횟수를 모두 썼습니다: 서버가 " + std::to_string(r.status) +
                                         " 오류로 계속 응답했습니다",
                                     request.url);
            std::string ra = trim(r.header("Retry-After"));
            // Only the delta-seconds form is read; an HTTP date or any other non-digit value is
            // ignored, and the back-off alone applies.
            if (!ra.empty() && std::all_of(ra.begin(), ra.end(), [](unsigned char ch) { return std::isdigit(ch); }))
                // strtod, not stod: a number past a double's range reads as infinity, not an exception
                retry_after = std::min(std::strtod(ra.c_str(), nullptr), policy.max_backoff_seconds);
        } catch (const TransportError& e) {
            const bool repeatable = policy.retry_transport_failures &&
                                    (e.kind() == TransportError::Kind::Connection ||
                                     e.kind() == TransportError::Kind::Timeout);
            // TooManyRetries is thrown inside this try, so it is rethrown here rather than
            // repeated; Stopped, TooLarge and Other are never repeatable.
            if (e.kind() == TransportError::Kind::TooManyRetries || last || !repeatable) throw;
        }
        // The larger of back-off and Retry-After: factor 1 gives 1 s before the first repeat, but
        // Retry-After 5 makes it 5 s.
        double wait = std::max(policy.backoff_seconds(attempt + 1), retry_after);
        if (wait > 0) sleeper->sleep_seconds(wait);
    }
}

Response Client::get(const std::string& url, const Headers& headers, Timeouts timeouts,
                     std::size_t max_body_bytes) {
    Request r;
    r.method = "GET";
    r.url = url;
    r.headers = headers;
    r.timeouts = timeouts;
    r.max_body_bytes = max_body_bytes;
    return send(r);
}

namespace {
Headers with_content_type(const Headers& headers, const char* type) {
    Headers h = headers;
    // A Content-Type the caller gave, in any case, is kept as it is.
    bool has = std::any_of(h.begin(), h.end(), [](const auto& kv) { return iequals(kv.first, "Content-Type"); });
    if (!has) h.emplace_back("Content-Type", type);
    return h;
}
}  // namespace

Response Client::post_json(const std::string& url, const nlohmann::json& body, const Headers& headers,
                           Timeouts timeouts, std::size_t max_body_bytes) {
    Request r;
    r.method = "POST";
    r.url = url;
    r.headers = with_content_type(headers, "application/json");
    // Compact JSON with non-ASCII kept as UTF-8 rather than escaped; invalid UTF-8 in strings is
    // replaced rather than making dump throw.
    r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    r.timeouts = timeouts;
    r.max_body_bytes = max_body_bytes;
    return send(r);
}

Response Client::post_json(const std::string& url, const nlohmann::ordered_json& body, const Headers& headers,
                           Timeouts timeouts, std::size_t max_body_bytes) {
    Request r;
    r.method = "POST";
    r.url = url;
    r.headers = with_content_type(headers, "application/json");
    r.body = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    r.timeouts = timeouts;
    r.max_body_bytes = max_body_bytes;
    return send(r);
}

Response Client::post_form(const std::string& url, const Headers& fields, const Headers& headers,
                           Timeouts timeouts, std::size_t max_body_bytes) {
    Request r;
    r.method = "POST";
    r.url = url;
    r.headers = with_content_type(headers, "application/x-www-form-urlencoded");
    r.body = form_encode(fields);
    r.timeouts = timeouts;
    r.max_body_bytes = max_body_bytes;
    return send(r);
}

void Client::reset_session() { transport_->reset(); }

// ---- transport factory ------------------------------------------------------------------

namespace {
std::mutex g_factory_mutex;
TransportFactory& factory() {
    // Allocated and never deleted, so the factory stays usable even from code that runs during
    // static destruction.
    static auto& f = *new TransportFactory();
    return f;
}
}  // namespace

std::shared_ptr<Transport> make_transport() {
    // Copied under the lock and called after it, so a factory may itself call
    // set_transport_factory or make_transport without deadlocking; a factory that returns null
    // falls back to curl.
    TransportFactory f;
    {
        std::lock_guard lock(g_factory_mutex);
        f = factory();
    }
    if (f) {
        if (auto t = f()) return t;
    }
    return std::make_shared<CurlTransport>();
}

void set_transport_factory(TransportFactory f) {
    std::lock_guard lock(g_factory_mutex);
    // Assigning nullptr empties the function, so make_transport builds CurlTransports again.
    factory() = std::move(f);
}

}  // namespace http
