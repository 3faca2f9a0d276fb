// An NLP pipeline for tests that tags every blank-separated word a common noun: enough for
// the writing exercises' word scrambler, with no model loaded.
#pragma once

#include <QString>
#include <vector>

#include "platform/nlp/nlp.h"

namespace testing_support {

class NounsPipeline : public nlp::Pipeline {
public:
    std::vector<nlp::Token> tokens(const QString& text) const override {
        std::vector<nlp::Token> out;
        for (const QString& w : text.split(u' ', Qt::SkipEmptyParts)) {
            nlp::Token t;
            t.text = w;
            t.pos = "NOUN";
            out.push_back(t);
        }
        return out;
    }
};

}  // namespace testing_support
