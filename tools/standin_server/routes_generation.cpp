// Generation routes of the stand-in: /process_passage, /process_batch, /process_재해설,
// /process_추가선지.
//
// Each answers a well-formed request with a deterministic result text in the shape the
// result parser of its sheet type expects (question, "Answer:" line and explanation, with
// that type's markers). Config keys (POST /__standin/config):
//   "generation": {
//     "tokens": ["tok", ...]      only these bearer tokens pass (default: any non-empty one)
//     "premade_titles": ["id"]    these passage ids get a ready-made ColumnCdata/D/E result
//     "faults": {"id": {"kind": K, "times": n}}   the next n requests for that passage id get a
//                                 bad 200 reply (n defaults to 1; each use counts down). K:
//                                 "huge_number"     {"result": 1e999} (JSON no double holds)
//                                 "numeric_result"  {"result": 42}
//                                 "object_result"   {"result": {"text": ...}}
//                                 "overlong_result" a result of the type's shape over 40,000 characters
//                                 "premade_without_sections"  premadedata_flag with no ColumnC/D/E
//   }
// A missing token gives 401 {"error": "Invalid token"}; a body that is not a JSON object
// or lacks "sheet_type"/"passage" gives 400 {"error": ...}. Scripted replies win (see
// standin.h).
#include <algorithm>
#include <mutex>
#include <string>

#include "standin.h"

namespace {

using standin::json;

bool contains(const std::string& hay, const char* needle) { return hay.find(needle) != std::string::npos; }

// The first few words of the passage, for the texts that quote it.
std::string opening(const std::string& passage) {
    std::string out;
    int words = 0;
    bool in_word = false;
    for (char c : passage) {
        if (c == ' ' || c == '\n' || c == '\t') {
            if (in_word && ++words == 6) break;
            in_word = false;
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            in_word = true;
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? std::string("The passage") : out;
}

const char* kChoices =
    "① the first choice\n② the second choice\n③ the third choice\n④ the fourth choice\n⑤ the fifth choice";

std::string level_of(const std::string& sheet_type) { return contains(sheet_type, "_Hard") ? "Hard" : "Normal"; }

}  // namespace

namespace standin_mocktest {  // routes_mocktest.cpp
std::string batch_sheet_type(const standin::json& item);
void adjust_reply(standin::State& state, const standin::json& request, const std::string& title, standin::json& reply);
}  // namespace standin_mocktest

namespace standin_generation {

// A result text for a sheet type, in the shape its parser reads. The same inputs always
// give the same text.
std::string result_for(const std::string& sheet_type, const std::string& title, const std::string& passage) {
    const std::string head = "[" + title + "] ";
    const std::string quote = opening(passage);
    const std::string translation = "\n\n[전문해석]\n이 글은 " + title + " 지문의 번역입니다.";
    const std::string t = sheet_type;

    if (contains(t, "어휘1단계") || contains(t, "어휘2단계") || contains(t, "어법1단계"))
        return head + "다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것은?\n" + quote +
               " ①[first] ②[second] ③[third] ④[fourth] ⑤[fifth]" + translation;
    if (contains(t, "어법2단계")) {
        if (level_of(t) == "Hard")
            return head + "다음 글의 밑줄 친 부분 중, 어법상 틀린 것을 모두 고르시오.\n" + quote +
                   " ①[was] ②[are] ③[taking] ④[it] ⑤[which]\nAnswer: ② ④\nOriginal form:\n② is\n④ them" + translation;
        return head + "다음 글의 밑줄 친 부분 중, 어법상 틀린 것은?\n" + quote +
               " ①[was] ②[are] ③[taking] ④[it] ⑤[which]\nAnswer: ②\nOriginal form: ② is\n주어가 단수이므로 is가 맞다." +
               translation;
    }
    if (contains(t, "어휘3단계"))
        return head + "Step 1: 다음 글의 빈칸 (A), (B), (C)에 들어갈 말로 가장 적절한 것은?\n" + quote +
               " (A) [rise / fall] (B) [keep / lose] (C) [more / less]\nStep 2: 선택지\n" + kChoices +
               "\nAnswer: ③\nExplanation: (A) rise, (B) keep, (C) more가 문맥에 맞다.";
    if (contains(t, "내용일치"))
        return head + "Questions:\n다음 글의 내용과 일치하면 T, 일치하지 않으면 F를 쓰시오.\n" + quote +
               "\n(1) The writer describes a change. ❮ T / F ❯\n(2) The writer rejects every change. ❮ T / F ❯\n"
               "Answers:\n(1) True. 글쓴이는 변화를 설명한다.\n(2) False. 모든 변화를 거부하지는 않는다.\n[해석]\n" +
               title + " 지문의 해석입니다.";
    if (contains(t, "밑줄의미") || contains(t, "무관한문장") || contains(t, "요지"))
        return head + "다음 글의 물음에 알맞은 것은?\n" + quote + "\n" + kChoices +
               "\nAnswer: ③\nExplanation: 글의 흐름상 ③이 가장 적절하다.";
    if (contains(t, "함축의미"))
        return head + "밑줄 친 부분이 다음 글에서 의미하는 바로 가장 적절한 것은?\n" + quote + "\n" + kChoices +
               "\nAnswer: ②\n1. Option Analysis: ②가 밑줄 친 표현의 의미를 가장 잘 나타낸다.";
    if (contains(t, "빈칸추론"))
        return head + "다음 빈칸에 들어갈 말로 가장 적절한 것은?\n" + quote + " ________.\n" + kChoices +
               "\nAnswer: ④\nOriginal expression: <the fourth choice>\n1. Option Analysis: ④가 원문의 표현이다.";
    if (contains(t, "추론"))
        return head + "다음 글에서 추론할 수 있는 것은?\n" + quote + "\n" + kChoices +
               "\nAnswer: ①\n1. Option Analysis: ①만 글에서 추론된다.";
    if (contains(t, "순서"))
        return head + "주어진 글 다음에 이어질 글의 순서로 가장 적절한 것은?\n" + quote +
               "\n(A) First part.\n(B) Second part.\n(C) Third part.\nAnswer: (B) - (A) - (C)\n"
               "1. Option Analysis: (B)가 먼저 오고 (A), (C)가 이어진다." +
               translation;
    if (contains(t, "삽입"))
        return head + "글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳은?\n" + quote +
               " ( ① ) One. ( ② ) Two. ( ③ ) Three. ( ④ ) Four. ( ⑤ ) Five.\nAnswer: ③\n"
               "1. Option Analysis: ③ 뒤의 문장이 주어진 문장을 받는다." +
               translation;
    if (contains(t, "주제") && !contains(t, "영작"))
        return head + "다음 글의 주제로 가장 적절한 것은?\n" + quote + "\n" + kChoices +
               "\nAnswer: ②\n1. Option Analysis: ②가 글의 주제이다.";
    if (contains(t, "제목"))
        return head + "다음 글의 제목으로 가장 적절한 것은?\n" + quote + "\n" + kChoices +
               "\nAnswer: ⑤\n1. Option Analysis: ⑤가 글의 제목으로 알맞다.";
    if (contains(t, "연결어"))
        return head + "다음 글의 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n" + quote +
               " (A) ______ (B) ______\nAnswer: (A) However - (B) Therefore\nExplanation: 대조 뒤에 결론이 온다.";
    if (contains(t, "요약문")) return head + "요약문: " + quote + " in short.";
    if (contains(t, "요약"))
        return head + "다음 글의 내용을 한 문장으로 요약할 때, 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n" + quote +
               "\n" + kChoices + "\nAnswer: ①\n1. Option Analysis: ①이 요약문을 완성한다.";
    if (contains(t, "빈칸암기")) return head + quote + " ________ ________.";
    // 영작1: the span, its translation line, then the notes after an empty line. 영작2 adds
    // its word list after the translation, the notes following the list's empty line.
    if (contains(t, "영작1"))
        return head + quote + " [[learn from the past]] today.\n해석: 과거로부터 배우다\n\n추가 설명: " + title;
    if (contains(t, "영작2"))
        return head + quote + " [[learn from the past]] today.\n해석: 과거로부터 배우다\n[보기] learn / past / from\n\n추가 설명: " +
               title;
    if (contains(t, "주제영작"))
        return head + quote + "\n주제: the value of learning from the past\n[보기] value, learning, past\n해석: 과거로부터 배우는 것의 가치";
    if (contains(t, "동형문제"))
        return "[Passage]\n" + quote + " (same form)\n[Question]\n" + head + "다음 글의 주제로 가장 적절한 것은?\n" + kChoices +
               "\n[Answer]\n②\n[Explanation]\n②가 글의 주제이다.";
    if (contains(t, "어휘종합"))
        return head + "다음 물음에 답하시오.\n(1) 밑줄 친 \"" + quote.substr(0, quote.find(' ')) +
               "\"의 의미로 알맞은 것은?\n① one ② two ③ three ④ four\nAnswers:\n(1) ③ 문맥상 three가 알맞다.";
    if (contains(t, "내용종합"))
        return head + "다음 물음에 답하시오.\n(1) 글의 내용과 일치하는 것은?\n① one ② two ③ three ④ four\n"
                      "(2) 글의 요지는?\n① one ② two ③ three ④ four\nAnswers:\n(1) ② 둘째가 일치한다.\n(2) ④ 넷째가 요지이다.";
    if (contains(t, "동반의어문제1_Normal") || contains(t, "동반의어문제2_Normal") || contains(t, "영영정의문제_Normal"))
        return head + "(1) 다음 단어의 동의어를 고르시오: change\n① alter\t② keep\t③ hold\t④ stay\t\n"
                      "Answers:\n(1) ①\nExplanations:\n(1) 바꾸다";
    if (contains(t, "동반의어_Normal"))
        return "| 단어 | 뜻 | 동의어 | 반의어 |\n|---|---|---|---|\n| change | 바꾸다 | alter, modify, vary | keep, hold, "
               "stay |";
    if (contains(t, "영영정의_Normal"))
        return "| 단어 | 뜻 | 정의 |\n|---|---|---|\n| change | 바꾸다 | to make something different |";
    if (contains(t, "커스텀"))
        return head + "Custom question about: " + quote + "\n" + kChoices + "\nAnswer: ②\nExplanation: 사용자 지시에 따른 해설.";
    // textbook types and anything else: one raw text
    return head + t + "\n" + quote + "\n(" + title + " 자료)";
}

}  // namespace standin_generation

namespace {

bool token_ok(const httplib::Request& req, standin::State& state) {
    const std::string token = standin::bearer_token(req);
    if (token.empty()) return false;
    json allowed = state.config("generation", json::object()).value("tokens", json());
    if (!allowed.is_array()) return true;
    for (const auto& t : allowed)
        if (t == token) return true;
    return false;
}

// The body as an object with the given text fields, or an error reply sent.
bool read_body(const httplib::Request& req, httplib::Response& res, standin::State& state, json& body,
               std::initializer_list<const char*> fields) {
    if (!token_ok(req, state)) {
        standin::send_json(res, 401, {{"error", "Invalid token"}});
        return false;
    }
    body = standin::body_json(req);
    if (!body.is_object()) {
        standin::send_json(res, 400, {{"error", "request body must be a JSON object"}});
        return false;
    }
    for (const char* f : fields) {
        if (!body.contains(f) || !body[f].is_string()) {
            standin::send_json(res, 400, {{"error", std::string("missing field: ") + f}});
            return false;
        }
    }
    return true;
}

// The fault configured for this passage id, if any uses are left (one use is taken).
std::string take_fault(standin::State& state, const std::string& title) {
    static std::mutex m;
    std::lock_guard lock(m);
    const json faults = state.config("generation", json::object()).value("faults", json::object());
    if (!faults.is_object() || !faults.contains(title) || !faults[title].is_object()) return {};
    const json& f = faults[title];
    const int times = f.value("times", 1);
    if (times <= 0) return {};
    state.merge_config({{"generation", {{"faults", {{title, {{"times", times - 1}}}}}}}});
    return f.value("kind", "");
}

// Sends the bad reply of a fault kind; false for an unknown kind.
bool send_fault(httplib::Response& res, const std::string& kind, const std::string& sheet_type,
                const std::string& title, const std::string& passage) {
    if (kind == "huge_number") {
        standin::send_text(res, 200, R"({"result": 1e999, "premadedata_flag": false, "paraphrased_flag": false})",
                           "application/json");
    } else if (kind == "numeric_result") {
        standin::send_json(res, 200, {{"result", 42}, {"premadedata_flag", false}, {"paraphrased_flag", false}});
    } else if (kind == "object_result") {
        standin::send_json(res, 200, {{"result", {{"text", "not a result"}}}, {"premadedata_flag", false}});
    } else if (kind == "overlong_result") {
        std::string result = standin_generation::result_for(sheet_type, title, passage);
        const std::string filler = " The explanation goes on and on.";
        std::string more;
        while (more.size() < 40000) more += filler;
        result += more;
        standin::send_json(res, 200, {{"result", result}, {"premadedata_flag", false}, {"paraphrased_flag", false}});
    } else if (kind == "premade_without_sections") {
        standin::send_json(res, 200, {{"result", "미리 만든 결과 (부분 없음)"}, {"premadedata_flag", true}});
    } else {
        return false;
    }
    return true;
}

void install(httplib::Server& server, standin::State& state) {
    standin::route(server, state, "POST", "/process_passage",
                   [&state](const httplib::Request& req, httplib::Response& res) {
                       json body;
                       if (!read_body(req, res, state, body, {"sheet_type", "title", "passage"})) return;
                       const std::string sheet_type = body["sheet_type"];
                       const std::string title = body["title"];
                       const std::string passage = body["passage"];
                       if (const std::string fault = take_fault(state, title); !fault.empty())
                           if (send_fault(res, fault, sheet_type, title, passage)) return;
                       json premade = state.config("generation", json::object()).value("premade_titles", json::array());
                       bool is_premade = false;
                       if (premade.is_array())
                           for (const auto& p : premade)
                               if (p == title) is_premade = true;
                       json reply = {{"premadedata_flag", is_premade}, {"paraphrased_flag", false}, {"passage", ""}};
                       if (is_premade) {
                           reply["result"] = "ColumnCdata:\n[" + title + "] 미리 만든 문제\nColumnDdata:\n②\nColumnEdata:\n미리 만든 해설";
                       } else {
                           reply["result"] = standin_generation::result_for(sheet_type, title, passage);
                       }
                       json tr = body.value("transformation", json::object());
                       if (tr.is_object() && tr.value("paraphrase_enabled", false) == true) {
                           reply["paraphrased_flag"] = true;
                           reply["passage"] = "[paraphrased] " + passage;
                       }
                       standin_mocktest::adjust_reply(state, body, title, reply);
                       standin::send_json(res, 200, reply);
                   });
    auto review = [&state](const char* what) {
        return [&state, what](const httplib::Request& req, httplib::Response& res) {
            json body;
            if (!read_body(req, res, state, body, {"sheet_type", "title", "passage", "question", "answer", "explanation"}))
                return;
            const std::string title = body["title"];
            const std::string answer = body["answer"];
            std::string text;
            if (std::string(what) == "재해설")
                text = "[" + title + "] 새 해설: 정답 " + answer + "인 이유는 글의 흐름에 있다.";
            else
                text = "[" + title + "] 추가 선지:\n⑥ an extra choice\n⑦ another extra choice";
            standin::send_json(res, 200, {{"final_result", text}});
        };
    };
    // Batch: items titled "<id>|<sheet_type>", results matched by title. Config "batch":
    // {"max_batch_size": n (a larger slice gets 400 with that size), "reverse": true (results
    // in reverse order), "omit_titles": [...], "fail_titles": [...] (status "error")}.
    standin::route(server, state, "POST", "/process_batch", [&state](const httplib::Request& req, httplib::Response& res) {
        json body;
        if (!read_body(req, res, state, body, {})) return;
        if (!body.contains("passages") || !body["passages"].is_array()) {
            standin::send_json(res, 400, {{"error", "missing field: passages"}});
            return;
        }
        const json cfg = state.config("batch", json::object());
        const json& items = body["passages"];
        if (cfg.contains("max_batch_size") && cfg["max_batch_size"].is_number_integer() &&
            static_cast<int>(items.size()) > cfg["max_batch_size"].get<int>()) {
            standin::send_json(res, 400, {{"error", "batch too large"}, {"max_batch_size", cfg["max_batch_size"]}});
            return;
        }
        auto listed = [&cfg](const char* key, const std::string& title) {
            if (!cfg.contains(key) || !cfg[key].is_array()) return false;
            for (const auto& t : cfg[key])
                if (t == title) return true;
            return false;
        };
        json results = json::array();
        for (const auto& item : items) {
            const std::string title = item.value("title", "");
            if (listed("omit_titles", title)) continue;
            const auto bar = title.find('|');
            const std::string sheet_type = standin_mocktest::batch_sheet_type(item);
            const std::string id = bar == std::string::npos ? title : title.substr(0, bar);
            json r = {{"title", title}, {"retries", 1}, {"premadedata_flag", false}, {"paraphrased_flag", false}};
            if (listed("fail_titles", title)) {
                r["status"] = "error";
                r["result"] = "Error";
            } else {
                r["status"] = "success";
                r["result"] = standin_generation::result_for(sheet_type, id, item.value("passage", ""));
                standin_mocktest::adjust_reply(state, item, title, r);
            }
            results.push_back(r);
        }
        if (cfg.value("reverse", false)) std::reverse(results.begin(), results.end());
        standin::send_json(res, 200, {{"results", results}});
    });
    standin::route(server, state, "POST", "/process_재해설", review("재해설"));
    standin::route(server, state, "POST", "/process_추가선지", review("추가선지"));
}

const standin::Registrar registrar("generation", install);

}  // namespace
