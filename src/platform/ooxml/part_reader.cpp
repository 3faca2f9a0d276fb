/*
 * Streams one part's text to a caller a slice at a time. entry_reader builds an EntryReader that
 * pulls the entry's compressed bytes through the caller's read_at, at most kInput at a time, and
 * either copies them (stored) or runs them through ISA-L's inflater (deflated); text_reader hands
 * out a string already in memory. Each read adds to the count of bytes produced. The first read
 * that fills less than its room ends the entry, and only then are the claimed size and CRC-32
 * compared, so damage shows as BadPart when the reader reaches it.
 */
#include "platform/ooxml/part_reader.h"

#include <algorithm>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include "platform/ooxml/package.h"

namespace ooxml {

namespace {

// Compressed bytes read from the archive at a time.
constexpr size_t kInput = 256u << 10;

// Throws BadPart with the entry's name also carried as the error's part(), so a caller can tell
// which part failed.
[[noreturn]] void damaged(const std::string& name, const char* why) {
    throw Error(ErrorKind::BadPart,
                QStringLiteral("손상된 파트 (%1): %2").arg(QString::fromUtf8(why), QString::fromStdString(name)), name);
}

class TextReader final : public PartReader {
public:
    explicit TextReader(std::string text) : text_(std::move(text)) {}
    size_t read(char* out, size_t room) override {
        // Hands out what is left, up to room: a 10-byte text read with room 4 gives 4, 4, 2, then
        // 0 for every later call.
        const size_t n = std::min(room, text_.size() - at_);
        std::memcpy(out, text_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string text_;
    size_t at_ = 0;
};

// A stored or deflated entry. Deflate goes through ISA-L's inflater, which streams at
// about the speed libdeflate inflates a whole part (zlib's takes about three times as long).
class EntryReader final : public PartReader {
public:
    EntryReader(EntryBytes e, std::function<bool(uint64_t, char*, size_t)> read_at)
        : e_(std::move(e)), read_at_(std::move(read_at)), input_(e_.method == 8 ? std::min<uint64_t>(kInput, e_.comp_size) : 0, '\0') {
        if (e_.method == 8) {
            state_ = std::make_unique<inflate_state>();
            isal_inflate_init(state_.get());
            // Raw deflate, as zip entries carry no zlib or gzip header; finish() compares
            // state_->crc directly with the directory's CRC-32.
            state_->crc_flag = ISAL_GZIP_NO_HDR;  // the zip's CRC-32 of the output
            state_->avail_in = 0;
        }
    }

    size_t read(char* out, size_t room) override {
        if (ended_) return 0;
        const size_t n = e_.method == 8 ? inflate_into(out, room) : copy_into(out, room);
        produced_ += n;
        // Checked on every read, so an entry that inflates past its claim is refused as soon as
        // the total passes the claim, not after it has produced all its output.
        if (produced_ > e_.size) damaged(e_.name, "적힌 크기보다 김");
        // Stored bytes are summed here; for deflate the inflater keeps the CRC-32 itself.
        if (e_.method != 8) crc_ = libdeflate_crc32(crc_, out, n);
        // A short read means the text has ended: a stored entry has reached its claimed size, or
        // the inflater has reached its final block.
        if (n < room) finish();
        return n;
    }

private:
    size_t copy_into(char* out, size_t room) {
        // Clipped to the claimed size, so a stored entry yields 0 once it reaches it, and that
        // short read triggers finish().
        const size_t n = static_cast<size_t>(std::min<uint64_t>(room, e_.size - produced_));
        if (n > 0 && !read_at_(e_.at + produced_, out, n)) damaged(e_.name, "읽을 수 없음");
        return n;
    }

    size_t inflate_into(char* out, size_t room) {
        size_t n = 0;
        while (n < room && state_->block_state != ISAL_BLOCK_FINISH) {
            // More compressed bytes are read only when the inflater has used all it was given and
            // some of the entry is still unread.
            if (state_->avail_in == 0 && fed_ < e_.comp_size) {
                const size_t k = static_cast<size_t>(std::min<uint64_t>(input_.size(), e_.comp_size - fed_));
                if (!read_at_(e_.at + fed_, input_.data(), k)) damaged(e_.name, "읽을 수 없음");
                fed_ += k;
                state_->next_in = reinterpret_cast<uint8_t*>(input_.data());
                state_->avail_in = static_cast<uint32_t>(k);
            }
            // with all the input given, what the inflater holds still comes out
            state_->next_out = reinterpret_cast<uint8_t*>(out + n);
            // avail_out is 32-bit, so one call writes at most 1 GiB; the loop continues with the
            // rest of the room.
            state_->avail_out = static_cast<uint32_t>(std::min<size_t>(room - n, 1u << 30));
            const uint32_t out_before = state_->avail_out, in_before = state_->avail_in;
            if (isal_inflate(state_.get()) < 0) damaged(e_.name, "압축이 풀리지 않음");
            n += out_before - state_->avail_out;
            // A call that neither consumed input nor produced output would spin forever. With all
            // input fed it means the stream is cut short; otherwise the inflater is stuck on bad
            // data.
            if (state_->avail_out == out_before && state_->avail_in == in_before && state_->block_state != ISAL_BLOCK_FINISH)
                damaged(e_.name, fed_ == e_.comp_size ? "잘림" : "압축이 풀리지 않음");
        }
        return n;
    }

    // ended_ is set before the checks, so after a throw from here later reads return 0 rather than
    // reading on.
    void finish() {
        ended_ = true;
        const uint32_t crc = e_.method == 8 ? state_->crc : crc_;
        if (produced_ != e_.size) damaged(e_.name, "적힌 크기보다 짧음");
        if (crc != e_.crc) damaged(e_.name, "체크섬 불일치");
    }

    EntryBytes e_;
    std::function<bool(uint64_t, char*, size_t)> read_at_;
    std::string input_;
    std::unique_ptr<inflate_state> state_;
    uint64_t fed_ = 0, produced_ = 0;
    uint32_t crc_ = 0;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<PartReader> entry_reader(EntryBytes entry, std::function<bool(uint64_t, char*, size_t)> read_at) {
    return std::make_unique<EntryReader>(std::move(entry), std::move(read_at));
}

std::unique_ptr<PartReader> text_reader(std::string text) { return std::make_unique<TextReader>(std::move(text)); }

}  // namespace ooxml
