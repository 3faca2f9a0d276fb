// What the tests of the make-questions window "문제 유형 선택" look at inside a MakeQuestionsWindow
// beyond its public views: the "옵션" buttons by type, and where its error boxes go (tests
// record them instead). The window keeps them private; tests reach them here.
//
//   EXPECT_FALSE(parts(w).실모option_buttons.contains("요지"));
//   parts(w).show_error = [&](const QString& title, const QString& text) { errors << title; };
#pragma once

#include <QHash>
#include <QPushButton>
#include <QString>
#include <functional>

#include "make_questions/make_questions_window.h"

namespace testing_support {

struct MakeQuestionsWindowParts {
    explicit MakeQuestionsWindowParts(make_questions::MakeQuestionsWindow& w)
        : window(w),
          show_error(w.show_error),
          option_buttons(w.option_buttons),
          문제option_buttons(w.문제option_buttons),
          실모option_buttons(w.실모option_buttons) {}

    make_questions::MakeQuestionsWindow& window;

    std::function<void(const QString& title, const QString& text)>& show_error;
    const QHash<QString, QPushButton*>& option_buttons;  // every tab's but 자료제작's
    const QHash<QString, QPushButton*>& 문제option_buttons;
    const QHash<QString, QPushButton*>& 실모option_buttons;
};

inline MakeQuestionsWindowParts parts(make_questions::MakeQuestionsWindow& window) { return MakeQuestionsWindowParts(window); }
inline MakeQuestionsWindowParts parts(make_questions::MakeQuestionsWindow* window) { return MakeQuestionsWindowParts(*window); }

}  // namespace testing_support
