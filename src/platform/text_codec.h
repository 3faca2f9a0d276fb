// Strict decoding of legacy text files: the text, or none unless every byte belongs to the
// encoding. iconv serves the Korean code pages because ICU's cp949 table turns 0x5C into
// the won sign, which would break backslash escapes.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace text_codec {

// encoding: "utf-8" (any case) or an iconv name such as "cp949", "euc-kr", "latin1".
std::optional<QString> decode_strict(const QByteArray& bytes, const char* encoding);

}  // namespace text_codec
