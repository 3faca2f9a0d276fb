/*
 * Sends API requests over HTTP with retries and turns transport failures and error statuses into
 * typed exceptions. make_api_request builds a fresh RetrySession through create_retry_session for
 * each call, adds the form-encoded params to the URL and adds a JSON Content-Type unless the
 * caller already set one. The client policy retries 408, 429, 500, 502, 503 and 504 as well as
 * transport failures. After the reply, a 429 becomes RateLimitError, a 400 whose body gives a
 * usable max_batch_size becomes BatchSizeAdjustmentRequired, and any other status from 400 up
 * becomes APIError. post_with_json_retry wraps this in its own loop, which also retries bodies
 * that do not parse as JSON and waits longer after each failed attempt.
 */
#include "generation/api_utils.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/json_bounds.h"
#include "platform/log.h"
#include "platform/sleeper.h"

namespace api_utils {

namespace {

logging::Logger& diag() { return logging::get(QStringLiteral("api_utils")); }

QString q(const std::string& s) { return QString::fromStdString(s); }

// Whole numbers below 1e12 print without decimals, so 30.0 gives "30". Other values keep up to 12
// significant digits, so 2.5 gives "2.5".
std::string seconds_text(double s) {
    if (std::floor(s) == s && std::fabs(s) < 1e12) return std::to_string(static_cast<long long>(s));
    QString t = QString::number(s, 'g', 12);
    return t.toStdString();
}

http::Timeouts timeouts_for(double timeout) {
    using std::chrono::milliseconds;
    // The first timeout is capped at 10000 ms and the second is the whole budget. For example, 30
    // s gives 10000 ms and 30000 ms, and 4 s gives 4000 ms for both.
    const auto total = milliseconds(static_cast<long long>(timeout * 1000));
    return {std::min(total, milliseconds(10000)), total};
}

// max(1, int(value)), or nullopt when the value is not a number.
std::optional<int> batch_size_of(const ojson& v) {
    double d = 0;
    if (v.is_number())
        d = v.get<double>();
    else if (v.is_string()) {
        bool ok = false;
        // Strings must hold a whole integer once trimmed: " 8 " gives 8, while "12.5" fails
        // toLongLong and yields nullopt.
        d = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        if (!ok) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d)) return std::nullopt;
    // The value is clamped before the int cast so that huge numbers cannot overflow. Zero and
    // negative values become 1, and 7.9 becomes 7.
    return std::max(1, static_cast<int>(std::clamp(std::trunc(d), -1e9, 1e9)));
}

}  // namespace

http::Response RetrySession::request(http::Request req) {
    // Every request gets the session's timeouts, replacing any timeouts the caller put in the
    // request.
    req.timeouts = timeouts_for(timeout_seconds);
    return client.send(req, policy, default_sleeper().get());
}

RetrySession create_retry_session(int retries, double backoff_factor, std::vector<int> status_forcelist,
                                  double timeout) {
    RetrySession s{http::Client(http::make_transport()), {}, timeout};
    // A negative retry count is treated as 0.
    s.policy.retries = std::max(0, retries);
    s.policy.backoff_factor = backoff_factor;
    s.policy.status_forcelist = std::move(status_forcelist);
    s.policy.retry_transport_failures = true;
    return s;
}

http::Response make_api_request(const std::string& method, const std::string& url, const http::Headers& headers,
                                const std::optional<ojson>& json_data, const http::Headers& params, double timeout,
                                int max_retries, double backoff_factor) {
    RetrySession session = create_retry_session(max_retries, backoff_factor, {408, 429, 500, 502, 503, 504}, timeout);
    http::Request req;
    req.method = method;
    req.url = url;
    // The params are joined with "?" or "&" depending on whether the URL already has a query.
    if (!params.empty()) req.url += (url.find('?') == std::string::npos ? "?" : "&") + http::form_encode(params);
    req.headers = headers;
    req.max_body_bytes = kMaxReplyBytes;
    if (json_data) {
        bool has_type = std::any_of(headers.begin(), headers.end(), [](const auto& kv) {
            return QString::fromStdString(kv.first).compare("Content-Type", Qt::CaseInsensitive) == 0;
        });
        if (!has_type) req.headers.emplace_back("Content-Type", "application/json");
        // The replace handler swaps invalid UTF-8 in strings for a replacement character instead
        // of throwing.
        req.body = json_data->dump(-1, ' ', false, ojson::error_handler_t::replace);
    }

    http::Response r;
    try {
        r = session.request(req);
    } catch (const http::TransportError& e) {
        // Stopped is passed on as its own exception. Every other transport kind becomes a
        // NetworkError whose message depends on the kind.
        if (e.kind() == http::TransportError::Kind::Stopped) throw Stopped(e.what());
        switch (e.kind()) {
            case http::TransportError::Kind::Timeout:
                throw NetworkError("Request timed out after " + seconds_text(timeout) + " seconds: " + url);
            case http::TransportError::Kind::Connection:
                throw NetworkError("Connection error for " + url + ": " + e.what());
            default:
                throw NetworkError("Request failed for " + url + ": " + e.what());
        }
    }
    session.client.reset_session();  // the session ends with the call

    if (r.status == 429) {
        // When the reply has no Retry-After header, the message says 60 seconds.
        std::string after = r.header("Retry-After");
        throw RateLimitError("Rate limit exceeded. Retry after " + (after.empty() ? std::string("60") : after) +
                             " seconds.");
    }
    if (r.status == 400) {
        ojson body = json_bounds::parse_or_discarded<ojson>(r.body);
        if (body.is_object() && body.contains("max_batch_size")) {
            // If max_batch_size is neither a number nor an integer string, the reply falls through
            // to the generic APIError below.
            if (auto size = batch_size_of(body["max_batch_size"])) {
                diag().warning(QStringLiteral("Server enforces batch size limit: %1")
                                   .arg(q(body["max_batch_size"].is_string() ? body["max_batch_size"].get<std::string>()
                                                                            : json_bounds::excerpt(body["max_batch_size"]))));
                throw BatchSizeAdjustmentRequired(*size);
            }
        }
    }
    if (r.status >= 400) {
        std::string message = "API request failed with status " + std::to_string(r.status) + ": " + json_bounds::cut(r.body);
        diag().error(q(message));
        throw APIError(message, r.status);
    }
    return r;
}

http::Response post_with_retry(const std::string& url, const ojson& json_data, const http::Headers& headers,
                               double timeout, int max_retries, double backoff_factor) {
    return make_api_request("POST", url, headers, json_data, {}, timeout, max_retries, backoff_factor);
}

ojson post_with_json_retry(const std::string& url, const ojson& json_data, const http::Headers& headers,
                           double timeout, int max_retries, double backoff_factor) {
    // There is always at least one attempt. Each inner call passes 1 as its retry count, so this
    // loop does most of the counting.
    const int attempts = std::max(1, max_retries);
    double wait = 1.0;
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt >= attempts;
        try {
            http::Response r = make_api_request("POST", url, headers, json_data, {}, timeout, 1, backoff_factor);
            try {
                return json_bounds::parse<ojson>(r.body);
            } catch (const ojson::exception& e) {  // not JSON, a number it cannot hold (1e999), too deep
                diag().warning(QStringLiteral("JSON parse failed (attempt %1/%2, status %3): %4")
                                   .arg(attempt)
                                   .arg(attempts)
                                   .arg(r.status)
                                   .arg(QString::fromUtf8(r.body.data(), static_cast<int>(r.body.size())).left(200)));
                // On an earlier attempt, a parse failure only logs a warning and falls through to
                // the wait before the next attempt.
                if (last)
                    throw APIError("Failed to parse JSON after " + std::to_string(attempts) +
                                       " attempts: " + json_bounds::cut(e.what()),
                                   r.status);
            }
        } catch (const BatchSizeAdjustmentRequired&) {
            // BatchSizeAdjustmentRequired and Stopped leave at once and are never retried.
            throw;
        } catch (const Stopped&) {
            throw;
        } catch (const APIError& e) {
            // The parse-failure APIError thrown inside this loop is recognised by its message
            // prefix, so it escapes without another retry.
            if (std::string(e.what()).rfind("Failed to parse JSON after", 0) == 0) throw;
            if (last) {
                diag().error(QStringLiteral("Request failed after %1 attempts: %2").arg(attempts).arg(q(e.what())));
                throw;
            }
            diag().warning(QStringLiteral("Attempt %1/%2 failed: %3").arg(attempt).arg(attempts).arg(q(e.what())));
        } catch (const NetworkError& e) {
            if (last) {
                diag().error(QStringLiteral("Request failed after %1 attempts: %2").arg(attempts).arg(q(e.what())));
                throw;
            }
            diag().warning(QStringLiteral("Attempt %1/%2 failed: %3").arg(attempt).arg(attempts).arg(q(e.what())));
        } catch (const RateLimitError& e) {
            if (last) {
                diag().error(QStringLiteral("Request failed after %1 attempts: %2").arg(attempts).arg(q(e.what())));
                throw;
            }
            diag().warning(QStringLiteral("Attempt %1/%2 failed: %3").arg(attempt).arg(attempts).arg(q(e.what())));
        }
        // The wait starts at 1 s and is multiplied by backoff_factor after each failure: with a
        // factor of 2 the waits are 1, 2, then 4 s.
        default_sleeper()->sleep_seconds(wait);
        wait *= backoff_factor;
    }
}

}  // namespace api_utils
