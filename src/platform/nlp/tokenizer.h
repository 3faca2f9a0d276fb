// Tokeniser of the tagger: splits text the way the tagger's model was trained (punctuation
// shifted off words, quotes turned into `` and '', contractions split as "do n't",
// "John 's", sentence-final periods split off but abbreviations kept), while remembering
// where every token stands in the original text.
#pragma once

#include <QString>
#include <vector>

namespace nlp::detail {

struct RawToken {
    int begin = 0;  // span in the original text, end exclusive
    int end = 0;
    int rewrite = -1;         // index of its form in Tokens::rewrites; -1: the text itself
    bool symbol_run = false;  // a long run of symbols kept as one token
};

// The tokens of a text, small and in one block (a 100k-word text makes some 115,000); the
// few forms the tokeniser rewrote (quotes) lie beside them.
struct Tokens {
    std::vector<RawToken> list;
    std::vector<QString> rewrites;

    size_t size() const { return list.size(); }
    bool empty() const { return list.empty(); }
    const RawToken& operator[](size_t i) const { return list[i]; }

    // Token i as the model knows it (a straight quote becomes `` or ''): mostly a view of
    // the text itself.
    QStringView form(QStringView text, size_t i) const {
        const RawToken& t = list[i];
        return t.rewrite < 0 ? text.mid(t.begin, t.end - t.begin) : QStringView(rewrites[size_t(t.rewrite)]);
    }
};

// One pass over the text; the tokens point into it. Room for them is reserved from the
// text's length.
Tokens tokenize(QStringView text);

// Character classes of the tokeniser (Unicode aware).
bool is_word_char_slow(QChar c);
inline bool is_word_char(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    return is_word_char_slow(c);
}

}  // namespace nlp::detail
