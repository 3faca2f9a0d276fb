// Word counting shared by every check of a passage's length.
#pragma once

#include <QString>

namespace wordcount {

// The number of pieces of the text separated by runs of white space.
int count_words(const QString& text);

}  // namespace wordcount
