// Text-to-speech routes of the stand-in: the key the generation server hands out, the
// speech service itself and the voice samples of the account site.
//
//   GET  /get_openai_key                      Bearer account token (the "generation" tokens
//                                             when configured, else any); 200 {"api_key": KEY},
//                                             401 without a valid token
//   POST /v1/audio/speech                     Bearer KEY only (401 otherwise); a body with
//                                             "model", "voice", "input" gives a real MP3
//                                             (24 kHz mono, libsndfile): 0.3 s of silence, a
//                                             tone, 0.3 s of silence
//   GET  /tolvexdata/tts_voice_samples/<id>.mp3   the 12 voice ids; 1 s of the voice's tone
//                                             (other ids: 404)
//
// The tone lasts kToneBase + kTonePerChar × (characters of "input") seconds (at most
// kToneMax), at the voice's pitch: 200 Hz + 30 Hz × its place in the voice list.
// Config (POST /__standin/config): "speech": {"api_key": "..."} (default
// "sk-standin-speech-key"; "" hands out an empty key). Status, delay and drop are scripted
// like every route.
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "standin.h"

namespace {

using standin::json;

constexpr int kRate = 24000;
constexpr double kEdgeSilence = 0.3;
constexpr double kToneBase = 0.25;
constexpr double kTonePerChar = 0.002;
constexpr double kToneMax = 30.0;

const std::vector<std::string> kVoices = {"alloy", "ash",  "ballad", "coral",   "echo",  "fable",
                                          "onyx",  "nova", "sage",   "shimmer", "verse", "alternating"};

int voice_index(const std::string& voice) {
    for (size_t i = 0; i < kVoices.size(); ++i)
        if (kVoices[i] == voice) return static_cast<int>(i);
    return 0;
}

size_t utf8_chars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string api_key(const standin::State& state) {
    json speech = state.config("speech", json::object());
    if (speech.is_object() && speech.contains("api_key") && speech["api_key"].is_string())
        return speech["api_key"].get<std::string>();
    return "sk-standin-speech-key";
}

bool account_token_ok(const httplib::Request& req, const standin::State& state) {
    const std::string token = standin::bearer_token(req);
    if (token.empty()) return false;
    json allowed = state.config("generation", json::object()).value("tokens", json());
    if (!allowed.is_array()) return true;
    for (const auto& t : allowed)
        if (t == token) return true;
    return false;
}

// Silence, a tone of that many seconds at that pitch, silence; encoded as MP3 through a
// temporary file. Empty on failure.
std::string tone_mp3(double tone_seconds, double hz) {
    std::vector<float> samples(static_cast<size_t>(kEdgeSilence * kRate), 0.0f);
    const size_t n = static_cast<size_t>(tone_seconds * kRate);
    const size_t fade = kRate / 200;  // 5 ms
    for (size_t i = 0; i < n; ++i) {
        double amp = 0.5;
        if (i < fade) amp *= static_cast<double>(i) / fade;
        if (n - i < fade) amp *= static_cast<double>(n - i) / fade;
        samples.push_back(static_cast<float>(amp * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate)));
    }
    samples.insert(samples.end(), static_cast<size_t>(kEdgeSilence * kRate), 0.0f);

    char path[] = "/tmp/standin_speech_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    std::string out;
    if (SNDFILE* f = sf_open(path, SFM_WRITE, &info)) {
        sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(f);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        out = ss.str();
    }
    std::remove(path);
    return out;
}

void send_mp3(httplib::Response& res, const std::string& mp3) {
    if (mp3.empty()) {
        standin::send_json(res, 500, {{"error", {{"message", "the stand-in could not encode audio"}}}});
        return;
    }
    res.status = 200;
    res.set_content(mp3, "audio/mpeg");
}

void install(httplib::Server& server, standin::State& state) {
    standin::route(server, state, "GET", "/get_openai_key", [&state](const httplib::Request& req, httplib::Response& res) {
        if (!account_token_ok(req, state)) {
            standin::send_json(res, 401, {{"error", "Invalid token"}});
            return;
        }
        standin::send_json(res, 200, {{"api_key", api_key(state)}});
    });

    standin::route(server, state, "POST", "/v1/audio/speech", [&state](const httplib::Request& req, httplib::Response& res) {
        const std::string key = api_key(state);
        const std::string presented = standin::bearer_token(req);
        if (key.empty() || presented != key) {
            standin::send_json(res, 401, {{"error", {{"message", "Incorrect API key provided: " + presented},
                                                     {"type", "invalid_request_error"},
                                                     {"code", "invalid_api_key"}}}});
            return;
        }
        const json body = standin::body_json(req);
        if (!body.is_object() || !body.contains("input") || !body["input"].is_string() || !body.contains("voice") ||
            !body["voice"].is_string() || !body.contains("model")) {
            standin::send_json(res, 400, {{"error", {{"message", "model, voice and input are required"}}}});
            return;
        }
        const std::string input = body["input"];
        const double seconds = std::min(kToneMax, kToneBase + kTonePerChar * static_cast<double>(utf8_chars(input)));
        send_mp3(res, tone_mp3(seconds, 200.0 + 30.0 * voice_index(body["voice"])));
    });

    static std::mutex samples_m;
    static std::map<std::string, std::string> samples;
    for (const std::string& voice : kVoices) {
        standin::route(server, state, "GET", "/tolvexdata/tts_voice_samples/" + voice + ".mp3",
                       [voice](const httplib::Request&, httplib::Response& res) {
                           std::string mp3;
                           {
                               std::lock_guard lock(samples_m);
                               auto& cached = samples[voice];
                               if (cached.empty()) cached = tone_mp3(1.0, 200.0 + 30.0 * voice_index(voice));
                               mp3 = cached;
                           }
                           send_mp3(res, mp3);
                       });
    }
}

const standin::Registrar reg("speech", install);

}  // namespace
