/*
 * Builds and sends text-to-speech requests and fetches the speech key from the generation server.
 * create_speech serializes requests on one client with its mutex. It turns transport failures and
 * non-200 replies into a SpeechError whose kind comes from kind_for_status, and masks the key in
 * any text it passes on. get_openai_key reports each failure through info and gives null. The
 * time-outs are one process-wide value, read under their own mutex.
 */
#include "generation/speech_client.h"

#include "core/app_state.h"
#include "platform/json_bounds.h"

namespace speech {

namespace {

std::mutex g_timeouts_m;
SpeechTimeouts g_timeouts;

// Unlisted statuses of 500 and up, such as 503, become InternalServerError; any other unlisted
// one, such as 418, becomes APIStatusError.
QString kind_for_status(int status) {
    switch (status) {
    case 400: return QStringLiteral("BadRequestError");
    case 401: return QStringLiteral("AuthenticationError");
    case 403: return QStringLiteral("PermissionDeniedError");
    case 404: return QStringLiteral("NotFoundError");
    case 409: return QStringLiteral("ConflictError");
    case 422: return QStringLiteral("UnprocessableEntityError");
    case 429: return QStringLiteral("RateLimitError");
    default: return status >= 500 ? QStringLiteral("InternalServerError") : QStringLiteral("APIStatusError");
    }
}

}  // namespace

SpeechTimeouts speech_timeouts() {
    std::lock_guard lock(g_timeouts_m);
    // A copy is returned, so a later test override does not change a request that is already under
    // way.
    return g_timeouts;
}

void set_speech_timeouts_for_tests(const SpeechTimeouts& t) {
    std::lock_guard lock(g_timeouts_m);
    g_timeouts = t;
}

ojson speech_body(const SpeechRequest& r) {
    ojson body = ojson::object();
    body["model"] = r.model.toStdString();
    body["voice"] = r.voice.toStdString();
    body["input"] = r.input.toStdString();
    body["speed"] = r.speed;
    if (r.model == kDefaultModel && !r.instructions.trimmed().isEmpty()) body["instructions"] = r.instructions.toStdString();
    return body;
}

SpeechClient::SpeechClient(std::string api_key, std::shared_ptr<http::Transport> transport)
    : key_(std::move(api_key)), http_(std::move(transport)) {}

QString SpeechClient::masked(const std::string& text) const {
    std::string out = text;
    // The empty-key guard matters: an empty string is found at every position, so the loop would
    // never end. Each occurrence becomes "***", and the search resumes at the replacement.
    if (!key_.empty())
        for (size_t at = out.find(key_); at != std::string::npos; at = out.find(key_, at)) out.replace(at, key_.size(), "***");
    return QString::fromUtf8(out);
}

std::string SpeechClient::create_speech(const SpeechRequest& request) {
    std::lock_guard lock(m_);
    const std::string url = state::speech_api_url().toStdString();
    const http::Headers headers = {{"Authorization", "Bearer " + key_}};
    http::Response r;
    try {
        // The reply is capped at kMaxAudioBytes; a larger one arrives here as a TooLarge transport
        // error.
        r = http_.post_json(url, speech_body(request), headers, speech_timeouts().speech, kMaxAudioBytes);
    } catch (const http::TransportError& e) {
        if (e.kind() == http::TransportError::Kind::Timeout)
            throw SpeechError(QStringLiteral("APITimeoutError"), QStringLiteral("요청 시간이 초과되었습니다."));
        if (e.kind() == http::TransportError::Kind::TooLarge)
            throw SpeechError(QStringLiteral("APIError"), masked(e.what()));
        throw SpeechError(QStringLiteral("APIConnectionError"),
                          QStringLiteral("연결 오류: ") + masked(e.what()));
    }
    // The message carries at most 500 characters of the masked body, while the full masked body is
    // kept on the error for the log.
    if (r.status != 200) {
        const QString body = masked(r.body);
        throw SpeechError(kind_for_status(r.status),
                          QStringLiteral("Error code: %1 - %2").arg(r.status).arg(body.left(500)), true, r.status, body);
    }
    // A 200 with an empty body still fails, since there is no audio to return.
    if (r.body.empty()) throw SpeechError(QStringLiteral("APIError"), QStringLiteral("음성 서비스가 오디오를 보내지 않았습니다"));
    return r.body;
}

std::shared_ptr<SpeechClient> get_openai_key(const QString& user_token,
                                             const std::function<void(const QString&)>& info) {
    if (user_token.isEmpty()) {
        info(QStringLiteral("get_openai_key failed: user_token is None (not logged in)"));
        return nullptr;
    }
    // A fresh client with the default transport is made for this one request, apart from any
    // SpeechClient.
    http::Client client;
    http::Response r;
    try {
        r = client.get((state::base_url() + QStringLiteral("/get_openai_key")).toStdString(),
                       {{"Authorization", "Bearer " + user_token.toStdString()}}, speech_timeouts().key,
                       kMaxKeyReplyBytes);
    } catch (const http::TransportError& e) {
        if (e.kind() == http::TransportError::Kind::Timeout) {
            info(QStringLiteral("get_openai_key failed: Request timed out"));
        } else {
            info(QStringLiteral("get_openai_key failed: ") + QString::fromUtf8(e.what()));
        }
        return nullptr;
    }
    if (r.status == 200) {
        const nlohmann::json j = r.json_or_discarded();
        std::string key;
        if (j.is_object() && j.contains("api_key") && j["api_key"].is_string()) key = j["api_key"].get<std::string>();
        // A missing, non-string or empty api_key all end here.
        if (key.empty()) {
            info(QStringLiteral("get_openai_key failed: Server returned empty API key"));
            return nullptr;
        }
        return std::make_shared<SpeechClient>(std::move(key));
    }
    const nlohmann::json j = r.json_or_discarded();
    // A non-JSON error body is shown as its first 200 characters, and a JSON one through
    // json_bounds::excerpt.
    const QString shown =
        j.is_discarded() ? QString::fromUtf8(r.body).left(200) : QString::fromStdString(json_bounds::excerpt(j));
    info(QStringLiteral("Error fetching OpenAI key: %1 - %2").arg(r.status).arg(shown));
    return nullptr;
}

}  // namespace speech
