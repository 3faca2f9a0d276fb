// The stand-in's replies for the study-material types (자료rows) and the textbook types
// (교재rows). The shapes are listed in replies.h.
#include <algorithm>
#include <set>

#include "replies_internal.h"

namespace standin_reply {
namespace {

// One row of a word table; `entry` stays null only for a hand-written word the word list does not
// know, and such rows print "-" in the synonym and definition columns and are skipped by the
// quizzes.
struct WordRow {
    std::string word, meaning;
    const LexEntry* entry = nullptr;
};

// The words of the word tables: a hand-written list after a first line "[수동]" (one word a
// line, optionally ", meaning"), else the passage's words that the word list knows; padded
// from the word list to four rows so the program's quizzes always have rows to use.
std::vector<WordRow> word_rows(const Context& c) {
    std::vector<WordRow> rows;
    // Only the text before "[해석]" counts; when there is no "[해석]", find gives npos and substr
    // keeps the whole text.
    const std::string english = trim(c.raw.substr(0, c.raw.find("[해석]")));
    if (starts_with(english, "[수동]")) {
        // Reading starts after the first newline, so the "[수동]" line itself never becomes a row.
        size_t at = english.find('\n');
        while (at != std::string::npos) {
            const size_t next = english.find('\n', at + 1);
            // On the last line `next` is npos, so the substring runs to the end and the loop stops
            // after this line.
            std::string line = trim(english.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next;
            if (line.empty()) continue;
            const size_t comma = line.find(',');
            WordRow r;
            r.word = trim(line.substr(0, comma));
            r.entry = look_up(r.word).entry;
            // The meaning comes from the text after the comma, else from the word list, else the
            // placeholder "뜻".
            r.meaning = comma != std::string::npos ? trim(line.substr(comma + 1)) : (r.entry ? r.entry->meaning : "뜻");
            rows.push_back(r);
        }
        // A "[수동]" heading with no word lines falls through to the passage's words; a non-empty
        // hand list is returned as it is, without the padding to four rows.
        if (!rows.empty()) return rows;
    }
    // Keyed by entry pointer, so two forms of one word list entry in the passage give a single
    // row.
    std::set<const LexEntry*> seen;
    for (size_t i : c.passage.content_words()) {
        const LexMatch m = look_up(c.passage.words()[i].text);
        if (m.entry && seen.insert(m.entry).second) rows.push_back({m.entry->word, m.entry->meaning, m.entry});
        // The passage contributes at most ten rows.
        if (rows.size() == 10) break;
    }
    // Fixed salt 71 on the request's seed, so the same request always gets the same padding words.
    Rng rng = c.rng(71);
    const auto& lex = lexicon();
    // Draws that hit an entry already used are skipped, and the 50-try bound stops the loop, so a
    // very small word list can leave fewer than four rows.
    for (size_t tries = 0; rows.size() < 4 && tries < 50; ++tries) {
        const LexEntry& e = lex[rng.below(lex.size())];
        if (seen.insert(&e).second) rows.push_back({e.word, e.meaning, &e});
    }
    return rows;
}

// Joins the three synonyms or antonyms of an entry with ", ".
std::string list3(const char* const (&words)[3]) { return std::string(words[0]) + ", " + words[1] + ", " + words[2]; }

std::string 동반의어(const Context& c) {
    // Every row gets both columns; rows without an entry print "-" for both.
    std::vector<std::string> lines = {"| 단어 | 뜻 | 동의어 | 반의어 |", "|---|---|---|---|"};
    for (const WordRow& r : word_rows(c))
        lines.push_back("| " + r.word + " | " + r.meaning + " | " + (r.entry ? list3(r.entry->synonyms) : "-") + " | " +
                        (r.entry ? list3(r.entry->antonyms) : "-") + " |");
    return join(lines, "\n");
}

std::string 영영정의(const Context& c) {
    std::vector<std::string> lines = {"| 단어 | 뜻 | 정의 |", "|---|---|---|"};
    for (const WordRow& r : word_rows(c))
        lines.push_back("| " + r.word + " | " + r.meaning + " | " + (r.entry ? r.entry->definition : "-") + " |");
    return join(lines, "\n");
}

// With `not_synonym` the right option is antonyms[0] among three synonyms; otherwise it is
// synonyms[0] among three antonyms. arrange treats the first option as the right one and shuffles
// the positions.
std::string 동반의어문제(const Context& c, bool not_synonym) {
    Rng rng = c.rng(73);
    std::vector<std::string> questions, answers, explanations;
    int k = 0;
    for (const WordRow& r : word_rows(c)) {
        // Rows without an entry cannot supply options, so they are skipped and `k` counts only the
        // questions actually asked.
        if (!r.entry) continue;
        const std::string n = "(" + std::to_string(++k) + ")";
        std::vector<std::string> options;
        if (not_synonym) options = {r.entry->antonyms[0], r.entry->synonyms[0], r.entry->synonyms[1], r.entry->synonyms[2]};
        else options = {r.entry->synonyms[0], r.entry->antonyms[0], r.entry->antonyms[1], r.entry->antonyms[2]};
        auto [choices, answer] = arrange(options, 1, rng);
        std::string line;
        // The four choices share one line, each followed by a tab.
        for (size_t i = 0; i < choices.size(); ++i) line += circled(static_cast<int>(i + 1)) + " " + choices[i] + "\t";
        questions.push_back(n + " 다음 단어의 " + (not_synonym ? "동의어가 아닌 것을" : "동의어를") + " 고르시오: " + r.word +
                            "\n" + line);
        answers.push_back(n + " " + answer);
        explanations.push_back(n + " " + r.meaning);
    }
    // When no row has an entry, the result is just the "Answers:" and "Explanations:" headings
    // with nothing under them.
    return join(questions, "\n") + "\nAnswers:\n" + join(answers, "\n") + "\nExplanations:\n" + join(explanations, "\n");
}

// Only rows with an entry are used, because each question prints that entry's definition.
std::string 영영정의문제(const Context& c) {
    std::vector<WordRow> rows;
    for (const WordRow& r : word_rows(c))
        if (r.entry) rows.push_back(r);
    Rng rng = c.rng(79);
    // The [보기] box lists the words in a shuffled order, while the questions stay in row order, so
    // the box does not give away the answers.
    const std::vector<size_t> shown = shuffled(rows.size(), rng);
    std::vector<std::string> box, questions, answers, explanations;
    for (size_t i : shown) box.push_back(rows[i].word);
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::string n = "(" + std::to_string(k + 1) + ")";
        questions.push_back(n + " " + rows[k].entry->definition);
        answers.push_back(n + " " + rows[k].word);
        explanations.push_back(n + " " + rows[k].meaning);
    }
    return "[보기] " + join(box, " / ") + "\n아래 주어진 정의에 해당하는 단어를 위 [보기]에서 골라 쓰시오.\n" +
           join(questions, "\n") + "\nAnswers:\n" + join(answers, "\n") + "\nExplanations:\n" + join(explanations, "\n");
}

// The English summary is a keyword sentence followed by the first sentence and, when there are two
// or more sentences, the last one.
std::string 요약문(const Context& c) {
    const Passage& p = c.passage;
    const std::vector<std::string> k = keywords_padded(p, 2);
    std::string english = "This passage is about " + k[0] + " and " + k[1] + ".";
    if (!p.sentences().empty()) english += " " + p.sentence(0);
    if (p.sentences().size() > 1) english += " " + p.sentence(p.sentences().size() - 1);
    return "[요약문]\n" + english + "\n\n[우리말 요약]\n이 글은 '" + meaning_or_word(k[0]) + "'와(과) '" +
           meaning_or_word(k[1]) + "'에 대해 이야기한다. " + (p.sentences().empty() ? "" : korean_line(p, 0));
}

std::string 커스텀(const Context& c) {
    Rng rng = c.rng(83);
    // statement_choices with one right and `rights_true` gives one true statement first and four
    // false ones; arrange shuffles them and returns the right place.
    auto [choices, answer] = arrange(statement_choices(c, 1, true, 2), 1, rng);
    // A blank or whitespace-only prompt is printed as "(지시 없음)".
    const std::string prompt = trim(c.custom_prompt).empty() ? std::string("(지시 없음)") : trim(c.custom_prompt);
    return "[요청] " + prompt + "\n다음 글의 내용과 일치하는 것은?\n" + numbered_choices(choices) + "\nAnswer: " + answer +
           "\nExplanation: 요청에 따라 만든 문제이다. " + answer + "은(는) 글의 내용과 일치한다.";
}

// ---- textbook -----------------------------------------------------------------------------------

std::string 지문분석(const Context& c) {
    const Passage& p = c.passage;
    // Keywords are lower-cased so the comparison below ignores case.
    std::vector<std::string> keys = p.keywords(3);
    for (std::string& k : keys) k = lower(k);
    // the passage with its keywords in <angle brackets> (each at its first place)
    Rewriter r(p.text());
    // A keyword is wrapped in angle brackets only at its first occurrence; later occurrences stay
    // plain.
    std::set<std::string> marked;
    for (size_t i : p.content_words()) {
        const std::string w = lower(p.words()[i].text);
        if (std::find(keys.begin(), keys.end(), w) != keys.end() && marked.insert(w).second)
            r.replace(p.words()[i].begin, p.words()[i].end, "<" + p.words()[i].text + ">");
    }
    // Padded to three, so k[0] and k[1] exist even when the passage yields fewer keywords.
    const std::vector<std::string> k = keywords_padded(p, 3);
    const size_t n = p.sentences().size();
    std::vector<std::string> md = {"# 1. 전체 지문의 내용 구조 정리", "## 주제", "- " + topic_choices(p)[0] + " (**" + k[0] + "**)",
                                   "## 글의 흐름"};
    const char* stages[] = {"도입", "전개", "결론"};
    for (size_t s = 0; s < 3 && s < n; ++s) {
        // Passages of up to three sentences use sentences 0..n-1 in turn; longer ones use the
        // first, the middle and the last. For n = 7 that gives sentences 0, 3 and 6, and for n = 2
        // only two stages are printed.
        const size_t at = n <= 3 ? s : (s == 0 ? 0 : s == 1 ? n / 2 : n - 1);
        md.push_back("- " + std::string(stages[s]) + ": " + first_words(p.sentence(at), 8) + " …");
    }
    md.push_back("```plantuml");
    md.push_back("@startuml");
    md.push_back("rectangle \"도입\" as A");
    md.push_back("rectangle \"전개: " + k[0] + "\" as B");
    md.push_back("rectangle \"결론: " + k[1] + "\" as C");
    md.push_back("A --> B");
    md.push_back("B --> C");
    md.push_back("@enduml");
    md.push_back("```");
    md.push_back("---");
    md.push_back("# 2. 문장별 분석");
    // The translation may have fewer lines than the passage has sentences; missing lines are made
    // with korean_line.
    const std::vector<std::string> ko = translation_lines(p);
    for (size_t i = 0; i < n; ++i) {
        md.push_back("### " + circled(static_cast<int>(i + 1)) + " " + first_words(p.sentence(i), 8) + " …");
        md.push_back("- 해석: " + (i < ko.size() ? ko[i] : korean_line(p, i)));
        md.push_back("> **구문** 문장의 중심 내용을 먼저 찾는다.");
    }
    // The marked passage comes first, then a blank line, then the markdown.
    return r.result() + "\n\n" + join(md, "\n");
}

// The per-sentence Korean lines are joined with spaces into a single paragraph.
std::string 한글해석(const Context& c) { return join(translation_lines(c.passage), " "); }

std::string 직독직해(const Context& c) {
    const Passage& p = c.passage;
    const std::vector<std::string> ko = translation_lines(p);
    std::vector<std::string> lines;
    for (size_t i = 0; i < p.sentences().size(); ++i) {
        // chunks of about four words, cut after commas too
        std::vector<std::string> chunks;
        std::string cur;
        size_t words = 0;
        const std::string s = p.sentence(i);
        // The sentence is split on single spaces. A chunk closes after four tokens or after a
        // token ending in a comma or semicolon. For example, "When it rains, we stay home and read
        // books." gives "When it rains, / we stay home and / read books.".
        for (size_t at = 0; at < s.size();) {
            const size_t sp = s.find(' ', at);
            const std::string token = s.substr(at, sp == std::string::npos ? std::string::npos : sp - at);
            cur += (cur.empty() ? "" : " ") + token;
            ++words;
            // The empty check guards token.back() against the empty token that two spaces in a row
            // would give.
            if (words >= 4 || (!token.empty() && (token.back() == ',' || token.back() == ';'))) {
                chunks.push_back(cur);
                cur.clear();
                words = 0;
            }
            // The last token has no space after it, so the loop ends here.
            if (sp == std::string::npos) break;
            at = sp + 1;
        }
        // Words left over after the last full chunk form a final, shorter chunk.
        if (!cur.empty()) chunks.push_back(cur);
        lines.push_back(std::to_string(i + 1) + ". " + join(chunks, " / "));
        lines.push_back("→ " + (i < ko.size() ? ko[i] : korean_line(p, i)));
    }
    return join(lines, "\n");
}

std::string 단어정리(const Context& c) {
    std::vector<std::string> lines;
    std::set<std::string> seen;
    for (size_t i : c.passage.content_words()) {
        const LexMatch m = look_up(c.passage.words()[i].text);
        // Every known word is listed once, keyed by its entry's word, with no limit on how many
        // there are.
        if (m.entry && seen.insert(m.entry->word).second) lines.push_back(std::string(m.entry->word) + " : " + m.entry->meaning);
    }
    // Unknown keywords are added only while there are fewer than twelve lines, so the cap applies
    // only to them.
    for (const std::string& k : c.passage.keywords(12)) {
        if (lines.size() >= 12) break;
        if (!look_up(k).entry && seen.insert(k).second) lines.push_back(k + " : '" + k + "'의 뜻 (글의 문맥 참고)");
    }
    return join(lines, "\n");
}

// 한줄해석연습 and 한줄영작연습 get the same text: numbered English sentences, then numbered Korean lines.
std::string 한줄연습(const Context& c) {
    const Passage& p = c.passage;
    const std::vector<std::string> ko = translation_lines(p);
    std::vector<std::string> english, korean;
    for (size_t i = 0; i < p.sentences().size(); ++i) {
        english.push_back(std::to_string(i + 1) + ". " + p.sentence(i));
        korean.push_back(std::to_string(i + 1) + ". " + (i < ko.size() ? ko[i] : korean_line(p, i)));
    }
    return "[영어]\n" + join(english, "\n") + "\n\n[해석]\n" + join(korean, "\n");
}

}  // namespace

// is() matches by substring, so "동반의어문제1/2" must be tested before "동반의어" and "영영정의문제" before
// "영영정의". Any other type gets an empty string.
std::string material_reply(const Context& c) {
    if (c.is("동반의어문제1")) return 동반의어문제(c, false);
    if (c.is("동반의어문제2")) return 동반의어문제(c, true);
    if (c.is("동반의어")) return 동반의어(c);
    if (c.is("영영정의문제")) return 영영정의문제(c);
    if (c.is("영영정의")) return 영영정의(c);
    if (c.is("요약문")) return 요약문(c);
    if (c.is("커스텀")) return 커스텀(c);
    if (c.is("지문분석")) return 지문분석(c);
    if (c.is("한글해석")) return 한글해석(c);
    if (c.is("직독직해")) return 직독직해(c);
    if (c.is("단어정리")) return 단어정리(c);
    if (c.is("한줄해석연습") || c.is("한줄영작연습")) return 한줄연습(c);
    return {};
}

}  // namespace standin_reply
