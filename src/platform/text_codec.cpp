/*
 * Decodes bytes strictly. UTF-8 goes through Qt's stateless decoder, which flags any invalid
 * sequence. Every other encoding goes through a single iconv call into a buffer four times the
 * input size plus 16 bytes. A conversion error, an unknown encoding or any unconsumed input yields
 * nullopt.
 */
#include "platform/text_codec.h"

#include <QStringDecoder>
#include <iconv.h>
#include <strings.h>

namespace text_codec {

std::optional<QString> decode_strict(const QByteArray& bytes, const char* encoding) {
    // Only the spelling utf-8, in any case, takes this path; other spellings such as utf8 go to
    // iconv.
    if (strcasecmp(encoding, "utf-8") == 0) {
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = d.decode(bytes);
        if (d.hasError()) return std::nullopt;
        return text;
    }
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    QByteArray in = bytes;
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    char* src = in.data();
    size_t src_left = static_cast<size_t>(in.size());
    char* dst = out.data();
    size_t dst_left = static_cast<size_t>(out.size());
    const size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || src_left != 0) return std::nullopt;
    out.resize(out.size() - static_cast<qsizetype>(dst_left));
    return QString::fromUtf8(out);
}

}  // namespace text_codec
