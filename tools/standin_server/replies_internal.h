// Shared pieces of the stand-in's replies (replies*.cpp only).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "replies.h"
#include "reply_text.h"

namespace standin_reply {

struct Context {
    Context(const Request& r, const std::string& passage_text);

    std::string type;     // the sheet type as sent ("빈칸추론_Hard", "순서_Normal_실모", "동형문제")
    bool hard = false;
    std::string title;
    std::string request_passage;  // the request's passage as sent (a 동형문제 sample included)
    std::string raw;      // the passage asked about, as sent (hand marks and "[해석]" included)
    Passage passage;      // the English passage to ask about, marks removed
    std::string custom_prompt;
    nlohmann::json option;
    uint64_t seed = 0;

    bool is(const char* name) const { return contains(type, name); }
    Rng rng(uint64_t salt = 0) const { return Rng(seed ^ (salt * 0x9E3779B97F4A7C15ull)); }
    // An option of the request's `option` object by the end of its key ("normal_max_val"),
    // or `def`.
    int option_int(const std::string& key_end, int def) const;
};

// The 동형문제 reply (replies_same_form.cpp).
std::string same_form_reply(const Context& c);

// Removes every hand mark the stand-in reads ([[ ]], < >, //, a "주제: " line, ...) so the
// passage can be read as plain English.
std::string without_marks(const std::string& text);

// The first letter lower-cased when the first word is a common word (so a clause can follow
// "that").
std::string clause_case(const std::string& s);
// A sentence shortened to at most `max_words` words (cut at a comma where one is near), its
// quotation marks and final punctuation removed.
std::string clause_of(const std::string& sentence, size_t max_words);

// Sentences of the passage for true statements, spread over it (at most n).
std::vector<size_t> statement_sentences(const Passage& p, size_t n);
// Keywords padded with general words to n.
std::vector<std::string> keywords_padded(const Passage& p, size_t n);

// A clause of a sentence for a true statement: the first (clause_of); a sentence used again
// (`use` 1, 2, ...) gives the clause after the one before, or the first when too few words are left.
std::string statement_clause(const std::string& sentence, size_t max_words, size_t use);
std::string true_statement(const Passage& p, size_t sentence, size_t max_words, int variant, size_t use = 0);
std::string false_statement(const std::string& keyword, int variant);
std::string true_statement_ko(const Passage& p, size_t sentence, size_t max_words, size_t use = 0);
std::string false_statement_ko(const std::string& keyword, int variant);

// Topic phrases and titles: the first is the right one.
std::vector<std::string> topic_choices(const Passage& p);
std::vector<std::string> title_choices(const Passage& p);

bool is_content(const std::string& word);
// A run of about `length` words inside the byte range: it crosses no punctuation, begins and
// ends at a content word and stands nearest the middle of the range.
Span phrase_within(const Passage& p, Span range, size_t length);
// The same inside sentence i.
Span phrase_in(const Passage& p, size_t sentence, size_t length);

// Indices 0..n-1 in a random order.
std::vector<size_t> shuffled(size_t n, Rng& rng);
// Five statements about the passage: the first `rights` true (false when not `rights_true`),
// the others the opposite.
std::vector<std::string> statement_choices(const Context& c, size_t rights, bool rights_true, uint64_t salt);
// The options in a random order, the first `rights` of them right; returns the printed
// choices and the answer (the right places as circled numbers, run together).
std::pair<std::vector<std::string>, std::string> arrange(const std::vector<std::string>& options, size_t rights, Rng& rng);
// One line per choice: its number and `right` or `wrong`.
std::string analysis_lines(const std::vector<std::string>& choices, const std::string& answer, const char* right,
                           const char* wrong);
// "① a\n② b ..." lines.
std::string numbered_choices(const std::vector<std::string>& choices);

// The Korean meaning of a word when the word list knows it, else the word in quotes.
std::string meaning_or_word(const std::string& word);

}  // namespace standin_reply
