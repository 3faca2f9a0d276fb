// src/platform/nlp/nlp.h
#pragma once
#include <QString>
#include <vector>
namespace nlp {
struct Token {
    QString text;
    bool whitespace_after = false;  // a blank followed the token in the text
    bool is_punct = false;
    bool like_num = false;
    QString pos;    // Universal POS tag: NOUN, PROPN, VERB, AUX, ADJ, ADV, PRON, DET, ADP, CCONJ, SCONJ, PART, NUM, PUNCT, SYM, INTJ, X
    QString tag;    // Penn-style tag from the model
    QString lemma;
};
class Pipeline {
public:
    virtual ~Pipeline() = default;
    virtual std::vector<Token> tokens(const QString& text) const = 0;
};
// Loads the model once (model folders from build_settings::tagger_model_dir / wordnet_dir unless given).
// Returns false with a reason when the model cannot be loaded.
bool load(QString* error = nullptr, const QString& tagger_dir = QString(), const QString& wordnet_dir = QString());
bool loaded();
const Pipeline& pipeline();  // after a successful load()
}
