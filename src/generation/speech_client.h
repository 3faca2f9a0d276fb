// The text-to-speech service: the key the generation server hands out at run time
// (GET {base}/get_openai_key) and the speech request (POST to the speech_api_url setting,
// "Authorization: Bearer <key>", reply body = the MP3). The key stays in memory, inside
// SpeechClient: it is never logged, shown or written, and a reply that echoes it has it
// masked before the text goes anywhere.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/http_client.h"
#include "platform/json_store.h"


namespace speech {

inline const QString kDefaultModel = QStringLiteral("gpt-4o-mini-tts");

struct SpeechRequest {
    QString model = kDefaultModel;
    QString voice;
    QString input;
    double speed = 1.0;
    QString instructions;  // sent only with gpt-4o-mini-tts, and only when not blank
};

// The JSON body of a speech request.
ojson speech_body(const SpeechRequest& request);

// A failed speech request: its kind (the class name the service's client library would
// give, e.g. "APITimeoutError", "AuthenticationError"), its description and, when the
// service answered, the status and the body.
class SpeechError : public std::runtime_error {
public:
    SpeechError(QString kind, const QString& message, bool has_response = false, int status = 0, QString body = {})
        : std::runtime_error(message.toStdString()),
          kind_(std::move(kind)),
          has_response_(has_response),
          status_(status),
          body_(std::move(body)) {}
    const QString& kind() const { return kind_; }
    bool has_response() const { return has_response_; }
    int status() const { return status_; }
    const QString& body() const { return body_; }

private:
    QString kind_;
    bool has_response_;
    int status_;
    QString body_;
};

// The most the speech road takes: the key's reply, and one spoken piece's MP3 (minutes of
// speech at the service's bit rate, with room to spare).
inline constexpr std::size_t kMaxKeyReplyBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxAudioBytes = std::size_t{32} << 20;

// Time-outs of the speech road (tests shorten them).
struct SpeechTimeouts {
    http::Timeouts key = http::Timeouts::seconds(10, 30);
    http::Timeouts speech = http::Timeouts::seconds(10, 180);
};
SpeechTimeouts speech_timeouts();
void set_speech_timeouts_for_tests(const SpeechTimeouts& t);

class SpeechClient {
public:
    // The key is kept here only. A null transport gives http::make_transport().
    explicit SpeechClient(std::string api_key, std::shared_ptr<http::Transport> transport = nullptr);

    // The MP3 bytes of the spoken text. Throws SpeechError.
    std::string create_speech(const SpeechRequest& request);

private:
    QString masked(const std::string& text) const;
    std::string key_;
    http::Client http_;
    std::mutex m_;
};

// get_openai_key: fetches the key with the account token and makes the client; gives the
// outcome's INFO line to `info` when there is none. Null when the key could not be had.
std::shared_ptr<SpeechClient> get_openai_key(const QString& user_token,
                                             const std::function<void(const QString&)>& info);

// The speech client of a main frame: none until the first piece needs one, then kept.
class SpeechClientSlot {
public:
    std::shared_ptr<SpeechClient> get() const {
        std::lock_guard lock(m_);
        return client_;
    }
    void set(std::shared_ptr<SpeechClient> c) {
        std::lock_guard lock(m_);
        client_ = std::move(c);
    }

private:
    mutable std::mutex m_;
    std::shared_ptr<SpeechClient> client_;
};

}  // namespace speech
