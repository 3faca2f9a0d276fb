// The stand-in's answers to the review window's requests: a new explanation
// (/process_재해설) and extra choices (/process_추가선지), written about the row's own
// question, answer and passage in the form the window shows them.
#include <algorithm>

#include "replies_internal.h"

namespace standin_reply {
namespace {

// The choice lines of a question ("① ..." to "⑤ ..."), number and text.
std::vector<std::pair<std::string, std::string>> choices_of(const std::string& question) {
    // Scans the question one line at a time, trimming each line and keeping those that begin with
    // ① to ⑤ as (marker, rest of line). For example "② a quiet life" gives ("②", "a quiet life"),
    // while the stem and any other unmarked lines are skipped.
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    // The <= bound lets a final empty part after a trailing newline be read harmlessly; the loop
    // ends only through the break on a missing newline.
    while (at <= question.size()) {
        const size_t nl = question.find('\n', at);
        const std::string line = trim(question.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        for (int k = 1; k <= 5; ++k)
            if (starts_with(line, circled(k))) out.push_back({circled(k), trim(line.substr(circled(k).size()))});
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return out;
}

// A review row supplies only these three fields; every other Request field keeps its default.
Request request_of(const ReviewRow& row) {
    Request r;
    r.sheet_type = row.sheet_type;
    r.title = row.title;
    r.passage = row.passage;
    return r;
}

}  // namespace

// For 내용일치 rows, rebuilds one verdict per "(n)" line of the stored answer and then appends the
// passage's translation. For every other type, it judges each choice of the question right or
// wrong by whether that choice's number appears in the stored answer.
std::string new_explanation(const ReviewRow& row) {
    const Context c(request_of(row), row.passage);
    if (c.is("내용일치")) {
        // one verdict line per statement of the stored answer ("(1) T")
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < row.answer.size()) {
            const size_t nl = row.answer.find('\n', at);
            const std::string line = trim(row.answer.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
            const size_t close = line.find(')');
            if (starts_with(line, "(") && close != std::string::npos) {
                // Only the text after the closing parenthesis is searched, so "(1) T" becomes "(1)
                // True. 글의 내용과 일치한다." and "(2) F" gets the False line. Lines that do not open with
                // "(" are ignored.
                const bool t = contains(line.substr(close), "T");
                lines.push_back(line.substr(0, close + 1) + (t ? " True. 글의 내용과 일치한다." : " False. 글의 내용과 일치하지 않는다."));
            }
            if (nl == std::string::npos) break;
            at = nl + 1;
        }
        if (lines.empty()) lines.push_back("★정답오류★ 정답 칸에서 문장별 판정을 찾을 수 없다.");
        return join(lines, "\n") + "\n[해석]\n" + translation(c.passage);
    }
    const auto choices = choices_of(row.question);
    std::string answer;
    // Every circled number found anywhere in the answer is collected. An answer of "②, ④" yields
    // "②④", and both choices are marked 정답 below.
    for (int k = 1; k <= 5; ++k)
        if (contains(row.answer, circled(k))) answer += circled(k);
    std::vector<std::string> lines;
    if (answer.empty()) lines.push_back("★정답오류★ 정답 칸에서 선지 번호를 찾을 수 없다.");
    else lines.push_back("정답 " + answer + ": 글 전체의 흐름과 내용에 맞는 선지이다.");
    for (const auto& [n, text] : choices)
        lines.push_back(n + " " + (contains(answer, n) ? "정답" : "오답") + ": '" + first_words(text, 6) + "' - " +
                        (contains(answer, n) ? "글의 내용으로 뒷받침된다." : "글에서 근거를 찾을 수 없다."));
    // Only these three types get the "1. Option Analysis:" heading in front of the lines.
    const bool analysis = c.is("함축의미") || c.is("빈칸추론") || c.is("추론");
    return (analysis ? "1. Option Analysis:\n" : "") + join(lines, "\n");
}

std::string extra_choices(const ReviewRow& row) {
    const Context c(request_of(row), row.passage);
    const Passage& p = c.passage;
    // k is indexed up to k[5] in the else branch below, so six entries are needed there.
    const std::vector<std::string> k = keywords_padded(p, 6);
    if (c.is("내용일치")) {
        const std::vector<size_t> s = statement_sentences(p, 1);
        const bool korean = c.is("내용일치(한)");
        // The true statement is built from the first chosen statement sentence, or from sentence 0
        // when none comes back. The false one is built from the third keyword, so the answer line
        // is fixed as (6) T (7) F.
        const std::string t = korean ? true_statement_ko(p, s.empty() ? 0 : s[0], 14) : true_statement(p, s.empty() ? 0 : s[0], 14, 2);
        const std::string f = korean ? false_statement_ko(k[2], 1) : false_statement(k[2], 1);
        return "추가선지:\n(6) " + t + " ❮ T / F ❯\n(7) " + f + " ❮ T / F ❯\n\n정답: (6) T (7) F";
    }
    std::vector<std::string> extra;
    if (c.is("빈칸추론")) {
        // Takes the first three words of each of the first three sentences. A passage with fewer
        // sentences yields fewer extra choices.
        for (size_t i = 0; i < p.sentences().size() && extra.size() < 3; ++i) extra.push_back(first_words(p.sentence(i), 3));
    } else if (c.is("제목")) {
        extra = {"A New Look at " + capitalised(k[0]), "Living with " + capitalised(k[1]), "The Secret of " + capitalised(k[2])};
    } else if (c.is("주제")) {
        extra = {"the role of " + k[0] + " in daily life", "why people misunderstand " + k[1], "the future of " + k[2]};
    } else if (c.is("요지")) {
        extra = {"'" + k[0] + "'은(는) 누구에게나 쉽다.", "'" + k[1] + "'은(는) 시간이 지나면 저절로 해결된다.",
                 "'" + k[2] + "'에 대해서는 전문가의 말만 따라야 한다."};
    } else {
        extra = {false_statement(k[3], 0), false_statement(k[4], 2), false_statement(k[5], 3)};
    }
    std::vector<std::string> lines = {"추가선지:"};
    // Extra choices are numbered from ⑥ on, after the five the question already has.
    for (size_t i = 0; i < extra.size(); ++i) lines.push_back(circled(static_cast<int>(i + 6)) + " " + extra[i]);
    lines.push_back("");
    lines.push_back("(추가선지는 모두 오답으로 쓰도록 만들었다.)");
    return join(lines, "\n");
}

}  // namespace standin_reply
