// JSON that comes from outside (server replies, per-user files, imported files) is parsed
// with a cap on its nesting and shown in log lines and error texts only through a bounded
// excerpt. nlohmann's dump(), comparison and copy recurse once per level, so a reply of
// 100,000 nested arrays would end the program in any of them; a text nested deeper than
// kMaxDepth is refused as no JSON at all, and excerpt() never recurses past a few levels
// nor writes more than a few hundred characters, whatever value it is given.
//
//   ojson v = json_bounds::parse<ojson>(body);          // throws ojson::parse_error
//   log.error("unexpected reply: " + json_bounds::excerpt(v));
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace json_bounds {

// Arrays and objects nested deeper than this are refused. Our replies and state files nest
// a handful of levels.
inline constexpr int kMaxDepth = 64;
// The most an excerpt holds (bytes of JSON text, whole UTF-8 characters), "…" after a cut.
inline constexpr std::size_t kExcerptBytes = 300;

// The offset of the bracket that first opens level max_depth + 1, or npos when the text
// nests no deeper (brackets inside strings do not count). One pass, no allocation.
std::size_t too_deep_at(std::string_view text, int max_depth = kMaxDepth);

// nlohmann's parse behind the depth cap: a text nested deeper throws the library's
// parse_error as any text that is no JSON does ("JSON이 64단계보다 깊게 중첩되어 있습니다").
template <class Json>
Json parse(std::string_view text);
// The parsed value, or a discarded one (is_discarded()) when the text is no JSON or too deep.
template <class Json>
Json parse_or_discarded(std::string_view text);

// The value as compact JSON text, as dump() writes it when that is short; a longer text is
// cut at max_bytes and ends in "…", and containers past a few levels show as "[…]" / "{…}".
std::string excerpt(const nlohmann::ordered_json& value, std::size_t max_bytes = kExcerptBytes);
std::string excerpt(const nlohmann::json& value, std::size_t max_bytes = kExcerptBytes);
// A text from outside as a log line or an error text shows it: cut at max_bytes (whole
// UTF-8 characters), "…" after a cut.
std::string cut(std::string_view text, std::size_t max_bytes = kExcerptBytes);

}  // namespace json_bounds
