// What the tests of "커스텀 프롬프트 편집" look at inside a CustomOptionWindow: the model
// preselected at opening. The window keeps it private; tests reach it here.
//
//   EXPECT_EQ(parts(w).last_ai, "OpenAI GPT-4o");
#pragma once

#include <QString>

#include "make_questions/custom_option_window.h"

namespace testing_support {

struct CustomOptionWindowParts {
    explicit CustomOptionWindowParts(make_questions::CustomOptionWindow& w) : window(w), last_ai(w.last_ai_) {}

    make_questions::CustomOptionWindow& window;

    const QString& last_ai;  // the display name preselected
};

inline CustomOptionWindowParts parts(make_questions::CustomOptionWindow& window) { return CustomOptionWindowParts(window); }

}  // namespace testing_support
