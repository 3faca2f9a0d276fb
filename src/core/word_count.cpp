/*
 * Counts words as maximal runs of non-space characters, so leading, trailing and repeated white
 * space add nothing: " a  b " gives 2.
 */
#include "core/word_count.h"

namespace wordcount {

int count_words(const QString& text) {
    int count = 0;
    bool in_word = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            ++count;
        }
    }
    return count;
}

}  // namespace wordcount
