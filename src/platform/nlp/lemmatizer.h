// Lemmas by WordNet's morphy: the exception lists (noun.exc, verb.exc, adj.exc, adv.exc)
// first, then the detachment rules of each part of speech, a candidate counting only when
// WordNet's index of that part of speech holds it.
//
// The files are mapped, not read: WordNet keeps each sorted by its first field, so a look-up
// is a binary search over the lines of the mapped file and loading costs next to nothing.
#pragma once

#include <QString>
#include <string_view>
#include <utility>
#include <vector>

namespace nlp::detail {

class Lemmatizer {
public:
    enum class Pos { Noun = 0, Verb = 1, Adj = 2, Adv = 3 };

    Lemmatizer() = default;
    Lemmatizer(const Lemmatizer&) = delete;
    Lemmatizer& operator=(const Lemmatizer&) = delete;
    ~Lemmatizer();

    bool load(const QString& dir, QString* error);

    // Base form of a lower-case word of the given part of speech; the word itself when
    // WordNet knows no other.
    QString morphy(const QString& lower_word, Pos pos) const;

    bool in_index(std::string_view lemma, Pos pos) const;
    bool in_index(QStringView lemma, Pos pos) const;  // blanks as WordNet's "_"

private:
    // One WordNet file: its sorted lines, from the first that is not part of the licence.
    struct Table {
        void* map = nullptr;
        size_t map_size = 0;
        std::string_view lines;
        std::vector<char> copy;  // where mapping is not possible
        // the line whose first field is `key` (the first of several), else empty
        std::string_view find(std::string_view key) const;
    };
    bool open(const QString& path, Table& table, QString* error);
    void close();
    Table index_[4];
    Table exceptions_[4];
};

}  // namespace nlp::detail
