// What the tests of "유형별 정렬 세팅" look at inside a QuestionTypeOrderSettings: the type
// names in the order the rows stand. The dialog keeps it private; tests reach it here.
//
//   EXPECT_EQ(parts(d).order.first(), "동형문제");
#pragma once

#include <QStringList>

#include "mocktest/question_type_order_dialog.h"

namespace testing_support {

struct QuestionTypeOrderSettingsParts {
    explicit QuestionTypeOrderSettingsParts(mocktest::QuestionTypeOrderSettings& w) : dialog(w), order(w.order) {}

    mocktest::QuestionTypeOrderSettings& dialog;

    const QStringList& order;  // the type names as the rows stand
};

inline QuestionTypeOrderSettingsParts parts(mocktest::QuestionTypeOrderSettings* dialog) {
    return QuestionTypeOrderSettingsParts(*dialog);
}

}  // namespace testing_support
