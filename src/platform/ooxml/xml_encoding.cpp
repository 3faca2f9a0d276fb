/*
 * Converts an OOXML part's bytes to UTF-8, either all at once (xml_as_utf8) or while streaming
 * (Utf8Reader). decoder_for looks at the first kHead bytes. A byte-order mark, or the UTF-16 or
 * UTF-32 form of "<" or "<?", selects a Unicode decoder. Otherwise declared_encoding reads the
 * declaration's name = "value" pairs, and any named encoding other than UTF-8 gets a
 * QStringDecoder. Both paths feed every slice through one decoder, which keeps its state between
 * calls, so a character split across two slices still decodes.
 */
#include "platform/ooxml/xml_encoding.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include "platform/ooxml/package.h"
#include "platform/ooxml/part_reader.h"

namespace ooxml {

namespace {

// The first bytes looked at: a declaration ends well before.
constexpr size_t kHead = 4096;
// Bytes decoded at a time.
constexpr size_t kSlice = 256u << 10;

// Compares case-blind by setting bit 0x20 on both sides: 'E' (0x45) and 'e' (0x65) both become
// 0x65.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}
// A shorter s is never a match; otherwise only its first prefix.size() bytes are compared.
bool starts_ignoring_case(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equals_ignoring_case(s.substr(0, prefix.size()), prefix);
}

// The value of the declaration's encoding, when the text begins with a declaration that
// names one.
std::optional<std::string_view> declared_encoding(std::string_view head) {
    // The declaration must start at byte 0, so a byte-order mark or whitespace before "<?xml"
    // yields no name.
    if (!head.starts_with("<?xml")) return std::nullopt;
    const size_t end = head.find("?>");
    if (end == std::string_view::npos) return std::nullopt;
    // decl is the text between "<?xml" and "?>", for example ` version="1.0"
    // encoding="ISO-8859-1"`.
    const std::string_view decl = head.substr(5, end - 5);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t i = 0;
    // Reads name = quoted-value pairs in turn; a pair missing its '=' or its opening quote ends
    // the search with no name.
    while (i < decl.size()) {
        while (i < decl.size() && blank(decl[i])) ++i;
        const size_t name_at = i;
        while (i < decl.size() && !blank(decl[i]) && decl[i] != '=') ++i;
        const std::string_view name = decl.substr(name_at, i - name_at);
        while (i < decl.size() && blank(decl[i])) ++i;
        if (i >= decl.size() || decl[i] != '=') return std::nullopt;
        ++i;
        while (i < decl.size() && blank(decl[i])) ++i;
        if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return std::nullopt;
        // A value closes only at the next quote of the kind that opened it.
        const size_t close = decl.find(decl[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        // The name must match exactly; for encoding="windows-1252" the view covers windows-1252
        // without its quotes.
        if (name == "encoding") return decl.substr(i + 1, close - i - 1);
        i = close + 1;
    }
    // No encoding pair before "?>": callers then treat the text as UTF-8.
    return std::nullopt;
}

// Bytes are compared as unsigned, so marks above 0x7F such as 0xEF match whether char is signed or
// not.
bool starts_with_bytes(std::string_view s, std::initializer_list<unsigned char> bytes) {
    if (s.size() < bytes.size()) return false;
    size_t i = 0;
    for (unsigned char b : bytes)
        if (static_cast<unsigned char>(s[i++]) != b) return false;
    return true;
}

// The decoder of a text that is not UTF-8, judged from its first bytes; none for UTF-8.
std::optional<QStringDecoder> decoder_for(std::string_view head, std::string_view part_name) {
    // UTF-8 with a byte-order mark is left as it is, mark included.
    if (starts_with_bytes(head, {0xEF, 0xBB, 0xBF})) return std::nullopt;
    // The UTF-32 checks come first because FF FE 00 00 also begins with the UTF-16LE mark FF FE.
    if (starts_with_bytes(head, {0xFF, 0xFE, 0, 0}) || starts_with_bytes(head, {'<', 0, 0, 0}))
        return QStringDecoder(QStringDecoder::Utf32LE);
    if (starts_with_bytes(head, {0, 0, 0xFE, 0xFF}) || starts_with_bytes(head, {0, 0, 0, '<'}))
        return QStringDecoder(QStringDecoder::Utf32BE);
    // '<' 0 '?' 0 is "<?" in UTF-16LE without a byte-order mark.
    if (starts_with_bytes(head, {0xFF, 0xFE}) || starts_with_bytes(head, {'<', 0, '?', 0}))
        return QStringDecoder(QStringDecoder::Utf16LE);
    if (starts_with_bytes(head, {0xFE, 0xFF}) || starts_with_bytes(head, {0, '<', 0, '?'}))
        return QStringDecoder(QStringDecoder::Utf16BE);
    const std::optional<std::string_view> name = declared_encoding(head);
    // a declaration read as bytes is not in UTF-16 or UTF-32, whatever it says
    if (!name || names_utf8(*name) || starts_ignoring_case(*name, "utf-16") || starts_ignoring_case(*name, "utf-32") ||
        starts_ignoring_case(*name, "ucs-") || starts_ignoring_case(*name, "iso-10646-ucs"))
        return std::nullopt;
    // Copied so the name passed to QStringDecoder is NUL-terminated.
    const std::string n(*name);
    QStringDecoder decoder(n.c_str());
    // A name Qt does not know is an error for the part, not a fallback to UTF-8.
    if (!decoder.isValid())
        throw Error(ErrorKind::BadPart,
                    QStringLiteral("Invalid XML in %1: an encoding we cannot read (%2)")
                        .arg(QString::fromUtf8(part_name.data(), static_cast<qsizetype>(part_name.size())),
                             QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()))),
                    std::string(part_name));
    return decoder;
}

// The decoder keeps a trailing partial character until the next slice, then the decoded text is
// appended as UTF-8.
void append_decoded(std::string& out, QStringDecoder& decoder, const char* p, size_t n) {
    const QString text = decoder(QByteArrayView(p, static_cast<qsizetype>(n)));
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// raw_ holds input bytes, ready_ holds output not yet handed out from at_, and ended_ records that
// in_ returned a short read.
class Utf8Reader final : public PartReader {
public:
    Utf8Reader(std::unique_ptr<PartReader> in, std::string name) : in_(std::move(in)), name_(std::move(name)) {}

    // Serves ready_ first. Once it is drained, UTF-8 input comes straight from in_, and any other
    // input is refilled one kSlice at a time.
    size_t read(char* out, size_t room) override {
        if (!started_) start();
        size_t n = 0;
        while (n < room) {
            if (at_ < ready_.size()) {
                const size_t k = std::min(room - n, ready_.size() - at_);
                std::memcpy(out + n, ready_.data() + at_, k);
                at_ += k;
                n += k;
                continue;
            }
            if (!decoder_) return n + in_->read(out + n, room - n);  // UTF-8: as it comes
            // After a short read, in_ is never read again.
            if (ended_) break;
            ready_.clear();
            at_ = 0;
            raw_.resize(kSlice);
            const size_t got = in_->read(raw_.data(), raw_.size());
            // Whatever the last short read decoded is still copied out on the next turn of the
            // loop.
            ended_ = got < raw_.size();
            append_decoded(ready_, *decoder_, raw_.data(), got);
        }
        return n;
    }

private:
    // The bytes read to judge the encoding seed ready_, decoded or as they came, so none of them
    // are lost.
    void start() {
        started_ = true;
        raw_.resize(kHead);
        const size_t got = in_->read(raw_.data(), raw_.size());
        ended_ = got < raw_.size();
        decoder_ = decoder_for(std::string_view(raw_.data(), got), name_);
        if (decoder_)
            append_decoded(ready_, *decoder_, raw_.data(), got);
        else
            ready_.assign(raw_.data(), got);
    }

    std::unique_ptr<PartReader> in_;
    std::string name_;
    std::optional<QStringDecoder> decoder_;
    std::string raw_, ready_;
    size_t at_ = 0;
    bool started_ = false, ended_ = false;
};

}  // namespace

// "UTF-8" and "Utf8" both count; ASCII counts because its bytes are the same in UTF-8.
bool names_utf8(std::string_view encoding) {
    for (std::string_view n : {"utf-8", "utf8", "us-ascii", "ascii"})
        if (equals_ignoring_case(encoding, n)) return true;
    return false;
}

// Only the first kHead bytes choose the decoder. The rest is decoded in kSlice steps, so a 600 KiB
// part takes three calls: 256, 256 and 88 KiB.
std::optional<std::string> xml_as_utf8(std::string_view data, std::string_view part_name) {
    std::optional<QStringDecoder> decoder = decoder_for(data.substr(0, kHead), part_name);
    if (!decoder) return std::nullopt;
    std::string out;
    out.reserve(data.size());
    for (size_t at = 0; at < data.size(); at += kSlice)
        append_decoded(out, *decoder, data.data() + at, std::min(kSlice, data.size() - at));
    return out;
}

// Nothing is read here; the encoding is judged on the first read(), and that is where an unknown
// name throws.
std::unique_ptr<PartReader> utf8_reader(std::unique_ptr<PartReader> in, std::string part_name) {
    return std::make_unique<Utf8Reader>(std::move(in), std::move(part_name));
}

}  // namespace ooxml
