// The stand-in's replies for the question types (문제rows), also asked as mock-exam items.
// The shapes are listed in replies.h.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "replies_internal.h"

namespace standin_reply {
namespace {

// Two newlines come before the "[전문해석]" header, and the translation follows on the next line.
const char* kTranslationMarker = "\n\n[전문해석]\n";

// ---- picking words ------------------------------------------------------------------------------

struct Pick {
    size_t begin = 0, end = 0;  // byte range in the passage text
    std::string text;           // as written in the passage
    // Null when the word list does not know the word; antonym_of and synonym_of then fall back to
    // other text.
    const LexEntry* entry = nullptr;
    // The form found by look_up, used by inflect so that a replacement word matches how the
    // original was written.
    Form form = Form::Base;
    std::string wrong = {};     // the grammar variant (grammar picks)
};

// n of `preferred` spread over the passage, made up from `others` when there are too few;
// in passage order.
std::vector<size_t> choose(const std::vector<size_t>& preferred, const std::vector<size_t>& others, size_t n) {
    // When `preferred` is too short, the rest is filled from `others` that are not already chosen,
    // and everything is re-sorted so the indices are back in passage order.
    std::vector<size_t> chosen = spread(preferred, n);
    if (chosen.size() < n) {
        std::vector<size_t> rest;
        for (size_t i : others)
            if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) rest.push_back(i);
        const std::vector<size_t> more = spread(rest, n - chosen.size());
        chosen.insert(chosen.end(), more.begin(), more.end());
        std::sort(chosen.begin(), chosen.end());
    }
    return chosen;
}

// Builds a Pick for word index `word` with its byte range, its text and the word list match.
Pick pick_at(const Passage& p, size_t word) {
    const Word& w = p.words()[word];
    Pick k{w.begin, w.end, w.text};
    const LexMatch m = look_up(w.text);
    k.entry = m.entry;
    k.form = m.form;
    return k;
}

// Content words of the passage, one per distinct word (its first place): the words the word
// list knows, then (unless `known_only`) other content words to make up n.
std::vector<Pick> vocabulary_picks(const Passage& p, size_t n, bool known_only) {
    std::vector<size_t> known, other;
    std::set<std::string> seen;
    for (size_t i : p.content_words()) {
        const std::string w = lower(p.words()[i].text);
        // Keeps only the first occurrence of each word, comparing in lower case.
        if (!seen.insert(w).second) continue;
        (look_up(w).entry ? known : other).push_back(i);
    }
    std::vector<Pick> out;
    // With `known_only` there is nothing to make up the count from, so the result can hold fewer
    // than n picks, or none at all.
    for (size_t i : choose(known, known_only ? std::vector<size_t>() : other, n)) out.push_back(pick_at(p, i));
    return out;
}

// Words with a known wrong form (is/are, which/what, -ly adverbs, ...), spread over the
// passage; made up with content words (a plural or singular variant) when there are too few.
std::vector<Pick> grammar_picks(const Passage& p, size_t n) {
    std::vector<size_t> swappable;
    std::set<std::string> seen;
    // All words are scanned here, not only content words, so function words such as "is" or
    // "which" can be picked.
    for (size_t i = 0; i < p.words().size(); ++i) {
        const std::string& w = p.words()[i].text;
        if (!grammar_swap(w).empty() && seen.insert(lower(w)).second) swappable.push_back(i);
    }
    std::vector<Pick> out;
    // Words that cannot be swapped are filled in from the content words.
    for (size_t i : choose(swappable, p.content_words(), n)) {
        Pick k = pick_at(p, i);
        k.wrong = grammar_swap(k.text);
        // A filled-in word has no swap of its own, so its variant drops a final "s" or adds one:
        // "rivers" becomes "river" and "cloud" becomes "clouds".
        if (k.wrong.empty()) k.wrong = (k.text.back() == 's') ? k.text.substr(0, k.text.size() - 1) : k.text + "s";
        out.push_back(k);
    }
    return out;
}

// A word of the same kind for a word the list does not know: another keyword of the passage.
std::string other_word(const Passage& p, const std::string& word, size_t k) {
    // Tries the eight padded keywords in turn, starting at index k, and returns the first one that
    // differs from the word in lower case.
    const std::vector<std::string> keys = keywords_padded(p, 8);
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& cand = keys[(k + i) % keys.size()];
        if (cand != lower(word)) return cand;
    }
    return "something";
}

std::string antonym_of(const Pick& k, const Passage& p, size_t salt) {
    // A known word's first antonym, inflected like the original; an unknown word gets another
    // keyword, and `salt` chooses which one so that different picks differ.
    if (k.entry) return inflect(k.entry->antonyms[0], k.form, k.text);
    return other_word(p, k.text, salt);
}

std::string synonym_of(const Pick& k) {
    // An unknown word is returned unchanged as its own "synonym".
    return k.entry ? inflect(k.entry->synonyms[0], k.form, k.text) : k.text;
}


// `count` of the picks as answers, preferring those for which `good` holds.
std::vector<size_t> answer_picks(const std::vector<Pick>& picks, size_t count, Rng& rng,
                                 bool (*good)(const Pick&)) {
    std::vector<size_t> order = shuffled(picks.size(), rng);
    // The shuffled order is kept inside each group, so the first `count` indices are random picks
    // among the good ones. Other picks fill in only when there are too few good ones.
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return good(picks[i]); });
    order.resize(std::min(count, order.size()));
    // Example: five picks, good ones {1, 3}, shuffle [3,0,4,1,2]. After the partition it is
    // [3,1,0,4,2]; taking two gives [3,1], and sorting gives [1,3].
    std::sort(order.begin(), order.end());
    return order;
}

// ---- 어휘 and 어법 -------------------------------------------------------------------------------

std::string 어휘1단계(const Context& c) {
    const Passage& p = c.passage;
    Rewriter r(p.text());
    size_t k = 0;
    // Hard boxes eight words and Normal five. The passage word is the marked (■) choice and its
    // antonym the other.
    for (const Pick& pick : vocabulary_picks(p, c.hard ? 8 : 5, false))
        r.replace(pick.begin, pick.end, "❮ ■ " + pick.text + " / □ " + antonym_of(pick, p, k++) + " ❯");
    return r.result() + kTranslationMarker + translation(p);
}

std::string 어휘2단계(const Context& c) {
    const Passage& p = c.passage;
    // Only words the word list knows are boxed here, so both choices are real synonyms and
    // antonyms.
    std::vector<Pick> picks = vocabulary_picks(p, c.hard ? 7 : 5, true);
    // When the passage has no known words, three picks of any content words are used; their
    // "synonym" is the word itself.
    if (picks.empty()) picks = vocabulary_picks(p, 3, false);
    Rewriter r(p.text());
    std::vector<std::string> originals;
    for (size_t k = 0; k < picks.size(); ++k) {
        const std::string n = "(" + std::to_string(k + 1) + ")";
        r.replace(picks[k].begin, picks[k].end,
                  n + "❮ ■ " + synonym_of(picks[k]) + " / □ " + antonym_of(picks[k], p, k) + " ❯");
        // Each "Original Words" entry keeps the number of its box.
        originals.push_back(n + " " + picks[k].text);
    }
    // The originals share one line, separated by spaces, and come before the translation block.
    return r.result() + "\n\nOriginal Words: " + join(originals, " ") + kTranslationMarker + translation(p);
}

std::string 어법1단계(const Context& c) {
    const Passage& p = c.passage;
    Rewriter r(p.text());
    // The right form is always written first and the wrong form second.
    for (const Pick& pick : grammar_picks(p, 5)) r.replace(pick.begin, pick.end, "❮ " + pick.text + " / " + pick.wrong + " ❯");
    return r.result() + kTranslationMarker + translation(p);
}

// Hand marks of 어휘3단계: "<word>" the answer words, "[word]" the others.
struct HandMarks {
    // `text` is the passage with the hand marks removed; the spans are byte ranges in that text.
    std::string text;
    std::vector<Span> answers, others;
};
HandMarks 어휘3단계_marks(const std::string& raw) {
    HandMarks m;
    const std::string english = raw.substr(0, raw.find("[해석]"));
    for (size_t i = 0; i < english.size(); ++i) {
        const char ch = english[i];
        // A "[[" is not taken as a mark, so the brackets of other hand marks are copied through
        // unchanged.
        if ((ch == '<' || ch == '[') && i + 1 < english.size() && english[i + 1] != '[') {
            const char close = ch == '<' ? '>' : ']';
            const size_t e = english.find(close, i + 1);
            // The closing sign must come before the next newline (npos when there is none). A mark
            // that is unclosed or runs past the line end is copied literally.
            if (e != std::string::npos && english.find('\n', i) > e) {
                // Example: "a <big> [cat]" gives the text "a big cat", an answer span {2,5} and an
                // other span {6,9}.
                const size_t b = m.text.size();
                m.text += english.substr(i + 1, e - i - 1);
                (ch == '<' ? m.answers : m.others).push_back({b, m.text.size()});
                i = e;
                continue;
            }
        }
        m.text += ch;
    }
    return m;
}

std::string 어휘3단계(const Context& c) {
    const size_t answer_count = c.hard ? 2 : 1;
    HandMarks hm = 어휘3단계_marks(c.raw);
    const Passage p(hm.text);
    std::vector<Pick> picks;
    std::vector<size_t> answers;
    // Hand marks are used when at least one answer word is marked or when at least four other
    // words are.
    if (!hm.answers.empty() || hm.others.size() >= 4) {
        std::vector<std::pair<Span, bool>> all;
        for (const Span& s : hm.answers) all.push_back({s, true});
        for (const Span& s : hm.others) all.push_back({s, false});
        // Sorting by position makes ①, ② … follow reading order whichever kind of mark a word had.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });
        for (const auto& [s, is_answer] : all) {
            Pick k{s.begin, s.end, p.slice(s)};
            const LexMatch m = look_up(k.text);
            k.entry = m.entry, k.form = m.form;
            // Records the index into `picks` that this answer will have.
            if (is_answer) answers.push_back(picks.size());
            picks.push_back(k);
        }
    }
    // Without usable hand marks, five picks are drawn, and known words are preferred as answers so
    // their antonym is a real one.
    if (picks.empty()) {
        picks = vocabulary_picks(p, 5, false);
        Rng rng = c.rng(3);
        answers = answer_picks(picks, answer_count, rng, [](const Pick& k) { return k.entry != nullptr; });
    }
    Rewriter r(p.text());
    std::vector<std::string> explanation;
    std::string answer_line;
    for (size_t k = 0; k < picks.size(); ++k) {
        const bool is_answer = std::find(answers.begin(), answers.end(), k) != answers.end();
        // Answer words are shown turned into their antonym; the others are shown as written.
        const std::string shown = is_answer ? antonym_of(picks[k], p, k) : picks[k].text;
        const std::string n = circled(static_cast<int>(k + 1));
        r.replace(picks[k].begin, picks[k].end, n + "[" + shown + "]");
        if (is_answer) {
            // Several answers are written as circled numbers separated by spaces.
            answer_line += (answer_line.empty() ? "" : " ") + n;
            explanation.push_back(n + " " + shown + " → " + picks[k].text + ": 문맥상 '" + meaning_or_word(picks[k].text) +
                                  "'의 뜻인 " + picks[k].text + "이(가) 알맞다.");
        }
    }
    const std::string instruction = c.hard ? "밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오."
                                           : "밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.";
    return "Step 1:\n" + r.result() + "\n" + instruction + "\nStep 2:\nAnswer: " + answer_line +
           "\nExplanation: " + join(explanation, "\n");
}

std::string 어법2단계(const Context& c) {
    const Passage& p = c.passage;
    std::vector<Pick> picks = grammar_picks(p, 5);
    Rng rng = c.rng(5);
    // Picks with a real grammar swap are preferred as answers over the add-or-drop-"s" variants.
    const std::vector<size_t> answers = answer_picks(picks, c.hard ? 2 : 1, rng,
                                                     [](const Pick& k) { return !grammar_swap(k.text).empty(); });
    Rewriter r(p.text());
    std::vector<std::string> numbers, forms;
    std::string reason;
    for (size_t k = 0; k < picks.size(); ++k) {
        const bool is_answer = std::find(answers.begin(), answers.end(), k) != answers.end();
        const std::string n = circled(static_cast<int>(k + 1));
        // Only the answer spans show the wrong form; the others show the passage's own words.
        r.replace(picks[k].begin, picks[k].end, n + "[" + (is_answer ? picks[k].wrong : picks[k].text) + "]");
        if (is_answer) {
            numbers.push_back(n);
            forms.push_back(n + " " + picks[k].text);
            // Each answer overwrites `reason`, so it holds only the last answer's line; it is
            // printed only in Normal, which has a single answer.
            reason = "'" + picks[k].wrong + "'은(는) 어법에 맞지 않으므로 '" + picks[k].text + "'(으)로 고쳐야 한다.";
        }
    }
    // Hard puts "Original form:" on a line of its own with one line per wrong span and no reason
    // line. Normal puts the form on the same line and adds the reason after it.
    if (c.hard)
        return r.result() + "\n밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.\nAnswer: " + join(numbers, " ") +
               "\nOriginal form:\n" + join(forms, "\n") + kTranslationMarker + translation(p);
    return r.result() + "\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.\nAnswer: " + join(numbers, " ") +
           "\nOriginal form: " + join(forms, "\n") + "\n" + reason + kTranslationMarker + translation(p);
}

// ---- statements ---------------------------------------------------------------------------------

std::string 내용일치(const Context& c) {
    const Passage& p = c.passage;
    // Matched by substring, so only "내용일치(한)" types get Korean statements.
    const bool korean = c.is("내용일치(한)");
    Rng rng = c.rng(7);
    const size_t trues = 1 + rng.below(4);  // one to four true statements of five
    const std::vector<size_t> order = shuffled(5, rng);
    std::vector<bool> is_true(5, false);
    // The true statements go to the first `trues` places of a shuffled order of the five.
    for (size_t i = 0; i < trues; ++i) is_true[order[i]] = true;
    // The word cap comes from the level's max option, defaulting to 18 for Hard and 14 for Normal,
    // and is clamped to 6..30.
    const size_t max_words =
        static_cast<size_t>(std::clamp(c.option_int(c.hard ? "hard_max_val" : "normal_max_val", c.hard ? 18 : 14), 6, 30));
    const std::vector<size_t> sentences = statement_sentences(p, trues);
    const std::vector<std::string> keys = keywords_padded(p, 5);
    std::vector<std::string> questions, answers;
    size_t t = 0, f = 0;
    std::map<size_t, size_t> uses;  // a sentence used again gives its next clause
    for (size_t i = 0; i < 5; ++i) {
        const std::string n = "(" + std::to_string(i + 1) + ")";
        std::string statement, why;
        if (is_true[i]) {
            // When there are more true statements than chosen sentences, t % size cycles through
            // them again; with no sentences at all, sentence 0 is used.
            const size_t s = sentences.empty() ? 0 : sentences[t % sentences.size()];
            // The counter for each sentence starts at 0, so a sentence's second use gets its next
            // clause instead of repeating the first one.
            const size_t use = uses[s]++;
            statement = korean ? true_statement_ko(p, s, max_words, use)
                               : true_statement(p, s, max_words, static_cast<int>(t), use);
            why = "True. 글의 " + std::to_string(s + 1) + "번째 문장에 나오는 내용이다.";
            ++t;
        } else {
            // False statements cycle through the five padded keywords.
            const std::string& kw = keys[f % keys.size()];
            statement = korean ? false_statement_ko(kw, static_cast<int>(f)) : false_statement(kw, static_cast<int>(f));
            why = "False. '" + kw + "'은(는) 글에 실제로 나오며, 글의 내용과 맞지 않는다.";
            ++f;
        }
        questions.push_back(n + " " + statement + " ❮ T / F ❯");
        answers.push_back(n + " " + why);
    }
    return "Questions:\n" + join(questions, "\n") + "\nAnswers:\n" + join(answers, "\n") + "\n[해석]\n" + translation(p);
}




std::string 추론(const Context& c, bool cannot) {
    Rng rng = c.rng(11);
    const size_t rights = c.hard ? 2 : 1;
    // In the CANNOT form, the `rights` statements are false and the rest true. Hard has two
    // rights, so the answer is two circled numbers run together.
    auto [choices, answer] = arrange(statement_choices(c, rights, !cannot, 0), rights, rng);
    const std::string question = std::string("Which of the following ") + (cannot ? "CANNOT" : "can") +
                                 " be inferred from the passage?" + (c.hard ? " (Choose Two)" : "");
    return question + "\n" + numbered_choices(choices) + "\nAnswer: " + answer + "\n1. Option Analysis:\n" +
           analysis_lines(choices, answer, cannot ? "정답: 글의 내용과 맞지 않아 추론할 수 없다." : "정답: 글의 내용에서 추론할 수 있다.",
                          cannot ? "오답: 글의 내용에서 추론할 수 있다." : "오답: 글의 내용과 맞지 않는다.");
}

// ---- one marked part ----------------------------------------------------------------------------

// The sentence of eight words or more nearest the middle of the passage (the middle one when
// none is that long).
size_t middle_sentence(const Passage& p) {
    const size_t n = p.sentences().size();
    // An empty passage returns 0.
    if (n == 0) return 0;
    size_t best = n / 2, best_distance = n + 1;
    for (size_t i = 0; i < n; ++i) {
        // The distance is measured from index n / 2. Because the comparison below is strict, the
        // earlier sentence wins a tie: with n = 6, if sentences 2 and 4 are long and 3 is short,
        // sentence 2 is chosen.
        const size_t distance = i > n / 2 ? i - n / 2 : n / 2 - i;
        if (word_count(p.sentence(i)) >= 8 && distance < best_distance) best = i, best_distance = distance;
    }
    return best;
}

// The passage with its hand-marked [[span]] (or `fallback`): the cleaned passage and the span.
std::pair<Passage, Span> marked_span(const Context& c, const std::function<Span(const Passage&)>& fallback) {
    const std::string english = c.raw.substr(0, c.raw.find("[해석]"));
    // Both "[[" and "]]" are needed. Only the first marked span is used, and the passage is
    // rebuilt from the text with the marks removed.
    if (contains(english, "[[") && contains(english, "]]")) {
        const Marked m = take_marks(english, "[[", "]]");
        if (!m.spans.empty()) return {Passage(m.text), m.spans.front()};
    }
    // Without a hand mark, the request's cleaned passage and the fallback's span are used.
    return {c.passage, fallback(c.passage)};
}


std::string 밑줄의미(const Context& c) {
    const Passage& p = c.passage;
    const std::vector<Span> pieces = p.pieces(5);
    std::vector<size_t> all(pieces.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    // Up to five pieces, spread over the passage, each get one marked phrase.
    const std::vector<size_t> chosen = spread(all, 5);
    Rewriter r(p.text());
    std::vector<std::string> phrases;
    for (size_t k = 0; k < chosen.size(); ++k) {
        const Span s = phrase_within(p, pieces[chosen[k]], 3);
        // A piece with no usable phrase is skipped, and letters come from phrases.size(), so ⓐ, ⓑ
        // … stay consecutive.
        if (s.end == s.begin) continue;
        phrases.push_back(p.slice(s));
        r.replace(s.begin, s.end, circled_letter(static_cast<int>(phrases.size())) + "[" + p.slice(s) + "]");
    }
    Rng rng = c.rng(13);
    // One phrase at random gets the wrong explanation; all the others get the correct one.
    const size_t wrong = rng.below(phrases.size());
    std::vector<std::string> choices;
    for (size_t k = 0; k < phrases.size(); ++k) {
        const std::string l = circled_letter(static_cast<int>(k + 1));
        choices.push_back(k == wrong ? l + ": '" + phrases[k] + "'은(는) 글쓴이가 반대하는 생각을 나타낸다."
                                     : l + ": '" + phrases[k] + "'은(는) 글쓴이가 말하려는 내용의 일부를 나타낸다.");
    }
    // The answer is the circled number of the choice, the same place numbered_choices prints.
    const std::string answer = circled(static_cast<int>(wrong + 1));
    return r.result() + "\nWhich of the following understanding for ⓐ-ⓔ is NOT correct?\n" + numbered_choices(choices) +
           "\nAnswer: " + answer + "\nExplanation: " + answer + "의 '" + (phrases.empty() ? std::string() : phrases[wrong]) +
           "'은(는) 글쓴이의 생각과 같은 방향의 표현이므로 반대하는 생각이라는 설명은 적절하지 않다.";
}

std::string 함축의미(const Context& c) {
    // The fallback is a run of about four words in the longest-enough sentence nearest the middle.
    const auto [p, span] = marked_span(c, [](const Passage& q) { return phrase_in(q, middle_sentence(q), 4); });
    Rewriter r(p.text());
    const std::string phrase = p.slice(span);
    // The span is written back wrapped in [[ ]], whether it came from a hand mark or from the
    // fallback.
    r.replace(span.begin, span.end, "[[" + phrase + "]]");
    const std::vector<std::string> keys = keywords_padded(p, 4);
    // options[0] is the right meaning, built from two keywords; the other five are fixed
    // distractors.
    std::vector<std::string> options = {"the writer's point about " + keys[0] + " and " + keys[1],
                                        "a habit of avoiding every kind of risk", "the belief that nothing ever changes",
                                        "a wish to return to the old days", "the fear of being left alone",
                                        "a plan to win at any cost"};
    Rng rng = c.rng(17);
    std::vector<std::string> five(options.begin(), options.begin() + 1);
    const std::vector<size_t> order = shuffled(options.size() - 1, rng);
    // The right meaning plus four of the five distractors in shuffled order; arrange then shuffles
    // the printed positions.
    for (size_t i = 0; i < 4; ++i) five.push_back(options[1 + order[i]]);
    auto [choices, answer] = arrange(five, 1, rng);
    return r.result() + "\nWhich of the following is the most appropriate meaning of the bracketed expression?\n" +
           numbered_choices(choices) + "\nAnswer: " + answer + "\n1. Option Analysis:\n" +
           analysis_lines(choices, answer, "정답: 밑줄 친 표현이 글의 흐름에서 뜻하는 바와 같다.",
                          "오답: 글에서 근거를 찾을 수 없다.");
}

std::string 무관한문장(const Context& c) {
    const Passage& p = c.passage;
    static const char* foreign[] = {"Many people enjoy spending their weekends at the beach.",
                                    "The price of coffee has risen sharply in recent years.",
                                    "Some birds travel thousands of kilometers every winter.",
                                    "Modern smartphones can take surprisingly good pictures.",
                                    "Regular exercise is known to improve the quality of sleep.",
                                    "The city opened a new public library last spring."};
    const std::vector<Span> pieces = p.pieces(5);
    Rng rng = c.rng(19);
    // At most four real pieces are numbered after the unnumbered first one. A passage with a
    // single piece gives zero real pieces, so only the foreign sentence is numbered.
    const size_t numbered_real = std::min<size_t>(4, pieces.size() > 1 ? pieces.size() - 1 : 0);
    // Example: with six pieces, numbered_real is 4. One of ①..⑤ is foreign, pieces 1..4 fill the
    // other four places, and piece 5 follows unnumbered.
    const size_t answer = rng.below(numbered_real + 1);  // place of the foreign sentence among the numbered ones
    std::vector<std::string> parts;
    if (!pieces.empty()) parts.push_back(p.slice(pieces[0]));
    size_t real = 1;
    for (size_t k = 0; k <= numbered_real; ++k) {
        const std::string n = circled(static_cast<int>(k + 1)) + " ";
        // One of the six fixed foreign sentences, chosen with the same generator.
        if (k == answer) parts.push_back(n + foreign[rng.below(6)]);
        else parts.push_back(n + p.slice(pieces[real++]));
    }
    // Pieces after the numbered ones follow without numbers.
    for (; real < pieces.size(); ++real) parts.push_back(p.slice(pieces[real]));
    const std::string a = circled(static_cast<int>(answer + 1));
    const std::string topic = keywords_padded(p, 1)[0];
    return join(parts, " ") + "\n윗글에서 전체 흐름과 관계 없는 문장은?\nAnswer: " + a + "\nExplanation: " + a +
           "은(는) '" + topic + "'에 관한 글의 흐름과 관계없는 내용이다.";
}

std::string 빈칸추론(const Context& c) {
    const int lo = c.option_int(c.hard ? "hard_min_val" : "normal_min_val", c.hard ? 5 : 1);
    const int hi = c.option_int(c.hard ? "hard_max_val" : "normal_max_val", c.hard ? 10 : 4);
    // The length is the mean of min and max, rounded up and clamped to 1..12. The Normal defaults
    // 1 and 4 give (1+4+1)/2 = 3 words; the Hard defaults 5 and 10 give 8.
    const size_t length = static_cast<size_t>(std::clamp((lo + hi + 1) / 2, 1, 12));
    const auto [p, span] = marked_span(c, [&](const Passage& q) {
        // the blank goes into the last sentence long enough to hold it (the conclusion)
        size_t s = q.sentences().empty() ? 0 : q.sentences().size() - 1;
        while (s > 0 && q.words_of(s).size() < length + 3) --s;
        return phrase_in(q, s, length);
    });
    const std::string phrase = p.slice(span);
    // The count is taken from the phrase actually blanked, since a hand-marked phrase can differ
    // from `length`; it is at least 1.
    const size_t words = std::max<size_t>(1, word_count(phrase));
    Rewriter r(p.text());
    r.replace(span.begin, span.end, "__________");
    // distractors: runs of the same length from other sentences
    std::vector<std::string> options = {phrase};
    // Distractors are runs of the same word count from each sentence in turn. The blank's own run
    // (same start) and repeats are skipped, and the loop stops at five options.
    for (size_t s = 0; s < p.sentences().size() && options.size() < 5; ++s) {
        const Span other = phrase_in(p, s, words);
        const std::string t = p.slice(other);
        if (other.begin != span.begin && !t.empty() && std::find(options.begin(), options.end(), t) == options.end())
            options.push_back(t);
    }
    static const char* general[] = {"nothing at all", "the rest of the world", "a different story",
                                    "an easy way out", "the same old habits"};
    // When the passage gives too few distractors, the list is topped up from five general phrases.
    for (size_t i = 0; options.size() < 5; ++i) options.push_back(general[i % 5]);
    Rng rng = c.rng(23);
    auto [choices, answer] = arrange(options, 1, rng);
    // The right phrase is echoed in angle brackets after "Original expression:".
    return r.result() + "\nWhich of the following is most appropriate for the blank?\n" + numbered_choices(choices) +
           "\nAnswer: " + answer + "\nOriginal expression: <" + phrase + ">\n1. Option Analysis:\n" +
           analysis_lines(choices, answer, "정답: 원문의 표현으로 빈칸 앞뒤의 흐름과 맞는다.",
                          "오답: 글의 다른 부분에서 온 표현으로 빈칸의 흐름과 맞지 않는다.");
}

// ---- order and insertion ------------------------------------------------------------------------

std::string permutation_text(const std::vector<size_t>& perm) {
    std::vector<std::string> labels;
    // Index 0 is printed as "(A)"; for example {1,0,2} gives "(B) - (A) - (C)".
    for (size_t i : perm) labels.push_back(std::string("(") + static_cast<char>('A' + i) + ")");
    return join(labels, " - ");
}

std::string 순서(const Context& c) {
    // Hard splits the passage into four groups and Normal into three; the first piece is the given
    // part.
    const size_t parts = c.hard ? 4 : 3;
    // the pieces: the hand cut points "//", else the passage's sentences
    std::vector<std::string> pieces;
    const std::string english = trim(c.raw.substr(0, c.raw.find("[해석]")));
    size_t cuts = 0;
    for (size_t at = english.find("//"); at != std::string::npos; at = english.find("//", at + 2)) ++cuts;
    // Hand cuts count only when there are three or four "//", giving three or four groups whatever
    // the level. Any other count falls back to the sentences.
    if (cuts == 3 || cuts == 4) {
        size_t from = 0;
        for (size_t at = english.find("//"); at != std::string::npos; at = english.find("//", from)) {
            pieces.push_back(trim(english.substr(from, at - from)));
            from = at + 2;
        }
        pieces.push_back(trim(english.substr(from)));
    } else {
        const Passage& p = c.passage;
        const std::vector<Span> spans = p.pieces(parts + 1);
        // Needs one piece for the given part and one for each group; with fewer, the "문제 미출제" text
        // is returned.
        if (spans.size() < parts + 1) return "문제 미출제: 문장 수가 부족하여 순서 문제를 만들 수 없습니다.";
        // the given part is the first piece; the rest is cut into `parts` runs of pieces
        pieces.push_back(p.slice(spans[0]));
        const size_t rest = spans.size() - 1;
        for (size_t g = 0; g < parts; ++g) {
            // The remaining pieces are split as evenly as possible. For rest = 7 and parts = 3,
            // the groups are pieces 1–2, 3–4 and 5–7.
            const size_t from = 1 + g * rest / parts, to = 1 + (g + 1) * rest / parts;
            std::vector<std::string> group;
            for (size_t i = from; i < to; ++i) group.push_back(p.slice(spans[i]));
            pieces.push_back(join(group, " "));
        }
    }
    const size_t groups = pieces.size() - 1;
    // the five printed orders and the right one: the label of the g-th group in reading order
    std::vector<std::vector<size_t>> perms;
    std::vector<size_t> perm(groups);
    for (size_t i = 0; i < groups; ++i) perm[i] = i;
    do {
        // The identity order is left out, so the paragraphs never stand in reading order already;
        // that leaves 5 orders for three groups and 23 for four.
        if (!std::is_sorted(perm.begin(), perm.end())) perms.push_back(perm);
    } while (std::next_permutation(perm.begin(), perm.end()));
    Rng rng = c.rng(29);
    const std::vector<size_t> right = perms[rng.below(perms.size())];
    std::vector<std::vector<size_t>> shown{right};
    const std::vector<size_t> order = shuffled(perms.size(), rng);
    for (size_t i : order)
        if (shown.size() < 5 && perms[i] != right) shown.push_back(perms[i]);
    // Sorted so that the position of the right order among the printed choices does not show which
    // one it is.
    std::sort(shown.begin(), shown.end());
    // right[k] is the k-th label read; the paragraph labelled right[k] holds group k
    std::vector<std::string> by_label(groups);
    // Example: right = {1,0,2} puts group 0 under (B), group 1 under (A) and group 2 under (C), so
    // reading (B) - (A) - (C) restores groups 0, 1, 2.
    for (size_t k = 0; k < groups; ++k) by_label[right[k]] = pieces[1 + k];
    std::string text = pieces[0];
    for (size_t l = 0; l < groups; ++l) text += std::string("\n(") + static_cast<char>('A' + l) + ") " + by_label[l];
    std::vector<std::string> choices;
    std::string answer;
    for (size_t i = 0; i < shown.size(); ++i) {
        choices.push_back(permutation_text(shown[i]));
        // The answer's number is its position in the sorted list of choices.
        if (shown[i] == right) answer = circled(static_cast<int>(i + 1)) + " " + permutation_text(right);
    }
    return text + "\n" + numbered_choices(choices) + "\nAnswer: " + answer + "\n1. Option Analysis: 주어진 글 다음에 " +
           permutation_text(right) + "의 순서로 이어져야 글의 흐름이 자연스럽다." + kTranslationMarker +
           translation(c.passage);
}

std::string 삽입(const Context& c) {
    // the sentence to insert: the hand-marked [[sentence]], else one from the middle
    std::vector<std::string> pieces;
    size_t removed = 0;
    const std::string english = c.raw.substr(0, c.raw.find("[해석]"));
    const Marked m = take_marks(english, "[[", "]]");
    // With a hand mark the passage is rebuilt from the text with the marks removed; without one
    // the request's cleaned passage is used.
    const Passage p(m.spans.empty() ? c.passage.text() : m.text);
    // the places: the sentences, cut at clauses while there are fewer than six; the sentence
    // to insert is a whole sentence (not the first)
    std::vector<size_t> whole;
    for (const Span& s : p.pieces(6)) {
        for (const Span& t : p.sentences())
            if (t.begin == s.begin && t.end == s.end && !pieces.empty()) whole.push_back(pieces.size());
        pieces.push_back(p.slice(s));
    }
    // The removed piece is the last piece after the first that contains the marked text. A mark
    // found only in the first piece leaves `removed` at 0, and the choice is then random.
    if (!m.spans.empty()) {
        const std::string marked = trim(m.text.substr(m.spans[0].begin, m.spans[0].end - m.spans[0].begin));
        for (size_t i = 1; i < pieces.size(); ++i)
            if (contains(pieces[i], marked)) removed = i;
    }
    // With fewer than three pieces there is no room for five places around a removed sentence.
    if (pieces.size() < 3) return "Error";  // no place to insert a sentence into
    if (removed == 0) {
        Rng rng = c.rng(31);
        // A random whole sentence when there is one, else any piece after the first.
        removed = whole.empty() ? 1 + rng.below(pieces.size() - 1) : whole[rng.below(whole.size())];
    }
    const std::string sentence = pieces[removed];
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(removed));
    // gaps 1..size: gap j stands before pieces[j] (gap size: after the last); the right gap is `removed`
    const size_t gaps = pieces.size();
    // Five consecutive gaps are labelled, starting two before the right one and kept between 1 and
    // gaps − 4. Example: eight pieces with piece 6 removed leave seven gaps; first = clamp(4, 1,
    // 3) = 3, so gaps 3..7 are ①..⑤ and the answer is ④.
    const size_t first = std::clamp<size_t>(removed >= 2 ? removed - 2 : 1, 1, gaps >= 5 ? gaps - 4 : 1);
    const size_t last = std::min(gaps, first + 4);
    std::string body = pieces[0];
    std::string answer;
    for (size_t j = 1; j <= gaps; ++j) {
        if (j >= first && j <= last) {
            const std::string n = circled(static_cast<int>(j - first + 1));
            body += " ( " + n + " )";
            if (j == removed) answer = n;
        }
        // Gap `gaps` stands after the last piece, so no piece follows it.
        if (j < gaps) body += " " + pieces[j];
    }
    return "❮ " + sentence + " ❯\n" + body + "\nAnswer: " + answer + "\n1. Option Analysis: " + answer +
           " 앞의 문장과 뒤의 문장 사이에 주어진 문장이 들어가야 흐름이 자연스럽다." + kTranslationMarker +
           translation(c.passage);
}

// ---- main idea ----------------------------------------------------------------------------------

std::string five_choice(const Context& c, const std::string& question, const std::vector<std::string>& options,
                        uint64_t salt, bool option_analysis) {
    Rng rng = c.rng(salt);
    // options[0] is the right one; arrange shuffles it among the five.
    auto [choices, answer] = arrange(options, 1, rng);
    const std::string body = question + "\n" + numbered_choices(choices) + "\nAnswer: " + answer;
    const std::string analysis = analysis_lines(choices, answer, "정답: 글 전체의 내용을 담고 있다.",
                                                "오답: 글의 일부만 다루거나 글에 없는 내용이다.");
    // The Option Analysis and Explanation forms carry the same per-choice lines and differ only in
    // their header.
    return body + (option_analysis ? "\n1. Option Analysis:\n" : "\nExplanation: ") + analysis;
}

std::string 요지(const Context& c) {
    // Six padded keywords are needed because the options use k[0] to k[4].
    const std::vector<std::string> k = keywords_padded(c.passage, 6);
    // The first option, the relation of the first two keywords, is the right one.
    const std::vector<std::string> options = {
        "'" + k[0] + "'와(과) '" + k[1] + "'의 관계를 바르게 이해하는 것이 중요하다.",
        "'" + k[2] + "'은(는) 피해야 할 대상이다.", "'" + k[3] + "'에 대한 관심은 점점 줄어들고 있다.",
        "무엇보다 돈을 모으는 것이 가장 중요하다.", "'" + k[1] + "'보다 '" + k[4] + "'이(가) 더 가치 있다."};
    return five_choice(c, "윗글의 요지로 가장 적절한 것은?", options, 37, false);
}

std::string 요약(const Context& c) {
    // a hand-made summary line below the passage, with its two blanks in [[ ]]
    std::string summary;
    std::vector<std::string> answers;
    const std::string english = trim(c.raw.substr(0, c.raw.find("[해석]")));
    // The summary is taken from the last line of the English part, below the passage.
    const size_t nl = english.find_last_of('\n');
    Passage p = c.passage;
    if (nl != std::string::npos) {
        const Marked m = take_marks(english.substr(nl + 1), "[[", "]]");
        // The hand summary is used only when it has exactly two [[ ]] blanks.
        if (m.spans.size() == 2) {
            Rewriter r(m.text);
            const char* labels[] = {"(A) ______", "(B) ______"};
            for (size_t i = 0; i < 2; ++i) {
                // The answer words are read from the text without marks, before the blanks replace
                // them.
                answers.push_back(m.text.substr(m.spans[i].begin, m.spans[i].end - m.spans[i].begin));
                r.replace(m.spans[i].begin, m.spans[i].end, labels[i]);
            }
            summary = trim(r.result());
            // Keywords are then taken from the text above the summary line only, with its marks
            // removed.
            p = Passage(without_marks(english.substr(0, nl)));
        }
    }
    const std::vector<std::string> k = keywords_padded(p, 6);
    // Without a hand summary, a fixed sentence is used whose answers are the first two keywords.
    if (summary.empty()) {
        answers = {k[0], k[1]};
        summary = "The passage shows that (A) ______ is closely connected with (B) ______.";
    }
    auto other = [](const std::string& w, const std::string& fallback) {
        const LexMatch m = look_up(w);
        // The first antonym of a known word, else the fallback keyword.
        return m.entry ? std::string(m.entry->antonyms[0]) : fallback;
    };
    // The first option is right. The next two each swap one blank for its antonym or a keyword,
    // and the last two pair other keywords.
    const std::vector<std::string> options = {
        answers[0] + " - " + answers[1], answers[0] + " - " + other(answers[1], k[3]),
        other(answers[0], k[2]) + " - " + answers[1], k[2] + " - " + k[3], k[4] + " - " + k[5]};
    Rng rng = c.rng(41);
    auto [choices, answer] = arrange(options, 1, rng);
    return "윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n" + summary +
           "\n(A) - (B)\n" + numbered_choices(choices) + "\nAnswer: " + answer + "\n1. Option Analysis: 글은 '" +
           answers[0] + "'와(과) '" + answers[1] + "'의 관계를 말하므로 " + answer + "이(가) 알맞다.";
}

// ---- connectives --------------------------------------------------------------------------------

std::string 연결어(const Context& c) {
    // Longer phrases come before shorter ones that could start the same way. A sentence takes the
    // first phrase in this order that matches.
    static const std::vector<std::string> connectives = {
        "On the other hand", "For example", "For instance", "In addition", "As a result", "In contrast", "In fact",
        "However", "Therefore", "Moreover", "Furthermore", "Nevertheless", "Instead", "Meanwhile", "Otherwise",
        "Consequently", "Similarly", "Likewise", "Thus", "Besides", "Still", "Yet", "But", "So", "Then"};
    const Passage& p = c.passage;
    const std::string& t = p.text();
    // connectives that open a sentence (or follow ", " for the longer ones)
    std::vector<std::pair<Span, std::string>> found;
    for (size_t s = 0; s < p.sentences().size(); ++s) {
        const Span sp = p.sentences()[s];
        // Only the first 40 bytes of a sentence are compared, which is enough for the longest
        // connective.
        std::string head = t.substr(sp.begin, std::min<size_t>(40, sp.end - sp.begin));
        // Sentences that open with a quotation mark are skipped.
        if (!head.empty() && head[0] == '"') continue;
        for (const std::string& k : connectives) {
            // The next character must exist and must not be a letter, so "So" does not match
            // "Some" and "But" does not match "Butter".
            if (head.compare(0, k.size(), k) == 0 && head.size() > k.size() &&
                !std::isalpha(static_cast<unsigned char>(head[k.size()]))) {
                found.push_back({{sp.begin, sp.begin + k.size()}, k});
                break;
            }
        }
    }
    std::string text = t;
    std::vector<std::pair<Span, std::string>> blanks;
    if (!found.empty()) {
        std::vector<size_t> idx(found.size());
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
        // At most two blanks, spread over the connectives found; a passage with one connective
        // gets one blank.
        for (size_t i : spread(idx, 2)) blanks.push_back(found[i]);
    } else {
        // none in the passage: one is put at the start of a later sentence
        if (p.sentences().size() < 2) return "연결어 없음";
        // With n ≥ 2 this is sentence 1 or later, so the inserted connective never opens the
        // passage.
        const size_t s = p.sentences().size() / 2;
        const Span sp = p.sentences()[s];
        const std::string first = lower(p.sentence(s).substr(0, p.sentence(s).find(' ')));
        std::string rest = p.sentence(s);
        static const std::set<std::string> common = {"the", "a", "an", "it", "he", "she", "we", "they", "this",
                                                     "that", "there", "in", "on", "at", "when", "then", "our", "his"};
        // The capital is lowered only for common opening words, so "The cat …" becomes "In fact,
        // the cat …" while other first words keep their capital.
        if (common.count(first)) rest[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
        text = t.substr(0, sp.begin) + "In fact, " + rest + t.substr(sp.end);
        // The blank covers the seven bytes of "In fact" at the sentence's old start, which is
        // unchanged because the text before it is copied as it was.
        blanks.push_back({{sp.begin, sp.begin + 7}, "In fact"});
    }
    Rewriter r(text);
    static const std::vector<std::string> pool = {"However", "Therefore", "For example", "In addition", "Instead",
                                                  "In fact", "As a result", "Similarly", "Nevertheless", "Otherwise"};
    Rng rng = c.rng(43);
    std::vector<std::string> questions, answers, explanations;
    for (size_t b = 0; b < blanks.size(); ++b) {
        const std::string label = std::string("(") + static_cast<char>('A' + b) + ")";
        // Each blank is printed as its letter followed by the real connective in square brackets.
        r.replace(blanks[b].first.begin, blanks[b].first.end, label + " [" + blanks[b].second + "]");
        std::vector<std::string> options = {blanks[b].second};
        const std::vector<size_t> order = shuffled(pool.size(), rng);
        for (size_t i : order)
            if (options.size() < (c.hard ? 5u : 4u) && pool[i] != blanks[b].second) options.push_back(pool[i]);
        auto [choices, answer] = arrange(options, 1, rng);
        const std::string n = "(" + std::to_string(b + 1) + ")";
        questions.push_back(n + " 빈칸 " + label + "에 들어갈 말로 가장 적절한 것은?\n" + numbered_choices(choices));
        // Each answer line reads like "(1) ② However": the circled place, then the connective.
        answers.push_back(n + " " + answer + " " + blanks[b].second);
        explanations.push_back(label + " 앞뒤 문장의 관계로 보아 '" + blanks[b].second + "'가 알맞다.");
    }
    return r.result() + "\n" + join(questions, "\n") + "\nAnswer: " + join(answers, "\n") + "\nExplanation: " +
           join(explanations, "\n");
}

// ---- memorising, vocabulary, comprehension ------------------------------------------------------

std::string 빈칸암기(const Context& c) {
    const Passage& p = c.passage;
    const std::vector<size_t>& words = p.content_words();
    // About one content word in five is bracketed (one in three for Hard), but never fewer than
    // three when there are that many. Forty content words give 8 for Normal and 13 for Hard; ten
    // give 3.
    const size_t n = std::max<size_t>(std::min<size_t>(3, words.size()), words.size() / (c.hard ? 3 : 5));
    Rewriter r(p.text());
    for (size_t i : spread(words, n)) r.replace(p.words()[i].begin, p.words()[i].end, "[" + p.words()[i].text + "]");
    return r.result();
}

std::string 어휘종합(const Context& c) {
    const Passage& p = c.passage;
    std::vector<Pick> picks = vocabulary_picks(p, 3, true);
    // When fewer than two known words are found, any content words are used.
    if (picks.size() < 2) picks = vocabulary_picks(p, 3, false);
    Rng rng = c.rng(47);
    std::vector<std::string> items, answers;
    for (size_t k = 0; k < picks.size(); ++k) {
        const Pick& w = picks[k];
        const std::string n = "(" + std::to_string(k + 1) + ")";
        std::vector<std::string> options;
        if (w.entry) {
            // The right choice is the synonym and the other three are antonyms, each inflected
            // like the passage word.
            options = {synonym_of(w), inflect(w.entry->antonyms[0], w.form, w.text),
                       inflect(w.entry->antonyms[1], w.form, w.text), inflect(w.entry->antonyms[2], w.form, w.text)};
        } else {
            // For an unknown word the word itself is the right choice, and other keywords at
            // offsets k, k+3 and k+5 are the distractors.
            options = {w.text, other_word(p, w.text, k), other_word(p, w.text, k + 3), other_word(p, w.text, k + 5)};
        }
        auto [choices, answer] = arrange(options, 1, rng);
        std::vector<std::string> lines;
        for (size_t i = 0; i < choices.size(); ++i) lines.push_back(circled(static_cast<int>(i + 1)) + " " + choices[i]);
        items.push_back(n + " 밑줄 친 \"" + w.text + "\"의 의미와 가장 가까운 것은?\n" + join(lines, "\n"));
        // options[0] is still the right option before the shuffle, so the explanation names the
        // right word.
        answers.push_back(n + " " + answer + " \"" + w.text + "\"은(는) " + meaning_or_word(w.text) + "의 뜻으로 " +
                          options[0] + "와(과) 의미가 가깝다.");
    }
    return join(items, "\n") + "\nAnswers:\n" + join(answers, "\n");
}

std::string 내용종합(const Context& c) {
    Rng rng = c.rng(53);
    std::vector<std::string> statements = statement_choices(c, 1, true, 1);
    // The first statement is the true one; resizing keeps it and three false ones.
    statements.resize(4);
    auto [first, a1] = arrange(statements, 1, rng);
    std::vector<std::string> topics = topic_choices(c.passage);
    // topic_choices puts the right topic first; resizing keeps it and three others.
    topics.resize(4);
    auto [second, a2] = arrange(topics, 1, rng);
    auto lines = [](const std::vector<std::string>& v) {
        std::vector<std::string> out;
        for (size_t i = 0; i < v.size(); ++i) out.push_back(circled(static_cast<int>(i + 1)) + " " + v[i]);
        return join(out, "\n");
    };
    return "(1) 윗글의 내용과 일치하는 것은?\n" + lines(first) + "\n(2) 윗글의 주제로 가장 적절한 것은?\n" + lines(second) +
           "\nAnswers:\n(1) " + a1 + " 글의 내용과 일치하는 것은 " + a1 + "이다.\n(2) " + a2 +
           " 글 전체가 다루는 주제는 " + a2 + "이다.";
}

// ---- writing ------------------------------------------------------------------------------------

std::string korean_phrase(const Passage& p, const Span& s) {
    const std::string t = p.slice(s);
    std::string key;
    // The key is the meaning of the first word in the span with four or more letters that is not a
    // function word.
    for (const Word& w : p.words())
        if (w.begin >= s.begin && w.end <= s.end && w.text.size() >= 4 && !is_function_word(lower(w.text))) {
            key = meaning_or_word(w.text);
            break;
        }
    // When there is no such word, the first two words of the span are quoted instead.
    if (key.empty()) key = "'" + first_words(t, 2) + "'";
    return key + "에 관한 부분";
}

// The spans of the writing questions: the hand-marked [[..]] ones, else `count` runs of
// `length` words in sentences spread over the passage.
std::pair<Passage, std::vector<Span>> writing_spans(const Context& c, size_t count, size_t length) {
    const std::string english = c.raw.substr(0, c.raw.find("[해석]"));
    // All hand-marked spans are used, and `count` and `length` are then ignored.
    if (contains(english, "[[")) {
        const Marked m = take_marks(english, "[[", "]]");
        if (!m.spans.empty()) return {Passage(m.text), m.spans};
    }
    const Passage& p = c.passage;
    // sentences long enough, quoted speech left for last
    std::vector<size_t> sentences;
    // Prefers sentences of at least length + 2 words without quotation marks. If there are none,
    // quoted ones are allowed; if still none, every sentence is used.
    for (size_t i = 0; i < p.sentences().size(); ++i)
        if (p.words_of(i).size() >= length + 2 && !contains(p.sentence(i), "\"")) sentences.push_back(i);
    if (sentences.empty())
        for (size_t i = 0; i < p.sentences().size(); ++i)
            if (p.words_of(i).size() >= length + 2) sentences.push_back(i);
    if (sentences.empty())
        for (size_t i = 0; i < p.sentences().size(); ++i) sentences.push_back(i);
    std::vector<Span> spans;
    for (size_t s : spread(sentences, count)) spans.push_back(phrase_in(p, s, length));
    return {p, spans};
}

std::string 영작(const Context& c, bool with_words) {
    // One to three questions per passage, taken from the option for 영작1 or 영작2 (default 1).
    const size_t count = static_cast<size_t>(
        std::clamp(c.option_int(with_words ? "영작2_questions_per_passage" : "영작1_questions_per_passage", 1), 1, 3));
    // Spans are eight words long for Hard and five for Normal.
    const auto [p, spans] = writing_spans(c, count, c.hard ? 8 : 5);
    Rewriter r(p.text());
    std::vector<std::string> translations, word_lines;
    for (size_t k = 0; k < spans.size(); ++k) {
        // The "(n)" numbering appears only when there are several spans.
        const std::string number = spans.size() > 1 ? "(" + std::to_string(k + 1) + ")" : "";
        r.replace(spans[k].begin, spans[k].end, number + "[[" + p.slice(spans[k]) + "]]");
        translations.push_back((number.empty() ? "" : number + " ") + korean_phrase(p, spans[k]));
        std::vector<std::string> words;
        // The [보기] words are the lower-cased words of the span that have more than two letters and
        // are not function words; all words of the span are used when none qualify.
        for (const Word& w : p.words())
            if (w.begin >= spans[k].begin && w.end <= spans[k].end && !is_function_word(lower(w.text)) && w.text.size() > 2)
                words.push_back(lower(w.text));
        if (words.empty())
            for (const Word& w : p.words())
                if (w.begin >= spans[k].begin && w.end <= spans[k].end) words.push_back(lower(w.text));
        // Rotating by half hides the original order; for example [a,b,c,d,e] becomes [c,d,e,a,b].
        std::rotate(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(words.size() / 2), words.end());
        word_lines.push_back((number.empty() ? "" : number + " ") + join(words, " / "));
    }
    std::string out = r.result();
    if (spans.size() > 1) out += "\n해석:\n" + join(translations, "\n");
    else out += "\n해석: " + (translations.empty() ? std::string() : translations[0]);
    // With several spans, "[보기]" stands on a line of its own above the numbered word lines; with
    // one span the words follow it on the same line.
    if (with_words) out += spans.size() > 1 ? "\n[보기]\n" + join(word_lines, "\n") : "\n[보기] " + join(word_lines, "\n");
    return out + "\n\n추가 설명: 밑줄 친 부분은 글에 쓰인 표현 그대로이다.";
}

std::string 주제영작(const Context& c) {
    // a hand-written "주제: " line below the passage gives the topic
    std::string topic;
    std::string english = c.raw.substr(0, c.raw.find("[해석]"));
    if (const size_t at = english.find("주제:"); at != std::string::npos) {
        // The topic runs to the end of its line. When that line is the last one, find returns
        // npos, the length wraps to a large value and substr simply stops at the end of the text.
        topic = trim(english.substr(at + std::string("주제:").size(), english.find('\n', at) - at - std::string("주제:").size()));
    }
    const std::vector<std::string> k = keywords_padded(c.passage, 3);
    // Option value 2 asks for a sentence topic; any other value gives a noun phrase.
    const bool sentence = c.option_int("주제영작mode", 1) == 2;
    if (topic.empty())
        topic = sentence ? capitalised(k[0]) + " is closely connected with " + k[1] + "."
                         : "the importance of " + k[0] + " in " + k[1];
    std::vector<std::string> words;
    const Passage topic_words(topic);
    // The topic is split into words by Passage, then rotated by half for the [보기] line.
    for (const Word& w : topic_words.words()) words.push_back(lower(w.text));
    std::rotate(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(words.size() / 2), words.end());
    const std::string korean = "'" + meaning_or_word(k[0]) + "'와(과) '" + meaning_or_word(k[1]) + "'의 관계";
    // The reply prints the cleaned passage, so the hand-written "주제:" line is not repeated in the
    // body.
    return c.passage.text() + "\n주제: " + topic + "\n해석: " + korean + "\n[보기] " + join(words, " / ") +
           "\n\n추가 설명: 글 전체에서 되풀이되는 '" + k[0] + "'을(를) 중심으로 주제를 정리하였다.";
}

}  // namespace

// Matching is by substring, so the order matters. "추론불가" is tested before "추론"; "주제" is excluded
// when the type also contains "영작", so 주제영작 reaches its own test; "요약문" returns empty before "요약"
// would catch it.
std::string question_reply(const Context& c) {
    if (c.is("어휘1단계") || c.is("어휘2단계")) return c.is("어휘1단계") ? 어휘1단계(c) : 어휘2단계(c);
    if (c.is("어법1단계")) return 어법1단계(c);
    if (c.is("어법2단계")) return 어법2단계(c);
    if (c.is("어휘3단계")) return 어휘3단계(c);
    if (c.is("내용일치")) return 내용일치(c);
    if (c.is("밑줄의미")) return 밑줄의미(c);
    if (c.is("함축의미")) return 함축의미(c);
    if (c.is("무관한문장")) return 무관한문장(c);
    if (c.is("빈칸추론")) return 빈칸추론(c);
    if (c.is("추론불가")) return 추론(c, true);
    if (c.is("추론")) return 추론(c, false);
    if (c.is("순서")) return 순서(c);
    if (c.is("삽입")) return 삽입(c);
    if (c.is("주제") && !c.is("영작"))
        return five_choice(c, "What is the most appropriate topic of the passage?", topic_choices(c.passage), 59, true);
    if (c.is("제목"))
        return five_choice(c, "What is the most appropriate title of the passage?", title_choices(c.passage), 61, true);
    if (c.is("요지")) return 요지(c);
    if (c.is("연결어")) return 연결어(c);
    if (c.is("요약문")) return {};
    if (c.is("요약")) return 요약(c);
    if (c.is("빈칸암기")) return 빈칸암기(c);
    if (c.is("영작1")) return 영작(c, false);
    if (c.is("영작2")) return 영작(c, true);
    if (c.is("주제영작")) return 주제영작(c);
    if (c.is("동형문제")) return same_form_reply(c);
    if (c.is("어휘종합")) return 어휘종합(c);
    if (c.is("내용종합")) return 내용종합(c);
    return {};
}

}  // namespace standin_reply
