// Generation routes of the stand-in: /process_passage, /process_batch, /process_재해설,
// /process_추가선지.
//
// Each answers a well-formed request with the result text of its sheet type, built from the
// request's passage in the shape the program's result parser and export read (replies.h).
// Config keys (POST /__standin/config):
//   "generation": {
//     "tokens": ["tok", ...]      only these bearer tokens pass (default: any non-empty one)
//     "premade_titles": ["id"]    these passage ids get a ready-made ColumnCdata/D/E result
//     "delay_ms": n               every reply of /process_passage and /process_batch waits n ms
//                                 first (a slow server; a server stopping ends the wait)
//     "delay_after": k            ... every reply but those to the route's first k requests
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

#include "replies.h"
#include "standin.h"

namespace standin_mocktest {  // routes_mocktest.cpp
std::string batch_sheet_type(const standin::json& item);
void adjust_reply(standin::State& state, const standin::json& request, const std::string& title, standin::json& reply);
}  // namespace standin_mocktest

namespace {

using standin::json;

std::string text_field(const json& body, const char* key) {
    return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
}

std::string result_for(const std::string& sheet_type, const std::string& title, const std::string& passage,
                       const json& body) {
    standin_reply::Request r;
    r.sheet_type = sheet_type;
    r.title = title;
    r.passage = passage;
    r.custom_prompt = text_field(body, "custom_prompt");
    if (body.contains("option") && body["option"].is_object()) r.option = body["option"];
    return standin_reply::result_for(r);
}

}  // namespace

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

// A slow server: the configured wait before a generation reply to `route`.
void wait_as_configured(const standin::State& state, const std::string& route) {
    const json cfg = state.config("generation", json::object());
    const json delay = cfg.value("delay_ms", json());
    if (!delay.is_number_integer() || delay.get<int>() <= 0) return;
    const json after = cfg.value("delay_after", json());
    // this request is recorded already
    if (after.is_number_integer() && state.requests(route).size() <= after.get<size_t>()) return;
    state.sleep_ms(delay.get<int>());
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
        std::string result = result_for(sheet_type, title, passage, json::object());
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
                       wait_as_configured(state, "/process_passage");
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
                           reply["result"] = result_for(sheet_type, title, passage, body);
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
            const standin_reply::ReviewRow row{body["sheet_type"], body["title"],  body["passage"],
                                               body["question"],   body["answer"], body["explanation"]};
            const std::string text = std::string(what) == "재해설" ? standin_reply::new_explanation(row)
                                                                  : standin_reply::extra_choices(row);
            standin::send_json(res, 200, {{"final_result", text}});
        };
    };
    // Batch: items titled "<id>|<sheet_type>", results matched by title. Config "batch":
    // {"max_batch_size": n (a larger slice gets 400 with that size), "reverse": true (results
    // in reverse order), "omit_titles": [...], "fail_titles": [...] (status "error")}.
    standin::route(server, state, "POST", "/process_batch", [&state](const httplib::Request& req, httplib::Response& res) {
        json body;
        if (!read_body(req, res, state, body, {})) return;
        wait_as_configured(state, "/process_batch");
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
                r["result"] = result_for(sheet_type, id, item.value("passage", ""), item);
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
