/*
 * Sends one passage's generation request and turns the server's answer into a FetchOutcome, and
 * sends the two review requests. fetch_result loops over attempt_passage. Each attempt rebuilds
 * the body (type options, paraphrase settings, override), posts it, and hands the reply by status
 * to a reader that returns a Step: Retry after a wait, GiveUp, or Done with an outcome. The
 * attempt number handed down sets each reader's cap and wait. make_questions_options_, guarded by
 * m_, holds the last built type's options, and every fortieth finished request resets the session.
 */
#include "generation/generation_client.h"

#include <cmath>
#include <stdexcept>

#include "core/platform_names.h"
#include "generation/option_payload.h"
#include "generation/process_result_from_flask.h"
#include "generation/result_rows.h"
#include "platform/json_bounds.h"
#include "platform/sleeper.h"
#include "platform/ui_poster.h"
#include "core/app_state.h"
#include "core/type_tables.h"

namespace generation {

namespace {

// How often one request is tried in all: three times (a reply that cannot be used, a busy
// server, an expired session), five when a busy server says `retry`, six for a broken
// connection.
constexpr int kBaseCap = 3;
constexpr int kRetryCap = 5;
constexpr int kConnectionCap = 6;  // 5 repeats
// Counted on finished (Done) requests only, not on attempts or give-ups.
constexpr int kResetEvery = 40;

std::string s(const QString& q) { return q.toStdString(); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// Base type -> paraphrase settings key: the 26 types whose requests carry paraphrase
// settings.
std::optional<std::string> transformation_key_for(const QString& base_type) {
    // The list is built once and never destroyed, so it stays valid at any point of shutdown.
    static const auto& same = *new QStringList{
        "어휘3단계", "빈칸추론", "함축의미",  "내용일치",  "추론",      "추론불가",  "순서",     "삽입",       "요지",
        "요약",      "영작1",    "영작2",     "주제영작",  "어휘1단계", "어휘2단계", "밑줄의미", "무관한문장", "주제",
        "제목",      "연결어",   "어법1단계", "어법2단계", "어휘종합",  "내용종합",  "동형문제"};
    // This is the one type whose settings key differs from its name: the parentheses are dropped.
    if (base_type == QStringLiteral("내용일치(한)")) return std::string("내용일치한");
    if (same.contains(base_type)) return s(base_type);
    return std::nullopt;
}

// What a reply body gave: a JSON object, or the reason it is unusable.
struct Parsed {
    ojson value;
    bool json_ok = false;     // the body is JSON
    bool is_object = false;
    std::string error;
};

// With empty_is_object, an empty body counts as {} (busy and other statuses). For 200 and 888 an
// empty body fails to parse instead. A parse failure's text starts with "Expecting value", which
// no_usable_reply treats as a connection failure, and json_ok stays false. JSON that is not an
// object keeps json_ok true and so takes the three-attempt path.
Parsed parse_body(const std::string& body, bool empty_is_object) {
    Parsed p;
    if (body.empty() && empty_is_object) {
        p.value = ojson::object();
        p.json_ok = p.is_object = true;
        return p;
    }
    try {
        p.value = json_bounds::parse<ojson>(body);
        p.json_ok = true;
        p.is_object = p.value.is_object();
        if (!p.is_object) p.error = "응답이 JSON 객체가 아닙니다: " + json_bounds::excerpt(p.value, 200);
    } catch (const ojson::exception& e) {
        // not JSON, JSON the library cannot hold (a number like 1e999) or nested past the
        // cap: unreadable alike
        p.error = std::string("Expecting value: ") + json_bounds::cut(e.what());
    }
    return p;
}

// A missing or null key gives def. A non-text value gives its excerpt, so "retries": 2 gives "2".
QString text_of(const ojson& obj, const char* key, const QString& def) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return def;
    if (it->is_string()) return q(it->get<std::string>());
    return q(json_bounds::excerpt(*it));
}

// A reply's paraphrased passage: a text only (a number or an object would become the row's
// passage in place of the teacher's).
QString paraphrase_of(const ojson& obj) {
    auto it = obj.find("passage");
    return it != obj.end() && it->is_string() ? q(it->get<std::string>()) : QString();
}

// The line of a result that is no text (a number, an object, null): nothing is stored.
QString not_text_line(const QString& passage_id, const ojson& result) {
    return QStringLiteral("⚠️ 서버 응답의 결과가 글이 아니어서 저장하지 않습니다 (%1): %2")
        .arg(passage_id, q(json_bounds::excerpt(result, 200)));
}

// A reply's text as a log line shows it.
QString shown(const QString& text) { return q(json_bounds::cut(s(text))); }

// The same loose truth test as in batch mode: missing, null, false, 0, "" and an empty container
// are false.
bool bool_of(const ojson& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) return !it->get<std::string>().empty();
    return !it->empty();
}

// The fields every request's body begins with: who asks, the type and the passage.
ojson request_head(const SessionSnapshot& ses, const QString& sheet_type, const QString& passage_id,
                   const QString& passage) {
    ojson body = ojson::object();
    body["username"] = s(ses.username);
    body["sheet_type"] = s(sheet_type);
    body["title"] = s(passage_id);
    body["passage"] = s(passage);
    return body;
}

ojson roles_of(const SessionSnapshot& ses) {
    ojson roles = ojson::array();
    for (const QString& r : ses.user_role) roles.push_back(s(r));
    return roles;
}

}  // namespace

GenerationClient::GenerationClient(std::shared_ptr<ClientHost> host, std::shared_ptr<http::Transport> session_transport,
                                   std::function<std::shared_ptr<http::Transport>()> review_transports,
                                   std::shared_ptr<Sleeper> sleeper)
    : host_(std::move(host)),
      client_(std::move(session_transport)),
      review_transports_(review_transports ? std::move(review_transports) : http::make_transport),
      sleeper_(std::move(sleeper)) {
    // Every later call reads the session and the UI hooks through host_, so a missing host is
    // refused here.
    if (!host_) throw std::invalid_argument("GenerationClient needs a host");
}

http::Timeouts GenerationClient::default_generation_timeouts() { return http::Timeouts::seconds(30, 600); }
http::Timeouts GenerationClient::default_review_timeouts() { return http::Timeouts::seconds(30, 300); }

SessionSnapshot GenerationClient::session() const { return host_->session(); }

bool GenerationClient::silent_relogin() { return host_->silent_relogin(); }

http::Headers GenerationClient::auth_headers() const {
    return {{"Authorization", "Bearer " + s(session().user_token)}, {"Content-Type", "application/json"}};
}

ojson GenerationClient::make_questions_options() const {
    std::lock_guard lock(m_);
    return make_questions_options_;
}

void GenerationClient::reset_session() { client_.reset_session(); }

void GenerationClient::stop_everything() {
    // The flag is cleared at once on the calling thread; ending the busy widgets is posted to the
    // UI thread and not waited for.
    state::processing_flag = false;
    ui_poster().post(posts_.target(), [host = host_] { host->end_busy_widgets(); });
}

ojson GenerationClient::type_options(const QString& base_type) {
    {
        std::lock_guard lock(m_);
        // Cleared first, so a type outside the registry leaves empty options rather than the
        // previous type's.
        make_questions_options_ = ojson::object();
    }
    ojson option = ojson::object();
    // The registry is checked with the normalized key, but the values are loaded by the base type
    // itself.
    if (options::in_registry(tables::_normalize_storage_key(base_type))) {
        option = options::load_values_from_json(base_type);
        std::lock_guard lock(m_);
        make_questions_options_ = option;
    }
    return option;
}

ojson GenerationClient::build_passage_request(const PassageRequest& request) {
    const QString& sheet_type = request.sheet_type;
    const QString base_type = tables::base_type_from_sheet(sheet_type, /*cut_mock=*/true);
    const QString storage_key = tables::_normalize_storage_key(base_type);
    ojson option = type_options(base_type);

    ojson transformation = ojson::object();
    if (auto key = transformation_key_for(base_type)) {
        const ojson& all = request.transformation_settings;
        // The request's own settings come first. A missing, null, non-object or empty entry falls
        // back to the settings file, and a key missing from the file leaves an empty object.
        if (all.is_object()) {
            auto entry = all.find(*key);
            if (entry != all.end() && !entry->is_null()) transformation = *entry;
        }
        if (!transformation.is_object() || transformation.empty()) {
            const ojson file = options::load_transformation_settings();
            auto entry = file.find(*key);
            transformation = entry != file.end() ? *entry : ojson::object();
        }
    }

    const std::optional<ojson>& override_raw = request.override_raw;
    // An override applies only when its storage_key matches this request's type; an override for
    // another type is ignored.
    if (override_raw && override_raw->is_object() && override_raw->value("storage_key", std::string()) == s(storage_key)) {
        const ojson raw = override_raw->value("raw", ojson::object());
        option = options::_apply_option_override_to_payload(option, storage_key, raw);
        // Override keys replace same-named transformation keys and leave the others; a non-object
        // transformation is dropped before merging.
        ojson merged = transformation.is_object() ? transformation : ojson::object();
        const ojson over = options::_extract_transformation_override(storage_key, raw);
        for (auto it = over.begin(); it != over.end(); ++it) merged[it.key()] = it.value();
        transformation = merged;
    }

    const SessionSnapshot ses = session();
    ojson body = request_head(ses, sheet_type, request.passage_id, request.passage);
    // An absent custom prompt is sent as JSON null, not as an empty string.
    body["custom_prompt"] = request.custom_prompt ? ojson(s(*request.custom_prompt)) : ojson(nullptr);
    body["ai"] = s(request.ai);
    body["option"] = option;
    body["transformation"] = transformation;
    body["os"] = s(platform_names::system_name());
    body["app_version"] = s(state::currentappver);
    body["user_role"] = roles_of(ses);
    return body;
}

FetchOutcome GenerationClient::fetch_result(const PassageRequest& request, bool end_busy_on_give_up) {
    std::shared_ptr<Sleeper> sleeper = sleeper_ ? sleeper_ : default_sleeper();
    // The loop has no cap of its own: each reader returns GiveUp at its cap. The attempt count is
    // shared across statuses, so a 401 on attempt 0 leaves a later busy reply fewer tries.
    for (int attempt = 0;; ++attempt) {
        Step step = attempt_passage(request, attempt, *sleeper);
        if (step.kind == Step::Retry) continue;
        if (step.kind == Step::GiveUp) {
            if (end_busy_on_give_up) stop_everything();
            // The empty outcome carries no result, which is how a give-up reaches the caller.
            return FetchOutcome{};
        }
        const int n = ++request_count_;
        // The reset comes after this request succeeds, so it affects the next request; for
        // example, the fortieth Done triggers it.
        if (n % kResetEvery == 0) reset_session();
        return std::move(step.outcome);
    }
}

GenerationClient::Step GenerationClient::attempt_passage(const PassageRequest& request, int attempt, Sleeper& sleeper) {
    const std::string url = s(state::base_url()) + "/process_passage";
    http::Response r;
    {
        // The body and token are rebuilt on every attempt, so a retry after a silent relogin sends
        // the new session's username and token.
        const ojson body = build_passage_request(request);
        try {
            r = client_.post_json(url, body, {{"Authorization", "Bearer " + s(session().user_token)}},
                                  generation_timeouts_, kMaxReplyBytes);
        } catch (const http::TransportError& e) {
            // the requesting thread was asked to stop (the program ends): no more tries
            if (e.kind() == http::TransportError::Kind::Stopped) return {Step::GiveUp};
            // a reply past its cap is no broken connection: not repeated as one
            const bool connection = e.kind() != http::TransportError::Kind::Other &&
                                    e.kind() != http::TransportError::Kind::TooLarge;
            return no_usable_reply(q(e.what()), connection, attempt, sleeper);
        }
    }
    switch (r.status) {
    case 200:
        return read_result_reply(r, request.passage_id, attempt, sleeper);
    case 429:
    case 500:
    case 502:
    case 503:
        return read_busy_reply(r, attempt, sleeper);
    case 888:
        return read_policy_refusal(r, attempt, sleeper);
    case 403:
        // A 403 is not retried.
        state::app_logger().error(QStringLiteral("서버에 연결할 수 없습니다. 관리자에게 문의하세요."));
        return {Step::GiveUp};
    case 401:
        return after_expired_token(attempt);
    default:
        return read_other_reply(r, attempt, sleeper);
    }
}

// Any failure to get a usable reply ends here: a connection failure (tried up to six
// times, waiting longer each time) or another (three times).
GenerationClient::Step GenerationClient::no_usable_reply(const QString& description, bool connection, int attempt,
                                                         Sleeper& sleeper) {
    logging::Logger& log = state::app_logger();
    log.error(QStringLiteral("Unexpected error: ") + description);
    // Matching on text also catches parse failures, whose message begins "Expecting value", and
    // transport messages mentioning "Connection".
    if (connection || description.contains(QStringLiteral("Expecting value")) ||
        description.contains(QStringLiteral("Connection"))) {
        if (attempt < kConnectionCap - 1) {
            // Waits grow by 3 seconds: 5, 8, 11, 14, 17 for attempts 0 to 4, and the sixth failure
            // gives up.
            const int wait = 5 + 3 * attempt;
            log.error(QStringLiteral("⚠️ 서버 연결 끊김 - 재시도 %1/%2 (%3초 대기)")
                          .arg(attempt + 1)
                          .arg(kConnectionCap - 1)
                          .arg(wait));
            sleeper.sleep_seconds(wait);
            return {Step::Retry};
        }
        return {Step::GiveUp};
    }
    if (attempt < kBaseCap - 1) {
        log.error(QStringLiteral("재시도중..."));
        // Waits 1 s after attempt 0 and 2 s after attempt 1; the third failure gives up.
        sleeper.sleep_seconds(std::pow(2.0, attempt));
        return {Step::Retry};
    }
    return {Step::GiveUp};
}

// 200: the result, unless it is no text, or a premade result without its question.
GenerationClient::Step GenerationClient::read_result_reply(const http::Response& r, const QString& passage_id,
                                                           int attempt, Sleeper& sleeper) {
    logging::Logger& log = state::app_logger();
    Parsed p = parse_body(r.body, false);
    // A body that is not JSON at all is handled as a connection failure, with up to six tries.
    if (!p.is_object) return no_usable_reply(q(p.error), !p.json_ok, attempt, sleeper);
    FetchOutcome o;
    o.premadedata_flag = bool_of(p.value, "premadedata_flag");
    auto res = p.value.find("result");
    // A missing or null result is not refused here: it continues and ends as Done with no result.
    if (res != p.value.end() && !res->is_null() && !res->is_string()) {
        // a number or an object is no question: a failed passage, tried again later
        log.error(not_text_line(passage_id, *res));
        return {Step::GiveUp};
    }
    if (res != p.value.end() && res->is_string()) o.result = q(res->get<std::string>());
    // A premade result that is not one of the error texts must yield a 'C' entry from
    // parse_column_data_result; otherwise nothing is stored.
    if (o.result && o.premadedata_flag && !result_texts::ERROR_RESULTS().contains(o.result->trimmed()) &&
        !result_rows::parse_column_data_result(*o.result).count('C')) {
        log.error(QStringLiteral("⚠️ 미리 만든 결과에 문제(ColumnCdata)가 없어 저장하지 않습니다 (%1)").arg(passage_id));
        return {Step::GiveUp};
    }
    o.paraphrased_flag = bool_of(p.value, "paraphrased_flag");
    o.paraphrased_passage = paraphrase_of(p.value);
    return {Step::Done, std::move(o)};
}

// 429, 500, 502, 503: tried again after a wait, five times in all when the server says
// `retry`, else three.
GenerationClient::Step GenerationClient::read_busy_reply(const http::Response& r, int attempt, Sleeper& sleeper) {
    logging::Logger& log = state::app_logger();
    const int status = r.status;
    const int n = attempt + 1;
    Parsed p = parse_body(r.body, true);
    if (!p.is_object) return no_usable_reply(q(p.error), !p.json_ok, attempt, sleeper);
    const QString error = text_of(p.value, "error", QStringLiteral("Unknown error"));
    const bool retry = bool_of(p.value, "retry");
    // The cap follows this reply's retry flag and is compared with the shared attempt number.
    const int cap = retry ? kRetryCap : kBaseCap;
    if (status == 503 && retry)
        log.error(QStringLiteral("⚠️ 서버 메모리 부족 (재시도 가능) - 재시도: %1 of %2").arg(n).arg(cap));
    else if (status == 503)
        log.error(QStringLiteral("Error code: %1. Claude 서버에 문제가 있습니다. 재시도: %2 of %3\nServer error message: %4")
                      .arg(status)
                      .arg(n)
                      .arg(cap)
                      .arg(shown(error)));
    else
        log.error(QStringLiteral("Error code: %1. 재시도 %2 of %3\nServer error message: %4")
                      .arg(status)
                      .arg(n)
                      .arg(cap)
                      .arg(shown(error)));
    // This line is logged on the last attempt too, even though that attempt then gives up.
    log.error(QStringLiteral("다시 시도중입니다. '완료!'가 뜨면 재시도 성공입니다."));
    if (attempt < cap - 1) {
        // A 503 with retry waits 3, 4, 5, 6 s; every other case waits 1, then 2 s.
        sleeper.sleep_seconds(status == 503 && retry ? 3.0 + attempt : std::pow(2.0, attempt));
        return {Step::Retry};
    }
    return {Step::GiveUp};
}

// 888: the passage was refused; the refusal's text is the result.
GenerationClient::Step GenerationClient::read_policy_refusal(const http::Response& r, int attempt, Sleeper& sleeper) {
    Parsed p = parse_body(r.body, false);
    if (!p.is_object) return no_usable_reply(q(p.error), !p.json_ok, attempt, sleeper);
    state::app_logger().error(
        QStringLiteral("지문에 openAI 정책을 위반하는 내용이 있어 출제가 거부되었습니다. 자세한 사항은 관리자에게 문의해주세요."));
    FetchOutcome o;
    // A refusal without "error" still ends as Done, with an empty result.
    o.result = text_of(p.value, "error", QString());
    return {Step::Done, std::move(o)};
}

// 401: signing in again without asking, then trying again; failing that, the warning box
// while the worker waits.
GenerationClient::Step GenerationClient::after_expired_token(int attempt) {
    logging::Logger& log = state::app_logger();
    log.warning(QStringLiteral("⚠️ 토큰 만료 감지 (401) - 자동 재로그인 시도 중..."));
    // Relogin is tried only on attempts 0 and 1; on the third, silent_relogin is not even called.
    if (attempt < kBaseCap - 1 && silent_relogin()) {
        log.info(QStringLiteral("✅ 자동 재로그인 성공! 요청을 다시 시도합니다."));
        return {Step::Retry};
    }
    log.error(QStringLiteral("❌ 자동 재로그인 실패. 수동으로 다시 로그인해주세요."));
    // The worker blocks until the warning box is closed on the UI thread.
    ui_poster().post_and_wait(posts_.target(), [this] {
        host_->show_warning(QStringLiteral("인증 만료"),
                            QStringLiteral("로그인 세션이 만료되었습니다.\n프로그램을 다시 시작하여 로그인해주세요."));
    });
    return {Step::GiveUp};
}

// Any other status: "Failed to comply with condition" gives the result "Error" (the
// passage's failure, written as such); anything else gives up.
GenerationClient::Step GenerationClient::read_other_reply(const http::Response& r, int attempt, Sleeper& sleeper) {
    Parsed p = parse_body(r.body, true);
    if (!p.is_object) return no_usable_reply(q(p.error), !p.json_ok, attempt, sleeper);
    const QString error = text_of(p.value, "error", QStringLiteral("An unknown error occurred."));
    // This is Done with result "Error", not a give-up, so the paraphrase fields are still carried
    // along.
    if (error.contains(QStringLiteral("Failed to comply with condition"))) {
        FetchOutcome o;
        o.result = QStringLiteral("Error");
        o.paraphrased_flag = bool_of(p.value, "paraphrased_flag");
        o.paraphrased_passage = paraphrase_of(p.value);
        return {Step::Done, std::move(o)};
    }
    state::app_logger().error(QStringLiteral("Error: ") + shown(error) + QStringLiteral("\nTries: ") +
                              shown(text_of(p.value, "retries", "1")));
    return {Step::GiveUp};
}

std::optional<QString> GenerationClient::review_request(const char* path, const QString& sheet_type,
                                                        const QString& passage_id, const QString& passage,
                                                        const QString& question, const QString& answer,
                                                        const QString& explanation) {
    logging::Logger& log = state::app_logger();
    // The level suffixes are removed wherever they appear, then the text is trimmed and
    // NFC-normalized. Generation requests get their base type through tables::base_type_from_sheet
    // instead.
    QString base_type = sheet_type;
    base_type.remove(QStringLiteral("_Normal"));
    base_type.remove(QStringLiteral("_Hard"));
    base_type = base_type.trimmed().normalized(QString::NormalizationForm_C);
    const ojson option = type_options(base_type);
    const SessionSnapshot ses = session();
    ojson body = request_head(ses, sheet_type, passage_id, passage);
    body["question"] = s(question);
    body["answer"] = s(answer);
    body["explanation"] = s(explanation);
    body["option"] = option;
    body["user_role"] = roles_of(ses);

    // Unusable replies and transport failures stop the whole run. A non-200 status, a non-text or
    // a blank result only log and return nothing.
    auto unusable = [&](const QString& description) -> std::optional<QString> {
        log.error(QStringLiteral("Unexpected error: ") + description);
        stop_everything();
        return std::nullopt;
    };
    try {
        // Each review makes a new client from the factory and posts once, with no retry.
        http::Client fresh(review_transports_());
        http::Response r = fresh.post_json(s(state::base_url()) + path, body,
                                           {{"Authorization", "Bearer " + s(ses.user_token)}}, review_timeouts_,
                                           kMaxReplyBytes);
        if (r.status != 200) {
            log.error(QStringLiteral("오류(code: %1)\n").arg(r.status));
            return std::nullopt;
        }
        Parsed p = parse_body(r.body, false);
        if (!p.is_object) return unusable(q(p.error));
        auto fr = p.value.find("final_result");
        // A reply without final_result is treated as unusable and so stops the run.
        if (fr == p.value.end()) return unusable(QStringLiteral("응답에 'final_result'가 없습니다"));
        if (!fr->is_string()) {
            // a number, an object or null is no text for the box: refused as the run refuses it
            log.error(not_text_line(passage_id, *fr));
            return std::nullopt;
        }
        const QString text = q(fr->get<std::string>());
        if (text.trimmed().isEmpty()) {
            // a blank explanation would take the place of the row's own at the next save
            log.error(QStringLiteral("⚠️ 서버 응답의 결과가 비어 있어 저장하지 않습니다 (%1)").arg(passage_id));
            return std::nullopt;
        }
        return text;
    } catch (const http::TransportError& e) {
        return unusable(q(e.what()));
    }
}

std::optional<QString> GenerationClient::fetch_result_재해설(const QString& sheet_type, const QString& passage_id,
                                                            const QString& passage, const QString& question,
                                                            const QString& answer, const QString& explanation) {
    // The two review calls differ only in the path they post to.
    return review_request("/process_재해설", sheet_type, passage_id, passage, question, answer, explanation);
}

std::optional<QString> GenerationClient::fetch_result_추가선지(const QString& sheet_type, const QString& passage_id,
                                                             const QString& passage, const QString& question,
                                                             const QString& answer, const QString& explanation) {
    return review_request("/process_추가선지", sheet_type, passage_id, passage, question, answer, explanation);
}

}  // namespace generation
