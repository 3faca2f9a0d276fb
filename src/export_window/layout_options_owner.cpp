/*
 * Gives the layout option variables their start values and the textbook reset, builds the font
 * pickers' family list from the system families, and reads and writes the remembered state file
 * through JsonStore. read_last_state turns every failure into an empty object, so a caller can
 * always index the result and only checks the flag to decide whether to tell the user.
 */
#include "export_window/layout_options_owner.h"

#include <QSet>
#include <algorithm>

// Only the two textbook font variables depend on the default font; every other variable keeps its
// in-class start value.
LayoutOptionVars::LayoutOptionVars(const QString& default_font)
    : jimun_analysis_font_var(default_font), hanjul_haesuk_font_var(default_font) {}

void LayoutOptionVars::reset_textbook(const QString& default_font) {
    jimun_analysis_font_var = default_font;
    jimun_analysis_font_size_var = QStringLiteral("8");
    jimun_analysis_font_color_var = QStringLiteral("#000000");
    jimun_analysis_line_spacing_var = QStringLiteral("1.2");
    jimun_analysis_sentence_split_var = 0;
    jimun_analysis_interpretation_right_var = 0;
    hanjul_haesuk_font_var = default_font;
    hanjul_haesuk_font_size_var = QStringLiteral("6");
    hanjul_haesuk_font_color_var = QStringLiteral("#000000");
    hanjul_haesuk_line_spacing_var = QStringLiteral("1");
    hanjul_interpretation_include_answer_var = 1;
    hanjul_writing_include_answer_var = 1;
    hanjul_writing_word_scramble_var = 1;
    hanjul_writing_word_form_change_var = 0;
    hanjul_writing_korean_only_var = 0;
}

namespace layout_owner {

namespace {
// Only the precomposed syllable block U+AC00–U+D7A3 counts, so a name made only of separate jamo
// gives no Hangul match.
bool is_hangul_syllable(QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }
bool is_latin_letter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
}  // namespace

QStringList fonts_from_families(const QStringList& families) {
    QStringList hangul, latin;
    QSet<QString> seen;
    for (const QString& f : families) {
        // The empty check also guards f.front() below; a duplicate is dropped at its second
        // appearance, so the first spelling wins.
        if (f.isEmpty() || f.startsWith(u'@') || seen.contains(f)) continue;
        const bool has_hangul = std::any_of(f.begin(), f.end(), is_hangul_syllable);
        // A name with Hangul anywhere goes to the Hangul group even when it starts with a Latin
        // letter; a name like "1Font" with no Hangul is dropped.
        const bool latin_start = is_latin_letter(f.front()) || f.front() == u' ';
        if (!has_hangul && !latin_start) continue;
        seen.insert(f);
        (has_hangul ? hangul : latin).append(f);
    }
    // QString's operator< compares UTF-16 code units, so upper-case names sort before lower-case
    // ones ("Zapf" before "arial").
    std::sort(hangul.begin(), hangul.end());
    std::sort(latin.begin(), latin.end());
    return hangul + latin;
}

// A file that decodes to a non-object, such as an array, is treated like an undecodable one;
// decode_error may be null.
ojson read_last_state(const QString& path, bool* decode_error) {
    if (decode_error) *decode_error = false;
    JsonStore::ReadStatus status = JsonStore::ReadStatus::Ok;
    const ojson v = JsonStore(path).read(ojson(), &status);
    if (status == JsonStore::ReadStatus::Missing) return ojson::object();
    if (status == JsonStore::ReadStatus::Unreadable || !v.is_object()) {
        if (decode_error) *decode_error = true;
        return ojson::object();
    }
    return v;
}

bool write_last_state(const QString& path, const ojson& state, QString* error) {
    return JsonStore(path).write(state, JsonWriteOptions{4, false}, error);
}

}  // namespace layout_owner
