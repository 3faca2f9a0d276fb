// The part-of-speech tagger: a bigram hidden Markov model read from the trained model files
// (words.yml: word -> counts per tag, tags.yml: tag -> probabilities of the next tag,
// unknown.yml: counts of the unknown-word classes), decoded with Viterbi.
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nlp::detail {

class Tagger {
public:
    // Reads the three model files of `dir`. False with a reason when one is missing or empty.
    bool load(const QString& dir, QString* error);

    // The model's tag (lower-case, as in the model: "nn", "det", "ppc", ...) of every form.
    // `symbol_run[i]` marks a form that is a long run of symbols.
    std::vector<int> tag(const std::vector<QString>& forms, const std::vector<bool>& symbol_run) const;

    const QString& tag_name(int id) const { return tag_names_[id]; }
    int tag_id(const QString& name) const;
    int tag_count() const { return int(tag_names_.size()); }

    // The lexicon key the tagger looks a form up by (the form, its first letter lower-cased,
    // or an unknown-word class such as "-cap-", "-ing-", "*NUM*").
    std::string lookup_key(const QString& form) const;

private:
    struct Entry {
        unsigned offset = 0;
        unsigned count = 0;
    };
    struct Emission {
        int tag;
        double weight;  // log(count + 1)
    };
    bool parse_file(const QString& path, bool transitions, QString* error);
    int intern(std::string_view name);
    const Entry* find(std::string_view key) const;
    std::string_view key_for(const QString& form, std::string& scratch, const Entry** entry) const;
    std::string_view unknown_class(const QString& form) const;
    bool has_tag(std::string_view key, int tag) const;

    std::vector<QByteArray> buffers_;  // file contents; the lexicon's keys point into them
    std::unordered_map<std::string_view, Entry> lexicon_;
    std::vector<Emission> emissions_;
    std::vector<QString> tag_names_;
    std::unordered_map<std::string, int> tag_ids_;
    std::vector<double> transition_;  // log P(next | prev), row-major, -inf when absent
    std::vector<std::vector<int>> successors_;
    int start_tag_ = -1;    // "pp": the text starts as after a sentence end
    int noun_tag_ = -1;     // "nn": the tag of a word no state can reach
    int symbol_tag_ = -1;   // "sym"
    int adjective_tag_ = -1;
};

}  // namespace nlp::detail
