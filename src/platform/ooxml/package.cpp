// The zip archive under every package: reading its central directory, inflating entries,
// and writing a new archive that copies untouched entries through the kernel.
#include "platform/ooxml/package.h"

#include "platform/atomic_file.h"
#include "platform/ooxml/deflate_stream.h"
#include "platform/ooxml/part_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <isa-l/crc64.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <mutex>
#include <climits>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <zlib.h>

#include "platform/deferred_release.h"
#include "platform/errno_text.h"
#include "platform/file_mode.h"
#include "platform/file_version.h"
#include "platform/log.h"
#include "platform/owned_thread.h"

namespace ooxml {

Error::Error(ErrorKind kind, const QString& message, std::string part)
    : std::runtime_error(message.toStdString()), kind_(kind), part_(std::move(part)) {}

Bytes::Bytes(size_t size) : data_(new char[size ? size : 1]), size_(size) {}

namespace {

constexpr uint32_t kSigLocal = 0x04034b50;
constexpr uint32_t kSigCentral = 0x02014b50;
constexpr uint32_t kSigEnd = 0x06054b50;
constexpr uint32_t kSigEnd64 = 0x06064b50;
constexpr uint32_t kSigEnd64Locator = 0x07064b50;
// Deflate cannot expand more than about 1032 to 1; a larger claim is a lie.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Changed parts are written at a fast level: a save must cost about the copy of the file.
constexpr int kDeflateLevel = 2;

uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t get64(const unsigned char* p) { return get32(p) | (static_cast<uint64_t>(get32(p + 4)) << 32); }
void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void set32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
void set64(char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

bool is_permission_errno(int e) { return e == EACCES || e == EPERM || e == EROFS; }
QString qname(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

[[noreturn]] void bad_part(std::string_view name, const QString& why) {
    throw Error(ErrorKind::BadPart, QStringLiteral("%1: %2").arg(why, qname(name)), std::string(name));
}

// One entry as the central directory describes it.
struct Stored {
    std::string name;
    uint16_t flags = 0, method = 0;
    uint32_t crc = 0;
    uint64_t comp_size = 0, size = 0, offset = 0;
    uint64_t end = 0;            // where its bytes end: the next entry or the central directory
    std::string central;         // its central directory record as stored
    size_t offset_field = 0;     // where the local header offset sits in `central`
    bool offset_is_64 = false;   // in the zip64 extra field (8 bytes) rather than the record (4)
    // The CRC-32 of its bytes [offset, end) as a save of this package wrote them; none for an
    // entry of a file it only read.
    std::optional<uint32_t> written_crc;
};

// The bytes of an archive: a file kept open, or a buffer.
struct Source {
    int fd = -1;
    std::string memory;
    uint64_t size = 0;
    // A file source: the version read, its stamp the latest while it holds that version,
    // its digest over the central directory and the end records (file_version).
    std::optional<file_version::Version> version;

    ~Source() {
        if (fd >= 0) ::close(fd);
    }
    bool read_at(uint64_t offset, void* out, size_t n) const {
        if (offset > size || n > size - offset) return false;
        if (fd < 0) {
            std::memcpy(out, memory.data() + offset, n);
            return true;
        }
        char* p = static_cast<char*>(out);
        while (n > 0) {
            ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            p += got;
            n -= static_cast<size_t>(got);
            offset += static_cast<uint64_t>(got);
        }
        return true;
    }
};

[[noreturn]] void not_zip(const QString& where, const QString& why) {
    throw Error(ErrorKind::NotZip, QStringLiteral("zip 파일이 아닙니다 (%1): %2").arg(why, where));
}

// Reads the central directory (a file source keeps its bytes, see Source). Throws NotZip.
std::vector<Stored> read_directory(Source& src, const QString& where) {
    if (src.size < 22) not_zip(where, QStringLiteral("너무 짧음"));
    const uint64_t tail_len = std::min<uint64_t>(src.size, 22 + 65535);
    std::string tail(static_cast<size_t>(tail_len), '\0');
    if (!src.read_at(src.size - tail_len, tail.data(), tail.size())) not_zip(where, QStringLiteral("읽을 수 없음"));
    const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
    int64_t eocd = -1;
    for (int64_t i = static_cast<int64_t>(tail_len) - 22; i >= 0; --i)
        if (get32(t + i) == kSigEnd && static_cast<uint64_t>(i) + 22 + get16(t + i + 20) <= tail_len) {
            eocd = i;
            break;
        }
    if (eocd < 0) not_zip(where, QStringLiteral("중앙 디렉터리의 끝이 없음"));
    const unsigned char* e = t + eocd;
    const uint64_t eocd_pos = src.size - tail_len + static_cast<uint64_t>(eocd);
    uint64_t count = get16(e + 10), cd_size = get32(e + 12), cd_offset = get32(e + 16);
    if (count == 0xffff || cd_size == 0xffffffff || cd_offset == 0xffffffff) {
        unsigned char loc[20];
        if (eocd_pos < 20 || !src.read_at(eocd_pos - 20, loc, 20) || get32(loc) != kSigEnd64Locator)
            not_zip(where, QStringLiteral("zip64 위치 정보가 없음"));
        unsigned char e64[56];
        if (!src.read_at(get64(loc + 8), e64, 56) || get32(e64) != kSigEnd64)
            not_zip(where, QStringLiteral("zip64 중앙 디렉터리의 끝이 없음"));
        count = get64(e64 + 32);
        cd_size = get64(e64 + 40);
        cd_offset = get64(e64 + 48);
    }
    if (cd_offset > eocd_pos || cd_size > eocd_pos - cd_offset) not_zip(where, QStringLiteral("잘린 파일"));
    if (count > cd_size / 46) not_zip(where, QStringLiteral("손상된 중앙 디렉터리"));
    std::string cd(static_cast<size_t>(cd_size), '\0');
    if (!src.read_at(cd_offset, cd.data(), cd.size())) not_zip(where, QStringLiteral("읽을 수 없음"));
    std::vector<Stored> out;
    out.reserve(static_cast<size_t>(count));
    size_t pos = 0;
    for (uint64_t k = 0; k < count; ++k) {
        const auto* p = reinterpret_cast<const unsigned char*>(cd.data() + pos);
        if (cd.size() - pos < 46 || get32(p) != kSigCentral) not_zip(where, QStringLiteral("손상된 중앙 디렉터리"));
        const size_t n = get16(p + 28), m = get16(p + 30), c = get16(p + 32);
        const size_t len = 46 + n + m + c;
        if (cd.size() - pos < len) not_zip(where, QStringLiteral("손상된 중앙 디렉터리"));
        Stored s;
        s.flags = get16(p + 8);
        s.method = get16(p + 10);
        s.crc = get32(p + 16);
        s.comp_size = get32(p + 20);
        s.size = get32(p + 24);
        s.offset = get32(p + 42);
        s.offset_field = 42;
        s.name.assign(cd.data() + pos + 46, n);
        // zip64 extra: the fields that hold 0xffffffff follow in this order
        const unsigned char* x = p + 46 + n;
        for (size_t i = 0; i + 4 <= m;) {
            const uint16_t id = get16(x + i), sz = get16(x + i + 2);
            if (i + 4 + sz > m) break;
            if (id == 0x0001) {
                size_t q = i + 4;
                auto take = [&](uint64_t& field) {
                    if (q + 8 <= i + 4 + sz) {
                        field = get64(x + q);
                        q += 8;
                        return true;
                    }
                    return false;
                };
                if (s.size == 0xffffffff) take(s.size);
                if (s.comp_size == 0xffffffff) take(s.comp_size);
                if (s.offset == 0xffffffff) {
                    const size_t at = q;
                    if (take(s.offset)) {
                        s.offset_field = 46 + n + at;
                        s.offset_is_64 = true;
                    }
                }
            }
            i += 4 + sz;
        }
        s.central.assign(cd.data() + pos, len);
        out.push_back(std::move(s));
        pos += len;
    }
    // each entry's bytes run to the next entry (or the central directory)
    std::vector<Stored*> by_offset;
    for (auto& s : out) by_offset.push_back(&s);
    std::sort(by_offset.begin(), by_offset.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
    for (size_t i = 0; i < by_offset.size(); ++i) {
        const uint64_t next = i + 1 < by_offset.size() ? by_offset[i + 1]->offset : cd_offset;
        if (by_offset[i]->offset + 30 > next) not_zip(where, QStringLiteral("겹치는 항목"));
        by_offset[i]->end = next;
    }
    if (src.fd >= 0 && src.version) {
        // what tells this archive's content apart: its central directory, then its last
        // bytes from the directory's end (the end records, or the last bytes read when far
        // more lies between)
        const uint64_t tail_from = src.size - tail_len;
        src.version->digest = file_version::digest_of(
            cd_offset, cd, std::string_view(tail).substr(static_cast<size_t>(std::max(tail_from, cd_offset + cd_size) - tail_from)));
    }
    return out;
}

// DOS date and time of now, as zip headers hold them.
std::pair<uint16_t, uint16_t> dos_now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    if (tm.tm_year < 80) tm.tm_year = 80;
    const auto time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    const auto date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    return {time, date};
}

bool has_non_ascii(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

struct Compressor {
    libdeflate_compressor* c = libdeflate_alloc_compressor(kDeflateLevel);
    ~Compressor() { libdeflate_free_compressor(c); }
};

// A new entry made ready for writing: its local header, its compressed bytes, its
// central directory record (offset patched when written).
struct Prepared {
    std::string header;
    std::string body;                      // the stored bytes, or
    std::vector<std::string_view> chunks;  // the pieces' deflated bytes in order (kept by the cache)
    std::string central;
    size_t body_size() const {
        size_t n = body.size();
        for (auto c : chunks) n += c.size();
        return n;
    }
};

// The headers of an entry whose body (deflated or stored) is ready.
Prepared with_headers(std::string_view name, Prepared p, uint16_t method, uint32_t crc, size_t size) {
    if (name.size() > 0xffff) throw Error(ErrorKind::WriteFailed, QStringLiteral("파트 이름이 너무 깁니다: ") + qname(name));
    const size_t stored_size = p.body_size();
    if (size > 0xfffffffeu || stored_size > 0xfffffffeu)
        throw Error(ErrorKind::WriteFailed, QStringLiteral("파트가 너무 커서 쓸 수 없습니다: ") + qname(name));
    // plain names, not a structured binding: clang 14 cannot capture those in a lambda
    const auto dos = dos_now();
    const uint16_t time = dos.first, date = dos.second;
    const uint16_t flags = has_non_ascii(name) ? 0x0800 : 0;  // names in UTF-8
    auto common = [&](std::string& s) {
        put16(s, 20);  // version needed: 2.0
        put16(s, flags);
        put16(s, method);
        put16(s, time);
        put16(s, date);
        put32(s, crc);
        put32(s, static_cast<uint32_t>(stored_size));
        put32(s, static_cast<uint32_t>(size));
        put16(s, static_cast<uint16_t>(name.size()));
        put16(s, 0);  // extra
    };
    put32(p.header, kSigLocal);
    common(p.header);
    p.header.append(name);
    put32(p.central, kSigCentral);
    put16(p.central, 20);  // made by: MS-DOS attributes, 2.0
    common(p.central);
    put16(p.central, 0);  // comment
    put16(p.central, 0);  // disk
    put16(p.central, 0);  // internal attributes
    put32(p.central, 0);  // external attributes
    put32(p.central, 0);  // local header offset, patched when written
    p.central.append(name);
    return p;
}

Prepared prepare(std::string_view name, std::string_view data, bool store = false) {
    static thread_local Compressor comp;
    uint16_t method = 8;
    std::string body;
    const size_t bound = store ? 0 : libdeflate_deflate_compress_bound(comp.c, data.size());
    body.resize(bound);
    size_t n = data.empty() || store ? 0 : libdeflate_deflate_compress(comp.c, data.data(), data.size(), body.data(), bound);
    if (n == 0 || n >= data.size()) {  // not worth deflating
        method = 0;
        body.assign(data);
    } else {
        body.resize(n);
    }
    Prepared p;
    p.body = std::move(body);
    return with_headers(name, std::move(p), method, libdeflate_crc32(0, data.data(), data.size()), data.size());
}

// A part deflated by the caller: its pieces, then an empty final stored block that ends
// the stream (the pieces end on a byte boundary).
Prepared prepare_deflated(std::string_view name, const std::vector<std::shared_ptr<const DeflatedPiece>>& pieces) {
    static constexpr char kFinalBlock[] = {1, 0, 0, '\xff', '\xff'};
    Prepared out;
    uint32_t crc = 0;
    uint64_t size = 0;
    for (const auto& p : pieces) {
        out.chunks.emplace_back(p->bytes);
        crc = static_cast<uint32_t>(crc32_combine(crc, p->crc, static_cast<z_off_t>(p->size)));
        size += p->size;
    }
    out.chunks.emplace_back(kFinalBlock, sizeof kFinalBlock);
    if (size > 0xfffffffeu) throw Error(ErrorKind::WriteFailed, QStringLiteral("파트가 너무 커서 쓸 수 없습니다: ") + qname(name));
    return with_headers(name, std::move(out), 8, crc, static_cast<size_t>(size));
}

// A piece of a part as the package keeps it between saves: its deflated bytes (raw
// deflate that starts afresh and ends on a byte boundary, see deflate_stream.h) and two
// checksums of its text, CRC-32 (what the archive needs) and CRC-64, by which a piece of
// a later save is known to hold the same text without the old text being kept.
struct CachedPiece {
    std::shared_ptr<const DeflatedPiece> piece;
    uint64_t crc64 = 0;
    bool final = false;  // it ends the stream (taken from a stored part): never joined again
};
using PieceCache = std::vector<CachedPiece>;

uint64_t text_crc64(const char* p, size_t n) { return crc64_ecma_refl(0, reinterpret_cast<const uint8_t*>(p), n); }

// One thread's deflate stream (ISA-L at its fastest level), reset for each piece, and the
// buffer it writes into before a piece takes its bytes: a thread keeps them between pieces
// and saves, since fresh tables and buffers cost more than deflating a piece.
struct PieceDeflater {
    isal_zstream zs{};
    std::unique_ptr<uint8_t[]> level_buf{new uint8_t[ISAL_DEF_LVL1_DEFAULT]};
    std::unique_ptr<char[]> out;
    size_t out_size = 0;

    PieceDeflater() { isal_deflate_init(&zs); }

    // The piece's deflated bytes (ending with an empty stored block), CRC-32 and size.
    DeflatedPiece run(std::string_view text) {
        size_t room = text.size() + text.size() / 8 + 1024;  // stored blocks add 5 bytes in 64 KB
        DeflatedPiece p;
        p.crc = libdeflate_crc32(0, text.data(), text.size());
        p.size = text.size();
        for (;;) {
            if (out_size < room) {
                out.reset(new char[room]);
                out_size = room;
            }
            isal_deflate_reset(&zs);
            zs.level = 1;
            zs.level_buf = level_buf.get();
            zs.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
            zs.flush = SYNC_FLUSH;
            zs.end_of_stream = 0;
            zs.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(text.data()));
            zs.avail_in = static_cast<uint32_t>(text.size());
            zs.next_out = reinterpret_cast<uint8_t*>(out.get());
            zs.avail_out = static_cast<uint32_t>(out_size);
            if (isal_deflate(&zs) != COMP_OK) throw Error(ErrorKind::WriteFailed, QStringLiteral("파트를 압축할 수 없습니다"));
            // all of it taken and flushed: the stream is back at a block's start
            if (zs.avail_in == 0 && zs.avail_out > 0 && zs.internal_state.state == ZSTATE_NEW_HDR) break;
            room *= 2;
        }
        p.bytes.assign(out.get(), zs.total_out);
        return p;
    }
};

// A few threads kept for the process that deflate the changed pieces of a save beside the
// thread saving (starting threads, with their stacks and deflate tables, for every part
// would cost more than the work). One batch at a time; a save that finds the workers busy
// (another thread saving), or none (the program's end has stopped them), deflates on its
// own thread. A child process made by fork() gets workers of its own.
class DeflateWorkers {
public:
    static DeflateWorkers& instance() {
        static auto& m = *new std::mutex;
        static DeflateWorkers* workers = nullptr;  // kept to the end of the process
        std::lock_guard lock(m);
        if (!workers || workers->pid_ != ::getpid()) workers = new DeflateWorkers();
        return *workers;
    }

    // The program's end: the workers asked to stop (a job under way is finished first) and
    // joined by `deadline`; none is started after.
    void end(std::chrono::steady_clock::time_point deadline) {
        std::vector<OwnedThread> threads;
        {
            std::lock_guard lock(m_);
            ended_ = true;
            threads.swap(threads_);
        }
        for (OwnedThread& t : threads) t.request_stop();
        for (OwnedThread& t : threads) t.join_until(deadline);
    }

    // job(i) for every i < count, on the workers and this thread; returns when all are
    // done. The job must not throw.
    void run(size_t count, const std::function<void(size_t)>& job) {
        std::unique_lock batch(batch_m_, std::try_to_lock);
        if (!batch.owns_lock() || count < 2) {
            for (size_t i = 0; i < count; ++i) job(i);
            return;
        }
        start_threads();
        {
            std::lock_guard lock(m_);
            job_ = &job;
            count_ = count;
            next_ = 0;
            busy_ = 0;
            ++generation_;
        }
        wake_.notify_all();
        take_jobs(job, count);
        std::unique_lock lock(m_);
        done_.wait(lock, [&] { return busy_ == 0 && next_ >= count_; });
        job_ = nullptr;
    }

private:
    DeflateWorkers() = default;

    // Under batch_m_.
    void start_threads() {
        if (started_) return;
        started_ = true;
        const unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency())) - 1;
        std::vector<OwnedThread> threads;
        {
            std::lock_guard lock(m_);
            if (ended_) return;
        }
        for (unsigned t = 0; t < n; ++t) {
            try {
                threads.emplace_back(QStringLiteral("a save's deflate worker"), [this](std::stop_token stop) { loop(stop); });
            } catch (const std::system_error&) {
                break;  // fewer helpers (or none): the saving thread does their share
            }
        }
        std::unique_lock lock(m_);
        if (!ended_) {
            threads_ = std::move(threads);
            return;
        }
        lock.unlock();
        // the program's end came meanwhile: `threads` asked to stop and joined as they go
    }

    // The saving thread's share: jobs taken one at a time until none is left.
    void take_jobs(const std::function<void(size_t)>& job, size_t count) {
        for (;;) {
            size_t i;
            {
                std::lock_guard lock(m_);
                if (next_ >= count) return;
                i = next_++;
                ++busy_;
            }
            job(i);
            std::lock_guard lock(m_);
            if (--busy_ == 0 && next_ >= count_) done_.notify_all();
        }
    }

    void loop(std::stop_token stop) {
        uint64_t seen = 0;
        std::unique_lock lock(m_);
        for (;;) {
            wake_.wait(lock, stop, [&] { return generation_ != seen && job_ && next_ < count_; });
            if (stop.stop_requested()) return;
            seen = generation_;
            while (job_ && next_ < count_) {
                const size_t i = next_++;
                ++busy_;
                const std::function<void(size_t)>* job = job_;
                lock.unlock();
                (*job)(i);
                lock.lock();
                if (--busy_ == 0 && next_ >= count_) done_.notify_all();
            }
        }
    }

    const pid_t pid_ = ::getpid();
    std::mutex batch_m_;  // one batch at a time
    std::mutex m_;
    std::condition_variable_any wake_;
    std::condition_variable done_;
    const std::function<void(size_t)>* job_ = nullptr;
    size_t count_ = 0, next_ = 0, busy_ = 0;
    uint64_t generation_ = 0;
    bool started_ = false;  // under batch_m_
    bool ended_ = false;    // the program's end has stopped the workers
    std::vector<OwnedThread> threads_;
};

// A part's text cut into pieces at `starts` (ascending offsets; out-of-range and repeated
// ones skipped), each deflated on its own; a piece whose text is the same as the cached
// piece at its place (length and both checksums) keeps that piece's deflated bytes. The
// cache becomes the new pieces.
std::vector<std::shared_ptr<const DeflatedPiece>> deflate_pieces(std::string_view data, const std::vector<size_t>& starts,
                                                                 PieceCache& cache) {
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t prev = 0;
    for (size_t at : starts)
        if (at > prev && at < data.size()) {
            ranges.emplace_back(prev, at);
            prev = at;
        }
    ranges.emplace_back(prev, data.size());
    PieceCache next(ranges.size());
    std::vector<size_t> todo;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const std::string_view text = data.substr(ranges[i].first, ranges[i].second - ranges[i].first);
        if (i < cache.size() && !cache[i].final && cache[i].piece->size == text.size() &&
            cache[i].piece->crc == libdeflate_crc32(0, text.data(), text.size()) &&
            cache[i].crc64 == text_crc64(text.data(), text.size())) {
            next[i] = std::move(cache[i]);
        } else {
            todo.push_back(i);
        }
    }
    std::exception_ptr failure;
    std::mutex failure_mutex;
    DeflateWorkers::instance().run(todo.size(), [&](size_t k) {
        // on the heap, made on a thread's first piece: in the thread's own storage its
        // tables would be set up for every thread of the process
        static thread_local std::unique_ptr<PieceDeflater> deflater;
        const size_t i = todo[k];
        const std::string_view text = data.substr(ranges[i].first, ranges[i].second - ranges[i].first);
        try {
            if (!deflater) deflater = std::make_unique<PieceDeflater>();
            next[i].piece = std::make_shared<const DeflatedPiece>(deflater->run(text));
            next[i].crc64 = text_crc64(text.data(), text.size());
        } catch (...) {
            std::lock_guard lock(failure_mutex);
            failure = std::current_exception();
        }
    });
    if (failure) {
        cache.clear();
        std::rethrow_exception(failure);
    }
    cache = std::move(next);
    std::vector<std::shared_ptr<const DeflatedPiece>> out;
    out.reserve(cache.size());
    for (const CachedPiece& p : cache) out.push_back(p.piece);
    return out;
}

// The most pieces a part keeps: more than our own saves make of the largest sheet (a piece
// for every 16 of its 1,048,576 rows, and one before and after them), and few enough that
// what the package keeps of them stays small. A stream cut into more (another writer's, or
// one of a great many empty blocks) is read whole and its pieces are made anew at its save.
constexpr size_t kMaxPieces = 1u << 17;

// The pieces of a deflated entry written in pieces (by an earlier save of ours, or by any
// writer that deflates each piece afresh and ends it with an empty stored block), each
// inflated on its own into `out`, which has room for exactly `size` bytes. False when the
// entry is not made that way (no such block, a piece that does not inflate alone, another
// length or checksum, more than kMaxPieces pieces): `out` then holds nothing of use. The
// pieces go to `pieces`.
bool inflate_in_pieces(std::string_view packed, uint64_t size, uint32_t crc, char* out, PieceCache& pieces) {
    static constexpr char kJoin[] = {0, 0, '\xff', '\xff'};
    static constexpr char kFinal[] = {1, 0, 0, '\xff', '\xff'};  // an empty final stored block
    static thread_local struct D {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~D() { libdeflate_free_decompressor(d); }
    } dec;
    if (!dec.d) return false;
    pieces.clear();
    size_t from = 0;
    uint64_t pos = 0;
    uint32_t whole_crc = 0;
    while (from < packed.size()) {
        // the empty final block that ends a part made of pieces (prepare_deflated)
        if (packed.substr(from) == std::string_view(kFinal, sizeof kFinal)) break;
        const void* hit = ::memmem(packed.data() + from, packed.size() - from, kJoin, sizeof kJoin);
        const bool last = hit == nullptr;
        const size_t cut = last ? packed.size() : static_cast<size_t>(static_cast<const char*>(hit) - packed.data()) + sizeof kJoin;
        if (last && pieces.empty()) return false;  // one stream: not made in pieces
        if (pieces.size() == kMaxPieces) return false;
        auto piece = std::make_shared<DeflatedPiece>();
        piece->bytes.reserve(cut - from + sizeof kFinal);
        piece->bytes.assign(packed.data() + from, cut - from);
        if (!last) piece->bytes.append(kFinal, sizeof kFinal);  // so that it inflates alone
        size_t used = 0, got = 0;
        const libdeflate_result r = libdeflate_deflate_decompress_ex(dec.d, piece->bytes.data(), piece->bytes.size(), out + pos,
                                                                     static_cast<size_t>(size - pos), &used, &got);
        // a piece that does not inflate alone, or ends before its last byte, is no piece:
        // another writer's join, or the four bytes by chance inside a block
        if (r != LIBDEFLATE_SUCCESS || used != piece->bytes.size()) return false;
        if (!last) piece->bytes.resize(cut - from);
        piece->crc = libdeflate_crc32(0, out + pos, got);
        piece->size = got;
        whole_crc = static_cast<uint32_t>(crc32_combine(whole_crc, piece->crc, static_cast<z_off_t>(got)));
        pieces.push_back(CachedPiece{std::move(piece), text_crc64(out + pos, got), last});
        pos += got;
        from = cut;
    }
    return pos == size && whole_crc == crc;
}

// A temporary file beside `target`, named so we know it as ours.
struct TempFile {
    QByteArray path;
    int fd = -1;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!path.isEmpty()) ::unlink(path.constData());
    }
};

// A failed step of a save: the teacher reads what failed and why, the same for the same
// cause whichever step met it; the step itself goes to developers (the root logger).
[[noreturn]] void write_failed(int e, const QString& target, const char* step) {
    const QString reason = QString::fromLocal8Bit(std::strerror(e));
    logging::get(QString()).warning(
        QStringLiteral("package save: %1 failed on %2: %3 (errno %4)").arg(QString::fromLatin1(step), target, reason).arg(e));
    if (is_permission_errno(e))
        throw Error(ErrorKind::PermissionDenied, QStringLiteral("파일에 쓸 권한이 없습니다: %1").arg(target));
    throw Error(ErrorKind::WriteFailed, QStringLiteral("%1에 쓸 수 없습니다: %2").arg(target, errno_text(e)));
}

void write_all(int fd, const char* p, size_t n, const QString& target) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) write_failed(w < 0 ? errno : ENOSPC, target, "write");
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Copies [offset, offset + n) of the source to the end of `out` (at out_pos).
void copy_range(const Source& src, uint64_t offset, uint64_t n, int out, uint64_t& out_pos, const QString& target) {
    if (src.fd < 0) {
        write_all(out, src.memory.data() + offset, static_cast<size_t>(n), target);
        out_pos += n;
        return;
    }
    bool kernel = true;
    while (n > 0 && kernel) {
        loff_t in_off = static_cast<loff_t>(offset), out_off = static_cast<loff_t>(out_pos);
        ssize_t c = ::copy_file_range(src.fd, &in_off, out, &out_off, static_cast<size_t>(n), 0);
        if (c < 0 && errno == EINTR) continue;
        if (c < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            kernel = false;  // a file system without it: the plain loop below
            break;
        }
        if (c < 0) write_failed(errno, target, "copy");
        if (c == 0) throw Error(ErrorKind::WriteFailed, QStringLiteral("%1에 쓸 수 없습니다: 원본이 중간에 끝났습니다").arg(target));
        offset += static_cast<uint64_t>(c);
        out_pos += static_cast<uint64_t>(c);
        n -= static_cast<uint64_t>(c);
    }
    if (n == 0) {
        // copy_file_range with explicit offsets leaves the file position where it was
        if (::lseek(out, static_cast<off_t>(out_pos), SEEK_SET) < 0) write_failed(errno, target, "seek");
        return;
    }
    if (::lseek(out, static_cast<off_t>(out_pos), SEEK_SET) < 0) write_failed(errno, target, "seek");
    std::string buf(std::min<uint64_t>(n, 1u << 20), '\0');
    while (n > 0) {
        const size_t k = static_cast<size_t>(std::min<uint64_t>(n, buf.size()));
        if (!src.read_at(offset, buf.data(), k))
            throw Error(ErrorKind::WriteFailed, QStringLiteral("%1에 쓸 수 없습니다: 원본을 읽을 수 없습니다").arg(target));
        write_all(out, buf.data(), k, target);
        offset += k;
        out_pos += k;
        n -= k;
    }
}

// The CRC-32 of [at, at + n) of the new file, read back while it is still ours alone.
uint32_t crc_read_back(int fd, uint64_t at, uint64_t n, const QString& target) {
    constexpr size_t kSlice = 256u << 10;
    static thread_local const std::unique_ptr<char[]> slice(new char[kSlice]);
    uint32_t crc = 0;
    while (n > 0) {
        const ssize_t got = ::pread(fd, slice.get(), static_cast<size_t>(std::min<uint64_t>(n, kSlice)), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) write_failed(got < 0 ? errno : EIO, target, "read back");
        crc = file_version::crc32(crc, slice.get(), static_cast<size_t>(got));
        at += static_cast<uint64_t>(got);
        n -= static_cast<uint64_t>(got);
    }
    return crc;
}

// The bytes of a new archive as its save wrote them: the CRC-32 of all of them, and of each
// entry's, so that the next save, copying an entry, knows its CRC-32 without reading it.
struct WrittenBytes {
    struct Entry {
        uint64_t offset = 0, size = 0;
        uint32_t crc = 0;
    };
    std::vector<Entry> entries;  // in the order of their offsets
    uint32_t crc = 0;

    void add_entry(uint64_t offset, uint64_t size, uint32_t entry_crc) {
        entries.push_back({offset, size, entry_crc});
        append(entry_crc, size);
    }
    void append(uint32_t next_crc, uint64_t size) {
        crc = static_cast<uint32_t>(crc32_combine(crc, next_crc, static_cast<z_off_t>(size)));
    }
};

// What the saves of this process wrote, for a package that opens such a file afresh (the
// table's save opens the workbook at every save): for each of the last few files written,
// the version written and the CRC-32 of each entry's bytes, as that save took them. A
// package opening a file that still holds such a version exactly (its stamp, and the digest
// of its directory) knows them as the package that saved it does, so its first save copies
// those entries without reading them back. A file whose times moved since is not that
// version here: what was written is no longer known of its bytes. Thread-safe.
class WrittenFiles {
public:
    struct Record {
        QString file;
        file_version::Version version;
        std::vector<WrittenBytes::Entry> entries;
    };

    static void note(const QString& file, const file_version::Version& version, std::vector<WrittenBytes::Entry> entries) {
        std::lock_guard lock(mutex());
        std::deque<std::shared_ptr<const Record>>& all = records();
        std::erase_if(all, [&](const auto& r) { return r->file == file; });
        all.push_front(std::make_shared<const Record>(Record{file, version, std::move(entries)}));
        if (all.size() > kFiles) all.pop_back();
    }
    // The record of `file` when the version `read` is the one noted.
    static std::shared_ptr<const Record> recall(const QString& file, const file_version::Version& read) {
        std::lock_guard lock(mutex());
        for (const auto& r : records())
            if (r->file == file)
                return r->version.stamp == read.stamp && r->version.digest == read.digest ? r : nullptr;
        return nullptr;
    }

    // The version (by its stamp) holds other bytes than its save took the CRC-32s of: its
    // record goes, and a package still reading it (a run's workbook, kept open between its
    // saves) learns so at its next save (`distrusted`).
    static void forget(const file_version::Stamp& stamp) {
        std::lock_guard lock(mutex());
        std::erase_if(records(), [&](const auto& r) { return r->version.stamp == stamp; });
        std::deque<file_version::Stamp>& all = forgotten();
        all.push_front(stamp);
        if (all.size() > kFiles) all.pop_back();
    }
    static bool distrusted(const file_version::Stamp& stamp) {
        std::lock_guard lock(mutex());
        return std::find(forgotten().begin(), forgotten().end(), stamp) != forgotten().end();
    }

private:
    static constexpr size_t kFiles = 8;  // the workbook shown, a run's, a few written beside them
    static std::deque<file_version::Stamp>& forgotten() {
        static auto& all = *new std::deque<file_version::Stamp>;
        return all;
    }
    // kept to the end of the process: a run's worker may still save while it ends
    static std::mutex& mutex() {
        static auto& m = *new std::mutex;
        return m;
    }
    static std::deque<std::shared_ptr<const Record>>& records() {
        static auto& all = *new std::deque<std::shared_ptr<const Record>>;
        return all;
    }
};

QString real_path(const QString& path) {
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real) return {};
    const QString out = QFile::decodeName(real);
    std::free(real);
    return out;
}

// The file a path names now, its symbolic links (of the file and its folders) followed: a
// link to a missing file names the file it would be. The absolute path when its folder
// cannot be resolved (the open that follows says why).
QString resolved(const QString& path) {
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own bound on a chain of links
        if (QString real = real_path(at); !real.isEmpty()) return real;
        const QByteArray native = QFile::encodeName(at);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(native.constData(), to, sizeof to);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof to) break;
        at = QFileInfo(QDir(QFileInfo(at).absolutePath()), QFile::decodeName(QByteArray(to, static_cast<qsizetype>(n))))
                 .absoluteFilePath();
    }
    // a name nothing has (yet): in its folder, resolved
    const QFileInfo fi(at);
    const QString folder = real_path(fi.absolutePath());
    return folder.isEmpty() ? at : folder + u'/' + fi.fileName();
}

// The one permission rule of a save: the file or folder at `path` may not be written.
bool write_refused(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0 && is_permission_errno(errno);
}

QString no_write_permission(const QString& target) { return QStringLiteral("파일에 쓸 권한이 없습니다: ") + target; }

// Gives the file at `from` the name `to` only when nothing has that name, atomically
// (renameat2's RENAME_NOREPLACE; where the system lacks it, a hard link, which fails alike
// on a taken name, and the old name removed). False, with the file still at `from`, when
// the name is taken.
bool take_free_name(const char* from, const char* to, const QString& target) {
#if defined(__linux__) && defined(SYS_renameat2)
    constexpr unsigned kRenameNoReplace = 1u << 0;
    // through the system call: a C library may lack the wrapper
    if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kRenameNoReplace) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP)
        write_failed(errno, target, "rename");
#endif
    if (::link(from, to) == 0) {
        ::unlink(from);
        return true;
    }
    if (errno == EEXIST) return false;
    // a file system with neither: the name looked at just before the rename
    if (name_taken(target)) return false;
    if (::rename(from, to) != 0) write_failed(errno, target, "rename");
    return true;
}

}  // namespace

QString temporary_prefix(const QString& path) { return atomic_file::temporary_prefix(QFileInfo(path).fileName()); }

bool is_save_temporary(std::string_view name) { return atomic_file::is_temporary(name); }

int remove_stale_temporaries_of(const QString& path) {
    const QFileInfo fi(path);
    const QByteArray prefix = QFile::encodeName(temporary_prefix(fi.fileName()));
    return atomic_file::remove_stale_temporaries(fi.absolutePath(), [&](std::string_view n) {
        return n.starts_with(std::string_view(prefix.constData(), static_cast<size_t>(prefix.size()))) &&
               atomic_file::is_temporary(n) && n.size() == static_cast<size_t>(prefix.size()) + 6;
    });
}

std::optional<file_version::Version> version_of(const QString& path) {
    // non-blocking, so that a named pipe at the path does not hang
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    Source src;
    src.fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    src.size = static_cast<uint64_t>(st.st_size);
    const std::optional<file_version::Stamp> stamp = file_version::stamp_of(fd);
    if (!stamp) return std::nullopt;
    src.version = file_version::Version{*stamp, std::nullopt};
    if (S_ISREG(st.st_mode)) {
        try {
            read_directory(src, path);
        } catch (const Error&) {
            // not a zip (any more): a version by its stamp alone
        }
    }
    return src.version;
}

bool name_taken(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString refuses_writes(const QString& path) {
    for (const QString& p : {path, QFileInfo(path).absolutePath()})
        if (write_refused(p)) return no_write_permission(path);
    return {};
}

void forget_written_bytes(const file_version::Version& version) { WrittenFiles::forget(version.stamp); }

bool sync_to_disk(const QString& path, QString* error) {
    auto sync_one = [&](const QByteArray& p, int flags) {
        int fd = ::open(p.constData(), flags | O_CLOEXEC);
        if (fd < 0) {
            if (error) *error = errno_text(errno);
            return false;
        }
        bool ok = ::fsync(fd) == 0;
        if (!ok && error) *error = errno_text(errno);
        ::close(fd);
        return ok;
    };
    const QFileInfo fi(path);
    return sync_one(QFile::encodeName(fi.absoluteFilePath()), O_RDONLY) &&
           sync_one(QFile::encodeName(fi.absolutePath()), O_RDONLY | O_DIRECTORY);
}

namespace {

QString megabytes(uint64_t bytes) { return QString::number(static_cast<double>(bytes) / (1 << 20), 'f', 0) + QStringLiteral(" MB"); }

}  // namespace

void SizeBudget::take(uint64_t bytes, const QString& where) {
    if (bytes > limit_ - used_)
        throw Error(ErrorKind::BadPart, QStringLiteral("먼저 연 파일들과 합쳐 너무 큽니다: 압축을 풀면 %1이(가) 더해져 "
                                                       "함께 여는 파일의 한도 %2을(를) 넘습니다: %3")
                                            .arg(megabytes(bytes), megabytes(limit_), where));
    used_ += bytes;
}

// ---------------------------------------------------------------------------------

struct Package::Impl {
    QString path;  // as given (a symbolic link stays one)
    QString file;  // the file its saves write: the path resolved when it was opened, or saved to
    std::unique_ptr<Source> source;  // null for a created package
    std::vector<Stored> stored;
    std::map<std::string, size_t, std::less<>> index;  // name -> position in `stored`
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> changed;  // set since the last save
    std::set<std::string, std::less<>> store_uncompressed;      // changed parts written stored
    std::vector<std::string> added;  // names set that are not stored, in the order set
    std::map<std::string, bool, std::less<>> removed;
    // Parts set in pieces: their pieces at the last save, or as read from a stored part
    // made in pieces (taken up when it is read).
    mutable std::map<std::string, PieceCache, std::less<>> piece_cache;
    bool keep_pieces = true;
    std::map<std::string, std::vector<std::shared_ptr<const DeflatedPiece>>, std::less<>> deflated;  // parts set deflated
    bool on_disk = false;

    void load(std::unique_ptr<Source> src, const QString& where) {
        std::vector<Stored> list = read_directory(*src, where);
        std::map<std::string, size_t, std::less<>> idx;
        for (size_t i = 0; i < list.size(); ++i)
            if (!idx.emplace(list[i].name, i).second) not_zip(where, QStringLiteral("duplicate entry"));
        if (source && source->fd >= 0) {
            // After a save the old file is gone but for our descriptor: closing it frees
            // its cached pages, which takes as long as the save itself. The teacher need
            // not wait for that.
            deferred_release::close_later(std::exchange(source->fd, -1));
        }
        source = std::move(src);
        stored = std::move(list);
        index = std::move(idx);
        changed.clear();
        store_uncompressed.clear();
        deflated.clear();
        added.clear();
        removed.clear();
    }

    // Reads the file `f` (a resolved path) as the package's, given as `p`. After a save,
    // `written` is the file it wrote, held open: read through a descriptor of its own, as
    // stamped when it took its place, so that another program writing at the path in the
    // moment since is the next save's change, never taken for the version this save wrote.
    void open_file(const QString& f, const QString& p, const file_version::Held& written = {}) {
        // non-blocking, so that a named pipe at the path does not hang the open
        const int fd = written ? ::fcntl(written.fd(), F_DUPFD_CLOEXEC, 0)
                               : ::open(QFile::encodeName(f).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            int e = errno;
            if (e == ENOENT) throw Error(ErrorKind::FileMissing, QStringLiteral("파일이 없습니다: ") + p);
            if (is_permission_errno(e)) throw Error(ErrorKind::PermissionDenied, QStringLiteral("파일을 읽을 권한이 없습니다: ") + p);
            throw Error(ErrorKind::NotZip, QStringLiteral("%1: %2").arg(errno_text(e), p));
        }
        auto src = std::make_unique<Source>();
        src->fd = fd;
        struct stat st {};
        if (::fstat(fd, &st) != 0) not_zip(p, errno_text(errno));
        if (S_ISDIR(st.st_mode)) throw Error(ErrorKind::NotZip, QStringLiteral("파일이 아니라 폴더입니다: ") + p);
        if (!S_ISREG(st.st_mode)) not_zip(p, QStringLiteral("일반 파일이 아님"));
        src->size = static_cast<uint64_t>(st.st_size);
        const std::optional<file_version::Stamp> stamp = written ? written.version().stamp : file_version::stamp_of(fd);
        if (!stamp) not_zip(p, errno_text(errno));
        src->version = file_version::Version{*stamp, std::nullopt, written ? written.version().written_crc : std::nullopt};
        load(std::move(src), p);
        path = p;
        file = f;
        on_disk = true;
        // a version a save of ours wrote: what that save knew of its bytes
        if (written) return;
        if (const std::shared_ptr<const WrittenFiles::Record> noted = WrittenFiles::recall(f, *source->version)) {
            source->version->written_crc = noted->version.written_crc;
            take_entry_crcs(noted->entries);
        }
    }

    // Each stored entry's CRC-32 from what the save that wrote the file took of its bytes
    // (`entries` in the order of their offsets).
    void take_entry_crcs(const std::vector<WrittenBytes::Entry>& entries) {
        for (Stored& s : stored) {
            const auto it = std::lower_bound(entries.begin(), entries.end(), s.offset,
                                             [](const WrittenBytes::Entry& e, uint64_t at) { return e.offset < at; });
            if (it != entries.end() && it->offset == s.offset && it->size == s.end - s.offset) s.written_crc = it->crc;
        }
    }

    // At open: what the entries could inflate to together (an entry that could never be
    // read fails on its own when read, and counts nothing) against the package's limit and
    // the road's.
    void check_total(const QString& where, SizeBudget* budget) const {
        uint64_t total = 0;  // each term is at most kMaxPartSize: no overflow
        for (const Stored& s : stored)
            if (unreadable_claim(s).isEmpty()) total += s.size;
        if (total > kMaxPackageSize)
            throw Error(ErrorKind::BadPart, QStringLiteral("너무 큽니다: 압축을 풀면 %1(으)로 한도 %2을(를) 넘습니다: %3")
                                                .arg(megabytes(total), megabytes(kMaxPackageSize), where));
        if (budget) budget->take(total, where);
    }

    const Stored* find_stored(std::string_view name) const {
        auto it = index.find(name);
        return it == index.end() ? nullptr : &stored[it->second];
    }

    // Why an entry cannot be inflated, judged from its directory record alone; empty when
    // it can be (it then holds at most its claimed size).
    static QString unreadable_claim(const Stored& s) {
        if (s.flags & 0x0001) return QStringLiteral("암호화된 파트");
        if (s.method != 0 && s.method != 8) return QStringLiteral("알 수 없는 방식으로 압축된 파트");
        if (s.size > kMaxPartSize) return QStringLiteral("너무 큰 파트 (%1바이트, 한도 %2바이트)").arg(s.size).arg(kMaxPartSize);
        if (s.method == 8 ? s.size > s.comp_size * kMaxDeflateRatio + 1024 : s.size != s.comp_size)
            return QStringLiteral("손상된 파트 (저장된 %2바이트에서 %1바이트가 나온다고 적혀 있음)").arg(s.size).arg(s.comp_size);
        return {};
    }

    // Where an entry's bytes lie, after the checks of what it claims. Throws BadPart.
    EntryBytes entry_bytes(const Stored& s) const {
        const std::string_view name = s.name;
        if (const QString why = unreadable_claim(s); !why.isEmpty()) bad_part(name, why);
        unsigned char lh[30];
        if (!source->read_at(s.offset, lh, 30) || get32(lh) != kSigLocal)
            bad_part(name, QStringLiteral("손상된 파트 (로컬 헤더 없음)"));
        const uint64_t data_at = s.offset + 30 + get16(lh + 26) + get16(lh + 28);
        if (data_at > s.end || s.comp_size > s.end - data_at) bad_part(name, QStringLiteral("손상된 파트 (잘림)"));
        return EntryBytes{s.name, s.method, data_at, s.comp_size, s.size, s.crc};
    }

    Bytes inflate(const Stored& s) const {
        const std::string_view name = s.name;
        const uint64_t data_at = entry_bytes(s).at;
        Bytes out(static_cast<size_t>(s.size));
        if (s.method == 0) {
            if (!source->read_at(data_at, out.data(), out.size())) bad_part(name, QStringLiteral("읽을 수 없는 파트"));
        } else {
            // the compressed bytes go into one buffer per thread, kept between parts (a
            // fresh one would cost a page fault per page); one far larger than usual is let go
            static thread_local std::vector<char> in;
            constexpr size_t kKeptInput = 16u << 20;
            const char* packed = nullptr;
            if (source->fd < 0) {
                packed = source->memory.data() + data_at;
            } else {
                if (in.size() < s.comp_size) in.resize(static_cast<size_t>(s.comp_size));
                if (!source->read_at(data_at, in.data(), static_cast<size_t>(s.comp_size)))
                    bad_part(name, QStringLiteral("읽을 수 없는 파트"));
                packed = in.data();
            }
            struct Trim {
                ~Trim() {
                    if (in.size() > kKeptInput) std::vector<char>().swap(in);
                }
            } trim;
            // a part an earlier save wrote in pieces is read piece by piece, so that the
            // next save of it knows which pieces it still holds
            if (keep_pieces && !piece_cache.count(name)) {
                PieceCache pieces;
                if (inflate_in_pieces({packed, static_cast<size_t>(s.comp_size)}, s.size, s.crc, out.data(), pieces)) {
                    piece_cache[s.name] = std::move(pieces);
                    return out;
                }
            }
            static thread_local struct D {
                libdeflate_decompressor* d = libdeflate_alloc_decompressor();
                ~D() { libdeflate_free_decompressor(d); }
            } dec;
            size_t got = 0;
            libdeflate_result r =
                libdeflate_deflate_decompress(dec.d, packed, static_cast<size_t>(s.comp_size), out.data(), out.size(), &got);
            if (r != LIBDEFLATE_SUCCESS || got != out.size()) bad_part(name, QStringLiteral("손상된 파트 (압축이 풀리지 않음)"));
        }
        if (libdeflate_crc32(0, out.data(), out.size()) != s.crc) bad_part(name, QStringLiteral("손상된 파트 (체크섬 불일치)"));
        return out;
    }

    // The pieces of a stored part, when an earlier save wrote it in pieces and it was not
    // read since this package opened (reading takes them up): inflated piece by piece, the
    // texts dropped. Empty when the part is not made that way.
    PieceCache stored_pieces(std::string_view name) const {
        const Stored* s = removed.count(name) ? nullptr : find_stored(name);
        if (!s || s->method != 8) return {};
        try {
            const EntryBytes e = entry_bytes(*s);
            Bytes packed(static_cast<size_t>(e.comp_size)), text(static_cast<size_t>(e.size));
            if (!source->read_at(e.at, packed.data(), packed.size())) return {};
            PieceCache pieces;
            if (inflate_in_pieces(packed.view(), e.size, e.crc, text.data(), pieces)) return pieces;
        } catch (const Error&) {
            // a damaged part: its pieces are made anew
        }
        return {};
    }

    // ---- saving: the road reads top to bottom in write() --------------------------------
    // How a save's new file takes the target's name, decided once, before anything is
    // written.
    enum class Placement {
        OverFileRead,  // the package's own path, where the file read stands: renamed over it
        IntoFreeName,  // the package's own path, which nothing has (the file was deleted):
                       // taken only while nothing has it, else a change of another program's
        Replace,       // another path (save_as): whatever has the name is replaced
        Exclusive,     // another path, options.exclusive: taken only while nothing has it
    };
    struct Target {
        QString file;  // resolved: a link at the package's own path is written through
        Placement how;
        bool own() const { return how == Placement::OverFileRead || how == Placement::IntoFreeName; }
    };
    // What goes into the new archive, in order: the stored entries, copied as they are or
    // written anew, then the parts added since.
    struct Item {
        const Stored* copy = nullptr;  // copied from the file read
        std::string name;              // else a part written anew
    };

    Error changed_since_read() const {
        return Error(ErrorKind::ChangedOnDisk,
                     QStringLiteral("불러온 뒤에 다른 프로그램이 바꾼 파일이라 저장하지 않았습니다: %1").arg(path));
    }
    // The package's own path as a save's target: the file read where it stands there, else
    // the name nothing has now (the file deleted, or a link to a missing file), where the
    // version read goes back. Throws ChangedOnDisk when the path names another file now (a
    // link replaced by another program's file, or pointed elsewhere): opening the path
    // again reads what it names.
    Target own_target() const;
    std::vector<Item> items() const;
    // Throws ChangedOnDisk unless the save loses no other program's change: the file read
    // still holds the version read (file_version's rule) where entries are copied from it
    // or the save goes over it; for the package's own path, the path still names the
    // target, where the file read stands or (IntoFreeName) nothing does.
    void check(const Target& target, const std::vector<const Stored*>& copied);
    // Whether the file read still holds the version read; when its times alone moved, also
    // every entry of `copied` reads whole (the bytes a save copies). Its latest stamp is
    // then kept.
    bool still_version_read(const std::vector<const Stored*>& copied);
    // One entry of `copied`: its local header matches its directory record and its data
    // inflates to its size and CRC-32. Throws BadPart when it cannot be read.
    bool entry_unchanged(const Stored& s) const;
    // Every entry of `entries` so, on the deflate workers (a whole workbook inflates in a
    // fraction of the time alone).
    bool entries_unchanged(const std::vector<const Stored*>& entries) const;
    // The archive written into `fd`: the entries copied or deflated, then the new central
    // directory. Returns the digest a reader of it takes (read_directory); `bytes` gets the
    // CRC-32 of what it wrote (an entry copied without one known is read back for it).
    file_version::Digest write_archive(const std::vector<Item>& list, int fd, const Target& target,
                                       const std::vector<const Stored*>& copied, WrittenBytes& bytes);
    // Writes the package to `target` and reads it from there after, given as `shown`.
    file_version::Written write(const Target& target, const QString& shown, const SaveOptions& options);
};

Package::Package() : d(std::make_unique<Impl>()) {}
Package::~Package() = default;

std::unique_ptr<Package> Package::open(const QString& path, SizeBudget* budget) {
    std::unique_ptr<Package> p(new Package());
    const QString file = resolved(path);
    p->d->open_file(file, path);
    p->d->check_total(path, budget);
    remove_stale_temporaries_of(file);
    return p;
}

bool Package::reads_whole(const QString& path) {
    try {
        std::unique_ptr<Package> p(new Package());
        p->d->open_file(path, path);
        std::vector<const Stored*> entries;
        for (const Stored& s : p->d->stored) entries.push_back(&s);
        return p->d->entries_unchanged(entries);
    } catch (...) {  // missing, no zip, or a directory that claims what cannot be read
        return false;
    }
}

std::unique_ptr<Package> Package::from_bytes(std::string bytes, SizeBudget* budget) {
    std::unique_ptr<Package> p(new Package());
    auto src = std::make_unique<Source>();
    src->size = bytes.size();
    src->memory = std::move(bytes);
    const QString where = QStringLiteral("(메모리 안)");
    p->d->load(std::move(src), where);
    p->d->check_total(where, budget);
    return p;
}

std::unique_ptr<Package> Package::create() { return std::unique_ptr<Package>(new Package()); }

QString Package::path() const { return d->path; }

std::vector<std::string> Package::entries() const {
    std::vector<std::string> out;
    for (const auto& s : d->stored)
        if (!d->removed.count(s.name)) out.push_back(s.name);
    for (const auto& n : d->added) out.push_back(n);
    return out;
}

bool Package::has(std::string_view name) const {
    if (d->changed.count(name)) return true;
    return d->find_stored(name) && !d->removed.count(name);
}

Bytes Package::read_bytes(std::string_view name) const {
    if (auto it = d->deflated.find(name); it != d->deflated.end()) {
        std::vector<const DeflatedPiece*> pieces;
        for (const auto& p : it->second) pieces.push_back(p.get());
        const std::string text = inflate_pieces(pieces.data(), pieces.size());
        Bytes b(text.size());
        std::memcpy(b.data(), text.data(), text.size());
        return b;
    }
    if (auto it = d->changed.find(name); it != d->changed.end()) {
        Bytes b(it->second->size());
        std::memcpy(b.data(), it->second->data(), it->second->size());
        return b;
    }
    const Stored* s = d->removed.count(name) ? nullptr : d->find_stored(name);
    if (!s) bad_part(name, QStringLiteral("없는 파트"));
    return d->inflate(*s);
}

std::unique_ptr<PartReader> Package::read_in_slices(std::string_view name) const {
    if (d->deflated.count(name) || d->changed.count(name)) return text_reader(read(name));
    const Stored* s = d->removed.count(name) ? nullptr : d->find_stored(name);
    if (!s) bad_part(name, QStringLiteral("없는 파트"));
    const Source* src = d->source.get();
    return entry_reader(d->entry_bytes(*s), [src](uint64_t at, char* out, size_t n) { return src->read_at(at, out, n); });
}

void Package::set_in_pieces(std::string_view name, std::string_view data, const std::vector<size_t>& piece_starts) {
    auto cached = d->piece_cache.find(name);
    if (cached == d->piece_cache.end()) cached = d->piece_cache.emplace(std::string(name), d->stored_pieces(name)).first;
    set_deflated(name, deflate_pieces(data, piece_starts, cached->second));
}

void Package::keep_no_pieces() { d->keep_pieces = false; }

void Package::set_stored(std::string_view name, std::string data) {
    set(name, std::move(data));
    d->store_uncompressed.insert(std::string(name));
}

void Package::set_deflated(std::string_view name, std::vector<std::shared_ptr<const DeflatedPiece>> pieces) {
    set(name, std::string());
    d->deflated[std::string(name)] = std::move(pieces);
}

void Package::set(std::string_view name, std::string data) {
    std::string key(name);
    if (auto it = d->deflated.find(name); it != d->deflated.end()) d->deflated.erase(it);
    if (auto it = d->store_uncompressed.find(name); it != d->store_uncompressed.end()) d->store_uncompressed.erase(it);
    d->removed.erase(key);
    if (!d->find_stored(name) && !d->changed.count(name)) d->added.push_back(key);
    d->changed[key] = std::make_shared<const std::string>(std::move(data));
}

void Package::remove(std::string_view name) {
    if (auto it = d->deflated.find(name); it != d->deflated.end()) d->deflated.erase(it);
    if (auto it = d->piece_cache.find(name); it != d->piece_cache.end()) d->piece_cache.erase(it);
    if (d->changed.count(name)) {
        d->changed.erase(d->changed.find(name));
        auto it = std::find(d->added.begin(), d->added.end(), name);
        if (it != d->added.end()) d->added.erase(it);
    }
    if (d->find_stored(name)) d->removed[std::string(name)] = true;
}

bool Package::modified() const { return !d->on_disk || !d->changed.empty() || !d->removed.empty(); }

file_version::Held Package::held_version() const {
    const Source* src = d->source.get();
    if (!src || src->fd < 0 || !src->version) return {};
    const int fd = ::fcntl(src->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return {};
    return file_version::Held(fd, *src->version);
}

file_version::Written Package::save(const SaveOptions& options) {
    if (d->path.isEmpty()) throw Error(ErrorKind::WriteFailed, QStringLiteral("아직 저장할 경로가 없습니다"));
    if (!modified()) {
        if (options.durable) {
            QString why;
            if (!sync_to_disk(d->file, &why))
                throw Error(ErrorKind::WriteFailed, QStringLiteral("%1에 쓸 수 없습니다: %2").arg(d->path, why));
        }
        const file_version::Version now = d->source->version.value_or(file_version::Version{});
        return {now, now};
    }
    return d->write(d->own_target(), d->path, options);
}

file_version::Written Package::save_as(const QString& path, const SaveOptions& options) {
    const QString target = QFileInfo(path).absoluteFilePath();
    // its own path, a link included, is saved into as save() does; another path is written
    // as named (a link there is replaced); an exclusive save never replaces anything
    if (!options.exclusive && !d->path.isEmpty() && target == QFileInfo(d->path).absoluteFilePath())
        return d->write(d->own_target(), d->path, options);
    return d->write({target, options.exclusive ? Impl::Placement::Exclusive : Impl::Placement::Replace}, path, options);
}

Package::Impl::Target Package::Impl::own_target() const {
    const QString now = resolved(path);
    if (now == file && name_taken(file)) return {file, Placement::OverFileRead};
    if (name_taken(now)) throw changed_since_read();
    return {now, Placement::IntoFreeName};
}

std::vector<Package::Impl::Item> Package::Impl::items() const {
    std::vector<Item> list;
    for (const auto& s : stored) {
        if (removed.count(s.name)) continue;
        list.push_back(changed.count(s.name) ? Item{nullptr, s.name} : Item{&s, {}});
    }
    for (const auto& n : added) list.push_back(Item{nullptr, n});
    return list;
}

void Package::Impl::check(const Target& target, const std::vector<const Stored*>& copied) {
    const bool from_file_read = source && source->fd >= 0 && source->version;
    if (from_file_read && (target.own() || !copied.empty()) && !still_version_read(copied)) throw changed_since_read();
    if (!target.own()) return;
    // the path as given names another file now: a link replaced or pointed elsewhere
    if (resolved(path) != target.file) throw changed_since_read();
    if (target.how == Placement::IntoFreeName) {
        if (name_taken(target.file)) throw changed_since_read();  // something took the name since
        return;
    }
    // the file standing at the name is the file read (or none: deleted since, and nobody's
    // change is lost when the version read goes back there)
    const std::optional<file_version::Stamp> at = file_version::stamp_of(target.file);
    const file_version::Stamp& read = source->version->stamp;
    if (at && (at->device != read.device || at->inode != read.inode)) throw changed_since_read();
}

bool Package::Impl::still_version_read(const std::vector<const Stored*>& copied) {
    // what its save took of the version's bytes was found not to be so: they are read back
    if (source->version->written_crc && WrittenFiles::distrusted(source->version->stamp)) {
        source->version->written_crc.reset();
        for (Stored& s : stored) s.written_crc.reset();
    }
    const std::optional<file_version::Stamp> now = file_version::stamp_of(source->fd);
    if (!now) return false;
    if (*now == source->version->stamp) return true;
    if (!file_version::holds(source->fd, *source->version)) return false;
    // its times alone moved: each entry to be copied is read whole
    if (!entries_unchanged(copied)) return false;
    source->version->stamp = *now;
    // whole, but its bytes may differ where reading does not look: what this package wrote
    // is no longer known of them
    source->version->written_crc.reset();
    for (Stored& s : stored) s.written_crc.reset();
    return true;
}

bool Package::Impl::entries_unchanged(const std::vector<const Stored*>& entries) const {
    std::atomic<bool> sound{true};
    DeflateWorkers::instance().run(entries.size(), [&](size_t i) {
        if (!sound.load(std::memory_order_relaxed)) return;
        try {
            if (!entry_unchanged(*entries[i])) sound = false;
        } catch (...) {  // damaged, or claims what cannot be read
            sound = false;
        }
    });
    return sound;
}

bool Package::Impl::entry_unchanged(const Stored& s) const {
    unsigned char lh[30];
    if (!source->read_at(s.offset, lh, 30) || get32(lh) != kSigLocal) return false;
    if (get16(lh + 8) != s.method || get16(lh + 26) != s.name.size()) return false;
    std::string name(s.name.size(), '\0');
    if (!source->read_at(s.offset + 30, name.data(), name.size()) || name != s.name) return false;
    if (!(get16(lh + 6) & 0x0008)) {  // the CRC and sizes in the local header, not after the data
        const uint32_t comp = get32(lh + 18), size = get32(lh + 22);
        if (get32(lh + 14) != s.crc || (comp != 0xffffffff && comp != s.comp_size) || (size != 0xffffffff && size != s.size))
            return false;
    }
    const Source* src = source.get();
    const std::unique_ptr<PartReader> reader =
        entry_reader(entry_bytes(s), [src](uint64_t at, char* out, size_t n) { return src->read_at(at, out, n); });
    // one buffer per thread, kept: a fresh one for each entry costs more than the entry
    constexpr size_t kSlice = 256u << 10;
    static thread_local const std::unique_ptr<char[]> slice(new char[kSlice]);
    while (reader->read(slice.get(), kSlice) > 0) {
    }
    return true;  // its length and CRC-32 checked at its end
}

file_version::Digest Package::Impl::write_archive(const std::vector<Item>& list, int fd, const Target& target,
                                                  const std::vector<const Stored*>& copied, WrittenBytes& bytes) {
    const QString& where = target.file;
    std::string central;
    std::string pending;  // headers and bodies not yet written
    uint64_t pos = 0;
    auto flush = [&] {
        write_all(fd, pending.data(), pending.size(), where);
        pos += pending.size();
        pending.clear();
    };
    auto offset_for = [&](uint64_t at) {
        if (at >= 0xffffffffu) throw Error(ErrorKind::WriteFailed, QStringLiteral("파일이 너무 커서 쓸 수 없습니다: ") + where);
        return static_cast<uint32_t>(at);
    };
    for (size_t i = 0; i < list.size();) {
        if (list[i].copy) {
            // a run of stored entries lying one after another goes over in one copy
            const uint64_t from = list[i].copy->offset;
            uint64_t to = from;
            const uint64_t new_from = pos + pending.size();
            size_t j = i;
            while (j < list.size() && list[j].copy && list[j].copy->offset == to) {
                const Stored& s = *list[j].copy;
                std::string rec = s.central;
                const uint64_t at = new_from + (s.offset - from);
                if (s.offset_is_64)
                    set64(rec.data() + s.offset_field, at);
                else
                    set32(rec.data() + s.offset_field, offset_for(at));
                central += rec;
                to = s.end;
                ++j;
            }
            flush();
            try {
                copy_range(*source, from, to - from, fd, pos, where);
            } catch (const Error&) {
                check(target, copied);  // a file cut short under the copy is a changed one
                throw;
            }
            for (uint64_t at = new_from; i < j; ++i) {
                const Stored& s = *list[i].copy;
                const uint64_t size = s.end - s.offset;
                bytes.add_entry(at, size, s.written_crc ? *s.written_crc : crc_read_back(fd, at, size, where));
                at += size;
            }
        } else {
            const std::string& name = list[i].name;
            auto given = deflated.find(name);
            Prepared p = given != deflated.end() ? prepare_deflated(name, given->second)
                                                 : prepare(name, *changed.at(name), store_uncompressed.count(name) > 0);
            const uint64_t at = pos + pending.size();
            set32(p.central.data() + 42, offset_for(at));
            central += p.central;
            uint32_t entry_crc = file_version::crc32(file_version::crc32(0, p.header.data(), p.header.size()), p.body.data(),
                                                     p.body.size());
            for (std::string_view c : p.chunks) entry_crc = file_version::crc32(entry_crc, c.data(), c.size());
            bytes.add_entry(at, p.header.size() + p.body_size(), entry_crc);
            pending += p.header;
            if (p.chunks.empty() && p.body.size() < (64u << 10)) {
                pending += p.body;
            } else {  // large bodies go out as they are
                flush();
                write_all(fd, p.body.data(), p.body.size(), where);
                pos += p.body.size();
                for (std::string_view c : p.chunks) {
                    write_all(fd, c.data(), c.size(), where);
                    pos += c.size();
                }
            }
            if (pending.size() > (4u << 20)) flush();
            ++i;
        }
    }
    const uint64_t cd_offset = pos + pending.size();
    std::string end;
    put32(end, kSigEnd);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<uint16_t>(list.size()));
    put16(end, static_cast<uint16_t>(list.size()));
    put32(end, static_cast<uint32_t>(central.size()));
    put32(end, offset_for(cd_offset));
    put16(end, 0);
    pending += central;
    pending += end;
    bytes.append(file_version::crc32(0, central.data(), central.size()), central.size());
    bytes.append(file_version::crc32(0, end.data(), end.size()), end.size());
    flush();
    return file_version::digest_of(cd_offset, central, end);
}

file_version::Written Package::Impl::write(const Target& target, const QString& shown, const SaveOptions& options) {
    if (options.seams && options.seams->at_start) options.seams->at_start(target.file);
    const QFileInfo fi(target.file);
    const QByteArray native = QFile::encodeName(target.file);
    if (target.how == Placement::Exclusive && name_taken(target.file))
        throw Error(ErrorKind::Exists, QStringLiteral("같은 이름의 파일이 이미 있습니다: ") + target.file);
    // a file the teacher made read-only stays unwritten, as in any other program
    if (write_refused(target.file)) throw Error(ErrorKind::PermissionDenied, no_write_permission(target.file));

    const std::vector<Item> list = items();
    if (list.size() > 0xfffe) throw Error(ErrorKind::WriteFailed, QStringLiteral("파트가 너무 많아 쓸 수 없습니다: ") + target.file);
    std::vector<const Stored*> copied;
    for (const Item& i : list)
        if (i.copy) copied.push_back(i.copy);
    check(target, copied);

    // the new archive under a hidden name of ours beside the target, with the old file's
    // permissions (a new one gets the user's usual mode); our left-over temporaries of any
    // file in that folder swept first, once per folder
    atomic_file::remove_stale_temporaries_once(fi.absolutePath());
    TempFile tmp;
    tmp.path = QFile::encodeName(fi.absolutePath() + u'/' + temporary_prefix(fi.fileName())) + "XXXXXX";
    tmp.fd = ::mkostemp(tmp.path.data(), O_CLOEXEC);
    if (tmp.fd < 0) {
        const int e = errno;
        tmp.path.clear();
        write_failed(e, target.file, "temporary file");
    }
    if (::fchmod(tmp.fd, file_mode::for_target(fi.absoluteFilePath())) != 0)
        write_failed(errno, target.file, "set mode");
    WrittenBytes bytes;
    const file_version::Digest digest = write_archive(list, tmp.fd, target, copied, bytes);

    // A file renamed over another is written out by the file system before the rename is
    // committed (ext4's auto_da_alloc), so a crash leaves the old file or the new one; a
    // file given a name nothing had is flushed here for the same end.
    const bool over_a_file = target.how == Placement::OverFileRead || (target.how == Placement::Replace && name_taken(target.file));
    if ((options.durable || !over_a_file) && ::fsync(tmp.fd) != 0) write_failed(errno, target.file, "fsync");
    // a second descriptor, kept over the checked close: the package reads the new file
    // through it, stamped as it took its place
    struct Kept {
        int fd = -1;
        ~Kept() {
            if (fd >= 0) ::close(fd);
        }
    } kept{::fcntl(tmp.fd, F_DUPFD_CLOEXEC, 0)};
    const int closed = ::close(tmp.fd);
    tmp.fd = -1;
    if (closed != 0 || kept.fd < 0) write_failed(errno, target.file, "close");

    // once more, the last moment before the rename: a change while the entries were copied.
    // Another program's save between this check and the rename (microseconds) is the one
    // window left.
    check(target, copied);
    const std::optional<file_version::Version> from =
        target.own() ? std::optional(*source->version) : std::nullopt;
    if (options.seams && options.seams->before_rename) options.seams->before_rename(target.file);
    switch (target.how) {
        case Placement::OverFileRead:
        case Placement::Replace:
            if (::rename(tmp.path.constData(), native.constData()) != 0)
                write_failed(errno, target.file, "rename");
            break;
        case Placement::IntoFreeName:
            if (!take_free_name(tmp.path.constData(), native.constData(), target.file)) throw changed_since_read();
            break;
        case Placement::Exclusive:
            if (!take_free_name(tmp.path.constData(), native.constData(), target.file))
                throw Error(ErrorKind::Exists, QStringLiteral("같은 이름의 파일이 이미 있습니다: ") + target.file);
            break;
    }
    tmp.path.clear();  // it has the name now
    const std::optional<file_version::Stamp> stamp = file_version::stamp_of(kept.fd);
    const file_version::Held written(std::exchange(kept.fd, -1), {stamp.value_or(file_version::Stamp{}), digest, bytes.crc});
    if (options.seams && options.seams->after_rename) options.seams->after_rename(target.file);
    if (options.durable) {
        QString why;
        if (!sync_to_disk(target.file, &why))
            throw Error(ErrorKind::WriteFailed, QStringLiteral("%1에 쓸 수 없습니다: %2").arg(target.file, why));
    }
    // the package now reads the new file, its links resolved (a folder through a link), and
    // knows the CRC-32 of each of its entries for the next save's copy
    open_file(resolved(target.file), shown, written);
    take_entry_crcs(bytes.entries);
    // and a package opening it afresh knows them too
    WrittenFiles::note(file, written.version(), std::move(bytes.entries));
    return {from, written.version()};
}

void end_deflate_workers(std::chrono::steady_clock::time_point deadline) { DeflateWorkers::instance().end(deadline); }

}  // namespace ooxml
