/*
 * Reads layout values out of JSON and builds LayoutOptions from an object of them. The
 * layout_values readers turn one JSON value into a typed value or none. Strings are trimmed and
 * checked against a regular expression before conversion, and numbers must be finite.
 * layout_options_from_json starts from the struct's defaults and lets FieldReader overwrite a
 * field only with a usable value. Fonts, sizes, colours, line spacings and switches that are
 * present but unusable throw, while the textbook-block, page-break and margin fields keep their
 * defaults.
 */
#include "word_export/layout_options.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace word_export {

namespace {
const QString kDefaultFont = QStringLiteral("나눔고딕");
}  // namespace

FontFamily::FontFamily(QString name) : name_(name.isEmpty() ? kDefaultFont : std::move(name)) {}

std::optional<Color> Color::parse(const QString& text) {
    // The heap object is referenced for the whole process and never destroyed. It allows six hex
    // digits with at most one leading '#'.
    static const auto& hex = *new QRegularExpression(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    const QString t = text.trimmed();
    if (!hex.match(t).hasMatch()) return std::nullopt;
    Color c;
    // Normalises to a leading '#' and upper-case digits, so equal colours compare equal: " 4b76b0
    // " trims to "4b76b0" and gives "#4B76B0".
    c.hex_ = QLatin1Char('#') + (t.startsWith(u'#') ? t.mid(1) : t).toUpper();
    return c;
}

Color::Color(const QString& text) {
    const auto c = parse(text);
    if (!c) throw std::invalid_argument("not a colour #RRGGBB: " + text.toStdString());
    hex_ = c->hex_;
}

namespace layout_values {

QString text(const ojson& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return QString();
    // Booleans become "True"/"False", so positive_whole_number, which reads only this text,
    // refuses a boolean.
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    // integers as digits; reals in their shortest form that reads back, with a fraction (12.0)
    return QString::fromStdString(v.dump());
}

std::optional<double> decimal_text(const QString& text) {
    static const auto& number =
        *new QRegularExpression(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    // A text such as "1e400" matches the pattern but does not convert to a finite value, so the
    // check here refuses it.
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<double> decimal(const ojson& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_string()) return decimal_text(text(v));
    return std::nullopt;
}

std::optional<double> positive_number(const ojson& v) {
    const auto d = decimal(v);
    // Zero and negatives fail here: "-1.5" decodes to -1.5 and yields none.
    return d && *d > 0 ? d : std::nullopt;
}

std::optional<long long> whole_number(const ojson& v) {
    // Every branch first produces a long long; the shared check at the end narrows the result to
    // the int range.
    constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    std::optional<long long> n;
    if (v.is_boolean()) {
        n = v.get<bool>() ? 1 : 0;
    } else if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        // An unsigned value above INT_MAX leaves n empty instead of wrapping in the signed cast.
        if (u <= static_cast<unsigned long long>(hi)) n = static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        n = v.get<long long>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. The clamp keeps the cast
        // defined for huge values, and the int check below then refuses them.
        if (std::isfinite(d)) n = static_cast<long long>(std::clamp(std::trunc(d), -9.0e18, 9.0e18));
    } else if (v.is_string()) {
        static const auto& whole = *new QRegularExpression(QStringLiteral("^[+-]?\\d+$"));
        const QString t = text(v).trimmed();
        bool ok = false;
        const long long parsed = t.toLongLong(&ok);
        // The pattern keeps forms such as "+7" but refuses "3.0". toLongLong's ok flag catches
        // digit strings too long for a long long.
        if (whole.match(t).hasMatch() && ok) n = parsed;
    }
    if (n && (*n < lo || *n > hi)) return std::nullopt;
    return n;
}

std::optional<int> positive_whole_number(const ojson& v) {
    static const auto& digits = *new QRegularExpression(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text(v).trimmed();
    // Works only on the value's text: the number 3 ("3") passes, but 3.0 (text "3.0") and true
    // (text "True") do not.
    if (!digits.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    if (!ok || n <= 0 || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

bool truth(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) {
        const QString t = text(v).toLower();
        // The text is lower-cased but not trimmed, so " yes" with a leading blank is false.
        return t == u"true" || t == u"1" || t == u"yes";
    }
    if (v.is_number()) {
        const double d = v.get<double>();
        // NaN compares unequal to 0, so without this check it would count as true.
        return !std::isnan(d) && d != 0;
    }
    // Containers count by size alone: [0] is true and [] is false.
    if (v.is_array() || v.is_object()) return !v.empty();
    return false;
}

std::optional<Color> color(const ojson& v) { return v.is_string() ? Color::parse(text(v)) : std::nullopt; }

std::optional<FontFamily> font(const ojson& v) {
    // An explicit "" is unusable, which is an error for the required font fields, instead of
    // turning into the default family.
    if (!v.is_string() || v.get<std::string>().empty()) return std::nullopt;
    return FontFamily(text(v));
}

}  // namespace layout_values

namespace {

using namespace layout_values;

// Reads one field: missing or null keeps the fallback already in place; a value `read`
// cannot use keeps it too, or, for a field without fallback, is an error.
class FieldReader {
public:
    explicit FieldReader(const ojson& o) : o_(o) {}

    template <class T, class Read>
    void field(const char* key, T& out, Read read, bool required = false) const {
        auto it = o_.find(key);
        // Missing and null are treated alike: the field keeps the value the struct initialiser
        // gave it.
        if (it == o_.end() || it->is_null()) return;
        if (auto v = read(*it)) {
            out = static_cast<T>(*v);
        } else if (required) {
            throw LayoutValueError(QStringLiteral("편집 옵션 '%1'의 값 '%2'은(는) 사용할 수 없습니다.")
                                       .arg(QString::fromUtf8(key), text(*it)));
        }
    }
    void switch_field(const char* key, bool& out) const {
        // Any whole number counts as a switch, non-zero meaning on. 2 and "-1" switch on, 0.7
        // truncates to 0 and switches off, and "on" throws.
        field(key, out, [](const ojson& v) -> std::optional<bool> {
            if (auto n = whole_number(v)) return *n != 0;
            return std::nullopt;
        }, true);
    }
    void text_field(const char* key, QString& out) const {
        auto it = o_.find(key);
        // Unlike field, a missing or null key clears the text instead of keeping the default. Any
        // other value, numbers included, is kept as its text.
        out = it == o_.end() || it->is_null() ? QString() : text(*it);
    }

private:
    const ojson& o_;
};

}  // namespace

LayoutOptions layout_options_from_json(const ojson& fields) {
    // A non-object is read as an empty object: every field keeps its default, and the cover path
    // and cover texts become empty.
    const ojson o = fields.is_object() ? fields : ojson::object();
    const FieldReader r(o);
    LayoutOptions l;
    r.field("selected_font_for_title", l.selected_font_for_title, font, true);
    r.field("selected_font_for_num", l.selected_font_for_num, font, true);
    r.field("selected_font_for_text", l.selected_font_for_text, font, true);
    r.field("selected_font_for_exp", l.selected_font_for_exp, font, true);
    r.field("size_heading", l.size_heading, positive_number, true);
    r.field("size_num", l.size_num, positive_number, true);
    r.field("size_text", l.size_text, positive_number, true);
    r.field("size_exp", l.size_exp, positive_number, true);
    r.field("color_heading", l.color_heading, color, true);
    r.field("color_num", l.color_num, color, true);
    r.field("color_text", l.color_text, color, true);
    r.field("color_exp", l.color_exp, color, true);
    r.field("line_text", l.line_text, positive_number, true);
    r.field("line_exp", l.line_exp, positive_number, true);
    r.switch_field("tagremoval_flag", l.tagremoval_flag);
    r.text_field("book_cover_path", l.book_cover_path);
    r.text_field("text_school_grade", l.text_school_grade);
    r.text_field("text_exam_type", l.text_exam_type);
    r.text_field("text_week", l.text_week);
    r.switch_field("two_column", l.two_column);
    r.switch_field("border_flag", l.border_flag);
    r.switch_field("passage_number_numeric", l.passage_number_numeric);
    r.switch_field("separate_answer_key", l.separate_answer_key);
    r.switch_field("jimun_analysis_interpretation_right", l.jimun_analysis_interpretation_right);
    r.field("jimun_analysis_font", l.jimun_analysis_font, font);
    r.field("jimun_analysis_font_size", l.jimun_analysis_font_size, positive_number);
    r.field("jimun_analysis_font_color", l.jimun_analysis_font_color, color);
    r.field("jimun_analysis_line_spacing", l.jimun_analysis_line_spacing, positive_number);
    r.switch_field("jimun_analysis_sentence_split", l.jimun_analysis_sentence_split);
    r.field("hanjul_haesuk_font", l.hanjul_haesuk_font, font);
    r.field("hanjul_haesuk_font_size", l.hanjul_haesuk_font_size, positive_number);
    r.field("hanjul_haesuk_font_color", l.hanjul_haesuk_font_color, color);
    r.field("hanjul_haesuk_line_spacing", l.hanjul_haesuk_line_spacing, positive_number);
    r.switch_field("hanjul_interpretation_include_answer", l.hanjul_interpretation_include_answer);
    r.switch_field("hanjul_writing_include_answer", l.hanjul_writing_include_answer);
    r.switch_field("hanjul_writing_korean_only", l.hanjul_writing_korean_only);
    r.switch_field("hanjul_writing_word_scramble", l.hanjul_writing_word_scramble);
    r.switch_field("hanjul_writing_word_form_change", l.hanjul_writing_word_form_change);
    // Only the whole number 1 selects five choices. 0, 2 or -1 all give true/false, and a value
    // that is no whole number throws.
    r.field("naeyongilchi_question_type", l.naeyongilchi_question_type, [](const ojson& v) -> std::optional<NaeyongilchiForm> {
        const auto n = whole_number(v);
        if (!n) return std::nullopt;
        return *n == 1 ? NaeyongilchiForm::FiveChoices : NaeyongilchiForm::TrueFalse;
    }, true);
    r.switch_field("new_page_per_section", l.new_page_per_section);
    {
        int count = 0;
        // count stays 0 when the key is missing, null, unusable or below 1. That switches breaks
        // off and leaves the default count of 4 in place.
        r.field("page_break_after_passages", count, [](const ojson& v) -> std::optional<int> {
            const auto n = whole_number(v);
            return n && *n >= 1 ? std::optional<int>(int(*n)) : std::nullopt;
        });
        l.page_break_after_passages_enabled = count >= 1;
        if (count >= 1) l.page_break_after_passages_count = count;
    }
    // Margins go through decimal: 0 and negatives are taken as given, and an unusable value
    // silently keeps the default.
    r.field("margin_top", l.margin_top, decimal);
    r.field("margin_bottom", l.margin_bottom, decimal);
    r.field("margin_left", l.margin_left, decimal);
    r.field("margin_right", l.margin_right, decimal);
    r.field("col_spacing", l.col_spacing, decimal);
    {
        auto it = o.find("enable_mirror_margins");
        // This switch alone uses truth: "yes" or a non-empty array turns it on, and an unusable
        // value reads as off instead of throwing.
        l.enable_mirror_margins = it != o.end() && truth(*it);
    }
    return l;
}

}  // namespace word_export
