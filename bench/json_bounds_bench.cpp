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

// Median time of one call in microseconds (enough calls for at least 200 ms in all).
double median_us(const std::function<void()>& work) {
    int calls = 1;
    for (;;) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < calls; ++i) work();
        if (t.elapsed() >= 20) break;
        calls *= 2;
    }
    std::vector<double> times;
    for (int round = 0; round < 11; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < calls; ++i) work();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3 / calls);
    }
    std::sort(times.begin(), times.end());
    return times[5];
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

    std::printf("%-20s %10s %12s %12s %8s %8s\n", "input", "bytes", "plain µs", "scan+parse", "ratio", "callback");
    for (const auto& in : inputs) {
        volatile size_t sink = 0;
        const double plain = median_us([&] { sink = sink + ojson::parse(in.text).size(); });
        const double scanned = median_us([&] { sink = sink + json_bounds::parse<ojson>(in.text).size(); });
        const double callback = median_us([&] { sink = sink + callback_parse(in.text).size(); });
        std::printf("%-20s %10zu %12.1f %12.1f %8.3f %8.3f\n", in.name, in.text.size(), plain, scanned,
                    scanned / plain, callback / plain);
    }
    // the hostile reply: refused before any parse
    const std::string bomb = std::string(100000, '[') + std::string(100000, ']');
    const double refused = median_us([&] {
        try {
            json_bounds::parse<ojson>(bomb);
        } catch (const ojson::parse_error&) {
        }
    });
    std::printf("100,000 nested arrays (200 KB): refused in %.1f µs\n", refused);
    return 0;
}
