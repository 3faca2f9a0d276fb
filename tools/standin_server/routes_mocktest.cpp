// Mock-exam answers of the stand-in: the generation routes pass each reply through here.
// Config "mocktest" (POST /__standin/config):
//   "unusable_titles": [...]        these titles are answered "... Cannot Be Used In Worksheets"
//   "no_explanation_titles": [...]  these titles are answered without their "[Explanation]" section
// Titles are the request's `title` (for a mock batch item, the row title).
#include <string>

#include "standin.h"

namespace standin_mocktest {

using standin::json;

namespace {

bool listed(const json& cfg, const char* key, const std::string& title) {
    if (!cfg.is_object() || !cfg.contains(key) || !cfg[key].is_array()) return false;
    for (const auto& t : cfg[key])
        if (t == title) return true;
    return false;
}

}  // namespace

// The sheet type of a batch item: its title's "|<sheet_type>", else 유형 + "_" + 난이도.
std::string batch_sheet_type(const json& item) {
    const std::string title = item.value("title", "");
    const auto bar = title.find('|');
    if (bar != std::string::npos) return title.substr(bar + 1);
    const std::string level = item.value("난이도", "");
    return level.empty() ? item.value("유형", "") : item.value("유형", "") + "_" + level;
}

// Applies the mock config to a reply {"result", "paraphrased_flag", "passage"}; `request` is
// the request body (one-passage) or the batch item.
void adjust_reply(standin::State& state, const json& request, const std::string& title, json& reply) {
    const json tr = request.value("transformation", json::object());
    if (tr.is_object() && tr.value("paraphrase_enabled", false) == true) {
        reply["paraphrased_flag"] = true;
        reply["passage"] = "[paraphrased] " + request.value("passage", std::string());
    }
    const json cfg = state.config("mocktest", json::object());
    if (listed(cfg, "unusable_titles", title)) reply["result"] = "This Answer Cannot Be Used In Worksheets";
    if (listed(cfg, "no_explanation_titles", title) && reply.contains("result") && reply["result"].is_string()) {
        std::string r = reply["result"];
        const auto at = r.find("[Explanation]");
        if (at != std::string::npos) r = r.substr(0, at);
        reply["result"] = r;
    }
}

}  // namespace standin_mocktest
