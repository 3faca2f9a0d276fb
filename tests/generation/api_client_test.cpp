/*
 * Tests the generation client's fetch and review requests, and the api_utils request helpers,
 * against scripted transports and a fake sleeper whose recorded waits are compared exactly. Rig
 * builds a GenerationClient around a Host that records warning boxes, re-sign-ins and busy-widget
 * calls. It has one transport for fetches and a separate one returned for review requests, and it
 * installs an immediate UI poster for its lifetime. Each test scripts replies in order, calls the
 * client, then checks the outcome, the wait sequence, the request count and the exact captured log
 * lines. ApiRig instead swaps the process-wide transport factory and default sleeper, and clears
 * both when it is destroyed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <climits>

#include "generation/api_utils.h"
#include "generation/batch_processor.h"
#include "generation/generation_client.h"
#include "generation/option_payload.h"
#include "platform/log.h"
#include "platform/sleeper.h"
#include "platform/ui_poster.h"
#include "core/app_state.h"
#include "support/standin.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using generation::GenerationClient;
using http::TransportError;

namespace {

// Shorthand for parsing a JSON literal into ojson for comparisons against request bodies and
// replies.
ojson J(const char* text) { return ojson::parse(text); }

// Members are destroyed in reverse order, so client, declared last, goes first, before the log
// capture, the temporary home and the fields its Host reads through a reference.
struct Rig {
    testing_support::TempHome home;
    // Serves fetch_result; the review requests go to review instead, which the client reaches only
    // through the factory lambda given in the constructor.
    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<http::ScriptedTransport> review = std::make_shared<http::ScriptedTransport>();
    // Records every wait the client asks for, so retry curves can be checked as lists of seconds.
    std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>();
    QStringList boxes;
    int relogins = 0;
    // When false, silent_relogin fails on its first call, so the session-expired box comes at
    // once.
    bool relogin_works = true;
    int busy_widget_calls = 0;
    // Starts as tok0; each successful re-sign-in sets it to tok followed by the attempt count, so
    // Authorization headers read tok0, tok1, tok2 over three attempts.
    QString token = "tok0";
    testing_support::LogCapture app;
    std::unique_ptr<GenerationClient> client;

    // The session, the re-sign-in and the client's boxes and widget changes, kept on the rig.
    struct Host : generation::ClientHost {
        // A reference, not a copy: the client must see the live token and counters, so the Host
        // must not be used after the Rig is gone.
        Rig& rig;
        explicit Host(Rig& r) : rig(r) {}
        // The role list here is what a request body sends as user_role.
        generation::SessionSnapshot session() override { return {"teacher", rig.token, {"subscriber"}}; }
        // Counts every attempt, including failing ones, so tests can tell how often the client
        // tried to sign in again.
        bool silent_relogin() override {
            ++rig.relogins;
            if (!rig.relogin_works) return false;
            rig.token = QStringLiteral("tok%1").arg(rig.relogins);
            return true;
        }
        void show_warning(const QString& title, const QString& text) override { rig.boxes << title + "|" + text; }
        void end_busy_widgets() override { ++rig.busy_widget_calls; }
    };

    // The poster is set before the client exists, so anything the client posts to the UI runs
    // inline and its boxes are recorded before fetch returns; the destructor clears it again.
    Rig() {
        set_ui_poster(std::make_shared<ImmediateUiPoster>());
        client = std::make_unique<GenerationClient>(std::make_shared<Host>(*this), transport, [this] { return review; },
                                                    sleeper);
    }
    ~Rig() { set_ui_poster(nullptr); }

    // The fields are, in order, sheet type, title, passage, custom prompt and AI name, as the
    // request body built from them shows.
    generation::FetchOutcome fetch(const QString& sheet = "빈칸추론_Normal") {
        return client->fetch_result({sheet, "P1", "The passage text.", std::nullopt, "gpt-4o"});
    }
};

}  // namespace

// Three 500 replies make three attempts with waits only between them (1 s, then 2 s), and every
// failed attempt logs its error line followed by the retry notice. request_count stays 0 because
// it counts only completed requests.
TEST(FetchResult, ThreePlain500sWaitOneAndTwoThenGiveUpWithTheExactLines) {
    Rig rig;
    for (int i = 0; i < 3; ++i) rig.transport->reply_json(500, {{"error", "boom"}});
    // A global flag; set here to prove fetch_result leaves it alone unless asked.
    state::processing_flag = true;
    auto o = rig.fetch();
    EXPECT_FALSE(o.result.has_value());
    EXPECT_FALSE(o.premadedata_flag || o.paraphrased_flag);
    EXPECT_EQ(rig.sleeper->wait_seconds(), (std::vector<double>{1, 2}));
    const QString again = "ERROR 다시 시도중입니다. '완료!'가 뜨면 재시도 성공입니다.";
    EXPECT_EQ(rig.app.with_levels(), (QStringList{"ERROR Error code: 500. 재시도 1 of 3\nServer error message: boom", again,
                                            "ERROR Error code: 500. 재시도 2 of 3\nServer error message: boom", again,
                                            "ERROR Error code: 500. 재시도 3 of 3\nServer error message: boom", again}));
    EXPECT_EQ(rig.client->request_count(), 0);
    EXPECT_TRUE(state::processing_flag);  // the busy state belongs to the caller
    EXPECT_EQ(rig.busy_widget_calls, 0);

    // a caller outside a run may ask the client to end the busy state when it gives up
    rig.transport->reply_json(403, {{"error", "no"}});
    // The second argument asks the client to end the busy state itself when it gives up: 403 is a
    // single attempt, after which the flag is cleared and end_busy_widgets runs exactly once.
    EXPECT_FALSE(rig.client->fetch_result({"빈칸추론_Normal", "P1", "t", std::nullopt, "a"}, true).result.has_value());
    EXPECT_FALSE(state::processing_flag);
    EXPECT_EQ(rig.busy_widget_calls, 1);
}

// One table row per failure kind: the script queues replies, waits is the expected sleeper record,
// requests is the expected transport call count, and first_line, when set, the first log line.
TEST(FetchResult, WaitCurvesOfTheRetryingStatusesAndConnectionFailures) {
    struct Case {
        const char* name;
        std::function<void(http::ScriptedTransport&)> script;
        std::vector<double> waits;
        size_t requests;
        const char* first_line;
    };
    const Case cases[] = {
        {"503 with retry",
         [](auto& t) { for (int i = 0; i < 5; ++i) t.reply_json(503, {{"retry", true}}); },
         {3, 4, 5, 6}, 5, "ERROR ⚠️ 서버 메모리 부족 (재시도 가능) - 재시도: 1 of 5"},
        {"503 without retry",
         [](auto& t) { for (int i = 0; i < 3; ++i) t.reply(503, ""); },
         {1, 2}, 3, "ERROR Error code: 503. Claude 서버에 문제가 있습니다. 재시도: 1 of 3\nServer error message: Unknown error"},
        {"429 with retry",
         [](auto& t) { for (int i = 0; i < 5; ++i) t.reply_json(429, {{"retry", true}, {"error", "slow"}}); },
         {1, 2, 4, 8}, 5, "ERROR Error code: 429. 재시도 1 of 5\nServer error message: slow"},
        {"502 with a proxy's HTML page",
         [](auto& t) { for (int i = 0; i < 6; ++i) t.reply(502, "<html>Bad gateway</html>"); },
         {5, 8, 11, 14, 17}, 6, nullptr},
        {"200 with an empty body",
         [](auto& t) { for (int i = 0; i < 6; ++i) t.reply(200, ""); },
         {5, 8, 11, 14, 17}, 6, nullptr},
        {"connection failure then two 500s share one counter",
         [](auto& t) {
             // The connection failure waits 5 s on its own curve, then the two 500s continue the
             // same three-try count, so the second wait is 2 s and only three requests are sent.
             t.fail(TransportError::Kind::Connection, "Connection refused");
             t.reply_json(500, {{"error", "x"}}).reply_json(500, {{"error", "x"}});
         },
         {5, 2}, 3, "ERROR Unexpected error: Connection refused"},
        {"time-outs are connection failures",
         [](auto& t) { for (int i = 0; i < 6; ++i) t.fail(TransportError::Kind::Timeout, "Timeout was reached"); },
         {5, 8, 11, 14, 17}, 6, nullptr},
        {"another failure repeats twice",
         [](auto& t) { for (int i = 0; i < 3; ++i) t.reply_json(200, ojson::array()); },
         {1, 2}, 3, nullptr},
    };
    // A fresh Rig per case keeps scripts, logs and waits from carrying over; SCOPED_TRACE names
    // the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.script(*rig.transport);
        auto o = rig.fetch();
        EXPECT_FALSE(o.result.has_value());
        EXPECT_EQ(rig.sleeper->wait_seconds(), c.waits);
        EXPECT_EQ(rig.transport->requests().size(), c.requests);
        if (c.first_line) {
            ASSERT_FALSE(rig.app.with_levels().isEmpty());
            EXPECT_EQ(rig.app.with_levels().first(), QString::fromUtf8(c.first_line));
        }
    }
    // the connection line names the try and the wait
    Rig rig;
    // A connection failure followed by success: one 5 s wait, the result comes through, and the
    // wait line names try 1 of 5.
    rig.transport->fail(TransportError::Kind::Connection, "Connection reset").reply_json(200, {{"result", "ok"}});
    EXPECT_EQ(rig.fetch().result, QString("ok"));
    EXPECT_EQ(rig.app.with_levels(), (QStringList{"ERROR Unexpected error: Connection reset",
                                            "ERROR ⚠️ 서버 연결 끊김 - 재시도 1/5 (5초 대기)"}));
}

// Blocks below each use their own Rig so replies and logs stay separate.
TEST(FetchResult, CompletedRepliesAndSingleAttemptStatuses) {
    {
        Rig rig;
        // The paraphrase flag and passage of a 200 reply are returned with the result, and the
        // request counts as completed.
        rig.transport->reply_json(200, {{"result", "Q\nAnswer: ②"}, {"paraphrased_flag", true}, {"passage", "new"}});
        auto o = rig.fetch();
        EXPECT_EQ(o.result, QString("Q\nAnswer: ②"));
        EXPECT_FALSE(o.premadedata_flag);
        EXPECT_TRUE(o.paraphrased_flag);
        EXPECT_EQ(o.paraphrased_passage, "new");
        EXPECT_EQ(rig.client->request_count(), 1);
    }
    using njson = nlohmann::json;
    // A passage that is a number, object, array or boolean is dropped on both the 200 and the 422
    // paths; each Rig queues two replies, one per fetch.
    for (const njson& passage : {njson(42), njson{{"text", "x"}}, njson::array({"a"}), njson(true)}) {
        Rig rig;  // a paraphrase that is no text is none: the row keeps the teacher's passage
        rig.transport->reply_json(200, {{"result", "Q\nAnswer: ②"}, {"paraphrased_flag", true}, {"passage", passage}})
            .reply_json(422, {{"error", "Failed to comply with condition"}, {"paraphrased_flag", true}, {"passage", passage}});
        EXPECT_EQ(rig.fetch().paraphrased_passage, "") << passage.dump();
        EXPECT_EQ(rig.fetch().paraphrased_passage, "") << passage.dump();
    }
    {
        Rig rig;  // 200 without a result: none, but the request completed
        // premadedata_flag is still read from a 200 reply that carries no result.
        rig.transport->reply_json(200, {{"premadedata_flag", true}});
        auto o = rig.fetch();
        EXPECT_FALSE(o.result.has_value());
        EXPECT_TRUE(o.premadedata_flag);
        EXPECT_EQ(rig.client->request_count(), 1);
    }
    {
        Rig rig;  // 888: the body's error text is the result, no repeat, no box
        rig.transport->reply_json(888, {{"error", "Error - openAI 정책위반"}});
        auto o = rig.fetch();
        EXPECT_EQ(o.result, QString("Error - openAI 정책위반"));
        EXPECT_EQ(rig.transport->requests().size(), 1u);
        EXPECT_EQ(rig.app.with_levels(), QStringList{"ERROR 지문에 openAI 정책을 위반하는 내용이 있어 출제가 거부되었습니다. 자세한 사항은 관리자에게 문의해주세요."});
        EXPECT_TRUE(rig.boxes.isEmpty());
    }
    {
        // A 403 logs one fixed line; the server's own error text is not shown.
        Rig rig;  // 403
        rig.transport->reply_json(403, {{"error", "no"}});
        EXPECT_FALSE(rig.fetch().result.has_value());
        EXPECT_EQ(rig.app.with_levels(), QStringList{"ERROR 서버에 연결할 수 없습니다. 관리자에게 문의하세요."});
    }
    {
        Rig rig;  // 404: one attempt, the "Error:" line with the tries
        // The retries value from the body is printed as the Tries line; the client itself sends
        // only one request.
        rig.transport->reply_json(404, {{"error", "not here"}, {"retries", 4}});
        EXPECT_FALSE(rig.fetch().result.has_value());
        EXPECT_EQ(rig.transport->requests().size(), 1u);
        EXPECT_EQ(rig.app.with_levels(), QStringList{"ERROR Error: not here\nTries: 4"});
    }
    {
        // A 422 returns the literal text Error as its result, so the caller can tell it apart from
        // no result.
        Rig rig;  // a failed format check gives "Error" with the paraphrase of the body
        rig.transport->reply_json(422, {{"error", "Failed to comply with condition: 3 choices"},
                                        {"paraphrased_flag", true},
                                        {"passage", "p2"}});
        auto o = rig.fetch();
        EXPECT_EQ(o.result, QString("Error"));
        EXPECT_TRUE(o.paraphrased_flag);
        EXPECT_EQ(o.paraphrased_passage, "p2");
    }
}

// otherwise answers every request no script covers, here an endless 401.
TEST(FetchResult, Expired401ReSignsInAtMostTwiceThenShowsTheBox) {
    Rig rig;
    rig.transport->otherwise([](const http::Request&) {
        http::Response r;
        r.status = 401;
        r.body = R"({"error":"expired"})";
        return r;
    });
    // Two successful re-sign-ins give three requests; the third 401 triggers a third attempt,
    // which fails, shows the box and logs the failure line last, with no waits at all.
    EXPECT_FALSE(rig.fetch().result.has_value());
    EXPECT_EQ(rig.relogins, 2);
    auto reqs = rig.transport->requests();
    ASSERT_EQ(reqs.size(), 3u);
    // the token is read for every attempt
    std::vector<std::string> auth;
    for (const auto& r : reqs)
        for (const auto& [k, v] : r.headers)
            if (k == "Authorization") auth.push_back(v);
    EXPECT_EQ(auth, (std::vector<std::string>{"Bearer tok0", "Bearer tok1", "Bearer tok2"}));
    EXPECT_EQ(rig.boxes, QStringList{"인증 만료|로그인 세션이 만료되었습니다.\n프로그램을 다시 시작하여 로그인해주세요."});
    const QStringList lines = rig.app.with_levels();
    EXPECT_EQ(lines.count("WARNING ⚠️ 토큰 만료 감지 (401) - 자동 재로그인 시도 중..."), 3);
    EXPECT_EQ(lines.count("INFO ✅ 자동 재로그인 성공! 요청을 다시 시도합니다."), 2);
    EXPECT_EQ(lines.last(), "ERROR ❌ 자동 재로그인 실패. 수동으로 다시 로그인해주세요.");
    EXPECT_TRUE(rig.sleeper->waits().empty());

    // A re-sign-in that fails at once stops after the first request with one box.
    Rig none;  // no saved sign-in: fails at once
    none.relogin_works = false;
    none.transport->reply_json(401, {{"error", "expired"}});
    EXPECT_FALSE(none.fetch().result.has_value());
    EXPECT_EQ(none.transport->requests().size(), 1u);
    EXPECT_EQ(none.boxes.size(), 1);
}

// Every reply completes, so the count reaches 40 and 80, and the transport is reset at each.
TEST(FetchResult, SessionRenewedEveryFortyCompletedRequests) {
    Rig rig;
    rig.transport->otherwise([](const http::Request&) {
        http::Response r;
        r.status = 200;
        r.body = R"({"result":"ok"})";
        return r;
    });
    // Trace: 39 fetches leave reset_count at 0; the 40th makes it 1; 40 more make it 2 with 80
    // completed requests.
    for (int i = 0; i < 39; ++i) rig.fetch();
    EXPECT_EQ(rig.transport->reset_count(), 0);
    rig.fetch();
    EXPECT_EQ(rig.transport->reset_count(), 1);
    for (int i = 0; i < 40; ++i) rig.fetch();
    EXPECT_EQ(rig.transport->reset_count(), 2);
    EXPECT_EQ(rig.client->request_count(), 80);
}

TEST(FetchResult, RequestBodyCarriesOptionsParaphraseSettingsAndOverride) {
    Rig rig;
    // The options file is written before building bodies, because build_passage_request reads it
    // for each request.
    QFile f(options::options_file_path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"동형문제paraphrase_enabled": true, "동형문제content_change_mode": null,
                "내용일치한mode": 2, "내용일치한paraphrase_enabled": true, "추론mode": 1,
                "어휘종합paraphrase_enabled": true})");
    f.close();

    // For 동형문제 2회 the option is empty and the transformation comes from the file: a null
    // content_change_mode becomes 0 and both levels default to 2.
    ojson b = rig.client->build_passage_request({"동형문제 2회", "P9", "text", QString("my prompt"), "claude"});
    EXPECT_EQ(b["option"], ojson::object());
    EXPECT_EQ(b["transformation"].dump(),
              R"({"paraphrase_enabled":true,"difficulty_level":2,"length_level":2,"content_change_mode":0})");
    // Keys are compared in order, so the body keeps this field order when serialised.
    std::vector<std::string> keys;
    for (auto it = b.begin(); it != b.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"username", "sheet_type", "title", "passage", "custom_prompt", "ai",
                                              "option", "transformation", "os", "app_version", "user_role"}));
    EXPECT_EQ(b["sheet_type"], "동형문제 2회");
    EXPECT_EQ(b["custom_prompt"], "my prompt");
    EXPECT_EQ(b["app_version"], "v3.1.1");
    EXPECT_EQ(b["user_role"], J(R"(["subscriber"])"));

    // the selection's entry wins over the file; an empty entry falls back to the file
    const ojson settings = J(R"({"내용일치한": {"paraphrase_enabled": false}, "추론": {}})");
    b = rig.client->build_passage_request({"내용일치(한)_Hard", "P1", "t", std::nullopt, "a", settings});
    // The file's numeric mode 2 is sent as the text "2", and the selection's transformation is
    // sent alone, without the file's levels.
    EXPECT_EQ(b["option"]["mode"], "2");
    EXPECT_EQ(b["transformation"], J(R"({"paraphrase_enabled": false})"));
    EXPECT_TRUE(b["custom_prompt"].is_null());
    // make_questions_options matches the option of the request just built, and here it becomes
    // empty after the 어휘종합 body.
    EXPECT_EQ(rig.client->make_questions_options(), b["option"]);
    // 추론's selection entry is empty, so the file is used and difficulty_level gets its default of
    // 2.
    b = rig.client->build_passage_request({"추론_Normal", "P1", "t", std::nullopt, "a", settings});
    EXPECT_EQ(b["transformation"]["difficulty_level"], 2);
    // 어휘종합 sends {} and {} whatever the file holds
    b = rig.client->build_passage_request({"어휘종합_Normal", "P1", "t", std::nullopt, "a", settings});
    EXPECT_EQ(b["option"], ojson::object());
    EXPECT_EQ(b["transformation"], ojson::object());
    EXPECT_EQ(rig.client->make_questions_options(), ojson::object());

    // a mock-exam row's override applies to its own type only
    const ojson row_override = J(R"({"storage_key": "추론", "raw": {"추론mode": 2, "추론paraphrase_enabled": "true"}})");
    b = rig.client->build_passage_request({"추론_Hard_실모", "P1", "t", std::nullopt, "a", settings, row_override});
    EXPECT_EQ(b["option"]["mode"], 2);
    EXPECT_EQ(b["transformation"]["paraphrase_enabled"], true);
    // 빈칸추론 has no file entry, so its mode is the default "1" despite the row override for 추론.
    b = rig.client->build_passage_request({"빈칸추론_Hard_실모", "P1", "t", std::nullopt, "a", settings, row_override});
    EXPECT_EQ(b["option"]["mode"], "1");
    b = rig.client->build_passage_request({"추론_Hard_실모", "P1", "t", std::nullopt, "a", settings});
    EXPECT_EQ(b["option"]["mode"], "1");
}

// A hostile reply fails the request and never reaches a log line whole: a body nested past
// the cap is no JSON (100,000 nested arrays once ended the program in dump()), a value that
// is no object and a long error text show only their head.
TEST(FetchResult, HostileRepliesFailWithBoundedLines) {
    // Builds a responder that returns the same status and body to every request.
    auto always = [](int status, std::string body) {
        return [status, body = std::move(body)](const http::Request&) {
            http::Response r;
            r.status = status;
            r.body = body;
            return r;
        };
    };
    // Trace: "[" plus 100,000 copies of "12345," with the final comma replaced by "]" gives one
    // flat array of 100,000 numbers, shallow but far from an object.
    std::string wide = "[";
    for (int i = 0; i < 100000; ++i) wide += "12345,";
    wide.back() = ']';
    const struct {
        int status;
        std::string body;
        // Nesting deeper than 64 levels fails parsing and is retried six times like a broken
        // connection; the flat array and the long error text fail three times.
        size_t requests;  // no JSON is repeated as a broken connection; the rest as failures
        std::string first_line;
    } cases[] = {
        {200, std::string(100000, '[') + std::string(100000, ']'), 6,
         "ERROR Unexpected error: Expecting value: [json.exception.parse_error.101] parse error at byte 65: JSON이 "
         "64단계보다 깊게 중첩되어 있습니다"},
        {200, wide, 3, "ERROR Unexpected error: 응답이 JSON 객체가 아닙니다: [12345,12345,"},
        {500, ojson{{"error", std::string(100000, 'e')}}.dump(), 3,
         "ERROR Error code: 500. 재시도 1 of 3\nServer error message: eeee"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.transport->otherwise(always(c.status, c.body));
        EXPECT_FALSE(rig.fetch().result.has_value());
        EXPECT_EQ(rig.transport->requests().size(), c.requests);
        const QStringList lines = rig.app.with_levels();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith(QString::fromStdString(c.first_line))) << lines[0].left(300).toStdString();
        // Every line, not just the first, must stay under 600 UTF-8 bytes, whatever the body's
        // length.
        for (const QString& line : lines) EXPECT_LT(line.toUtf8().size(), 600) << line.left(300).toStdString();
    }
    // the review requests: the same bound, a failure that ends the busy state
    Rig rig;
    // An unclosed run of 100,000 braces hits the same 64-level depth cap on the review path.
    rig.review->reply(200, std::string(100000, '{'));
    state::processing_flag = true;
    EXPECT_FALSE(rig.client->fetch_result_재해설("빈칸추론_Normal", "P1", "p", "q", "a", "e").has_value());
    EXPECT_TRUE(rig.app.with_levels().last().endsWith("JSON이 64단계보다 깊게 중첩되어 있습니다"));
    EXPECT_FALSE(state::processing_flag);
}

// "해설 재시도" and "추가선지 제작" take only a text: a number, an object or null is refused as
// the run refuses it (the actions then show their failure).
TEST(ReviewRequests, AFinalResultThatIsNoTextIsRefused) {
    const struct {
        const char* body;
        const char* shown;
    } cases[] = {
        {R"({"final_result": 42})", "42"},
        {R"({"final_result": {"text": "x"}})", R"({"text":"x"})"},
        {R"({"final_result": null})", "null"},
        {R"({"final_result": ["a"]})", R"(["a"])"},
    };
    // Each Rig queues two identical review replies, one for each action, and expects one line per
    // title with the value in its compact JSON form.
    for (const auto& c : cases) {
        Rig rig;
        rig.review->reply(200, c.body).reply(200, c.body);
        state::processing_flag = true;
        EXPECT_FALSE(rig.client->fetch_result_재해설("빈칸추론_Normal", "P1", "p", "q", "a", "e").has_value()) << c.body;
        EXPECT_FALSE(rig.client->fetch_result_추가선지("빈칸추론_Normal", "P2", "p", "q", "a", "e").has_value()) << c.body;
        const QString line = QStringLiteral("ERROR ⚠️ 서버 응답의 결과가 글이 아니어서 저장하지 않습니다 (%1): ") + c.shown;
        EXPECT_EQ(rig.app.with_levels(), (QStringList{line.arg("P1"), line.arg("P2")}));
        EXPECT_TRUE(state::processing_flag);  // the action ends its busy state itself
    }
}

// A blank text is no explanation and no choices either: it would replace the row's
// explanation at the next save.
TEST(ReviewRequests, ABlankFinalResultIsRefused) {
    Rig rig;
    // Whitespace-only text counts as blank just as the empty string does.
    rig.review->reply(200, R"({"final_result": ""})").reply(200, R"({"final_result": " \n\t "})");
    state::processing_flag = true;
    EXPECT_FALSE(rig.client->fetch_result_재해설("내용일치_Normal", "P1", "p", "q", "a", "e").has_value());
    EXPECT_FALSE(rig.client->fetch_result_추가선지("빈칸추론_Normal", "P2", "p", "q", "a", "e").has_value());
    EXPECT_EQ(rig.app.with_levels(), (QStringList{"ERROR ⚠️ 서버 응답의 결과가 비어 있어 저장하지 않습니다 (P1)",
                                                  "ERROR ⚠️ 서버 응답의 결과가 비어 있어 저장하지 않습니다 (P2)"}));
    EXPECT_TRUE(state::processing_flag);  // the action ends its busy state itself
    // The flag is global; it is reset so the tests that follow start from false.
    state::processing_flag = false;
}

// Three review replies, one per call: success, a 500 and a time-out, each sent once with no waits.
TEST(ReviewRequests, OneAttemptEachWithTheirFailureRoads) {
    Rig rig;
    rig.review->reply_json(200, {{"final_result", "새 해설"}})
        .reply_json(500, {{"error", "boom"}})
        .fail(TransportError::Kind::Timeout, "Timeout was reached");
    auto ok = rig.client->fetch_result_재해설("내용일치(한)_Hard", "P1", "passage", "q", "a", "e");
    EXPECT_EQ(ok, QString("새 해설"));
    auto reqs = rig.review->requests();
    ASSERT_EQ(reqs.size(), 1u);
    // 재해설 posts to its own path; the body has no transformation block and uses mode "1" for this
    // type with no options file written.
    EXPECT_NE(reqs[0].url.find("/process_재해설"), std::string::npos);
    ojson body = ojson::parse(reqs[0].body);
    EXPECT_FALSE(body.contains("transformation"));
    EXPECT_EQ(body["option"]["mode"], "1");
    EXPECT_EQ(body["sheet_type"], "내용일치(한)_Hard");
    EXPECT_EQ(body["question"], "q");

    state::processing_flag = true;
    EXPECT_FALSE(rig.client->fetch_result_추가선지("빈칸추론_Normal", "P1", "p", "q", "a", "e").has_value());
    // A 500 logs the code line only, leaving the busy state and widgets to the action.
    EXPECT_EQ(rig.app.with_levels().last(), "ERROR 오류(code: 500)\n");
    EXPECT_TRUE(state::processing_flag);  // a status is not a transport failure
    EXPECT_EQ(rig.busy_widget_calls, 0);

    // A time-out, unlike a status, ends the busy state and the busy widgets here.
    EXPECT_FALSE(rig.client->fetch_result_추가선지("빈칸추론_Normal", "P1", "p", "q", "a", "e").has_value());
    EXPECT_EQ(rig.app.with_levels().last(), "ERROR Unexpected error: Timeout was reached");
    EXPECT_FALSE(state::processing_flag);
    EXPECT_EQ(rig.busy_widget_calls, 1);
    EXPECT_EQ(rig.review->requests().size(), 3u);
    EXPECT_NE(rig.review->requests()[1].url.find("/process_추가선지"), std::string::npos);
    EXPECT_TRUE(rig.transport->requests().empty());  // never the kept session
    EXPECT_TRUE(rig.sleeper->waits().empty());
}

// ---- api_utils --------------------------------------------------------------------------

namespace {

// Installs process-wide defaults so api_utils calls reach the scripted transport and fake sleeper;
// the destructor clears both so later tests do not inherit them.
struct ApiRig {
    std::shared_ptr<http::ScriptedTransport> t = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>();
    ApiRig() {
        http::set_transport_factory([this] { return t; });
        set_default_sleeper(sleeper);
    }
    ~ApiRig() {
        http::set_transport_factory(nullptr);
        set_default_sleeper(nullptr);
    }
    void always(int status, const std::string& body) {
        t->otherwise([status, body](const http::Request&) {
            http::Response r;
            r.status = status;
            r.body = body;
            return r;
        });
    }
};

}  // namespace

// Arguments after the URL and body are headers, time-out seconds, attempts and wait factor.
TEST(ApiUtils, PostWithJsonRetryErrorKinds) {
    {
        // Trace: each attempt sends a request, waits 2 s, retries once at transport level and
        // fails; attempts wait 1 s and 2 s between, giving six requests and waits 2, 1, 2, 2, 2.
        ApiRig rig;  // keeps answering 503: each attempt is a transport retry, then NetworkError
        rig.always(503, R"({"error":"busy"})");
        EXPECT_THROW(api_utils::post_with_json_retry("http://h/process_batch", ojson::object(), {}, 600, 3, 2.0),
                     api_utils::NetworkError);
        EXPECT_EQ(rig.t->requests().size(), 6u);
        // each transport retry waits 2 s (factor 2.0); the attempts wait 1 s and 2 s
        EXPECT_EQ(rig.sleeper->wait_seconds(), (std::vector<double>{2, 1, 2, 2, 2}));
    }
    {
        // A 404 is tried on all three attempts, with no transport-level repeat, and the error
        // message carries the status and the raw body.
        ApiRig rig;  // 404: APIError on each of three attempts
        rig.always(404, R"({"error":"nope"})");
        try {
            api_utils::post_with_json_retry("http://h/x", ojson::object());
            FAIL();
        } catch (const api_utils::APIError& e) {
            EXPECT_EQ(std::string(e.what()), R"(API request failed with status 404: {"error":"nope"})");
        }
        EXPECT_EQ(rig.t->requests().size(), 3u);
        EXPECT_EQ(rig.sleeper->wait_seconds(), (std::vector<double>{1, 2}));
    }
    // max_batch_size is thrown at once with no retry: 0 and -3 become 1, and 2.7 is truncated to
    // 2.
    for (const char* size : {"0", "-3", "2.7"}) {
        ApiRig rig;  // 400 with max_batch_size: at once
        rig.always(400, std::string(R"({"max_batch_size":)") + size + "}");
        try {
            api_utils::post_with_json_retry("http://h/x", ojson::object());
            FAIL();
        } catch (const api_utils::BatchSizeAdjustmentRequired& e) {
            EXPECT_EQ(e.new_size(), std::string(size) == "2.7" ? 2 : 1);
            EXPECT_EQ(std::string(e.what()), "Batch size must be adjusted to " + std::to_string(e.new_size()));
        }
        EXPECT_EQ(rig.t->requests().size(), 1u);
    }
    {
        // A body that never parses ends with an APIError whose message counts the three attempts.
        ApiRig rig;  // never JSON
        rig.always(200, "<html>");
        try {
            api_utils::post_with_json_retry("http://h/x", ojson::object());
            FAIL();
        } catch (const api_utils::APIError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Failed to parse JSON after 3 attempts: ", 0), 0u);
        }
    }
    {
        // A body that fails to parse is retried, and the next good body is returned.
        ApiRig rig;  // a bad reply, then a good one
        rig.t->reply(200, "{").reply(200, R"({"results":[1]})");
        EXPECT_EQ(api_utils::post_with_json_retry("http://h/x", ojson::object()), J(R"({"results":[1]})"));
    }
}

// The trailing arguments are parameters, time-out and repeat count; with 0 repeats a 429 fails on
// its first reply.
TEST(ApiUtils, MakeApiRequestStatusChecksAndTransportMessages) {
    {
        ApiRig rig;  // a listed status after the last repeat is a NetworkError
        rig.always(429, "{}");
        try {
            api_utils::make_api_request("POST", "http://h/x", {}, ojson::object(), {}, 30, 0);
            FAIL();
        } catch (const api_utils::NetworkError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Request failed for http://h/x: ", 0), 0u);
        }
    }
    {
        ApiRig rig;
        rig.t->fail(TransportError::Kind::Timeout, "Timeout was reached");
        try {
            api_utils::post_with_retry("http://h/x", ojson::object(), {}, 600, 0, 2.0);
            FAIL();
        } catch (const api_utils::NetworkError& e) {
            // The time-out message names the configured time-out, 600, and the URL; the connection
            // message carries the transport's text.
            EXPECT_EQ(std::string(e.what()), "Request timed out after 600 seconds: http://h/x");
        }
        rig.t->fail(TransportError::Kind::Connection, "refused");
        try {
            api_utils::post_with_retry("http://h/x", ojson::object(), {}, 30, 0);
            FAIL();
        } catch (const api_utils::NetworkError& e) {
            EXPECT_EQ(std::string(e.what()), "Connection error for http://h/x: refused");
        }
    }
    {
        ApiRig rig;  // 400 without max_batch_size is an APIError; GET params are encoded
        rig.t->reply(400, R"({"error":"bad"})").reply(200, "plain");
        EXPECT_THROW(api_utils::make_api_request("POST", "http://h/x", {}, ojson::object()), api_utils::APIError);
        // GET parameters are appended to the URL as percent-encoded UTF-8, with the space as %20.
        http::Response r = api_utils::make_api_request("GET", "http://h/list", {}, std::nullopt, {{"q", "기출 1"}});
        EXPECT_EQ(r.body, "plain");
        EXPECT_EQ(rig.t->requests().back().url, "http://h/list?q=%EA%B8%B0%EC%B6%9C%201");
    }
}

// A batch size from outside stays in 1..100, so counts derived from it cannot overflow.
TEST(BatchProcessor, SizeStaysInItsRange) {
    // The constructor clamps INT_MAX down to 100 and -3 up to 1; the setter applies the same
    // limits.
    EXPECT_EQ(BatchProcessor(INT_MAX).batch_size(), 100);
    EXPECT_EQ(BatchProcessor(-3).batch_size(), 1);
    BatchProcessor bp(2);
    bp.set_batch_size(INT_MAX);
    EXPECT_EQ(bp.batch_size(), 100);
}
