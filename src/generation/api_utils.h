// Server-call helpers shared by batch mode and the mock-exam batches: the four error kinds
// of server calls and the retrying request functions.
//
// Every call builds its own client (http::make_transport(), so tests can script it) and
// waits through the process's default sleeper. Messages go to the diagnostic logger
// "api_utils" (standard error), never to the log pane.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/http_client.h"
#include "platform/json_store.h"

namespace api_utils {

// A reply with status 400 or higher that no other kind takes, or a body that is still not
// JSON after the last attempt.
class APIError : public std::runtime_error {
public:
    explicit APIError(const std::string& message, int status = 0)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// Time-out, connection failure, any other transport failure, transport retries used up.
class NetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The requesting thread was asked to stop (an OwnedThread whose owner is ending it): a
// network failure that is never tried again.
class Stopped : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// Status 429.
class RateLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Status 400 whose JSON body holds max_batch_size; new_size = max(1, that value).
class BatchSizeAdjustmentRequired : public std::runtime_error {
public:
    explicit BatchSizeAdjustmentRequired(int new_size)
        : std::runtime_error("Batch size must be adjusted to " + std::to_string(new_size)), new_size_(new_size) {}
    int new_size() const { return new_size_; }

private:
    int new_size_;
};

// A client that repeats a request on the listed statuses and on connection failures, with
// exponential back-off of the given factor, honouring Retry-After. A listed status that
// still comes back after the last repeat is a transport failure (too many retries).
struct RetrySession {
    http::Client client;
    http::RetryPolicy policy;
    double timeout_seconds = 30;

    http::Response request(http::Request req);
};
RetrySession create_retry_session(int retries = 3, double backoff_factor = 1.0,
                                  std::vector<int> status_forcelist = {408, 429, 500, 502, 503, 504},
                                  double timeout = 30);

// The most a reply of these roads (a batch of up to 100 passages' results, a mock exam's
// items) may bring; past it the request fails as a NetworkError.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{64} << 20;

// One request through a new retrying session; then the status checks: 429 ->
// RateLimitError; 400 with max_batch_size -> BatchSizeAdjustmentRequired; >= 400 ->
// APIError; otherwise the reply. Transport failures -> NetworkError (Stopped when the
// thread was asked to stop).
http::Response make_api_request(const std::string& method, const std::string& url, const http::Headers& headers = {},
                                const std::optional<ojson>& json_data = std::nullopt,
                                const http::Headers& params = {}, double timeout = 30, int max_retries = 3,
                                double backoff_factor = 1.0);

// A POST through make_api_request; the reply unparsed.
http::Response post_with_retry(const std::string& url, const ojson& json_data, const http::Headers& headers = {},
                               double timeout = 30, int max_retries = 3, double backoff_factor = 1.0);

// Up to max_retries attempts (waits 1 s, then times backoff_factor), each a POST with one
// transport retry; returns the reply parsed as JSON. BatchSizeAdjustmentRequired and
// Stopped pass at once; the other kinds after the last attempt.
ojson post_with_json_retry(const std::string& url, const ojson& json_data, const http::Headers& headers = {},
                           double timeout = 30, int max_retries = 3, double backoff_factor = 2.0);

}  // namespace api_utils
