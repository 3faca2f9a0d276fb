// src/platform/nlp/nlp.h
#pragma once
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nlp/tokenizer.h"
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
// The error text for a model that could not be loaded, with load()'s reason.
QString load_failure_text(const QString& reason);

// Notes on the pipeline (added members keep the interface above unchanged):
// - Tokens cover the text in order; white space never forms a token (it sets
//   whitespace_after of the token before it). A text of only blanks gives no token.
// - pipeline() called before load() loads from the default folders; when that fails it
//   throws std::runtime_error with the reason.
// - The pipeline is immutable after loading: any number of threads may call tokens() at once.

// Model tags only, as the trained model names them ("nn", "det", "ppc", ...): the tokens of
// a text and the tag of each. The process-wide pipeline; loads it as pipeline() does.
struct TaggedWords {
    detail::Tokens tokens;
    std::vector<int> tags;                         // by token
    const std::vector<std::string>* names = nullptr;  // by tag
};
TaggedWords tagged_words(const QString& text);

// Calls each(form, tag) with every token's form (quotes as `` and '') and model tag, in
// order; `each` is called directly, not through a function object.
template <typename Each>
void tag_words(const QString& text, Each&& each) {
    const TaggedWords w = tagged_words(text);
    for (size_t i = 0; i < w.tokens.size(); ++i)
        each(w.tokens.form(text, i), std::string_view((*w.names)[size_t(w.tags[i])]));
}

// A pipeline of its own, loaded from the given folders (empty: the build settings'
// folders); nullptr with a reason when the model cannot be loaded. The process-wide one is
// made by load().
std::unique_ptr<Pipeline> load_pipeline(const QString& tagger_dir, const QString& wordnet_dir, QString* error = nullptr);
}
