// Tokeniser of the tagger: splits text the way the tagger's model was trained (punctuation
// shifted off words, quotes turned into `` and '', contractions split as "do n't",
// "John 's", sentence-final periods split off but abbreviations kept), while remembering
// where every token stands in the original text.
#pragma once

#include <QString>
#include <vector>

namespace nlp::detail {

struct RawToken {
    QString form;        // the token as the model knows it (a straight quote becomes `` or '')
    int begin = 0;       // span in the original text, end exclusive
    int end = 0;
    bool symbol_run = false;  // a long run of symbols kept as one token
};

std::vector<RawToken> tokenize(const QString& text);

// Character classes of the tokeniser (Unicode aware).
bool is_word_char(QChar c);

}  // namespace nlp::detail
