/*
 * Reads and writes the review window's font size and window size through JsonStore, each file
 * holding one small object written whole. Reading turns an absent key or an unusable value into
 * the default, and then also replaces a size below 1 with the default. A failed write is logged
 * with the store's error text and returned as false.
 */
#include "review/review_files.h"

#include "core/app_state.h"
#include "platform/json_store.h"
#include "platform/numbers.h"

namespace review {

namespace {
// A number that is no int (1e300, 2^40) counts as absent.
int int_or(const ojson& obj, const char* key, int def) {
    if (!obj.is_object() || !obj.contains(key)) return def;
    const ojson& v = obj[key];
    // Unsigned values are tried before signed ones, so a large unsigned value such as 2^40 fails
    // the narrowing and gives `def`.
    if (v.is_number_unsigned()) return numbers::narrowed<int>(v.get<unsigned long long>()).value_or(def);
    if (v.is_number_integer()) return numbers::narrowed<int>(v.get<long long>()).value_or(def);
    // A fractional value is truncated when it fits, so 14.7 becomes 14.
    if (v.is_number()) return numbers::truncated<int>(v.get<double>()).value_or(def);
    return def;
}
}  // namespace

QString font_size_file() { return state::app_file(QStringLiteral("font_size.json")); }
QString window_size_file() { return state::app_file(QStringLiteral("window_size.json")); }

int load_font_size() {
    const int size = int_or(JsonStore(font_size_file()).read(), "font_size", kDefaultFontSize);
    // A stored 0 or -3 fits in an int but still gives 12.
    return size >= 1 ? size : kDefaultFontSize;
}

bool save_font_size(int size) {
    QString error;
    const bool ok = JsonStore(font_size_file()).write(ojson{{"font_size", size}}, {}, &error);
    if (!ok) state::app_logger().error(QStringLiteral("font_size.json 저장 실패: ") + error);
    return ok;
}

WindowSize load_window_size() {
    const ojson obj = JsonStore(window_size_file()).read();
    WindowSize s;
    s.width = int_or(obj, "width", kDefaultWidth);
    s.height = int_or(obj, "height", kDefaultHeight);
    // Each side is checked on its own, so {"width": 0, "height": 900} gives 1250 by 900.
    if (s.width <= 0) s.width = kDefaultWidth;
    if (s.height <= 0) s.height = kDefaultHeight;
    return s;
}

bool save_window_size(int width, int height) {
    QString error;
    const bool ok = JsonStore(window_size_file()).write(ojson{{"width", width}, {"height", height}}, {}, &error);
    if (!ok) state::app_logger().error(QStringLiteral("window_size.json 저장 실패: ") + error);
    return ok;
}

}  // namespace review
