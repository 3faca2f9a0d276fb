// Lemmas by WordNet's morphy: the exception lists (noun.exc, verb.exc, adj.exc, adv.exc)
// first, then the detachment rules of each part of speech, a candidate counting only when
// WordNet's index of that part of speech holds it.
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>
#include <utility>
#include <vector>

namespace nlp::detail {

class Lemmatizer {
public:
    enum class Pos { Noun = 0, Verb = 1, Adj = 2, Adv = 3 };

    bool load(const QString& dir, QString* error);

    // Base form of a lower-case word of the given part of speech; the word itself when
    // WordNet knows no other.
    QString morphy(const QString& lower_word, Pos pos) const;

    bool in_index(std::string_view lemma, Pos pos) const;

private:
    bool read(const QString& path, QByteArray& into, QString* error);
    std::vector<QByteArray> buffers_;
    // sorted, pointing into the file contents: reading a file costs one pass and no
    // allocation per word
    std::vector<std::string_view> index_[4];
    std::vector<std::pair<std::string_view, std::string_view>> exceptions_[4];
};

}  // namespace nlp::detail
