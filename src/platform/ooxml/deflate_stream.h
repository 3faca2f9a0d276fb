// Parts deflated as they are written, a slice at a time, so that a large part never stands
// whole in memory as text (the Word layer's document part, see ooxml::Package::set_deflated).
//
// A DeflatedPiece is raw deflate that joins other pieces into one stream: it starts afresh
// (no match reaches before its start), ends on a byte boundary and holds no final block. The
// package ends the joined stream when it writes the part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ooxml {

struct DeflatedPiece {
    std::string bytes;  // the deflated bytes
    uint32_t crc = 0;   // CRC-32 of the text they hold
    uint64_t size = 0;  // the text's length
};

// Deflates text as it is written (zlib at a fast level) into one DeflatedPiece. Throws
// Error(WriteFailed) when zlib cannot be set up or fails.
class DeflateStream {
public:
    DeflateStream();
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void write(std::string_view text);
    // Ends the piece on a byte boundary and hands it over; the stream is then empty again.
    DeflatedPiece finish();
    // Text written since the last finish().
    uint64_t size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The text of pieces joined in order (for checks and for reading a part back).
std::string inflate_pieces(const DeflatedPiece* const* pieces, size_t count);

}  // namespace ooxml
