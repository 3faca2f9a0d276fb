// The part-of-speech tagger: a bigram hidden Markov model read from the trained model files
// (words.yml: word -> counts per tag, tags.yml: tag -> probabilities of the next tag,
// unknown.yml: counts of the unknown-word classes), decoded with Viterbi.
//
// The model is held as one flat image (lexicon hash table, emissions, transition matrix):
// the build compiles the packaged model files into that image once (tools/nlp_model), and
// load() maps the compiled file when it was made from the very files of the folder asked
// for (path, size and modification time of each); otherwise it reads the model files and
// builds the same image in memory. The model files stay the source of truth.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nlp::detail {

struct Tokens;

class Tagger {
public:
    Tagger() = default;
    Tagger(const Tagger&) = delete;
    Tagger& operator=(const Tagger&) = delete;
    ~Tagger();

    // Reads the model of `dir` (the compiled image when it matches, else the three model
    // files). False with a reason when one is missing or empty.
    bool load(const QString& dir, QString* error);

    // The compiled image of the model files in `dir`, as the build writes it.
    static bool compile(const QString& dir, std::string& image, QString* error);

    // Where the build puts the compiled image of the default model (empty when unknown).
    static QString compiled_image_path();

    // True when the last load() mapped a compiled image rather than reading the model files.
    bool from_image() const { return mapped_ != nullptr; }

    // The model's tag (lower-case, as in the model: "nn", "det", "ppc", ...) of every token
    // of `text`.
    std::vector<int> tag(QStringView text, const Tokens& tokens) const;

    const QString& tag_name(int id) const { return tag_names_[size_t(id)]; }
    int tag_id(std::string_view name) const;
    int tag_count() const { return int(tag_names_.size()); }

    // The lexicon key the tagger looks a form up by (the form, its first letter lower-cased,
    // or an unknown-word class such as "-cap-", "-ing-", "*NUM*").
    std::string lookup_key(QStringView form) const;

    struct Header;
    struct Slot;
    struct Emission;

private:
    bool attach(const char* data, size_t size);
    const Slot* find(std::string_view key) const;
    std::string_view key_for(QStringView form, std::string& scratch, const Slot** entry) const;
    std::string_view unknown_class(QStringView form) const;
    bool has_tag(std::string_view key, int tag) const;

    std::string owned_;              // the image built from the model files
    void* mapped_ = nullptr;         // or the compiled image, mapped
    size_t mapped_size_ = 0;
    const Header* header_ = nullptr;
    const Slot* slots_ = nullptr;
    const Emission* emissions_ = nullptr;
    const char* keys_ = nullptr;
    uint64_t emission_count_ = 0;
    uint64_t key_bytes_ = 0;
    const double* transition_ = nullptr;  // log P(next | prev), row-major, -inf when absent
    std::vector<QString> tag_names_;
    int start_tag_ = -1;    // "pp": the text starts as after a sentence end
    int noun_tag_ = -1;     // "nn": the tag of a word no state can reach
    int symbol_tag_ = -1;   // "sym"
    int adjective_tag_ = -1;
};

}  // namespace nlp::detail
