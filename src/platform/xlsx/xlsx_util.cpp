/*
 * Implements the shared helpers of the .xlsx layer: mapping package errors, reading and writing
 * cell references within the sheet limits, moving OOXML text between UTF-8 and QString with its
 * _xHHHH_ escapes, printing stored numbers as Python prints floats, classifying number formats,
 * and turning Excel serials and ISO values into date text. The text helpers chain together:
 * string_item_utf8 gathers the raw runs, text_from_utf8 converts them while keeping byte-order
 * marks, and unescape_ooxml runs only when "_x" occurs. decode_string_item and is_plain_cell_text
 * each try a cheap path first (a hand scan of the common <si><t> shape, a table-driven state
 * machine) and fall back to a full parse or an exact byte scan. The regular expressions are built
 * once, in function statics allocated with new.
 */
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/xlsx/xlsx_internal.h"

namespace xlsx {

// The message reaches std::runtime_error as UTF-8 through toStdString; the kind is kept apart for
// callers to switch on.
Error::Error(ErrorKind kind, const QString& message) : std::runtime_error(message.toStdString()), kind_(kind) {}

// Bijective base 26 with no zero digit, least significant letter first and prepended: 28 gives rem
// 1 ('B'), then (27)/26 = 1 gives 'A', so "AB". Zero or a negative column gives an empty string.
QString column_letter(int column) {
    QString out;
    while (column > 0) {
        int rem = (column - 1) % 26;
        out.prepend(QChar('A' + rem));
        column = (column - 1) / 26;
    }
    return out;
}

namespace detail {

// Only the package layer's ooxml::Error is translated; any other exception passes through
// unchanged.
void parse_part(pugi::xml_document& doc, std::string_view data, const std::string& part_name) {
    try {
        ooxml::parse_xml(doc, data, part_name);
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
}

// Each package kind maps to the kind of the same name, except MissingMainPart, which becomes
// NotWorkbook. WriteFailed, and any value outside the switch, falls through to WriteFailed after
// it.
Error from_package_error(const ooxml::Error& e) {
    switch (e.kind()) {
        case ooxml::ErrorKind::FileMissing: return Error(ErrorKind::FileMissing, e.message());
        case ooxml::ErrorKind::PermissionDenied: return Error(ErrorKind::PermissionDenied, e.message());
        case ooxml::ErrorKind::NotZip: return Error(ErrorKind::NotZip, e.message());
        case ooxml::ErrorKind::MissingMainPart: return Error(ErrorKind::NotWorkbook, e.message());
        case ooxml::ErrorKind::BadPart: return Error(ErrorKind::BadPart, e.message());
        case ooxml::ErrorKind::ChangedOnDisk: return Error(ErrorKind::ChangedOnDisk, e.message());
        case ooxml::ErrorKind::Exists: return Error(ErrorKind::Exists, e.message());
        case ooxml::ErrorKind::WriteFailed: break;
    }
    return Error(ErrorKind::WriteFailed, e.message());
}

// Any number of '$' may precede the letters and the digits, and letters may be either case, so
// "$b$12" gives row 12, column 2. It fails on no letters, no digits, row 0 or trailing text ("A0",
// "12", "A1x").
bool parse_ref(const char* ref, int& row, int& column) {
    if (!ref) return false;
    const char* p = ref;
    int col = 0;
    while (*p == '$') ++p;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        // Clearing bit 0x20 upper-cases an ASCII letter ('b' 0x62 becomes 'B' 0x42), so 'b' adds
        // 2.
        col = col * 26 + ((*p & ~0x20) - 'A' + 1);
        // The check runs after each letter, so the sum cannot overflow: "XFE" gives 24, then 630,
        // then 16385, which is past 16384 and fails.
        if (col > kMaxColumns) return false;
        ++p;
    }
    while (*p == '$') ++p;
    int r = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > kMaxRows) return false;
        ++p;
    }
    if (col == 0 || p == digits || *p != '\0' || r == 0) return false;
    row = r;
    column = col;
    return true;
}

// Has the same shape rules as parse_ref but keeps scanning past the limits. It returns false for
// anything not shaped like a reference, and for one within the limits, "A0" included.
bool ref_beyond_limits(const char* ref) {
    const char* p = ref;
    while (*p == '$') ++p;
    const char* letters = p;
    long long col = 0;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        // Accumulation stops once the limit is passed, so the long long stays small whatever the
        // number of letters or digits.
        if (col <= kMaxColumns) col = col * 26 + ((*p & ~0x20) - 'A' + 1);
        ++p;
    }
    if (p == letters) return false;
    while (*p == '$') ++p;
    const char* digits = p;
    long long row = 0;
    while (*p >= '0' && *p <= '9') {
        if (row <= kMaxRows) row = row * 10 + (*p - '0');
        ++p;
    }
    if (p == digits || *p != '\0') return false;
    return col > kMaxColumns || row > kMaxRows;
}

// Only ASCII letters and digits are written, so Latin-1 conversion is exact.
QString cell_ref(int row, int column) {
    char buf[32];
    const size_t n = cell_ref_chars(row, column, buf);
    return QString::fromLatin1(buf, static_cast<qsizetype>(n));
}

// Letters are produced least significant first into `letters` (at most 8), then copied out
// reversed; the row follows in decimal. For (12, 2) this writes "B12" and returns 3. A column of
// zero or less writes no letters.
size_t cell_ref_chars(int row, int column, char* out) {
    char letters[8];
    size_t n = 0;
    for (; column > 0 && n < sizeof letters; column = (column - 1) / 26) letters[n++] = static_cast<char>('A' + (column - 1) % 26);
    size_t len = 0;
    while (n > 0) out[len++] = letters[--n];
    // Stopping at out + 31 keeps the last of the 32 bytes free for the terminating zero.
    const auto r = std::to_chars(out + len, out + 31, row);
    len = static_cast<size_t>(r.ptr - out);
    out[len] = '\0';
    return len;
}

// Each UTF-8 byte-order mark at the start becomes its own U+FEFF, so "\xEF\xBB\xBFa" reads as two
// characters, not one.
QString text_from_utf8(std::string_view utf8) {
    QString marks;
    while (utf8.starts_with("\xEF\xBB\xBF")) {
        marks += QChar(0xFEFF);
        utf8.remove_prefix(3);
    }
    const QString rest = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // The concatenation is skipped in the usual case, when there were no marks.
    return marks.isEmpty() ? rest : marks + rest;
}

// Each _xHHHH_ (hex in either case) becomes one UTF-16 unit, so "a_x0041_b" gives "aAb"; an
// escaped surrogate pair is rejoined into one character. Text that does not match, such as
// "_x12_", is copied unchanged.
QString unescape_ooxml(const QString& s) {
    // Without "_x" no escape can match, so the input is returned without a regular-expression
    // scan.
    if (!s.contains(QLatin1String("_x"))) return s;
    static const auto& re = *new QRegularExpression(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(s);
    while (it.hasNext()) {
        auto m = it.next();
        out += QStringView(s).mid(last, m.capturedStart() - last);
        out += QChar(static_cast<char16_t>(m.captured(1).toUInt(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(s).mid(last);
    return out;
}

namespace {

bool is_hex_digit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// Whether the character at i cannot stand in XML as itself.
bool needs_escape_at(const QString& s, qsizetype i) {
    // Control characters other than tab, line feed and carriage return, U+FFFE, U+FFFF, a high
    // surrogate not followed by a low one, and a low surrogate not preceded by a high one.
    const char16_t u = s[i].unicode();
    if (u < 0x20) return u != 0x09 && u != 0x0A && u != 0x0D;
    if (u == 0xFFFE || u == 0xFFFF) return true;
    if (QChar::isHighSurrogate(u)) return !(i + 1 < s.size() && s[i + 1].isLowSurrogate());
    if (QChar::isLowSurrogate(u)) return !(i > 0 && s[i - 1].isHighSurrogate());
    return false;
}

// Whether the underscore at i would read as the start of an escape once written: "_x",
// four hex digits, then an underscore as written (one of the text's own, or the first of
// the escape written for the next character).
bool underscore_reads_as_escape(const QString& s, qsizetype i) {
    // Seven units "_xHHHH" plus one more at i + 6 are needed; a text that ends first cannot close
    // an escape.
    if (i + 6 >= s.size() || s[i + 1] != u'x') return false;
    for (qsizetype k = 2; k <= 5; ++k)
        if (!is_hex_digit(s[i + k])) return false;
    // If the character at i + 6 is itself escaped, its escape begins with '_', which would close
    // this one.
    return s[i + 6] == u'_' || needs_escape_at(s, i + 6);
}

bool escaped_at(const QString& s, qsizetype i) {
    return needs_escape_at(s, i) || (s[i] == u'_' && underscore_reads_as_escape(s, i));
}

}  // namespace

// The output reads back through unescape_ooxml as the same text. For example "a\x01b" becomes
// "a_x0001_b", and a literal "_x0041_" becomes "_x005F_x0041_", which decodes as "_" followed by
// "x0041_". Each flagged UTF-16 unit is written as four uppercase hex digits.
QByteArray escape_ooxml(const QString& text) {
    // most texts hold none of the few characters that may need it
    auto may_need = [](char16_t u) { return u < 0x20 || u == u'_' || (u >= 0xD800 && u < 0xE000) || u >= 0xFFFE; };
    const QChar* units = text.constData();
    qsizetype first = 0;
    while (first < text.size() && !(may_need(units[first].unicode()) && escaped_at(text, first))) ++first;
    // When nothing needs escaping, the text converts in one step with no copy.
    if (first == text.size()) return text.toUtf8();
    QString out = text.left(first);
    out.reserve(text.size() + 14);
    for (qsizetype i = first; i < text.size(); ++i) {
        // Decisions look at the original text, not the output, so the escape written for one
        // character does not affect how its neighbours are judged.
        if (escaped_at(text, i)) {
            char code[8];
            std::snprintf(code, sizeof code, "_x%04X_", static_cast<unsigned>(text[i].unicode()));
            out += QLatin1String(code);
        } else {
            out += text[i];
        }
    }
    return out.toUtf8();
}

// Names are compared by local name, so prefixed elements match. Only direct <t> children and the
// first <t> of each <r> are taken; any other element, the phonetic runs among them, is skipped.
// Escapes stay as written.
std::string string_item_utf8(pugi::xml_node item) {
    std::string acc;
    for (pugi::xml_node n = item.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        auto ln = local_name(n.name());
        if (ln == "t") {
            append_element_text(n, acc);
        } else if (ln == "r") {
            if (pugi::xml_node t = child(n, "t")) append_element_text(t, acc);
        }
    }
    return acc;
}

QString string_item_text(pugi::xml_node item) {
    const std::string acc = string_item_utf8(item);
    QString text = text_from_utf8(acc);
    // The raw bytes are checked for "_x", which is equivalent to checking the converted text,
    // since adding U+FEFF marks cannot create "_x".
    return acc.find("_x") == std::string::npos ? text : unescape_ooxml(text);
}

// to_chars in scientific form gives the shortest digits that round-trip, and these are then laid
// out as Python does. "1.8e+01" has digits "18" and exponent 1, giving "18.0"; "1.85e+01" gives
// "18.5"; 0.0001 (exponent -4) gives "0.0001"; 1e-05 and 1e+16 stay in exponent form.
QString python_float_text(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci: [-]d[.ddd]e[+-]XX
    bool neg = sci[0] == '-';
    if (neg) sci.erase(0, 1);
    auto epos = sci.find('e');
    std::string mant = sci.substr(0, epos);
    int exp = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    std::string out;
    if (exp >= -5 + 1 && exp < 16) {  // Python: -4 <= exp < 16 gives positional notation
        if (exp >= 0) {
            // When there are no more digits than the integer part needs, zeros pad it and ".0" is
            // added: 1e3 has digits "1" and exponent 3, giving "1000.0".
            if (static_cast<int>(digits.size()) <= exp + 1) {
                out = digits + std::string(static_cast<size_t>(exp + 1) - digits.size(), '0') + ".0";
            } else {
                out = digits.substr(0, static_cast<size_t>(exp + 1)) + "." + digits.substr(static_cast<size_t>(exp + 1));
            }
        } else {
            // Negative exponents down to -4 put exp + 1 zeros' worth of leading zeros after "0.":
            // exponent -2 with digits "15" gives "0.015".
            out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char eb[16];
        // The exponent is padded to at least two digits with an explicit sign, as in Python:
        // "e-05", "e+16", "e+100".
        std::snprintf(eb, sizeof eb, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += eb;
    }
    if (neg) out.insert(0, 1, '-');
    return QString::fromStdString(out);
}

// ASCII whitespace around the value and one leading '+' are dropped. Text without '.', 'e' or 'E'
// is read as a 64-bit integer and printed plainly (" 18 " gives "18"); anything else goes through
// a double and python_float_text ("18.50" gives "18.5", "1E3" gives "1000.0"). On failure it
// returns empty with *ok false and *value untouched.
QString number_text(const char* raw, bool* ok, double* value) {
    std::string_view s(raw);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    *ok = false;
    if (s.empty()) return {};
    bool is_float = s.find_first_of(".eE") != std::string_view::npos;
    if (!is_float) {
        long long v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
            *ok = true;
            *value = static_cast<double>(v);
            return QString::number(v);
        }
        // too long for 64 bits: keep the digits as written
        bool digits = !s.empty();
        for (size_t i = (s.front() == '-') ? 1 : 0; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9') digits = false;
        if (!digits) return {};
        *ok = true;
        *value = std::strtod(std::string(s).c_str(), nullptr);
        return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
    }
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return {};
    *ok = true;
    *value = v;
    return python_float_text(v);
}

// Accepts the East Asian ids even though builtin_date_format_code has no code for them.
bool is_builtin_date_format(int id) {
    // 14-22 and 45-47 everywhere; 27-36 and 50-58 are the East Asian date formats.
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

namespace {
// A format's first section without what says nothing about dates: quoted literals, escaped
// characters, fill/padding characters, and bracketed groups other than elapsed time ([h],
// [mm], [ss]).
QString date_format_part(const QString& code) {
    // Only the first section (the one for positive numbers) is kept. Removing "[Red]", "[$-409]",
    // quoted text, "\x", "_x" and "*x" leaves only letters that carry format meaning, so "\"days\"
    // 0" keeps no date letter.
    QString fmt = code.section(u';', 0, 0);
    static const auto& strip = *new QRegularExpression(
        QStringLiteral(R"("[^"]*"|\\.|_.|\*.|\[(?![hH][hH]?\]|[mM][mM]?\]|[sS][sS]?\])[^\]]*\])"));
    fmt.remove(strip);
    return fmt;
}
}  // namespace

// An empty code is never a date. Otherwise any d, m, h, y or s left after stripping counts:
// "mm-dd-yy" is a date, "0.00" is not, and neither is "\"h\"0" once its quote is removed.
bool is_date_format_code(const QString& code) {
    if (code.isEmpty()) return false;
    static const auto& date_chars = *new QRegularExpression(QStringLiteral("[dmhysDMHYS]"));
    return date_format_part(code).contains(date_chars);
}

// Ids 27-36 and 50-58 return empty here although is_builtin_date_format accepts them.
QString builtin_date_format_code(int id) {
    switch (id) {
        case 14: return QStringLiteral("mm-dd-yy");
        case 15: return QStringLiteral("d-mmm-yy");
        case 16: return QStringLiteral("d-mmm");
        case 17: return QStringLiteral("mmm-yy");
        case 18: return QStringLiteral("h:mm AM/PM");
        case 19: return QStringLiteral("h:mm:ss AM/PM");
        case 20: return QStringLiteral("h:mm");
        case 21: return QStringLiteral("h:mm:ss");
        case 22: return QStringLiteral("m/d/yy h:mm");
        case 45: return QStringLiteral("mm:ss");
        case 46: return QStringLiteral("[h]:mm:ss");
        case 47: return QStringLiteral("mmss.0");
        default: return {};
    }
}

bool shows_date(const NumberFormat& format) {
    // A custom code, when present, decides; the built-in id is consulted only for formats without
    // one.
    return format.code.isEmpty() ? is_builtin_date_format(format.id) : is_date_format_code(format.code);
}

// An elapsed bracket anywhere makes the format a duration. Otherwise the letters y, d, e, g, b, h,
// m and s are gathered into runs, with other characters skipped. "h:mm" gives h, m, which is a
// time of day; "mm-dd-yy" gives m, d, y, a date; "mmss.0" gives m, s, a time of day. A format with
// no runs is treated as a date.
DateKind date_format_kind(const QString& code) {
    QString fmt = date_format_part(code);
    static const auto& elapsed = *new QRegularExpression(QStringLiteral(R"(\[([hH][hH]?|[mM][mM]?|[sS][sS]?)\])"));
    if (fmt.contains(elapsed)) return DateKind::Duration;
    static const auto& am_pm =
        *new QRegularExpression(QStringLiteral("AM/PM|A/P"), QRegularExpression::CaseInsensitiveOption);
    // AM/PM is removed first; otherwise its 'M' would count as a month run.
    fmt.remove(am_pm);
    // the runs of date and time letters in order ("yyyy-mm-dd": y, m, d)
    std::vector<std::pair<char16_t, int>> runs;
    for (const QChar ch : fmt) {
        const char16_t c = ch.toLower().unicode();
        if (!QStringView(u"ydegbhms").contains(QChar(c))) continue;
        if (!runs.empty() && runs.back().first == c)
            ++runs.back().second;
        else
            runs.emplace_back(c, 1);
    }
    bool time = false;
    for (size_t i = 0; i < runs.size(); ++i) {
        const char16_t c = runs[i].first;
        // An 'm' run reads as minutes only when it is one or two letters long and lies next to an
        // hour run before it or a seconds run after it; "mmm" is always a month name.
        const bool minutes = c == u'm' && runs[i].second <= 2 &&
                             ((i > 0 && runs[i - 1].first == u'h') || (i + 1 < runs.size() && runs[i + 1].first == u's'));
        if (c == u'h' || c == u's' || minutes)
            time = true;
        else
            return DateKind::DateTime;  // a year, day, era or month
    }
    return time ? DateKind::TimeOfDay : DateKind::DateTime;
}

namespace {
// Values of 100 or more print in full ("123"), as duration hours need.
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar('0')); }
// Hours are not wrapped at 24. A millisecond part prints as six microsecond digits: 5400500 ms
// gives "01:30:00.500000".
QString time_text(qint64 ms_of_day) {
    int h = static_cast<int>(ms_of_day / 3600000);
    int m = static_cast<int>(ms_of_day / 60000 % 60);
    int s = static_cast<int>(ms_of_day / 1000 % 60);
    int ms = static_cast<int>(ms_of_day % 1000);
    QString t = two(h) + u':' + two(m) + u':' + two(s);
    if (ms) t += QStringLiteral(".%1").arg(ms * 1000, 6, 10, QChar('0'));
    return t;
}
}  // namespace

// Counted from 1899-12-30, -693593 is 0001-01-01 and 2958465 is 9999-12-31. The same bounds apply
// when date1904 is set.
bool serial_is_date(double serial) { return std::isfinite(serial) && serial >= -693593.0 && serial < 2958466.0; }

QString serial_date_text(double serial, bool date1904, DateKind kind) {
    // Excel's dates run from 1900 (1904) to 9999-12-31 (serial 2958465); anything else,
    // infinities and NaN included, reads as the number it is.
    if (!serial_is_date(serial)) return python_float_text(serial);
    if (kind == DateKind::Duration) {
        // The duration uses the absolute value rounded to milliseconds: 1.5 gives 129600000 ms, so
        // 36 hours. time_text of the remainder starts with "00", and mid(2) drops that to leave
        // ":MM:SS". The minus sign is added only when the rounded value is not zero, so a tiny
        // negative value prints "00:00:00".
        const qint64 ms = std::llround(std::fabs(serial) * 86400.0 * 1000.0);
        const QString hours = two(static_cast<int>(ms / 3600000));
        return (serial < 0 && ms ? QStringLiteral("-") : QString()) + hours + time_text(ms % 3600000).mid(2);
    }
    double day = std::floor(serial);
    double fraction = serial - day;
    qint64 ms = std::llround(fraction * 86400.0 * 1000.0);
    // A fraction that rounds to a full day moves to midnight of the next day, so 0.9999999999
    // never prints as "24:00:00".
    if (ms >= 86400000) {
        day += 1;
        ms -= 86400000;
    }
    if (kind == DateKind::TimeOfDay) return time_text(ms);
    // In the 1900 system a value in [0, 1) shows its time alone. One that rounded up to day 1
    // fails day == 0 and prints as a date.
    if (!date1904 && serial >= 0 && serial < 1 && day == 0) return time_text(ms);
    QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Excel counts a 1900-02-29 that did not exist as serial 60, so serials before it are shifted
    // one day forward: serial 1 gives 1899-12-30 + 2 = 1900-01-01. Serials 59 and 60 both read as
    // 1900-02-28, and serials from 61 on need no shift.
    if (!date1904 && serial > 0 && serial < 60) day += 1;  // Excel's 1900 leap-year day
    QDate d = epoch.addDays(static_cast<qint64>(day));
    if (!d.isValid()) return python_float_text(serial);
    return d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time_text(ms);
}

// Tries a full date-time, then a date alone (shown at midnight), then a time alone (shown without
// a date). Text that is none of these comes back unchanged.
QString iso_date_text(const QString& iso) {
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (dt.isValid()) {
        QTime t = dt.time();
        qint64 ms = t.msecsSinceStartOfDay();
        return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time_text(ms);
    }
    QDate d = QDate::fromString(iso, Qt::ISODate);
    if (d.isValid()) return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    QTime t = QTime::fromString(iso, Qt::ISODateWithMs);
    if (t.isValid()) return time_text(t.msecsSinceStartOfDay());
    return iso;
}

// Follows the same order as iso_date_text. A time alone becomes a fraction of a day with no whole
// days.
bool iso_date_serial(const QString& iso, bool date1904, double* serial) {
    QDate date;
    qint64 ms = 0;
    if (const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs); dt.isValid()) {
        date = dt.date();
        ms = dt.time().msecsSinceStartOfDay();
    } else if (const QDate d = QDate::fromString(iso, Qt::ISODate); d.isValid()) {
        date = d;
    } else if (const QTime t = QTime::fromString(iso, Qt::ISODateWithMs); t.isValid()) {
        *serial = t.msecsSinceStartOfDay() / 86400000.0;
        return true;
    } else {
        return false;
    }
    qint64 days = (date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).daysTo(date);
    // This inverts the shift in serial_date_text: 1900-01-01 is 2 days after the epoch and becomes
    // serial 1, while 1900-03-01 stays at 61.
    if (!date1904 && days > 0 && days < 61) days -= 1;  // Excel's 1900 leap-year day comes after
    *serial = static_cast<double>(days) + ms / 86400000.0;
    return true;
}

// Scans from just after the '<'. A '>' inside a quoted attribute value, or inside brackets outside
// quotes, does not end the tag, so `<t a=">">` ends after its second '>'.
const char* tag_close(const char* p, const char* end) {
    char quote = 0;
    int subset = 0;  // a document type's internal subset, in brackets (no tag holds one)
    for (const char* q = p + 1; q < end; ++q) {
        if (quote) {
            if (*q == quote) quote = 0;
        } else if (*q == '"' || *q == '\'') {
            quote = *q;
        } else if (*q == '[') {
            ++subset;
        } else if (*q == ']') {
            --subset;
        } else if (*q == '>' && subset <= 0) {
            return q + 1;
        }
    }
    return nullptr;
}

namespace {

// Where the start tag beginning at `at` ends (after its '>'); npos when it does not end in
// `xml`.
size_t tag_end(std::string_view xml, size_t at) {
    // Converts tag_close's pointer result to an offset into the same view.
    const char* begin = xml.data();
    const char* close = tag_close(begin + at, begin + xml.size());
    return close ? static_cast<size_t>(close - begin) : std::string_view::npos;
}

// The text of an item of the common shape <si><t>text</t></si> (any prefix, attributes
// allowed) as written, its references and escapes not decoded; empty for an empty item
// <si/>; none for any other shape.
std::optional<std::string_view> common_item_text(std::string_view xml) {
    // the start tag at `at` of that local name: its qualified name and where it ends
    auto start_tag = [&](size_t at, std::string_view local, std::string_view& qname) -> size_t {
        // The qualified name lies between '<' and the tag's end, cut at the first whitespace or
        // '/', so "<x:si a='1'>" gives "x:si" and "<si/>" gives "si". The part after any colon
        // must equal `local`.
        if (at >= xml.size() || xml[at] != '<') return std::string_view::npos;
        const size_t gt = tag_end(xml, at);
        if (gt == std::string_view::npos) return gt;
        qname = xml.substr(at + 1, gt - at - 2);
        qname = qname.substr(0, qname.find_first_of(" \t\r\n/"));
        const size_t colon = qname.find(':');
        if ((colon == std::string_view::npos ? qname : qname.substr(colon + 1)) != local) return std::string_view::npos;
        return gt;
    };
    std::string_view si, t;
    size_t text_begin = start_tag(0, "si", si);
    // A lone "<si/>" filling the whole input is an item with empty text.
    if (text_begin == xml.size() && xml.ends_with("/>")) return std::string_view();
    // A missing <si>, or a self-closed one followed by more input, is not the common shape.
    if (text_begin == std::string_view::npos || xml[text_begin - 2] == '/') return std::nullopt;
    // <t> must follow <si> directly, with no whitespace between. A self-closed <t/> leaves the
    // item to the full parse.
    text_begin = start_tag(text_begin, "t", t);
    if (text_begin == std::string_view::npos || xml[text_begin - 2] == '/') return std::nullopt;
    // The text runs to the next '<'. Any markup inside it makes the closing-tag check below fail.
    const size_t text_end = xml.find('<', text_begin);
    if (text_end == std::string_view::npos) return std::nullopt;
    std::string_view rest = xml.substr(text_end);
    // The closing tags must be "</" plus exactly the qualified names written at the start, <t>
    // first and then <si>, with nothing after them. So "<si><t>a</t></si>" gives "a", while a
    // space before "</si>" falls back.
    for (std::string_view name : {t, si}) {
        if (!rest.starts_with("</") || rest.substr(2, name.size()) != name || rest.substr(2 + name.size(), 1) != ">")
            return std::nullopt;
        rest.remove_prefix(name.size() + 3);
    }
    if (!rest.empty()) return std::nullopt;
    return xml.substr(text_begin, text_end - text_begin);
}

}  // namespace

// The fast path is skipped when the text holds '&' (entity or character references) or '\r' (line
// endings the parser normalises), because those bytes are not the decoded text. pugixml does no
// namespace processing, so undeclared prefixes load. parse_ws_pcdata_single keeps a <t> that holds
// only whitespace.
QString decode_string_item(std::string_view xml, bool* ok) {
    if (ok) *ok = true;
    // the common shape first, without markup or references inside
    if (const std::optional<std::string_view> text = common_item_text(xml);
        text && text->find_first_of("&\r") == std::string_view::npos) {
        QString out = text_from_utf8(*text);
        return text->find("_x") == std::string_view::npos ? out : unescape_ooxml(out);
    }
    pugi::xml_document doc;
    unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata_single;
    if (!doc.load_buffer(xml.data(), xml.size(), flags, pugi::encoding_utf8)) {
        if (ok) *ok = false;
        return {};
    }
    return string_item_text(doc.document_element());
}

bool string_item_parses(std::string_view xml) {
    // An item of the common shape counts as parsing without being decoded. Other shapes are
    // decoded in full just to learn the result.
    if (common_item_text(xml)) return true;
    bool ok = false;
    decode_string_item(xml, &ok);
    return ok;
}

// Flags control characters other than tab, line feed and carriage return, plus U+FFFE and U+FFFF.
// Unlike needs_escape_at, it does not check surrogates.
bool has_illegal_characters(const QString& text) {
    for (QChar c : text) {
        char16_t u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF) return true;
    }
    return false;
}

namespace {

// The scan of is_plain_cell_text as a state machine without branches (a shift-based DFA:
// each state is a bit offset, each byte's entry holds every state's next state in six
// bits), for the common characters: ASCII and up to three bytes. A four-byte character
// ends it in kErr too, and the exact scan below decides.
constexpr unsigned kErr = 0, kAcc = 6, kUnderscore = 12, kCont1 = 18, kCont2 = 24, kE0 = 30, kED = 36, kEF = 42,
                   kEFBF = 48;
// Each state is a multiple of 6, so `(entry >> state) & 63` reads that state's next state. No
// entry sets the kErr slot (bits 0-5), so once in kErr the scan stays there. The nine states use
// 54 of the 64 bits.
constexpr std::array<uint64_t, 256> plain_text_table() {
    std::array<uint64_t, 256> t{};
    auto on = [&](unsigned b, unsigned from, unsigned to) { t[b] |= static_cast<uint64_t>(to) << from; };
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned from : {kAcc, kUnderscore}) {
            // Control bytes leave kAcc and kUnderscore for kErr. So do the lead bytes C0, C1 and
            // F0-FF, which get no entry at all.
            if (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D) continue;
            if (b == 'x' && from == kUnderscore) continue;  // "_x": where an escape could start
            if (b == '_') on(b, from, kUnderscore);
            else if (b < 0x80) on(b, from, kAcc);
            else if (b >= 0xC2 && b <= 0xDF) on(b, from, kCont1);
            else if (b == 0xE0) on(b, from, kE0);
            else if (b == 0xED) on(b, from, kED);
            else if (b == 0xEF) on(b, from, kEF);
            else if (b >= 0xE1 && b <= 0xEE) on(b, from, kCont2);
        }
        // Continuation bytes are accepted only in the states that expect one. kE0, kED, kEF and
        // kEFBF narrow the allowed range so that overlong forms, surrogates and U+FFFE or U+FFFF
        // end in kErr.
        if (b >= 0x80 && b <= 0xBF) {
            on(b, kCont1, kAcc);
            on(b, kCont2, kCont1);
            if (b >= 0xA0) on(b, kE0, kCont1);   // E0 80-9F would be overlong
            if (b <= 0x9F) on(b, kED, kCont1);   // ED A0-BF would be a surrogate
            on(b, kEF, b == 0xBF ? kEFBF : kCont1);
            if (b <= 0xBD) on(b, kEFBF, kAcc);  // U+FFFE and U+FFFF are no cell's
        }
    }
    return t;
}
constexpr std::array<uint64_t, 256> kPlainTextTable = plain_text_table();

// The same rules byte by byte, four-byte characters included.
bool plain_text_exact(std::string_view utf8) {
    // Each lead byte fixes the length of its character. The checks on the second byte reject
    // overlong forms, surrogates and anything past U+10FFFF; EF BF BE/BF reject U+FFFE and U+FFFF.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            if (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D) return false;
            // "_x" is refused because it could start an escape that unescape_ooxml would decode.
            if (b == '_' && p + 1 < end && p[1] == 'x') return false;
            ++p;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (end - p < 2 || !cont(p[1])) return false;
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (end - p < 3 || !cont(p[1]) || !cont(p[2])) return false;
            if (b == 0xE0 && p[1] < 0xA0) return false;                  // overlong
            if (b == 0xED && p[1] > 0x9F) return false;                  // a surrogate
            if (b == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return false;  // U+FFFE, U+FFFF
            p += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (end - p < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return false;
            if (b == 0xF0 && p[1] < 0x90) return false;  // overlong
            if (b == 0xF4 && p[1] > 0x8F) return false;  // past U+10FFFF
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

bool is_plain_cell_text(std::string_view utf8) {
    // A leading byte-order mark is refused because QString::fromUtf8 drops it, so those bytes
    // would not survive the round trip.
    if (utf8.starts_with("\xEF\xBB\xBF")) return false;
    uint64_t state = kAcc;
    // One table lookup, shift and mask per byte, with no branches.
    for (const char c : utf8) state = (kPlainTextTable[static_cast<unsigned char>(c)] >> state) & 63;
    // Ending after a trailing '_' is fine, since no 'x' follows it.
    if (state == kAcc || state == kUnderscore) return true;
    // A kErr result, or a scan ending mid-character, is rechecked exactly. Valid four-byte
    // characters reach kErr in the table, and only this scan accepts them.
    return plain_text_exact(utf8);
}

}  // namespace detail
}  // namespace xlsx
