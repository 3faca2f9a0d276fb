// The review window's state that lives as long as the main window, across rows and
// windows: the keyword lists of its server buttons, the circled numbers, the editing
// macros' clipboard slots and flags, the double-click guard of its opener, the open
// window (review_popup) and the actions its controls run.
// Widget-free. The program assembly creates one per main frame and hands it to the
// windows that need it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

#include "review/review_view.h"

struct ReviewState {
    ReviewState();

    // The types whose rows offer "재해설" and "추가선지".
    QStringList 재해설keywords;
    QStringList 추가선지keywords;
    // "①" … "⑳" then "㉑" … "㊵", in that order (40).
    QStringList circled_numbers;

    // The editing macros (F1 … F5).
    QString clipboard_A;  // the wording F1 put into a bracket
    QString clipboard_B;  // the wording found in the bracket F2 numbers
    std::optional<QString> macro;  // set while a selection left by F1 / F2 may be dismissed
    bool 어휘2단계동의어변경flag = false;
    // A mock row's type or level was changed in the window; saving asks to re-make it.
    bool 실모유형변경flag = false;
    QString 유형_part;

    // The time of the last double click that opened the window (seconds).
    double last_click_time = 0;

    // The open review window, or empty (at most one exists).
    QPointer<QObject> review_popup;
    // The view of the open window (empty when closed): what later code works on.
    review::ReviewView* view() const;

    // What the window's buttons and keys do; filled when the window's opener is installed.
    review::ReviewActions actions;
};
