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
#include <atomic>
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
    bool macro = false;  // true while a selection left by F1 / F2 may be dismissed with Left / Right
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

    // ---- the server actions ("문제 재출제", "해설 재시도", "추가선지 제작")
    // Set on the UI thread when an action starts and cleared by the last step its worker
    // posts (action_started, action_ended), so it covers the moment between the worker's
    // end and the UI thread's last change to the boxes. Saving and stepping refuse while
    // server_action_busy().
    std::atomic<bool> server_action_running{false};
    // processing_flag (a run or an action) or an action whose last step is still to come.
    bool server_action_busy() const;

    // The six boxes as they stood when the running action started, in the window that
    // started it: the row as she had it, her typed text included. While the action runs,
    // its placeholders ("재출제 중...", "해설 재시도 중...", "추가선지 제작중...") and emptied
    // boxes are ours, never her edit: what the window lends an end nobody can be asked at
    // (review::row_in_edit) is this row, and an action without a result puts these texts
    // back. UI thread only.
    struct ActionStart {
        QPointer<QObject> window;  // the window the action started in
        QStringList boxes;         // by Box index, all six
        QString text(review::Box box) const { return boxes.value(int(box)); }
    };
    std::optional<ActionStart> action_start;
    // An action starts (UI thread): server_action_running set, its boxes as it found them
    // kept. Its last step ends it (action_ended): both cleared.
    void action_started(ActionStart start);
    void action_ended();
    // The boxes as the running action found them, when `view` is the window it started in;
    // null when no action runs or it started in another window.
    const ActionStart* action_started_in(const review::ReviewView& view) const;

    // A failed "해설 재시도" shows its failure text in the explanation box; the row's real
    // explanation is kept here (UI thread only). A save writes explanation_to_save(box
    // text): the real explanation while the box still holds exactly the failure text,
    // else the box text. Forgotten when an explanation arrives, and by every row load
    // (forget_kept_explanation).
    struct KeptExplanation {
        QString real;   // the explanation before the action
        QString shown;  // the failure text the box shows
    };
    std::optional<KeptExplanation> kept_explanation;
    QString explanation_to_save(const QString& box_text) const;
    void forget_kept_explanation() { kept_explanation.reset(); }
};
