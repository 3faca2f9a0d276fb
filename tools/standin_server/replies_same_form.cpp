// The stand-in's 동형문제 reply: a question of the sample's form about the real passage.
//
// The request's passage is the teacher's sample ("[Passage]", "[Question]", "[Answer]",
// "[Explanation]"), "\n\n#Your Passage\n" and the real passage. The reply quotes the real
// passage (with a blank when the sample asks for one), keeps the sample's stem line (each
// "문제n)" stem of a set) and writes choices about the real passage: topics for a 주제 stem,
// titles for 제목, Korean gists for 요지, phrases of the passage for a 빈칸 stem, else
// statements (a false one is right when the stem asks for what is not true).
#include <algorithm>

#include "replies_internal.h"

namespace standin_reply {
namespace {

std::string section_of(const std::string& sample, const std::string& header) {
    const size_t at = sample.find(header);
    if (at == std::string::npos) return {};
    const size_t from = at + header.size();
    size_t to = sample.size();
    for (const char* next : {"[Passage]", "[Question]", "[Answer]", "[Explanation]", "[Transform]"}) {
        const size_t n = sample.find(next, from);
        if (n != std::string::npos) to = std::min(to, n);
    }
    return trim(sample.substr(from, to - from));
}

std::string first_line(const std::string& text) { return trim(text.substr(0, text.find('\n'))); }

// The stems of the sample's question: one per "문제n)" of a set, else its first line.
std::vector<std::string> stems_of(const std::string& question) {
    std::vector<std::string> stems;
    if (contains(question, "문제1)") && contains(question, "문제2)")) {
        for (int k = 1;; ++k) {
            const std::string marker = "문제" + std::to_string(k) + ")";
            const size_t at = question.find(marker);
            if (at == std::string::npos) break;
            stems.push_back(first_line(question.substr(at + marker.size())));
        }
    }
    if (stems.empty()) stems.push_back(first_line(question));
    for (std::string& s : stems)
        if (s.empty()) s = "다음 글의 내용과 일치하는 것은?";
    return stems;
}

size_t choice_count(const std::string& question) {
    size_t n = 0;
    for (int k = 1; k <= 5; ++k)
        if (contains(question, circled(k))) n = static_cast<size_t>(k);
    return n >= 4 ? n : 5;
}

bool asks_for_false(const std::string& stem) {
    for (const char* w : {"않은", "않는", "틀린", "없는", "NOT"})
        if (contains(stem, w)) return true;
    return false;
}

}  // namespace

std::string same_form_reply(const Context& c) {
    const std::string sample = c.request_passage.substr(0, c.request_passage.find("#Your Passage"));
    const std::string question = section_of(sample, "[Question]");
    const std::vector<std::string> stems = stems_of(question);
    const size_t n_choices = choice_count(question);
    const Passage& p = c.passage;
    Rng rng = c.rng(67);

    std::string passage = p.text();
    std::vector<std::string> blocks, answers, explanations;
    for (size_t q = 0; q < stems.size(); ++q) {
        const std::string& stem = stems[q];
        std::vector<std::string> options;
        std::string why;
        if (contains(stem, "빈칸")) {
            // the blank goes into the last plain sentence, once for the whole passage; the other
            // choices are runs of other sentences
            std::vector<size_t> plain;
            for (size_t i = 0; i < p.sentences().size(); ++i)
                if (!contains(p.sentence(i), "\"") && p.words_of(i).size() >= 5) plain.push_back(i);
            if (plain.empty())
                for (size_t i = 0; i < p.sentences().size(); ++i) plain.push_back(i);
            const size_t s = plain.back();
            const Span blank = phrase_in(p, s, 3);
            if (blank.end > blank.begin) {
                Rewriter r(p.text());
                r.replace(blank.begin, blank.end, "__________");
                passage = r.result();
                options.push_back(p.slice(blank));
            }
            for (size_t i : plain) {
                if (i == s || options.size() >= n_choices) continue;
                const std::string t = p.slice(phrase_in(p, i, 3));
                if (!t.empty() && std::find(options.begin(), options.end(), t) == options.end()) options.push_back(t);
            }
            why = "빈칸 앞뒤의 흐름으로 보아 원문의 표현이 알맞다.";
        } else if (contains(stem, "주제")) {
            options = topic_choices(p);
            why = "글 전체가 다루는 주제를 담고 있다.";
        } else if (contains(stem, "제목")) {
            options = title_choices(p);
            why = "글 전체의 내용을 가장 잘 나타내는 제목이다.";
        } else if (contains(stem, "요지")) {
            const std::vector<std::string> k = keywords_padded(p, 5);
            options = {"'" + k[0] + "'을(를) 바르게 이해하는 것이 중요하다.", "'" + k[1] + "'은(는) 피해야 한다.",
                       "'" + k[2] + "'에 대한 관심은 줄어들고 있다.", "무엇보다 돈이 가장 중요하다.",
                       "'" + k[3] + "'보다 '" + k[4] + "'이(가) 더 가치 있다."};
            why = "글쓴이가 말하려는 요지이다.";
        } else {
            const bool false_right = asks_for_false(stem);
            options = statement_choices(c, 1, !false_right, q);
            why = false_right ? "글의 내용과 일치하지 않는다." : "글의 내용과 일치한다.";
        }
        static const char* general[] = {"nothing at all", "a different story", "the same old habits", "an easy way out"};
        for (size_t i = 0; options.size() < n_choices; ++i) options.push_back(general[i % 4]);
        options.resize(n_choices);
        auto [choices, answer] = arrange(options, 1, rng);
        const std::string block = stem + "\n" + numbered_choices(choices);
        if (stems.size() > 1) {
            const std::string k = std::to_string(q + 1);
            blocks.push_back("문제" + k + ") " + block);
            answers.push_back("정답" + k + ") " + answer);
            explanations.push_back("해설" + k + ") 정답은 " + answer + "이다. " + why);
        } else {
            blocks.push_back(block);
            answers.push_back(answer);
            explanations.push_back("정답은 " + answer + "이다. " + why);
        }
    }
    return "[Passage]\n" + passage + "\n[Question]\n" + join(blocks, "\n\n") + "\n[Answer]\n" + join(answers, "\n") +
           "\n[Explanation]\n" + join(explanations, "\n");
}

}  // namespace standin_reply
