/*
 * Keeps downloaded workbook bytes in a process-wide, time-limited table and hands out readers over
 * them. ExcelCache::get builds the key from the URL and sorted parameters, then sweeps expired
 * entries and looks the key up under the mutex. On a miss it downloads through an http::Client
 * outside the lock, stores a 200 body, and evicts the oldest entries down to the size limit. Each
 * reader is a MemoryFile sharing one immutable string with the table, so an entry dropped later
 * stays readable for those holding it. The free functions reach one lazily made instance, which
 * tests can replace with one using a fake clock and transport.
 */
#include "library/excel_cache.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace library {

// pos_ never passes the size because seek clamps it, so left cannot wrap; example: 10 bytes at
// position 7, read(5) returns 3 bytes and leaves position 10, and later reads return empty.
std::string MemoryFile::read(size_t n) {
    const size_t left = bytes_->size() - pos_;
    const size_t take = std::min(n, left);
    std::string out = bytes_->substr(pos_, take);
    pos_ += take;
    return out;
}

namespace {

// Milliseconds since the epoch as fractional seconds, the unit of stored_at and CACHE_TTL_SECONDS.
double system_seconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

void out_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line so each progress line appears when it happens, even when standard output is
    // a pipe.
    std::fflush(stdout);
}

std::string one_decimal(double v) {
    char buf[32];
    // Example: an age of 12.34 prints as "12.3".
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

ExcelCache::ExcelCache(TransportSource transport, Clock clock)
    : transport_(std::move(transport)), clock_(clock ? std::move(clock) : Clock(system_seconds)) {}

std::string ExcelCache::cache_key(const std::string& url, const QueryParams& params) {
    if (params.empty()) return url;
    QueryParams sorted = params;
    // Sorted by name only, and stably, so two values of one name keep their given order; example:
    // url u with b=2, a=1 keys as "u|a=1&b=2", the same as with a=1, b=2.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string key = url + "|";
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i) key += '&';
        key += sorted[i].first + "=" + sorted[i].second;
    }
    return key;
}

std::string ExcelCache::request_url(const std::string& url, const QueryParams& params) {
    if (params.empty()) return url;
    // A URL that already carries a query gets the encoded parameters after "&" instead of "?".
    return url + (url.find('?') == std::string::npos ? "?" : "&") + http::form_encode(params);
}

void ExcelCache::sweep_locked(double now) {
    for (auto it = table_.begin(); it != table_.end();) {
        // Strictly older than the TTL: with 60 s an entry stored at 100 is kept at 160 and dropped
        // at 160.1.
        if (now - it->second.stored_at > CACHE_TTL_SECONDS)
            it = table_.erase(it);
        else
            ++it;
    }
}

CachedFile ExcelCache::get(const std::string& url, const http::Headers& headers, const QueryParams& params,
                           double timeout_seconds) {
    const std::string key = cache_key(url, params);
    {
        // Expiry happens only here, on a lookup; an idle table keeps its entries until the next
        // get.
        std::lock_guard lock(m_);
        const double now = clock_();
        sweep_locked(now);
        auto it = table_.find(key);
        if (it != table_.end()) {
            out_line("[Cache HIT] " + url + " (age: " + one_decimal(now - it->second.stored_at) + "s)");
            return {MemoryFile(it->second.body), 200};
        }
    }
    // The lock is released before downloading, so other lookups proceed meanwhile; two misses for
    // one key both download, and the later store replaces the earlier.
    out_line("[Cache MISS] Fetching: " + url);
    http::Request req;
    req.method = "GET";
    req.url = request_url(url, params);
    req.headers = headers;
    // The first timeout is capped at 10 s while the second takes the full value: 30 gives (10,
    // 30), 5 gives (5, 5).
    req.timeouts = http::Timeouts::seconds(std::min(timeout_seconds, 10.0), timeout_seconds);
    req.max_body_bytes = MAX_FILE_BYTES;
    http::Response res;
    try {
        // Making the transport sits inside the try, so its failure, like a failed send, returns
        // (nothing, 0).
        std::shared_ptr<http::Transport> transport = transport_ ? transport_() : http::make_transport();
        http::Client client(transport);
        res = client.send(req);
    } catch (const std::exception& e) {
        out_line("[Cache ERROR] Request failed for " + url + ": " + e.what());
        return {std::nullopt, 0};
    }
    // Any status other than 200 is returned with no reader and nothing stored.
    if (res.status != 200) {
        out_line("[Cache ERROR] " + url + " returned status " + std::to_string(res.status));
        return {std::nullopt, res.status};
    }
    auto body = std::make_shared<const std::string>(std::move(res.body));
    {
        std::lock_guard lock(m_);
        // The clock is read again after the download, so an entry's age counts from its storing,
        // not from the request.
        table_[key] = Entry{body, clock_()};
        // Storing an existing key replaces it without growing the table; otherwise the entries
        // with the smallest stored_at go until MAX_CACHE_SIZE remain.
        while (table_.size() > static_cast<size_t>(MAX_CACHE_SIZE)) {
            auto oldest = std::min_element(table_.begin(), table_.end(), [](const auto& a, const auto& b) {
                return a.second.stored_at < b.second.stored_at;
            });
            table_.erase(oldest);
        }
    }
    out_line("[Cache STORE] " + url + " (" + std::to_string(body->size()) + " bytes)");
    return {MemoryFile(body), 200};
}

void ExcelCache::clear() {
    std::lock_guard lock(m_);
    table_.clear();
}

void ExcelCache::invalidate_file(const std::string& name) {
    std::lock_guard lock(m_);
    for (auto it = table_.begin(); it != table_.end();) {
        // Matches anywhere in the key, URL and parameters alike: "a.xlsx" also drops keys holding
        // "data.xlsx".
        if (it->first.find(name) != std::string::npos)
            it = table_.erase(it);
        else
            ++it;
    }
}

CacheStats ExcelCache::stats() const {
    std::lock_guard lock(m_);
    CacheStats s;
    s.entry_count = static_cast<int>(table_.size());
    s.max_size = MAX_CACHE_SIZE;
    s.ttl_seconds = CACHE_TTL_SECONDS;
    const double now = clock_();
    // Lists entries as they stand without sweeping, so expired ones not yet dropped still appear.
    for (const auto& [key, e] : table_) {
        CacheEntryStats es;
        es.key = key.size() > 50 ? key.substr(0, 50) + "..." : key;
        es.size_bytes = e.body->size();
        // Rounded to one decimal: 12.34 s shows as 12.3.
        es.age_seconds = std::round((now - e.stored_at) * 10.0) / 10.0;
        s.entries.push_back(std::move(es));
    }
    return s;
}

namespace {
std::mutex g_cache_m;
std::unique_ptr<ExcelCache> g_cache;
}  // namespace

ExcelCache& excel_cache() {
    // The lock covers only making or replacing the instance; the returned reference is used after
    // it is released.
    std::lock_guard lock(g_cache_m);
    if (!g_cache) g_cache = std::make_unique<ExcelCache>();
    return *g_cache;
}

void set_excel_cache_for_tests(std::unique_ptr<ExcelCache> cache) {
    std::lock_guard lock(g_cache_m);
    g_cache = std::move(cache);
}

CachedFile get_excel_file_cached(const std::string& url, const http::Headers& headers, const QueryParams& params,
                                 double timeout_seconds) {
    return excel_cache().get(url, headers, params, timeout_seconds);
}
void clear_cache() { excel_cache().clear(); }
void invalidate_file(const std::string& name) { excel_cache().invalidate_file(name); }
CacheStats get_cache_stats() { return excel_cache().stats(); }

}  // namespace library
