// The depth cap on JSON from outside, two ways, against nlohmann's plain parse (the anchor,
// measured in the same run): the bracket scan before the parse (what json_bounds::parse
// does) and the parser's own callback with its depth argument. Three inputs: one
// generation reply, a batch reply of 100 passages and an options file. The ratio capped /
// plain is what counts.
//   build/bin/json_bounds_bench
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/json_bounds.h"

using ojson = nlohmann::ordered_json;

namespace {

std::string reply_text(int n) {
    std::string t;
    for (int i = 0; i < n; ++i)
        t += "[" + std::to_string(i) + "] 다음 글의 주제로 가장 적절한 것은? The students read the passage and "
                                        "answered the questions about its main idea.\n① 첫째 ② 둘째 ③ 셋째\n";
    return t;
}

ojson one_reply() {
    return {{"result", reply_text(60)}, {"premadedata_flag", false}, {"paraphrased_flag", true},
            {"passage", std::string(3000, 'x')}};
}

// Times each way once per round, the three one after another, so a load that comes and
// goes hits all alike; gives the median time of the first way (µs per call) and the medians
// of the others' ratios to it.
std::vector<double> interleaved(const std::vector<std::function<void()>>& ways) {
    int calls = 1;
    for (;;) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < calls; ++i) ways[0]();
        if (t.elapsed() >= 10) break;
        calls *= 2;
    }
    std::vector<std::vector<double>> ratios(ways.size());
    std::vector<double> anchor;
    for (int round = 0; round < 31; ++round) {
        std::vector<double> us;
        for (const auto& way : ways) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < calls; ++i) way();
            us.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3 / calls);
        }
        anchor.push_back(us[0]);
        for (size_t w = 1; w < ways.size(); ++w) ratios[w].push_back(us[w] / us[0]);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> out{median(anchor)};
    for (size_t w = 1; w < ways.size(); ++w) out.push_back(median(ratios[w]));
    return out;
}

ojson callback_parse(const std::string& text) {
    return ojson::parse(text, [](int depth, ojson::parse_event_t, ojson&) {
        if (depth > json_bounds::kMaxDepth)
            throw ojson::parse_error::create(101, 0, "nesting deeper than 64 levels", nullptr);
        return true;
    });
}

}  // namespace

int main() {
    ojson batch = {{"results", ojson::array()}};
    for (int i = 0; i < 100; ++i) batch["results"].push_back(one_reply());
    ojson options = ojson::object();
    for (int i = 0; i < 300; ++i) {
        options["유형" + std::to_string(i) + "_mode"] = i % 4;
        options["유형" + std::to_string(i) + "_words"] = "between 10 and 20";
    }
    const struct {
        const char* name;
        std::string text;
    } inputs[] = {{"generation reply", one_reply().dump()}, {"batch reply (100)", batch.dump()},
                  {"options file", options.dump(4)}};

    std::printf("%-20s %10s %10s %10s %10s %10s\n", "input", "bytes", "plain µs", "scan", "scan+parse",
                "callback");
    for (const auto& in : inputs) {
        volatile size_t sink = 0;
        const std::vector<double> r = interleaved({
            [&] { sink = sink + ojson::parse(in.text).size(); },
            [&] { sink = sink + json_bounds::too_deep_at(in.text); },
            [&] { sink = sink + json_bounds::parse<ojson>(in.text).size(); },
            [&] { sink = sink + callback_parse(in.text).size(); },
        });
        std::printf("%-20s %10zu %10.1f %10.3f %10.3f %10.3f\n", in.name, in.text.size(), r[0], r[1], r[2], r[3]);
    }
    std::printf("(scan, scan+parse, callback: time / plain parse, medians of 31 interleaved rounds)\n");
    // the hostile reply: refused before any parse
    const std::string bomb = std::string(100000, '[') + std::string(100000, ']');
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 100; ++i) {
        try {
            json_bounds::parse<ojson>(bomb);
        } catch (const ojson::parse_error&) {
        }
    }
    std::printf("100,000 nested arrays (200 KB): refused in %.1f µs\n", t.nsecsElapsed() / 1e3 / 100);
    return 0;
}
