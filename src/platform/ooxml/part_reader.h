// A part's text read front to back a slice at a time (Package::read_in_slices), so that a
// large part is never whole in memory: its deflated bytes are read from the archive and
// inflated a slice at a time, and the length and checksum the archive gives are checked
// when the text ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ooxml {

class PartReader {
public:
    virtual ~PartReader() = default;
    // Up to `room` bytes of the text into `out`; fewer only when the text ends, and 0 once
    // it has ended (its length and checksum then checked). Throws Error(BadPart) naming the
    // part when it is damaged.
    virtual size_t read(char* out, size_t room) = 0;
};

// Where a stored entry's bytes lie and what the archive claims of them.
struct EntryBytes {
    std::string name;
    uint16_t method = 0;   // 0 stored, 8 deflated
    uint64_t at = 0;       // where its (compressed) bytes begin in the archive
    uint64_t comp_size = 0, size = 0;
    uint32_t crc = 0;
};

// A reader over an entry of an archive; `read_at` reads the archive's bytes and must stay
// valid while the reader is used.
std::unique_ptr<PartReader> entry_reader(EntryBytes entry, std::function<bool(uint64_t, char*, size_t)> read_at);
// A reader over a text already in memory.
std::unique_ptr<PartReader> text_reader(std::string text);

}  // namespace ooxml
