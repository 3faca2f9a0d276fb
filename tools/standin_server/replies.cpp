// The dispatch of the stand-in's replies and the pieces the reply families share.
#include <algorithm>
#include <map>
#include <set>

#include "replies_internal.h"

namespace standin_reply {

namespace {

// The part of a 동형문제 request after "#Your Passage" (the sample stands before it).
std::string real_passage_of(const Request& r) {
    // A passage without the marker is returned whole; otherwise the text after the marker is
    // trimmed, so "S #Your Passage  P " gives "P".
    const std::string marker = "#Your Passage";
    const size_t at = r.passage.find(marker);
    if (at == std::string::npos) return r.passage;
    return trim(r.passage.substr(at + marker.size()));
}

}  // namespace

// The hard flag comes from "_Hard" anywhere in the sheet type. The passage is parsed from the text
// with its marks removed, while raw keeps the text as given. An option that is not an object
// becomes an empty object, so option_int always walks an object. The seed hashes the sheet type
// and the passage text joined by byte 0x1F.
Context::Context(const Request& r, const std::string& passage_text)
    : type(r.sheet_type),
      hard(contains(r.sheet_type, "_Hard")),
      title(r.title),
      request_passage(r.passage),
      raw(passage_text),
      passage(without_marks(passage_text)),
      custom_prompt(r.custom_prompt),
      option(r.option.is_object() ? r.option : nlohmann::json::object()),
      seed(stable_hash(r.sheet_type + "\x1f" + passage_text)) {}

// Keys match by their ending, so "count" finds both "count" and "question_count", and the first
// match in key order decides. An integer is returned as is. A string goes through stoi, so "7
// items" gives 7, while "x" or a number too large for int gives def. A match of any other type is
// skipped and later keys are tried.
int Context::option_int(const std::string& key_end, int def) const {
    for (auto it = option.begin(); it != option.end(); ++it) {
        const std::string& k = it.key();
        if (k.size() < key_end.size() || k.compare(k.size() - key_end.size(), key_end.size(), key_end) != 0) continue;
        const nlohmann::json& v = it.value();
        if (v.is_number_integer()) return v.get<int>();
        if (v.is_string()) {
            try {
                return std::stoi(v.get<std::string>());
            } catch (...) {
                return def;
            }
        }
    }
    return def;
}

// Removes bracket and angle marks and every "//" from the text before "[해석]", drops lines that
// start with "주제:" (keeping their line breaks), and squeezes runs of spaces. Example: "A [big] //
// dog\n주제: x" gives "A big dog\n".
std::string without_marks(const std::string& request_text) {
    // the translation block behind "[해석]" stays as it is
    const size_t block = request_text.find("[해석]");
    // With no "[해석]", find gives npos, so text is everything and the tail is empty.
    const std::string text = request_text.substr(0, block);
    const std::string tail = block == std::string::npos ? std::string() : request_text.substr(block);
    std::string out;
    std::string line;
    auto flush = [&]() {
        const std::string t = trim(line);
        // hand-written lines below a passage: a 주제영작 topic, the [수동] word-list marker
        if (!starts_with(t, "주제:") && t != "[수동]") out += line;
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            flush();
            out += '\n';
            continue;
        }
        if (c == '[' || c == ']' || c == '<' || c == '>') continue;
        // Only a pair of slashes is removed, so a lone "/" stays and "///" leaves one slash.
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            ++i;
            continue;
        }
        line += c;
    }
    flush();
    // blanks doubled by a removed "//"
    std::string squeezed;
    // Only spaces are squeezed, and only in the part before "[해석]"; tabs and the tail keep their
    // runs.
    for (char c : out) {
        if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
        squeezed += c;
    }
    return squeezed + tail;
}

// Lower-cases the first letter only when the first word, lower-cased, is one of the common
// openers, so "The cat sat" becomes "the cat sat" after "that", while "London is big" keeps its
// capital.
std::string clause_case(const std::string& s) {
    const size_t sp = s.find(' ');
    const std::string first = lower(s.substr(0, sp));
    static const std::set<std::string> common = {"the", "a", "an", "it", "he", "she", "we", "they", "this", "that",
                                                 "there", "in", "on", "at", "when", "but", "then", "now", "our", "his",
                                                 "her", "their", "its", "one", "some", "many", "all", "no", "if", "as",
                                                 "so", "to", "for", "and", "four", "after", "while", "every", "what"};
    if (!common.count(first) || s.empty()) return s;
    std::string out = s;
    out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

// Example with max_words 6: "It rained on the hills, and we stayed home all day." is cut to its
// first six words, ending "hills, and". The comma leaves five words, so the clause is "It rained
// on the hills".
std::string clause_of(const std::string& sentence, size_t max_words) {
    std::string s;
    for (size_t i = 0; i < sentence.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sentence[i]);
        if (c == '"') continue;
        // curly quotation marks (E2 80 9C / 9D)
        if (c == 0xE2 && i + 2 < sentence.size() && static_cast<unsigned char>(sentence[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(sentence[i + 2]) == 0x9C || static_cast<unsigned char>(sentence[i + 2]) == 0x9D)) {
            i += 2;
            continue;
        }
        s += sentence[i];
    }
    s = trim(s);
    // a statement does not open with the sentence's link to the one before
    for (const char* link : {"But ", "And ", "So ", "Yet ", "Then ", "Now ", "Or "})
        if (starts_with(s, link) && word_count(s) > 4) s = s.substr(std::string(link).size());
    // a long sentence ends at its last comma or semicolon within the limit (when that keeps at
    // least five words), else at the limit itself
    if (word_count(s) > max_words) {
        const std::string cut = first_words(s, max_words);
        const size_t comma = cut.find_last_of(",;:");
        // The comma cut is taken only if it leaves at least five words; otherwise the plain cut at
        // the limit stands.
        s = (comma != std::string::npos && word_count(cut.substr(0, comma)) >= 5) ? cut.substr(0, comma) : cut;
        // and never on a function word
        while (word_count(s) > 4) {
            const size_t sp = s.find_last_of(' ');
            std::string last = lower(s.substr(sp + 1));
            while (!last.empty() && !std::isalpha(static_cast<unsigned char>(last.back()))) last.pop_back();
            if (!is_function_word(last)) break;
            s = trim(s.substr(0, sp));
        }
    }
    while (!s.empty() && std::string(".?!,;:'").find(s.back()) != std::string::npos) s.pop_back();
    return trim(s);
}

// The cost is 50 for under four words, one per word over twenty, plus 100 for any straight or
// curly double quote. Pairs compare by cost and then by index, so equal costs keep passage order.
// The n cheapest are returned in passage order.
std::vector<size_t> statement_sentences(const Passage& p, size_t n) {
    // plain sentences of a fair length first: no quotation marks, four to twenty words
    std::vector<std::pair<size_t, size_t>> ranked;  // (cost, index)
    for (size_t i = 0; i < p.sentences().size(); ++i) {
        const std::string s = p.sentence(i);
        const size_t words = word_count(s);
        size_t cost = words < 4 ? 50 : words > 20 ? words - 20 : 0;
        if (contains(s, "\"") || contains(s, "\xE2\x80\x9C") || contains(s, "\xE2\x80\x9D")) cost += 100;
        ranked.push_back({cost, i});
    }
    std::stable_sort(ranked.begin(), ranked.end());
    std::vector<size_t> out;
    for (size_t k = 0; k < ranked.size() && out.size() < n; ++k) out.push_back(ranked[k].second);
    std::sort(out.begin(), out.end());
    // With fewer sentences than n, the list repeats from its start: three sentences with n 5 give
    // 0,1,2,0,1. With no sentences it stays empty.
    for (size_t k = 0; !out.empty() && out.size() < n; ++k) out.push_back(out[k % out.size()]);
    return out;
}

// Pads the passage's keywords up to n with general words. During the first pass over the eight, a
// word already present is skipped; after that, repeats are allowed, so the loop always ends.
std::vector<std::string> keywords_padded(const Passage& p, size_t n) {
    std::vector<std::string> k = p.keywords(n);
    static const char* general[] = {"technology", "money", "travel", "sports", "weather", "fashion", "music", "history"};
    for (size_t i = 0; k.size() < n; ++i) {
        const std::string g = general[i % 8];
        if (std::find(k.begin(), k.end(), g) == k.end() || i >= 8) k.push_back(g);
    }
    return k;
}

std::string statement_clause(const std::string& sentence, size_t max_words, size_t use) {
    const std::string first = clause_of(sentence, max_words);
    std::string rest = trim(sentence), c = first;
    for (size_t u = 0; u < use; ++u) {
        // the words after this clause (one more where the clause left out the sentence's link)
        size_t n = word_count(c);
        // clause_of may drop a leading link word, so when the first words differ, one more word is
        // skipped: "But it rained..." yields "it rained...", and "But" is counted too.
        if (first_words(rest, 1) != first_words(c, 1)) ++n;
        // If fewer than five words would remain after skipping, the first clause is reused rather
        // than a short tail.
        if (word_count(rest) < n + 5) return first;
        rest = trim(rest.substr(first_words(rest, n).size()));
        c = clause_of(rest, max_words);
    }
    return c;
}

std::string true_statement(const Passage& p, size_t sentence, size_t max_words, int variant, size_t use) {
    // clause_case lower-cases a common opener so the clause reads on after "that" or a comma;
    // variant modulo 3 picks the wording.
    const std::string c = clause_case(statement_clause(p.sentence(sentence), max_words, use));
    switch (variant % 3) {
    case 0: return "The passage says that " + c + ".";
    case 1: return "According to the writer, " + c + ".";
    default: return "The writer mentions that " + c + ".";
    }
}

// variant modulo 4 picks one of four wordings built around a keyword.
std::string false_statement(const std::string& keyword, int variant) {
    switch (variant % 4) {
    case 0: return "The passage never mentions " + keyword + ".";
    case 1: return "The writer says nothing about " + keyword + ".";
    case 2: return "The writer argues that " + keyword + " is of no value at all.";
    default: return "According to the passage, " + keyword + " should always be avoided.";
    }
}

// The Korean true statement quotes the clause as it is, with no change of case.
std::string true_statement_ko(const Passage& p, size_t sentence, size_t max_words, size_t use) {
    return "글에 \"" + statement_clause(p.sentence(sentence), max_words, use) + "\"라는 내용이 나온다.";
}

std::string false_statement_ko(const std::string& keyword, int variant) {
    switch (variant % 3) {
    case 0: return "글은 '" + keyword + "'에 대해 전혀 언급하지 않는다.";
    case 1: return "글쓴이는 '" + keyword + "'이(가) 전혀 가치가 없다고 주장한다.";
    default: return "글에 따르면 '" + keyword + "'은(는) 항상 피해야 한다.";
    }
}

// keywords_padded guarantees six entries, so every index used here exists; k[1] appears in two
// choices.
std::vector<std::string> topic_choices(const Passage& p) {
    const std::vector<std::string> k = keywords_padded(p, 6);
    return {"the importance of " + k[0] + " and " + k[1], "the history of " + k[2], "the dangers of " + k[3],
            "ways to avoid " + k[1], "the cost of " + k[4]};
}

std::vector<std::string> title_choices(const Passage& p) {
    std::vector<std::string> k = keywords_padded(p, 6);
    for (std::string& w : k) w = capitalised(w);
    return {"Why " + k[0] + " Matters More Than We Think", "The Hidden Cost of " + k[2], k[3] + ": A Short History",
            "How to Live Without " + k[1], "The End of " + k[4]};
}

// Numbers the choices from 1 in circled form, one per line.
std::string numbered_choices(const std::vector<std::string>& choices) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < choices.size(); ++i) lines.push_back(circled(static_cast<int>(i + 1)) + " " + choices[i]);
    return join(lines, "\n");
}

// When the lexicon has no entry, the word itself is returned.
std::string meaning_or_word(const std::string& word) {
    const LexMatch m = look_up(word);
    return m.entry ? std::string(m.entry->meaning) : word;
}

// Indices 0..n-1 in a random order.
std::vector<size_t> shuffled(size_t n, Rng& rng) {
    std::vector<size_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = i;
    // A Fisher–Yates pass from the back swaps position i-1 with position rng.below(i); an n of 0
    // or 1 leaves the order as it is.
    for (size_t i = n; i > 1; --i) std::swap(v[i - 1], v[rng.below(i)]);
    return v;
}

// Gives five statements. When rights_true is set, the first rights are true and the rest false;
// when it is not, the first rights are false and the rest true. True ones cycle through five
// chosen sentences at most 14 words long, false ones through six keywords, and salt is added to
// each running count to pick the wording.
std::vector<std::string> statement_choices(const Context& c, size_t rights, bool rights_true, uint64_t salt) {
    const Passage& p = c.passage;
    const std::vector<size_t> sentences = statement_sentences(p, 5);
    const std::vector<std::string> keys = keywords_padded(p, 6);
    std::vector<std::string> out;
    size_t t = 0, f = 0;
    std::map<size_t, size_t> uses;  // a sentence used again gives its next clause
    auto true_one = [&]() {
        const size_t k = t++;
        const size_t s = sentences[k % sentences.size()];
        // uses[s]++ passes the count before this use, so the first use of a sentence gives its
        // first clause and a repeat gives the next.
        return true_statement(p, s, 14, static_cast<int>(k + salt), uses[s]++);
    };
    auto false_one = [&]() {
        const size_t k = f++;
        return false_statement(keys[k % keys.size()], static_cast<int>(k + salt));
    };
    for (size_t i = 0; i < 5; ++i) out.push_back((i < rights) == rights_true ? true_one() : false_one());
    return out;
}

// Five choices with `rights` right ones at random places; returns the choices and the answer.
std::pair<std::vector<std::string>, std::string> arrange(const std::vector<std::string>& options, size_t rights, Rng& rng) {
    // options[i] is printed at place order[i]. The first rights options are the right ones, and
    // their 1-based places, sorted and circled, make the answer: with rights 1 and order[0] 2,
    // option 0 prints third and the answer is circled(3).
    std::vector<size_t> order = shuffled(options.size(), rng);
    std::vector<std::string> printed(options.size());
    std::vector<int> right_places;
    for (size_t i = 0; i < options.size(); ++i) {
        printed[order[i]] = options[i];
        if (i < rights) right_places.push_back(static_cast<int>(order[i]) + 1);
    }
    std::sort(right_places.begin(), right_places.end());
    std::string answer;
    for (int r : right_places) answer += circled(r);
    return {printed, answer};
}

std::string analysis_lines(const std::vector<std::string>& choices, const std::string& answer, const char* right,
                           const char* wrong) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < choices.size(); ++i) {
        const std::string n = circled(static_cast<int>(i + 1));
        // Choice n is marked right when the answer contains circled(n).
        lines.push_back(n + " " + (contains(answer, n) ? right : wrong));
    }
    return join(lines, "\n");
}


// A content word is at least three bytes long, is not a function word, and begins with an ASCII
// letter.
bool is_content(const std::string& w) { return w.size() >= 3 && !is_function_word(lower(w)) && std::isalpha(static_cast<unsigned char>(w[0])); }

// A run of about `length` words inside the byte range: it crosses no punctuation, begins and
// ends at a content word and stands nearest the middle of the range; a plainer run when no
// such run exists. An empty span when the range holds no word.
Span phrase_within(const Passage& p, Span range, size_t length) {
    // Collects the indices of the words lying wholly inside the range.
    std::vector<size_t> ws;
    for (size_t w = 0; w < p.words().size(); ++w)
        if (p.words()[w].begin >= range.begin && p.words()[w].end <= range.end) ws.push_back(w);
    if (ws.empty()) return {range.begin, range.begin};
    // length is clamped to between 1 and the number of words found.
    length = std::max<size_t>(1, std::min(length, ws.size()));
    const std::string& t = p.text();
    // Only spaces may stand between consecutive words, so a comma or a line break ends a run.
    auto joined = [&](size_t a, size_t b) {  // no punctuation between words a and b (indices into ws)
        for (size_t k = a; k < b; ++k) {
            const size_t from = p.words()[ws[k]].end, to = p.words()[ws[k + 1]].begin;
            for (size_t i = from; i < to; ++i)
                if (t[i] != ' ') return false;
        }
        return true;
    };
    const size_t middle = ws.size() / 2;
    size_t best_a = ws.size(), best_b = 0, best_cost = static_cast<size_t>(-1);
    for (size_t a = 0; a < ws.size(); ++a) {
        if (!is_content(p.words()[ws[a]].text)) continue;
        // Tries the wanted length, then one longer, one shorter and two longer. A run costs its
        // centre's distance from the middle word, plus 2 when its length differs: with nine words
        // and length 3, words 3 to 5 cost 0, while words 4 to 7 cost 1+2=3.
        for (size_t len : {length, length + 1, length > 1 ? length - 1 : length, length + 2}) {
            const size_t b = a + len - 1;
            if (b >= ws.size() || !is_content(p.words()[ws[b]].text) || !joined(a, b)) continue;
            const size_t centre = (a + b) / 2;
            const size_t cost = (centre > middle ? centre - middle : middle - centre) + (len == length ? 0 : 2);
            // The strict comparison keeps the earliest of equally cheap runs.
            if (cost < best_cost) best_cost = cost, best_a = a, best_b = b;
        }
    }
    // Without a clean run, a run of the wanted length starts at the middle, pulled back so it
    // fits: nine words and length 6 start at min(4,3)=3.
    if (best_a == ws.size()) {  // no clean run: the run from the middle
        best_a = std::min(middle, ws.size() - length);
        best_b = best_a + length - 1;
    }
    return {p.words()[ws[best_a]].begin, p.words()[ws[best_b]].end};
}

Span phrase_in(const Passage& p, size_t sentence, size_t length) {
    // A sentence index past the end gives an empty span at 0.
    if (sentence >= p.sentences().size()) return {0, 0};
    return phrase_within(p, p.sentences()[sentence], length);
}

// ---- dispatch -----------------------------------------------------------------------------------

std::string result_for(const Request& r) {
    // A 동형문제 request is answered from the text after "#Your Passage" only. A passage without words
    // gets "Error". Question replies are tried before material replies, and the first non-empty
    // reply wins.
    const bool same_form = contains(r.sheet_type, "동형문제");
    const Context c(r, same_form ? real_passage_of(r) : r.passage);
    if (c.passage.words().empty()) return "Error";
    if (std::string q = question_reply(c); !q.empty()) return q;
    if (std::string m = material_reply(c); !m.empty()) return m;
    // any other sheet type: the passage with a note, as a raw text
    return "[" + r.title + "] " + r.sheet_type + "\n" + c.passage.text();
}

}  // namespace standin_reply
