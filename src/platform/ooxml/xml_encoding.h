// The encoding of a part's XML, told as an XML reader tells it: a byte-order mark (UTF-8,
// UTF-16, UTF-32), else the first characters of a declaration in UTF-16 or UTF-32, else the
// encoding the declaration names (UTF-8 when there is none). Every reader of a part's text
// goes through here, so a part in UTF-16 or ISO-8859-1 reads as its text, and every part
// is written as UTF-8 (ooxml::parse_xml makes its declaration say so).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ooxml {

class PartReader;

// Whether an encoding name is UTF-8 (or ASCII, which UTF-8 holds).
bool names_utf8(std::string_view encoding);

// The text as UTF-8; none when it is UTF-8 already (a UTF-8 byte-order mark included), so
// that the common part costs a look at its first bytes. Throws BadPart naming the part when
// the declaration names an encoding we cannot decode.
std::optional<std::string> xml_as_utf8(std::string_view data, std::string_view part_name);

// A part read a slice at a time, as UTF-8: a part in UTF-8 passes as it is, any other is
// decoded as it streams.
std::unique_ptr<PartReader> utf8_reader(std::unique_ptr<PartReader> in, std::string part_name);

}  // namespace ooxml
