#include "reply_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace standin_reply {

// Folds in each byte by xor and then multiply, starting from a fixed basis. The same text
// therefore gives the same 64-bit value in every run, which keeps replies repeatable. The empty
// string returns the basis unchanged.
uint64_t stable_hash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Advances the state by a fixed increment, then scrambles a copy with shift-xor and multiply
// steps. The output depends only on the state, so an Rng started from the same seed always yields
// the same sequence.
uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Works byte by byte. The cast to unsigned char keeps bytes above 0x7F in UTF-8 text from reaching
// tolower as negative values.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Changes only the first byte and leaves the rest as they are; an empty string is returned
// unchanged.
std::string capitalised(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// Strips leading and trailing whitespace. An all-space or empty string gives an empty result.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The separator goes only between parts: no parts gives "", and one part gives that part alone.
std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }
// rfind starting at position 0 can only match at the very start, so this checks only the prefix.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Counts each change from whitespace (or the start) to a non-space byte. For example "  a  b "
// gives 2.
size_t word_count(const std::string& text) {
    size_t n = 0;
    bool in = false;
    for (unsigned char c : text) {
        const bool space = std::isspace(c);
        if (!space && !in) ++n;
        in = !space;
    }
    return n;
}

// Returns the text before the first byte of word max_words+1, trimmed. For example ("one two three
// four", 2) stops at the "t" of "three" and gives "one two". max_words 0 gives "". Text with
// max_words or fewer words comes back whole, trimmed.
std::string first_words(const std::string& text, size_t max_words) {
    size_t n = 0;
    bool in = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool space = std::isspace(static_cast<unsigned char>(text[i]));
        if (!space && !in && ++n > max_words) return trim(text.substr(0, i));
        in = !space;
    }
    return trim(text);
}

// 1 to 20 give the circled glyphs. Anything else, such as 0 or 21, falls back to "(0)" or "(21)".
std::string circled(int n) {
    static const char* c[] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩",
                              "⑪", "⑫", "⑬", "⑭", "⑮", "⑯", "⑰", "⑱", "⑲", "⑳"};
    return n >= 1 && n <= 20 ? c[n - 1] : "(" + std::to_string(n) + ")";
}

// Adds n-1 to the last byte: n=1 keeps E2 93 90, and n=26 gives E2 93 A9. The last byte stays a
// valid continuation byte for the whole 1 to 26 range, so no carry into the middle byte is needed.
std::string circled_letter(int n) {
    if (n < 1 || n > 26) return "(" + std::to_string(n) + ")";
    // ⓐ is U+24D0: E2 93 90
    std::string s = "\xE2\x93";
    s += static_cast<char>(0x90 + n - 1);
    return s;
}

// Expects a lower-cased word, as every caller here passes lower(...). Repeated entries in the
// initializer, such as "shall" or "being", collapse into one member of the set.
bool is_function_word(const std::string& w) {
    static const std::set<std::string> words = {
        "about", "above", "after", "again", "against", "also", "although", "among", "another", "around", "because",
        "been", "before", "being", "below", "between", "both", "cannot", "could", "does", "doing", "down", "during",
        "each", "either", "else", "even", "ever", "every", "from", "further", "have", "having", "here", "hers",
        "herself", "himself", "into", "itself", "just", "many", "more", "most", "much", "must", "neither", "never",
        "none", "nor", "once", "only", "other", "ought", "ours", "ourselves", "over", "same", "shall", "should",
        "since", "some", "such", "than", "that", "their", "theirs", "them", "themselves", "then", "there", "these",
        "they", "this", "those", "though", "through", "thus", "till", "under", "unless", "until", "upon", "very",
        "were", "what", "when", "where", "whether", "which", "while", "whom", "whose", "will", "with", "within",
        "without", "would", "your", "yours", "yourself", "said", "says", "shall", "made", "make", "like", "well",
        "still", "back", "away", "come", "came", "went", "done", "being", "whole", "quite", "rather", "first",
        "last", "next", "little", "long", "longer", "altogether", "together", "sooner", "almost", "already", "always", "often", "perhaps", "really", "anything",
        "something", "nothing", "everything", "someone", "everyone", "anyone", "himself", "herself",
        // short ones, for the runs that may start or end at a three-letter word
        "but", "can", "not", "and", "the", "for", "you", "are", "was", "his", "her", "its", "our", "who", "has",
        "had", "did", "may", "any", "all", "nor", "yet", "too", "how", "why", "out", "one", "own", "off", "now",
        "get", "got", "let", "say", "she", "him", "they", "were", "what", "we", "he", "it", "so", "as", "at",
        "by", "if", "in", "is", "of", "on", "or", "to", "up", "an", "be", "do", "my", "no", "us", "a", "i"};
    return words.count(w) > 0;
}

// ---- the passage --------------------------------------------------------------------------------

namespace {

// Only letters and digits start or continue a word. Apostrophes and hyphens are let in by the word
// loop only between word bytes.
bool word_byte(unsigned char c) { return std::isalnum(c); }

// A right single quotation mark (’, E2 80 99) at i.
bool curly_apostrophe(const std::string& t, size_t i) {
    // The bound requires all three bytes to be present before they are read.
    return i + 2 < t.size() && static_cast<unsigned char>(t[i]) == 0xE2 && static_cast<unsigned char>(t[i + 1]) == 0x80 &&
           static_cast<unsigned char>(t[i + 2]) == 0x99;
}

// Length of a closing quote or parenthesis at i (0 when none): " ' ) ” ’
size_t closer_at(const std::string& t, size_t i) {
    // Used to step past closing marks after sentence-ending punctuation, so that in "He said
    // "Go."" the sentence ends after the closing quote.
    if (i >= t.size()) return 0;
    const char c = t[i];
    if (c == '"' || c == '\'' || c == ')') return 1;
    if (i + 2 < t.size() && static_cast<unsigned char>(t[i]) == 0xE2 && static_cast<unsigned char>(t[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(t[i + 2]) == 0x9D || static_cast<unsigned char>(t[i + 2]) == 0x99))
        return 3;
    return 0;
}

// Whether the byte after position i (skipping blanks) can begin a sentence.
bool sentence_can_start(const std::string& t, size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    // The end of the text and a line break both count as a place where a sentence may start.
    if (i >= t.size() || t[i] == '\n' || t[i] == '\r') return true;
    const unsigned char c = static_cast<unsigned char>(t[i]);
    // Bytes of 0x80 and above are allowed, so a following sentence that opens with a curly quote
    // or non-ASCII text still splits.
    return std::isupper(c) || std::isdigit(c) || c == '"' || c == '\'' || c == '(' || c >= 0x80;
}

// Walks back over the letters just before the dot. "Dr." and "U." count as abbreviations. A dot
// after a digit or a space gives an empty word, which is not an abbreviation. The set is
// case-sensitive, so "dr." is not matched.
bool abbreviation_before(const std::string& t, size_t dot) {
    size_t b = dot;
    while (b > 0 && std::isalpha(static_cast<unsigned char>(t[b - 1]))) --b;
    const std::string w = t.substr(b, dot - b);
    // A single letter before the dot is taken to be an initial.
    if (w.size() == 1) return true;  // an initial (U.S., J. Smith)
    static const std::set<std::string> abbr = {"Mr", "Mrs", "Ms", "Dr", "Prof", "St", "Jr", "Sr", "vs", "etc",
                                               "Mt", "No", "Vol", "Fig", "Jan", "Feb", "Mar", "Apr", "Aug", "Sept",
                                               "Oct", "Nov", "Dec", "Inc", "Ltd", "Co", "Gov", "Gen", "Col"};
    return abbr.count(w) > 0;
}

}  // namespace

// Splits the request at the first "[해석]": the part before it becomes the passage text and the part
// after it becomes the translation. With no marker, the whole trimmed request is the passage and
// the translation stays empty. Sentences, words and content words are then indexed over text_
// only, so every span is an offset into text().
Passage::Passage(const std::string& request_passage) {
    const std::string marker = "[해석]";
    const size_t at = request_passage.find(marker);
    if (at == std::string::npos) {
        text_ = trim(request_passage);
    } else {
        text_ = trim(request_passage.substr(0, at));
        translation_ = trim(request_passage.substr(at + marker.size()));
    }
    const std::string& t = text_;
    // sentences
    size_t start = 0;
    // Trims the span from start to end and records it only when something is left. start moves on
    // to end even when the span is empty, so blank lines produce no sentence.
    auto close = [&](size_t end) {
        size_t b = start, e = end;
        while (b < e && std::isspace(static_cast<unsigned char>(t[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
        if (e > b) sentences_.push_back({b, e});
        start = end;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // A line break always ends a sentence, whatever precedes it.
        if (c == '\n') {
            close(i);
            continue;
        }
        if (c != '.' && c != '?' && c != '!') continue;
        // Collects runs such as "?!" or "...", then any closing quotes or parentheses. The
        // boundary is kept only if a space or the end follows, the dot is not an abbreviation, and
        // the next text can begin a sentence. So "3.5" and "Mr. Smith" do not split, and "e.g.
        // the" does not split because of the lower-case word after it.
        size_t j = i + 1;
        while (j < t.size() && (t[j] == '.' || t[j] == '?' || t[j] == '!')) ++j;
        for (size_t k = closer_at(t, j); k > 0; k = closer_at(t, j)) j += k;
        if (j < t.size() && !std::isspace(static_cast<unsigned char>(t[j]))) continue;
        if (c == '.' && abbreviation_before(t, i)) continue;
        if (!sentence_can_start(t, j)) continue;
        close(j);
        // Resumes just after the punctuation and closers, so the run of marks is not examined
        // again.
        i = j - 1;
    }
    // Whatever follows the last boundary becomes the final sentence.
    close(t.size());
    // words
    size_t s = 0;
    // A word is a run of letters and digits that may include ' or - and a curly apostrophe, each
    // only when a word byte follows. So "well-known" and "don’t" are single words, and a trailing
    // "-" is not part of the word.
    for (size_t i = 0; i < t.size();) {
        if (!word_byte(static_cast<unsigned char>(t[i]))) {
            ++i;
            continue;
        }
        const size_t b = i;
        while (i < t.size()) {
            if (word_byte(static_cast<unsigned char>(t[i]))) {
                ++i;
            } else if ((t[i] == '\'' || t[i] == '-') && i + 1 < t.size() &&
                       word_byte(static_cast<unsigned char>(t[i + 1]))) {
                ++i;
            } else if (curly_apostrophe(t, i) && i + 3 < t.size() && word_byte(static_cast<unsigned char>(t[i + 3]))) {
                i += 3;
            } else {
                break;
            }
        }
        while (s + 1 < sentences_.size() && b >= sentences_[s].end) ++s;
        words_.push_back({b, i, s, t.substr(b, i - b)});
    }
    // Content words have at least four bytes, all letters, and are not function words. Hyphenated
    // or apostrophe words like "well-known" are therefore never content words.
    for (size_t i = 0; i < words_.size(); ++i) {
        const std::string& w = words_[i].text;
        if (w.size() < 4 || !std::all_of(w.begin(), w.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
            continue;
        if (is_function_word(lower(w))) continue;
        content_.push_back(i);
    }
}

// An index past the last sentence gives an empty string instead of failing.
std::string Passage::sentence(size_t i) const { return i < sentences_.size() ? slice(sentences_[i]) : std::string(); }

// Scans every word each call and returns indices into words(), in text order.
std::vector<size_t> Passage::words_of(size_t sentence) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < words_.size(); ++i)
        if (words_[i].sentence == sentence) out.push_back(i);
    return out;
}

// Counts each content word under a base key: the lexicon entry's word when look_up knows it,
// otherwise the word with ing, ed, es or s stripped when the word has more than three letters
// beyond the suffix. So "books" counts as "book" but "cats" stays "cats". Keys are ranked by
// count, then by longer key, then by earlier first appearance, and the shown form of the top n is
// returned.
std::vector<std::string> Passage::keywords(size_t n) const {
    // (count, first place) per lower-cased word, and the form to show: a name keeps its
    // capital (capitalised where no sentence begins), other words are lower-cased
    std::map<std::string, std::pair<int, size_t>> seen;
    std::map<std::string, std::string> shown;
    auto base_of = [](const std::string& w) {
        if (const LexMatch m = look_up(w); m.entry) return std::string(m.entry->word);
        for (const char* suffix : {"ing", "ed", "es", "s"}) {
            const std::string x(suffix);
            if (w.size() > x.size() + 3 && w.compare(w.size() - x.size(), x.size(), x) == 0) return w.substr(0, w.size() - x.size());
        }
        return w;
    };
    for (size_t i : content_) {
        const std::string word = lower(words_[i].text);
        // adverbs, past forms, verbs and adjectives name no topic
        if (word.size() > 5 && word.compare(word.size() - 2, 2, "ly") == 0) continue;
        if (word.size() > 5 && word.compare(word.size() - 2, 2, "ed") == 0) continue;
        if (const LexMatch m = look_up(word); m.entry && !is_noun(*m.entry)) continue;
        const std::string key = base_of(word);
        auto& e = seen[key];
        // Records where the key first appears, for use as the last tie-breaker.
        if (e.first++ == 0) e.second = i;
        const bool sentence_start = words_[i].begin == sentences_[words_[i].sentence].begin;
        // The first form seen is shown, but a capitalised occurrence that is not at a sentence
        // start replaces it. So "Paris" in mid-sentence keeps its capital even if the word was
        // first seen opening a sentence.
        if (!shown.count(key) || (!sentence_start && std::isupper(static_cast<unsigned char>(words_[i].text[0]))))
            shown[key] = (!sentence_start && std::isupper(static_cast<unsigned char>(words_[i].text[0]))) ? words_[i].text : word;
    }
    std::vector<std::pair<std::string, std::pair<int, size_t>>> v(seen.begin(), seen.end());
    // For example, "river" and "water", each seen three times, tie on count and on length, so the
    // one appearing earlier ranks first. A key seen once ranks below both.
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        if (a.second.first != b.second.first) return a.second.first > b.second.first;
        if (a.first.size() != b.first.size()) return a.first.size() > b.first.size();
        return a.second.second < b.second.second;
    });
    std::vector<std::string> out;
    // A passage with fewer distinct keys than n returns fewer than n words.
    for (size_t i = 0; i < v.size() && out.size() < n; ++i) out.push_back(shown[v[i].first]);
    return out;
}

// Starts from the sentences and, while there are fewer than min_count pieces, splits the longest
// piece that has a ";", ":" or "," followed by a space at least 12 bytes from either end. The cut
// goes at the mark nearest the middle. It stops early, returning fewer pieces, when no piece has
// such a mark.
std::vector<Span> Passage::pieces(size_t min_count) const {
    std::vector<Span> out = sentences_;
    while (out.size() < min_count) {
        // the longest piece with a clause boundary away from its ends
        size_t best = out.size(), best_cut = 0, best_len = 0;
        for (size_t k = 0; k < out.size(); ++k) {
            const Span& p = out[k];
            const size_t len = p.end - p.begin;
            // Skipping pieces no longer than the best so far means the chosen piece is the longest
            // one that can be cut.
            if (len <= best_len) continue;
            const size_t mid = p.begin + len / 2;
            size_t cut = 0, dist = len;
            for (size_t i = p.begin + 12; i + 12 < p.end; ++i) {
                const char c = text_[i];
                if ((c == ';' || c == ':' || c == ',') && text_[i + 1] == ' ') {
                    const size_t d = i > mid ? i - mid : mid - i;
                    // a semicolon or colon is a better place than a comma
                    const size_t weight = (c == ',') ? d + len / 4 : d;
                    if (weight < dist) dist = weight, cut = i + 1;
                }
            }
            if (cut) best = k, best_cut = cut, best_len = len;
        }
        if (best == out.size()) break;
        const Span p = out[best];
        size_t second = best_cut;
        while (second < p.end && std::isspace(static_cast<unsigned char>(text_[second]))) ++second;
        // The first half keeps the punctuation mark, and the second half starts after any spaces
        // following it.
        out[best] = {p.begin, best_cut};
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(best) + 1, Span{second, p.end});
    }
    return out;
}

// ---- rewriting ----------------------------------------------------------------------------------

void Rewriter::replace(size_t begin, size_t end, std::string with) { edits_.push_back({begin, end, std::move(with)}); }

// Applies the recorded edits in order of their start offsets, which refer to the original text.
// The stable sort keeps edits with the same start in the order they were added. An edit starting
// before the end of the previous one is skipped, so for [5,8) and [6,9) only the first is applied.
std::string Rewriter::result() const {
    std::vector<Edit> e = edits_;
    std::stable_sort(e.begin(), e.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    size_t at = 0;
    for (const Edit& x : e) {
        if (x.begin < at) continue;  // overlapping edit: dropped
        out += text_.substr(at, x.begin - at);
        out += x.with;
        at = x.end;
    }
    out += text_.substr(at);
    return out;
}

// Removes each open and close marker pair and records the span of the enclosed text in the
// unmarked result. For example, "a [b] c" with "[" and "]" gives "a b c" with span {2,3}. An open
// marker with no close stops the scan, and the rest is copied as is, marker included.
Marked take_marks(const std::string& text, const std::string& open, const std::string& close) {
    Marked m;
    size_t at = 0;
    while (at < text.size()) {
        const size_t o = text.find(open, at);
        if (o == std::string::npos) break;
        const size_t c = text.find(close, o + open.size());
        if (c == std::string::npos) break;
        m.text += text.substr(at, o - at);
        const size_t b = m.text.size();
        m.text += text.substr(o + open.size(), c - o - open.size());
        m.spans.push_back({b, m.text.size()});
        at = c + close.size();
    }
    m.text += text.substr(at);
    return m;
}

// Picks the item at the centre of each of n equal bands: index (2k+1)*size/(2n). For example, 10
// items with n=2 gives indices 2 and 7. n of zero or an empty list gives nothing, and n at or
// above the size returns every item.
std::vector<size_t> spread(const std::vector<size_t>& items, size_t n) {
    std::vector<size_t> out;
    if (items.empty() || n == 0) return out;
    if (n >= items.size()) return items;
    for (size_t k = 0; k < n; ++k) out.push_back(items[(2 * k + 1) * items.size() / (2 * n)]);
    return out;
}

// ---- forms --------------------------------------------------------------------------------------

std::string inflect(const std::string& base, Form form, const std::string& like) {
    // Builds only regular forms from a base word. For example "study" gives "studies", "studied"
    // and "studily", "play" gives "plays" because a vowel precedes its y, "make" gives "making",
    // "see" gives "seeing", "die" gives "dying" and "simple" gives "simply".
    std::string w = base;
    auto ends = [&](const char* suffix) {
        const std::string s(suffix);
        return w.size() >= s.size() && w.compare(w.size() - s.size(), s.size(), s) == 0;
    };
    const bool consonant_y = w.size() > 1 && w.back() == 'y' && !std::strchr("aeiou", w[w.size() - 2]);
    switch (form) {
    case Form::Base: break;
    case Form::S:
        if (consonant_y) w = w.substr(0, w.size() - 1) + "ies";
        else if (ends("s") || ends("sh") || ends("ch") || ends("x")) w += "es";
        else w += "s";
        break;
    case Form::Ed:
        if (ends("e")) w += "d";
        else if (consonant_y) w = w.substr(0, w.size() - 1) + "ied";
        else w += "ed";
        break;
    case Form::Ing:
        if (ends("ie")) w = w.substr(0, w.size() - 2) + "ying";
        else if (ends("e") && !ends("ee")) w = w.substr(0, w.size() - 1) + "ing";
        else w += "ing";
        break;
    case Form::Ly:
        if (consonant_y) w = w.substr(0, w.size() - 1) + "ily";
        else if (ends("le")) w = w.substr(0, w.size() - 1) + "y";
        else w += "ly";
        break;
    }
    // The result takes a capital when the like word starts with one, so a replacement keeps the
    // case of the word it stands for.
    if (!like.empty() && std::isupper(static_cast<unsigned char>(like[0]))) w = capitalised(w);
    return w;
}

// Lower-cases the word and tries an exact match against the lexicon first. Otherwise, for each
// form in the order S, Ed, Ing, Ly, it inflects every entry and compares, returning the first
// match with its form. For example "grows" gives (grow, S) and "happily" gives (happy, Ly).
// Irregular forms such as "began" give an empty match with no entry. A miss costs four passes over
// the whole list.
LexMatch look_up(const std::string& word) {
    const std::string w = lower(word);
    // Built once, on first use. emplace keeps the first entry when a base form repeats.
    static const std::map<std::string, const LexEntry*> index = [] {
        std::map<std::string, const LexEntry*> m;
        for (const LexEntry& e : lexicon()) m.emplace(e.word, &e);
        return m;
    }();
    auto find = [&](const std::string& base) -> const LexEntry* {
        auto it = index.find(base);
        return it == index.end() ? nullptr : it->second;
    };
    if (const LexEntry* e = find(w)) return {e, Form::Base};
    // a regular form: try each way back to a base and check that it leads forward again
    for (Form f : {Form::S, Form::Ed, Form::Ing, Form::Ly}) {
        for (const LexEntry& e : lexicon())
            if (inflect(e.word, f) == w) return {&e, f};
    }
    return {};
}

// Returns a replacement word for a grammar item, or an empty string when there is none. Function
// words flip along the table, keeping the original's capital, so "Is" gives "Are". Adverbs of six
// or more letters ending in -ly lose the ending, and a final i becomes y, so "quickly" gives
// "quick" and "happily" gives "happy". Words in the exception list, such as "family", are left
// alone.
std::string grammar_swap(const std::string& word) {
    static const std::map<std::string, std::string> swaps = {
        {"is", "are"},     {"are", "is"},       {"was", "were"},     {"were", "was"},   {"has", "have"},
        {"have", "has"},   {"does", "do"},      {"do", "does"},      {"which", "what"}, {"that", "what"},
        {"who", "which"},  {"whom", "who"},     {"its", "their"},    {"their", "its"},  {"them", "it"},
        {"this", "these"}, {"these", "this"},   {"those", "that"},   {"itself", "themselves"},
        {"themselves", "itself"},                {"much", "many"},    {"many", "much"},  {"fewer", "less"},
        {"less", "fewer"}, {"where", "which"},   {"whose", "who"},    {"himself", "him"}, {"herself", "her"}};
    const std::string w = lower(word);
    // Form::Base leaves the swap unchanged and only copies the original word's capitalisation.
    if (auto it = swaps.find(w); it != swaps.end()) return inflect(it->second, Form::Base, word);
    static const std::set<std::string> not_adverbs = {"only", "early", "family", "likely", "daily", "friendly",
                                                      "lonely", "holy", "reply", "apply", "supply", "ugly", "rely",
                                                      "belly", "jelly", "lovely", "elderly", "july", "italy", "ally"};
    if (w.size() >= 6 && w.compare(w.size() - 2, 2, "ly") == 0 && !not_adverbs.count(w)) {
        // Cut from the original word rather than the lower-cased one, so a capital at the start
        // survives.
        std::string adj = word.substr(0, word.size() - 2);
        if (adj.size() >= 3 && adj.compare(adj.size() - 1, 1, "i") == 0) adj.back() = 'y';  // happily -> happy
        return adj;
    }
    return {};
}

// ---- stand-in Korean ----------------------------------------------------------------------------

std::string korean_line(const Passage& p, size_t i) {
    // the sentence's word: one the word list knows (its Korean meaning), else its longest content word
    std::string key;
    // The first lexicon word of four or more letters stops the search and supplies its Korean
    // meaning. Until then the longest such content word seen is kept, so a known word wins even if
    // a longer unknown word came before it.
    for (size_t w : p.words_of(i)) {
        const std::string& t = p.words()[w].text;
        if (t.size() < 4 || is_function_word(lower(t))) continue;
        if (const LexMatch m = look_up(t); m.entry) {
            key = m.entry->meaning;
            break;
        }
        if (t.size() > key.size()) key = t;
    }
    // A sentence with no word of four or more letters falls back to its first two words.
    if (key.empty()) key = first_words(p.sentence(i), 2);
    // Rotates four templates by sentence index, so sentences 0, 4 and 8 share the first wording.
    switch (i % 4) {
    case 0: return "이 문장은 '" + key + "'에 대해 말한다.";
    case 1: return "글쓴이는 여기서 '" + key + "'의 의미를 설명한다.";
    case 2: return "이어서 '" + key + "'에 관한 예가 제시된다.";
    default: return "이 부분은 '" + key + "'이(가) 왜 중요한지 보여 준다.";
    }
}

std::vector<std::string> translation_lines(const Passage& p) {
    std::vector<std::string> out;
    if (!p.translation().empty()) {
        // the request's own translation, cut after each full stop, question or exclamation mark
        std::string cur;
        const std::string& t = p.translation();
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\n') {
                if (!trim(cur).empty()) out.push_back(trim(cur));
                cur.clear();
                continue;
            }
            cur += t[i];
            if ((t[i] == '.' || t[i] == '?' || t[i] == '!') && (i + 1 == t.size() || t[i + 1] == ' ')) {
                if (!trim(cur).empty()) out.push_back(trim(cur));
                cur.clear();
            }
        }
        if (!trim(cur).empty()) out.push_back(trim(cur));
        return out;
    }
    for (size_t i = 0; i < p.sentences().size(); ++i) out.push_back(korean_line(p, i));
    return out;
}

std::string translation(const Passage& p, const std::string& sep) {
    if (!p.translation().empty()) return p.translation();
    return join(translation_lines(p), sep);
}

}  // namespace standin_reply
