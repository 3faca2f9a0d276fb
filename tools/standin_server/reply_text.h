// The stand-in's reading of a request's passage, and the small helpers every reply is built
// with: sentences and words with their places in the text (so a reply marks real words of
// the passage in place), a deterministic random source seeded from the request, the word
// list that the vocabulary types draw on, and stand-in Korean lines.
//
// Everything here works on UTF-8 std::string; the English passage is read byte-wise (its
// letters are ASCII; other characters are punctuation to it).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace standin_reply {

// FNV-1a: the same text always gives the same number, on every platform.
uint64_t stable_hash(const std::string& text);

// A small deterministic random source (splitmix64).
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // A number in [0, n); 0 when n is 0.
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }

private:
    uint64_t state_;
};

struct Word {
    size_t begin = 0, end = 0;  // byte range in the passage text
    size_t sentence = 0;        // index of its sentence
    std::string text;
};

struct Span {
    size_t begin = 0, end = 0;
};

// The English passage of a request: cut at "[해석]" (the translation travels behind it),
// split into sentences and words.
class Passage {
public:
    explicit Passage(const std::string& request_passage);

    const std::string& text() const { return text_; }
    // The translation block after "[해석]" (empty when the request has none).
    const std::string& translation() const { return translation_; }
    const std::vector<Span>& sentences() const { return sentences_; }
    std::string sentence(size_t i) const;
    const std::vector<Word>& words() const { return words_; }
    // Indices of the words worth asking about (letters only, four or more, no function word).
    const std::vector<size_t>& content_words() const { return content_; }
    // The content words that can name a topic (names and nouns: no -ed or -ly form, no verb or
    // adjective the word list knows), by how often they occur, then by length and first
    // place; lower-cased unless a name, one per base word.
    std::vector<std::string> keywords(size_t n) const;
    // At least `min_count` pieces that join back to the text: the sentences, the longest of
    // them cut at a clause boundary (";", ":", ", ") while there are too few and one can be cut.
    std::vector<Span> pieces(size_t min_count) const;
    std::string slice(const Span& s) const { return text_.substr(s.begin, s.end - s.begin); }
    // The words of sentence i.
    std::vector<size_t> words_of(size_t sentence) const;

private:
    std::string text_, translation_;
    std::vector<Span> sentences_;
    std::vector<Word> words_;
    std::vector<size_t> content_;
};

// Replaces byte ranges of a text (the ranges must not overlap; any order).
class Rewriter {
public:
    explicit Rewriter(std::string text) : text_(std::move(text)) {}
    void replace(size_t begin, size_t end, std::string with);
    void insert(size_t at, std::string with) { replace(at, at, std::move(with)); }
    std::string result() const;

private:
    std::string text_;
    struct Edit {
        size_t begin, end;
        std::string with;
    };
    std::vector<Edit> edits_;
};

// Marks a passage can carry (a teacher's hand marking): each "open ... close" span is
// removed from the text, its inside kept, and its place in the cleaned text recorded.
struct Marked {
    std::string text;
    std::vector<Span> spans;
};
Marked take_marks(const std::string& text, const std::string& open, const std::string& close);

// Picks n of the given items spread evenly over the list, in list order.
std::vector<size_t> spread(const std::vector<size_t>& items, size_t n);

bool is_function_word(const std::string& lower);
std::string lower(std::string s);
std::string capitalised(std::string s);
std::string trim(const std::string& s);
std::string join(const std::vector<std::string>& parts, const std::string& sep);
bool contains(const std::string& hay, const std::string& needle);
bool starts_with(const std::string& s, const std::string& prefix);
// Up to `max_words` words of a text; "..." is not added.
std::string first_words(const std::string& text, size_t max_words);
size_t word_count(const std::string& text);

// ①..⑳ for 1..20.
std::string circled(int n);
// ⓐ..ⓩ for 1..26.
std::string circled_letter(int n);

// The vocabulary the stand-in knows: a Korean meaning, three synonyms, three antonyms and
// an English definition per word.
struct LexEntry {
    const char* word;
    const char* meaning;
    const char* synonyms[3];
    const char* antonyms[3];
    const char* definition;
};
const std::vector<LexEntry>& lexicon();
// Whether the word list keeps the entry among its nouns (it lists verbs, then adjectives,
// then nouns).
bool is_noun(const LexEntry& e);

// How a passage's word is formed from its base word, so a replacement takes the same form.
enum class Form { Base, S, Ed, Ing, Ly };
struct LexMatch {
    const LexEntry* entry = nullptr;
    Form form = Form::Base;
};
// The entry of a passage word (its base form or a regular -s, -ed, -ing, -ly form).
LexMatch look_up(const std::string& word);
// `base` given the form (a capital first letter of `like` carries over).
std::string inflect(const std::string& base, Form form, const std::string& like = {});

// A grammatically wrong variant of a word where the stand-in knows one (is -> are,
// which -> what, quickly -> quick, ...); empty otherwise.
std::string grammar_swap(const std::string& word);

// A stand-in Korean line for sentence i of the passage (ends in "다.").
std::string korean_line(const Passage& p, size_t i);
// The stand-in translation: the request's own translation when it carries one, else one
// Korean line per sentence, joined by `sep`.
std::string translation(const Passage& p, const std::string& sep = "\n");
// The stand-in translation as separate lines, one per sentence (the request's own
// translation cut at its sentence ends when it carries one).
std::vector<std::string> translation_lines(const Passage& p);

}  // namespace standin_reply
