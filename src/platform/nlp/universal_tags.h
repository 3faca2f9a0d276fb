// From the model's tags to the Universal POS tags and Penn-style tag names, and the
// punctuation and number-like flags of a token.
#pragma once

#include <QString>
#include <vector>

namespace nlp::detail {

// The model's tag name ("det", "ppc", "prps", ...) as a Penn Treebank tag ("DT", ",", "PRP$").
QString penn_tag(const QString& model_tag);

// Universal POS tags of a tagged sentence. `lower` holds the tokens' lower-cased forms and
// `tags` the model's tags; context decides between AUX and VERB for "have" and "do",
// between PART and ADP for "to", and between PRON and DET for "this", "that", ...
std::vector<QString> universal_tags(const std::vector<QString>& lower, const std::vector<QString>& tags);

bool is_punct(const QString& text);
bool like_num(const QString& text);

}  // namespace nlp::detail
