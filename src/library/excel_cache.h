// The in-memory download cache of the exam library's workbooks.
//
// A dialog downloads a library workbook to list its passages and again a moment later to
// import from it; the cache serves the second request from memory. One table per process,
// never written to disk:
//
//   auto [file, status] = library::get_excel_file_cached(url, headers, params);
//   if (file) { auto wb = xlsx::Workbook::open_bytes(file->data(), {.read_only = true}); ... }
//
// The key is the URL and the sorted query parameters (so `username` and `user_role` give
// each account its own entries); the headers, and with them the token, are no part of it.
// Only status 200 is stored. A download stops as soon as it passes MAX_FILE_BYTES (the
// transfer is broken off, nothing more is read) and fails like any failed request. An entry older than CACHE_TTL_SECONDS is dropped at the next
// lookup (one exactly that old is still served); after a store the table holds at most
// MAX_CACHE_SIZE entries, the oldest stored going first. The lock guards the table only;
// the download runs outside it. Every hit hands out a fresh reader over the shared bytes.
// Progress lines ("[Cache HIT]", "[Cache MISS] Fetching:", "[Cache STORE]", "[Cache ERROR]")
// go to standard output.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http_client.h"

namespace library {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// A reader over bytes that several readers share and nobody changes.
class MemoryFile {
public:
    explicit MemoryFile(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
    const std::string& data() const { return *bytes_; }
    size_t size() const { return bytes_->size(); }
    size_t tell() const { return pos_; }
    void seek(size_t pos) { pos_ = std::min(pos, bytes_->size()); }
    // Up to n bytes from the current position (all the rest by default).
    std::string read(size_t n = std::string::npos);
    bool shares_bytes_with(const MemoryFile& other) const { return bytes_ == other.bytes_; }

private:
    std::shared_ptr<const std::string> bytes_;
    size_t pos_ = 0;
};

// (a reader, 200) or (nothing, the reply's status), or (nothing, 0) for a failed request.
using CachedFile = std::pair<std::optional<MemoryFile>, int>;

struct CacheEntryStats {
    std::string key;  // its first 50 characters, "..." after them when longer
    size_t size_bytes = 0;
    double age_seconds = 0;  // to one decimal
};

struct CacheStats {
    int entry_count = 0;
    int max_size = 0;
    double ttl_seconds = 0;
    std::vector<CacheEntryStats> entries;
};

class ExcelCache {
public:
    static constexpr double CACHE_TTL_SECONDS = 60.0;
    static constexpr int MAX_CACHE_SIZE = 10;
    // The most one library workbook may bring.
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t{64} << 20;

    using Clock = std::function<double()>;  // wall-clock seconds
    using TransportSource = std::function<std::shared_ptr<http::Transport>()>;

    // Without a transport source each miss asks http::make_transport(); without a clock the
    // system clock.
    explicit ExcelCache(TransportSource transport = {}, Clock clock = {});

    CachedFile get(const std::string& url, const http::Headers& headers = {}, const QueryParams& params = {},
                   double timeout_seconds = 30.0);

    void clear();
    // Drops every entry whose key holds the text.
    void invalidate_file(const std::string& name);
    CacheStats stats() const;

    // The URL, then "|" and the parameters sorted by name as name=value pairs joined by "&".
    static std::string cache_key(const std::string& url, const QueryParams& params);
    // The URL with its query (form-encoded) as it is sent.
    static std::string request_url(const std::string& url, const QueryParams& params);

private:
    struct Entry {
        std::shared_ptr<const std::string> body;
        double stored_at = 0;
    };
    void sweep_locked(double now);

    TransportSource transport_;
    Clock clock_;
    mutable std::mutex m_;
    std::map<std::string, Entry> table_;
};

// The process's cache (made on first use).
ExcelCache& excel_cache();
// Replaces the process's cache (tests: a fake clock and transport); nullptr restores a plain one.
void set_excel_cache_for_tests(std::unique_ptr<ExcelCache> cache);

CachedFile get_excel_file_cached(const std::string& url, const http::Headers& headers = {},
                                 const QueryParams& params = {}, double timeout_seconds = 30.0);
void clear_cache();
void invalidate_file(const std::string& name);
CacheStats get_cache_stats();

}  // namespace library
