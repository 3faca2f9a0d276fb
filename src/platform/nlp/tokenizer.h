// Tokeniser of the tagger: splits text the way the tagger's model was trained (punctuation
// shifted off words, quotes turned into `` and '', contractions split as "do n't",
// "John 's", sentence-final periods split off but abbreviations kept), while remembering
// where every token stands in the original text.
#pragma once

#include <QString>
#include <vector>

namespace nlp::detail {

struct RawToken {
    int begin = 0;       // span in the original text, end exclusive
    int end = 0;
    bool symbol_run = false;  // a long run of symbols kept as one token
    QString rewritten;   // the form when the tokeniser rewrote the text (quotes); else empty

    // The token as the model knows it (a straight quote becomes `` or ''): mostly a view of
    // the text itself.
    QStringView form(QStringView text) const {
        return rewritten.isEmpty() ? text.mid(begin, end - begin) : QStringView(rewritten);
    }
};

// One pass over the text; the tokens point into it.
std::vector<RawToken> tokenize(QStringView text);

// Character classes of the tokeniser (Unicode aware).
bool is_word_char_slow(QChar c);
inline bool is_word_char(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    return is_word_char_slow(c);
}

}  // namespace nlp::detail
