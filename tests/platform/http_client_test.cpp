/*
 * Tests http::Client in two layers. Status retries, header checks and encoding run against
 * ScriptedTransport, whose queued replies and failures the tests expect to be taken one per
 * attempt and whose requests() list records what was sent, with FakeSleeper recording waits
 * instead of sleeping. The curl transport runs against StandinServer, a local server whose routes
 * can be given a script of replies, and against a refused port, an unusable library and a
 * self-signed TLS server. The last test covers the factory that clients built without a transport
 * take theirs from.
 */
#include <gtest/gtest.h>
#include <limits>
#include <cmath>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTemporaryDir>

#include "platform/http_client.h"
#include "platform/sleeper.h"
#include "support/standin.h"
#include "support/test_support.h"

using http::TransportError;
using testing_support::StandinReply;
using testing_support::StandinServer;

namespace {

// Binding to port 0 lets the kernel choose a free loopback port; getsockname reads the choice, and
// closing the socket leaves that port with no listener, so a connection to it is refused.
int unused_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);  // nothing listens there now
    return ntohs(a.sin_port);
}

}  // namespace

// ---- status retries against a scripted transport ------------------------------------------

TEST(HttpRetry, ListedStatusesRepeatWithBackoffThenGiveUpAsTooManyRetries) {
    auto t = std::make_shared<http::ScriptedTransport>();
    // Four replies for three retries: the first attempt and every retry each take one, so the last
    // one, 504, is what the error reports.
    t->reply(503, "busy").reply(500, "boom").reply(502, "bad").reply(504, "late");
    http::Client client(t);
    FakeSleeper sleeper;
    http::RetryPolicy policy;
    policy.retries = 3;
    policy.backoff_factor = 1.0;
    http::Request req;
    req.method = "POST";
    req.url = "http://example.invalid/x";
    try {
        client.send(req, policy, &sleeper);
        FAIL() << "expected TooManyRetries";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::TooManyRetries);
        EXPECT_NE(std::string(e.what()).find("504"), std::string::npos);
    }
    EXPECT_EQ(t->requests().size(), 4u);
    // With backoff_factor 1 the waits double from 1: the k-th retry waits factor × 2^(k−1), giving
    // 1, 2 and 4 seconds.
    EXPECT_EQ(sleeper.wait_seconds(), (std::vector<double>{1, 2, 4}));
}

// A token or key from a reply that holds a line break would add header lines of its own (to
// the speech service's request, say): nothing is sent, and it is not repeated.
TEST(HttpHeaders, AHeaderWithALineBreakIsNeverSent) {
    // Each case puts a CR, LF or NUL in a header value or name; the NUL case gives its length, 15,
    // because a C string would end at the '\0'.
    const std::pair<std::string, std::string> headers[] = {
        {"Authorization", "Bearer key\r\nX-Forwarded-For: 10.0.0.1"},
        {"Authorization", "Bearer key\nHost: elsewhere"},
        {"Authorization", std::string("Bearer key\0tail", 15)},
        {"X-Name\r\nX-Other", "v"},
    };
    for (const auto& [name, value] : headers) {
        SCOPED_TRACE(name + "|" + value);
        auto t = std::make_shared<http::ScriptedTransport>();
        // Two good replies stand ready, so a request that did get through would succeed and be
        // caught by ADD_FAILURE.
        t->reply(200, "ok").reply(200, "ok");
        http::Client client(t);
        http::Request req;
        req.url = "http://example.invalid/x";
        req.headers = {{"Accept", "*/*"}, {name, value}};
        FakeSleeper sleeper;
        http::RetryPolicy policy;
        policy.retries = 3;
        policy.retry_transport_failures = true;
        // Both the plain send and the send with a policy that repeats transport failures must
        // refuse: the error is of kind Other, so nothing is retried, nothing reaches the transport
        // and no wait is recorded.
        for (int with_policy = 0; with_policy < 2; ++with_policy) {
            try {
                with_policy ? client.send(req, policy, &sleeper) : client.send(req);
                ADD_FAILURE() << "sent";
            } catch (const TransportError& e) {
                EXPECT_EQ(e.kind(), TransportError::Kind::Other);
                EXPECT_NE(std::string(e.what()).find("에 줄바꿈이 있어 요청을 보내지 않았습니다"), std::string::npos) << e.what();
            }
        }
        EXPECT_TRUE(t->requests().empty());
        EXPECT_TRUE(sleeper.wait_seconds().empty());
    }
    auto t = std::make_shared<http::ScriptedTransport>();
    t->reply(200, "ok");
    // An ordinary bearer token with '.', '-', '_' and '=' still goes through, so the check rejects
    // line breaks, not punctuation.
    EXPECT_EQ(http::Client(t).get("http://example.invalid/x", {{"Authorization", "Bearer a.b-c_d=="}}).status, 200);
}

TEST(HttpRetry, UnlistedStatusIsReturnedAndConnectionFailuresAreRepeated) {
    auto t = std::make_shared<http::ScriptedTransport>();
    // The connection failure is retried under this policy, as is the 429; 404 is not a listed
    // status and comes back as the response.
    t->fail(TransportError::Kind::Connection).reply(429, "slow", {{"Retry-After", "7"}}).reply(404, "nope");
    http::Client client(t);
    FakeSleeper sleeper;
    http::RetryPolicy policy;
    policy.retries = 5;
    policy.backoff_factor = 0.5;
    http::Request req;
    req.url = "http://example.invalid/x";
    http::Response r = client.send(req, policy, &sleeper);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "nope");
    // 0.5 after the refused connection; Retry-After (7) wins over 1.0 after the 429
    EXPECT_EQ(sleeper.wait_seconds(), (std::vector<double>{0.5, 7}));

    // a Retry-After past any number the client holds waits the longest back-off, no more
    auto huge = std::make_shared<http::ScriptedTransport>();
    // A Retry-After of 400 nines is too large for any number the client holds; the wait must be
    // max_backoff_seconds rather than an overflow or no wait.
    huge->reply(503, "", {{"Retry-After", std::string(400, '9')}}).reply(200, "ok");
    FakeSleeper slept;
    EXPECT_EQ(http::Client(huge).send(req, policy, &slept).status, 200);
    EXPECT_EQ(slept.wait_seconds(), (std::vector<double>{policy.max_backoff_seconds}));

    // with no retries a listed status fails at once, and a bad certificate is never repeated
    auto t2 = std::make_shared<http::ScriptedTransport>();
    // The first send takes the 503; under the default policy it throws without retrying. The
    // second send takes the certificate failure, which is of kind Other and not repeated even with
    // three retries, hence two requests in all.
    t2->reply(503, "").fail(TransportError::Kind::Other, "SSL certificate problem");
    http::Client c2(t2);
    http::RetryPolicy none;
    EXPECT_THROW(c2.send(req, none, &sleeper), TransportError);
    policy.retries = 3;
    try {
        c2.send(req, policy, &sleeper);
        FAIL();
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::Other);
    }
    EXPECT_EQ(t2->requests().size(), 2u);
}

TEST(HttpRetry, WaitsThatAreNoNumberOrPastMillisecondsAreHeld) {
    FakeSleeper sleeper;
    for (const double s : {std::nan(""), -1.0, 1e300, 0.0015})  // none, none, the longest, 2 ms
        sleeper.sleep_seconds(s);
    const auto w = sleeper.waits();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].count(), 0);
    EXPECT_EQ(w[1].count(), 0);
    // 1e300 seconds saturates at the largest count the duration holds instead of overflowing.
    EXPECT_EQ(w[2].count(), std::numeric_limits<long long>::max());
    EXPECT_EQ(w[3].count(), 2);
}

TEST(HttpEncoding, FormAndNonAsciiUrls) {
    // Spaces become %20 rather than '+', the reserved '&', '=' and '/' are percent-encoded, and so
    // is each UTF-8 byte of a non-ASCII character.
    EXPECT_EQ(http::form_encode({{"username", "kim lee"}, {"password", "a&b=c/가"}}),
              "username=kim%20lee&password=a%26b%3Dc%2F%EA%B0%80");
    // Only the non-ASCII bytes are encoded; ASCII such as ':', '/', '?' and '=' is left as it is,
    // so the query stays intact.
    EXPECT_EQ(http::encode_non_ascii("http://h:1/process_재해설?x=1"),
              "http://h:1/process_%EC%9E%AC%ED%95%B4%EC%84%A4?x=1");
}

// ---- the curl transport against the stand-in server ------------------------------------------

class HttpStandin : public ::testing::Test {
protected:
    StandinServer server;
    void SetUp() override { ASSERT_TRUE(server.running()) << server.output().toStdString(); }
    std::string url(const std::string& path) const { return server.base_url_std() + path; }
};

TEST_F(HttpStandin, JsonAndFormBodiesArriveWithTheirHeaders) {
    http::Client client;
    // The quote and the line break in the passage must survive JSON escaping on the way out and
    // come back unchanged in the echo.
    nlohmann::ordered_json body = {{"passage", "지문 \"인용\"\n둘째 줄"}, {"option", nlohmann::ordered_json::object()}};
    http::Response r = client.post_json(url("/__standin/echo"), body, {{"Authorization", "Bearer tok-1"}});
    ASSERT_EQ(r.status, 200);
    auto echo = r.json();
    // The echo route returns the parsed JSON, the raw body, the query parameters and the request
    // headers with lower-case names.
    EXPECT_EQ(echo["json"]["passage"], "지문 \"인용\"\n둘째 줄");
    EXPECT_EQ(echo["headers"]["content-type"], "application/json");
    EXPECT_EQ(echo["headers"]["authorization"], "Bearer tok-1");

    r = client.post_form(url("/__standin/echo"), {{"username", "demo"}, {"password", "p&ss 가"}});
    echo = r.json();
    EXPECT_EQ(echo["body"], "username=demo&password=p%26ss%20%EA%B0%80");
    EXPECT_EQ(echo["headers"]["content-type"], "application/x-www-form-urlencoded");

    // The query value is encoded by the caller; the echo shows the server decoding it back to the
    // original text.
    r = client.get(url("/__standin/echo?q=") + http::url_encode("한 글"));
    EXPECT_EQ(r.json()["params"]["q"], "한 글");
    EXPECT_FALSE(r.header("content-type").empty());
    // Header lookup on the response ignores case.
    EXPECT_EQ(r.header("CONTENT-TYPE"), r.header("content-type"));
}

TEST_F(HttpStandin, OneClientKeepsOneConnectionUntilResetSession) {
    http::Client client;
    // Three requests on one client must reuse one connection, which the server sees as the same
    // remote port; reset_session drops it, so the fourth comes from a new port.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(client.post_json(url("/__standin/echo"), nlohmann::json{{"i", i}}).status, 200);
    client.reset_session();
    ASSERT_EQ(client.post_json(url("/__standin/echo"), nlohmann::json{{"i", 3}}).status, 200);
    auto seen = server.requests("/__standin/echo");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0]["remote_port"], seen[1]["remote_port"]);
    EXPECT_EQ(seen[1]["remote_port"], seen[2]["remote_port"]);
    EXPECT_NE(seen[2]["remote_port"], seen[3]["remote_port"]);
}

TEST_F(HttpStandin, ScriptedFailuresBecomeStatusesOrTransportErrors) {
    // The five scripted replies answer the next five requests in order; after them the route gives
    // its own echo again.
    ASSERT_TRUE(server.script("/__standin/echo",
                              {StandinReply::json(503, {{"error", "busy"}, {"retry", true}}),
                               StandinReply::text(502, "<html>proxy</html>", "text/html"),
                               StandinReply::malformed_json(), StandinReply::dropped(),
                               StandinReply::json(200, {{"late", true}}).until_released()}));
    http::Client client;
    auto post = [&](http::Timeouts t = {}) { return client.post_json(url("/__standin/echo"), nlohmann::json::object(), {}, t); };

    http::Response r = post();
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.json()["error"], "busy");
    r = post();
    EXPECT_EQ(r.status, 502);
    // The HTML body is not JSON: json_or_discarded returns a discarded value where json() would
    // throw.
    EXPECT_TRUE(r.json_or_discarded().is_discarded());
    r = post();
    EXPECT_EQ(r.status, 200);
    // A 200 status does not make the body JSON: the malformed body makes json() throw parse_error.
    EXPECT_THROW(r.json(), nlohmann::json::parse_error);
    try {
        post();
        FAIL() << "a dropped reply must fail";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::Connection) << e.what();
    }
    try {
        // The held reply is never released here, so only the 300 ms total limit, the second value,
        // can end the request.
        post(http::Timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(300)});
        FAIL() << "the total time-out must end the request";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::Timeout) << e.what();
    }
    // the script is used up: the route's own reply again, on the same client
    r = post();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["method"], "POST");
}

TEST_F(HttpStandin, RepliesPastTheirCapStopAtOnceAsTooLarge) {
    // 1 << 20 bytes, which the error message states as 1 MB.
    constexpr size_t kCap = size_t{1} << 20;
    // an endless chunked reply: without a cap it grows until the time-out
    ASSERT_TRUE(server.script("/__standin/echo", {StandinReply::endless_stream(), StandinReply::text(200, std::string(kCap + 1, 'x')),
                                                  StandinReply::text(200, std::string(kCap, 'y'))}));
    http::Client client;
    QElapsedTimer t;
    t.start();
    // the time-out far off, so that only the cap can end the reply on a busy machine too
    constexpr int kTotalSeconds = 120;
    try {
        // The fourth argument is the cap in bytes; the endless stream must be cut off by it rather
        // than by the 120-second total.
        client.get(url("/__standin/echo"), {}, http::Timeouts::seconds(30, kTotalSeconds), kCap);
        FAIL() << "an endless reply was taken";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::TooLarge) << e.what();
        EXPECT_EQ(std::string(e.what()), "응답이 이 요청의 한도 1 MB보다 큽니다");
    }
    EXPECT_LT(t.elapsed(), kTotalSeconds * 1000 / 2);  // ended by the cap, long before the time-out
    // one byte over (a known length) fails the same way; exactly the cap is a reply
    EXPECT_THROW(client.get(url("/__standin/echo"), {}, {}, kCap), TransportError);
    EXPECT_EQ(client.get(url("/__standin/echo"), {}, {}, kCap).body.size(), kCap);

    // scripted transports keep the cap too, so a road's handling of it is testable anywhere
    auto scripted = std::make_shared<http::ScriptedTransport>();
    // Eleven bytes against a cap of 10, one over, to show the cap holds on scripted transports
    // too.
    scripted->reply(200, std::string(11, 'z'));
    http::Client small(scripted);
    try {
        small.get("http://example.invalid/", {}, {}, 10);
        FAIL();
    } catch (const TransportError& e) {
        EXPECT_EQ(std::string(e.what()), "응답이 이 요청의 한도 10바이트보다 큽니다");
    }
}

TEST(HttpCurl, RefusedConnectionIsAConnectionFailure) {
    http::Client client;
    try {
        // Short time-outs keep the test quick if something does answer on the port.
        client.get("http://127.0.0.1:" + std::to_string(unused_port()) + "/x",
                   {}, http::Timeouts::seconds(2, 5));
        FAIL();
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::Connection) << e.what();
    }
    EXPECT_THROW(client.get("file:///etc/passwd"), TransportError);  // http and https only
}

// libcurl is opened by the first request: a library that is missing, or one that is not
// curl, fails each request with the reason (and the program goes on).
TEST(HttpCurl, AnUnusableLibraryFailsEachRequestWithTheReason) {
    struct Case {
        const char* library;
        const char* reason;
    };
    // A library name that does not exist must appear in the reason; libz loads but lacks the curl
    // functions, and the reason names the missing ones.
    for (const Case& c : {Case{"libtolvex-no-such-curl.so.4", "libtolvex-no-such-curl.so.4"},
                          Case{"libz.so.1", "다음 함수가 없습니다: curl_global_init, curl_easy_init"}}) {
        http::Client client(std::make_shared<http::CurlTransport>(std::vector<std::string>{c.library}));
        // Two attempts on one client: the failure must come back with its reason on every request,
        // not only the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                client.get("http://127.0.0.1:" + std::to_string(unused_port()) + "/check_version");
                ADD_FAILURE() << c.library << " served a request";
            } catch (const TransportError& e) {
                EXPECT_EQ(e.kind(), TransportError::Kind::Other);
                const std::string what = e.what();
                // rfind with position 0 returns 0 only when the message begins with the given
                // prefix.
                EXPECT_EQ(what.rfind("libcurl을 불러올 수 없습니다: ", 0), 0u) << what;
                EXPECT_NE(what.find(c.reason), std::string::npos) << what;
            }
        }
        // With no library ever loaded, reset_session has nothing to release and must not throw.
        client.reset_session();  // nothing to drop
    }
}

TEST(HttpCurl, SelfSignedCertificateIsRefused) {
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem"), cert = dir.filePath("cert.pem");
    QProcess gen;
    gen.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
                          "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(gen.waitForFinished(30000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    const int port = unused_port();
    QProcess tls;
    // s_server with -www answers any request with a status page on the port found by unused_port.
    tls.start("openssl", {"s_server", "-quiet", "-accept", QString::number(port), "-cert", cert, "-key", key, "-www"});
    ASSERT_TRUE(tls.waitForStarted(testing_support::kPatienceMs));
    http::Client client;
    bool refused_by_cert = false;
    bool accepted = false;
    // asked again until the server listens (a connection refused or timed out: not listening yet)
    testing_support::wait_until(
        [&] {
            try {
                client.get("https://127.0.0.1:" + std::to_string(port) + "/", {}, http::Timeouts::seconds(5, 10));
                accepted = true;
            } catch (const TransportError& e) {
                // Connection and Timeout errors mean the server is not listening yet and lead to
                // another try; an error of kind Other ends the wait as the refusal.
                refused_by_cert = e.kind() == TransportError::Kind::Other;
            }
            return accepted || refused_by_cert;
        },
        testing_support::kPatienceMs, testing_support::Events::Hold);
    // Being accepted would mean the certificate was never verified.
    EXPECT_FALSE(accepted) << "an unverified certificate was accepted";
    tls.kill();
    tls.waitForFinished(2000);
    EXPECT_TRUE(refused_by_cert);
}

TEST(HttpFactory, ClientsBuiltWithoutATransportUseTheInstalledFactory) {
    auto t = std::make_shared<http::ScriptedTransport>();
    t->reply(200, "scripted");
    // The factory is removed again before any request: the client took its transport when it was
    // built, so it still gets the scripted reply, while a client built afterwards falls back to
    // CurlTransport.
    http::set_transport_factory([t] { return t; });
    http::Client client;
    http::set_transport_factory(nullptr);
    EXPECT_EQ(client.get("http://example.invalid/").body, "scripted");
    EXPECT_NE(dynamic_cast<http::CurlTransport*>(&http::Client().transport()), nullptr);
}
