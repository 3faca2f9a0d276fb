#include "platform/json_bounds.h"

#include <cstring>

namespace json_bounds {

std::size_t too_deep_at(std::string_view text, int max_depth) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    int depth = 0;
    for (const char* p = begin; p < end; ++p) {
        switch (*p) {
            case '"': {
                // a string: brackets inside it are text. It ends at the next quote that no
                // odd run of backslashes escapes (memchr finds the quotes fast).
                const char* q = p + 1;
                for (;;) {
                    q = static_cast<const char*>(std::memchr(q, '"', static_cast<std::size_t>(end - q)));
                    if (!q) return std::string_view::npos;  // unterminated: the parser's to refuse
                    const char* run = q;
                    while (run > p + 1 && run[-1] == '\\') --run;
                    if ((q - run) % 2 == 0) break;
                    ++q;
                }
                p = q;
                break;
            }
            case '[':
            case '{':
                if (++depth > max_depth) return static_cast<std::size_t>(p - begin);
                break;
            case ']':
            case '}':
                --depth;  // an unbalanced text is the parser's to refuse
                break;
            default:
                break;
        }
    }
    return std::string_view::npos;
}

template <class Json>
Json parse(std::string_view text) {
    const std::size_t at = too_deep_at(text);
    if (at != std::string_view::npos)
        throw Json::parse_error::create(
            101, at + 1, "JSON이 " + std::to_string(kMaxDepth) + "단계보다 깊게 중첩되어 있습니다", nullptr);
    return Json::parse(text);
}

template <class Json>
Json parse_or_discarded(std::string_view text) {
    if (too_deep_at(text) != std::string_view::npos) return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

template nlohmann::json parse<nlohmann::json>(std::string_view);
template nlohmann::ordered_json parse<nlohmann::ordered_json>(std::string_view);
template nlohmann::json parse_or_discarded<nlohmann::json>(std::string_view);
template nlohmann::ordered_json parse_or_discarded<nlohmann::ordered_json>(std::string_view);

namespace {

// The longest head of `s` of at most `room` bytes that ends on a whole UTF-8 character.
std::size_t whole_characters(std::string_view s, std::size_t room) {
    if (s.size() <= room) return s.size();
    std::size_t k = room;
    while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    return k;
}

// Containers deeper than this show as "[…]" / "{…}": the writer's recursion stays shallow
// whatever the value.
constexpr int kShownDepth = 8;
constexpr std::string_view kCut = "…";

template <class Json>
class ExcerptWriter {
public:
    explicit ExcerptWriter(std::size_t max) : max_(max) {}

    std::string take(const Json& v) {
        value(v, 0);
        if (cut_) out_ += kCut;
        return std::move(out_);
    }

private:
    // Appends what fits; false once the budget is spent (the text was cut).
    bool put(std::string_view s) {
        if (out_.size() + s.size() <= max_) {
            out_ += s;
            return true;
        }
        out_.append(s.substr(0, whole_characters(s, max_ - out_.size())));
        cut_ = true;
        return false;
    }

    bool string_text(const std::string& s) {
        // only the head that can show is escaped; escaping never shortens it
        const std::size_t room = max_ - out_.size() + 1;
        if (s.size() <= room) return put(Json(s).dump(-1, ' ', false, Json::error_handler_t::replace));
        std::string shown =
            Json(s.substr(0, whole_characters(s, room))).dump(-1, ' ', false, Json::error_handler_t::replace);
        shown.pop_back();  // the closing quote of a text that goes on
        put(shown);
        cut_ = true;
        return false;
    }

    bool value(const Json& v, int depth) {
        if (v.is_array()) {
            if (depth >= kShownDepth && !v.empty()) return put("[…]");
            if (!put("[")) return false;
            bool first = true;
            for (const Json& e : v) {
                if (!first && !put(",")) return false;
                first = false;
                if (!value(e, depth + 1)) return false;
            }
            return put("]");
        }
        if (v.is_object()) {
            if (depth >= kShownDepth && !v.empty()) return put("{…}");
            if (!put("{")) return false;
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first && !put(",")) return false;
                first = false;
                if (!string_text(it.key()) || !put(":") || !value(it.value(), depth + 1)) return false;
            }
            return put("}");
        }
        if (v.is_string()) return string_text(v.template get_ref<const typename Json::string_t&>());
        if (v.is_binary()) return put("<binary>");
        return put(v.dump(-1, ' ', false, Json::error_handler_t::replace));  // a number, true, false, null
    }

    std::size_t max_;
    std::string out_;
    bool cut_ = false;
};

}  // namespace

std::string excerpt(const nlohmann::ordered_json& value, std::size_t max_bytes) {
    return ExcerptWriter<nlohmann::ordered_json>(max_bytes).take(value);
}

std::string excerpt(const nlohmann::json& value, std::size_t max_bytes) {
    return ExcerptWriter<nlohmann::json>(max_bytes).take(value);
}

std::string cut(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    std::string out(text.substr(0, whole_characters(text, max_bytes)));
    out += kCut;
    return out;
}

}  // namespace json_bounds
