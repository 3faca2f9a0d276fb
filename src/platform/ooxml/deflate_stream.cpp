#include "platform/ooxml/deflate_stream.h"

#include <algorithm>
#include <libdeflate.h>
#include <zlib.h>

#include "platform/ooxml/package.h"

namespace ooxml {

namespace {

// Text is gathered into slices of this size before zlib sees it: the XML writer hands over
// a few kilobytes at a time, and each deflate call has a fixed cost.
constexpr size_t kSlice = 256u << 10;
// The level of the package's other deflated parts' speed (see package.cpp).
constexpr int kLevel = 1;

[[noreturn]] void failed(const char* what) {
    throw Error(ErrorKind::WriteFailed, QStringLiteral("파트를 압축할 수 없습니다 (%1)").arg(QString::fromUtf8(what)));
}

}  // namespace

struct DeflateStream::Impl {
    z_stream zs{};
    bool ready = false;
    std::string slice;
    std::unique_ptr<char[]> scratch;  // deflate's output before it joins the piece
    size_t scratch_size = 0;
    DeflatedPiece out;

    Impl() {
        ready = deflateInit2(&zs, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        if (!ready) failed("메모리 부족");
        slice.reserve(kSlice);
        scratch_size = deflateBound(&zs, kSlice) + 64;
        scratch = std::make_unique<char[]>(scratch_size);
    }
    ~Impl() {
        if (ready) deflateEnd(&zs);
    }

    // Deflates the slice (and, when flushing, ends the output on a byte boundary).
    void run(int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(slice.data());
        zs.avail_in = static_cast<uInt>(slice.size());
        out.crc = libdeflate_crc32(out.crc, slice.data(), slice.size());
        out.size += slice.size();
        for (;;) {
            zs.next_out = reinterpret_cast<Bytef*>(scratch.get());
            zs.avail_out = static_cast<uInt>(scratch_size);
            const int r = deflate(&zs, flush);
            out.bytes.append(scratch.get(), scratch_size - zs.avail_out);
            if (r != Z_OK && r != Z_BUF_ERROR) failed("zlib 오류");
            if (zs.avail_in == 0 && zs.avail_out > 0) break;
        }
        slice.clear();
    }
};

DeflateStream::DeflateStream() : d(std::make_unique<Impl>()) {}
DeflateStream::~DeflateStream() = default;

void DeflateStream::write(std::string_view text) {
    while (!text.empty()) {
        const size_t n = std::min(text.size(), kSlice - d->slice.size());
        d->slice.append(text.data(), n);
        text.remove_prefix(n);
        if (d->slice.size() == kSlice) d->run(Z_NO_FLUSH);
    }
}

DeflatedPiece DeflateStream::finish() {
    d->run(Z_SYNC_FLUSH);
    if (deflateReset(&d->zs) != Z_OK) failed("초기화 실패");
    DeflatedPiece piece = std::move(d->out);
    d->out = {};
    piece.bytes.shrink_to_fit();
    return piece;
}

uint64_t DeflateStream::size() const { return d->out.size + d->slice.size(); }

std::string inflate_pieces(const DeflatedPiece* const* pieces, size_t count) {
    std::string text;
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) total += pieces[i]->size;
    text.resize(static_cast<size_t>(total) + 1);  // a byte over, so that a full buffer shows a longer text
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) failed("메모리 부족");
    zs.next_out = reinterpret_cast<Bytef*>(text.data());
    zs.avail_out = static_cast<uInt>(text.size());
    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pieces[i]->bytes.data()));
        zs.avail_in = static_cast<uInt>(pieces[i]->bytes.size());
        while (ok && zs.avail_in > 0) {
            const int r = inflate(&zs, Z_SYNC_FLUSH);
            ok = r == Z_OK || (r == Z_BUF_ERROR && zs.avail_in == 0);
        }
    }
    ok = ok && zs.total_out == total;
    inflateEnd(&zs);
    if (!ok) throw Error(ErrorKind::BadPart, QStringLiteral("손상된 압축 조각"));
    text.resize(static_cast<size_t>(total));
    return text;
}

}  // namespace ooxml
