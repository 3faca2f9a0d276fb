/*
 * Tests the JSON bounds helpers. too_deep_at scans raw text for the first bracket that goes past a
 * nesting limit and skips string contents. The parse wrappers refuse text nested past 64 levels
 * with the library's parse_error, and let the library's own errors through for anything else.
 * excerpt and cut shorten values and text for messages. The scan and the parsers get raw text,
 * while excerpt also gets values built in memory, including one far deeper than any parse allows.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/json_bounds.h"

using ojson = nlohmann::ordered_json;

namespace {

// Wraps inner in the given number of opening and closing brackets, so nested(2, "1") gives "[[1]]"
// and the result is 2 × levels plus the inner length.
std::string nested(int levels, const std::string& inner = "") {
    return std::string(static_cast<size_t>(levels), '[') + inner + std::string(static_cast<size_t>(levels), ']');
}

}  // namespace

TEST(JsonBounds, DepthScanCountsBracketsOutsideStringsOnly) {
    // Each case expects the byte offset of the first bracket that goes past max, or npos if none
    // does; in {"a":{"b":[1]}} with max 2, the "[" at offset 10 is the first at depth 3.
    constexpr size_t npos = std::string_view::npos;
    const struct {
        std::string text;
        int max;
        size_t at;
    } cases[] = {
        {"[[1]]", 2, npos},
        {"[[1]]", 1, 1},
        {R"({"a":{"b":[1]}})", 2, 10},
        {R"({"a":"[[[[[[{{{{"})", 1, npos},             // brackets inside a string
        {R"(["\"[[[[", "x\\"])", 1, npos},               // escaped quote and backslash
        {R"(["\\", [[1]]])", 2, 8},                       // an escaped backslash ends the string
        {"[]]]]][[[", 2, npos},                           // unbalanced: the parser's to refuse
        {"", 0, npos},
        {"\"unterminated [[[[", 0, npos},
    };
    for (const auto& c : cases) EXPECT_EQ(json_bounds::too_deep_at(c.text, c.max), c.at) << c.text;
}

TEST(JsonBounds, ParseRefusesMoreThanSixtyFourLevelsAsNoJson) {
    // 64 levels around "1" dump to 64 + 1 + 64 = 129 characters, so the limit itself still parses.
    EXPECT_EQ(json_bounds::parse<ojson>(nested(64, "1")).dump().size(), 129u);
    try {
        json_bounds::parse<ojson>(nested(65, "1"));
        FAIL() << "65 levels parsed";
    } catch (const ojson::parse_error& e) {
        EXPECT_NE(std::string(e.what()).find("JSON이 64단계보다 깊게 중첩되어 있습니다"), std::string::npos) << e.what();
    }
    // the reply of the report: 100,000 nested arrays, 200 KB
    const std::string bomb = nested(100000);
    // The plain and the ordered json types go through the same check, and parse_or_discarded
    // returns a discarded value instead of throwing, both for depth and for malformed text.
    EXPECT_THROW(json_bounds::parse<nlohmann::json>(bomb), nlohmann::json::parse_error);
    EXPECT_TRUE(json_bounds::parse_or_discarded<ojson>(bomb).is_discarded());
    EXPECT_TRUE(json_bounds::parse_or_discarded<nlohmann::json>(R"({"a": [1, 2})").is_discarded());
    EXPECT_EQ(json_bounds::parse_or_discarded<ojson>(R"({"a": "[[[["})")["a"], "[[[[");
    // what is no JSON keeps the library's own error
    EXPECT_THROW(json_bounds::parse<ojson>("{\"a\": 1e999}"), ojson::out_of_range);
    EXPECT_THROW(json_bounds::parse<ojson>("nope"), ojson::parse_error);
}

TEST(JsonBounds, ExcerptIsDumpWhenShortAndBoundedOtherwise) {
    for (const char* text : {R"({"a":[1,2.5,true,null],"b":"가\n\"q\""})", "42", "null", R"("x")", "[]", "{}"}) {
        const ojson v = ojson::parse(text);
        EXPECT_EQ(json_bounds::excerpt(v), v.dump()) << text;
    }
    // a long text is cut on a whole character and marked
    const ojson korean = std::string(3000, 'a') + "가나다";
    // With a limit of 300, the dump's opening quote and 299 'a's fill exactly 300 bytes, so no
    // byte of the first three-byte Hangul character is kept.
    std::string e = json_bounds::excerpt(ojson(std::string(299, 'a') + "가나다"), 300);
    EXPECT_EQ(e, "\"" + std::string(299, 'a') + "…");
    e = json_bounds::excerpt(korean);
    // The ellipsis is three bytes in UTF-8, hence kExcerptBytes + 3 as the bound and the last
    // three bytes compared.
    EXPECT_LE(e.size(), json_bounds::kExcerptBytes + 3);
    EXPECT_EQ(e.substr(e.size() - 3), "…");

    // a value built deeper than any parse allows: no recursion past a few levels
    ojson deep = ojson::array();
    // Each round wraps the previous array in a new one, building 100,000 levels without any parse;
    // excerpt shows nine levels on each side of the ellipsis.
    for (int i = 0; i < 100000; ++i) deep = ojson::array({std::move(deep)});
    e = json_bounds::excerpt(deep);
    EXPECT_EQ(e, "[[[[[[[[[…]]]]]]]]]");
    ojson wide = ojson::array();
    for (int i = 0; i < 100000; ++i) wide.push_back({{"k", i}});
    // The first 40 bytes end exactly after the fifth element: one bracket, five 7-byte {"k":n}
    // objects and four commas.
    e = json_bounds::excerpt(wide, 40);
    EXPECT_EQ(e, R"([{"k":0},{"k":1},{"k":2},{"k":3},{"k":4}…)");

    EXPECT_EQ(json_bounds::cut("short"), "short");
    // "ab가" is 5 bytes, and a limit of 4 would split the three-byte character, so only "ab" is
    // kept before the ellipsis.
    EXPECT_EQ(json_bounds::cut("ab가", 4), "ab…");
    EXPECT_EQ(json_bounds::cut(std::string(1000, 'x'), 10), std::string(10, 'x') + "…");
}
