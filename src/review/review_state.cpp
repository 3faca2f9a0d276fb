/*
 * Implements the review state that outlives any one window. The constructor fills the two
 * server-button keyword lists and the circled numbers. The remaining methods record a running
 * server action and a kept explanation. action_started and action_ended pair up on the UI thread,
 * and action_started_in and explanation_to_save read back what those calls stored.
 */
#include "review/review_state.h"

#include "core/app_state.h"
#include "review/macrofunctions.h"

ReviewState::ReviewState()
    : 재해설keywords{QStringLiteral("내용일치"), QStringLiteral("빈칸추론"), QStringLiteral("함축의미"),
                   QStringLiteral("추론"),    QStringLiteral("주제"),    QStringLiteral("제목"),
                   QStringLiteral("요지")},
      추가선지keywords{QStringLiteral("내용일치"), QStringLiteral("빈칸추론"), QStringLiteral("추론"),
                     QStringLiteral("추론불가"), QStringLiteral("주제"),    QStringLiteral("제목"),
                     QStringLiteral("요지")},
      circled_numbers(review::macros::circled_numbers()) {}

review::ReviewView* ReviewState::view() const { return dynamic_cast<review::ReviewView*>(review_popup.data()); }

bool ReviewState::server_action_busy() const { return state::processing_flag || server_action_running; }

void ReviewState::action_started(ActionStart start) {
    action_start = std::move(start);
    server_action_running = true;
}

void ReviewState::action_ended() {
    server_action_running = false;
    action_start.reset();
}

const ReviewState::ActionStart* ReviewState::action_started_in(const review::ReviewView& view) const {
    // The view matches only by object identity: its QObject side must be the very window kept when
    // the action started.
    if (!action_start || action_start->window.data() != dynamic_cast<const QObject*>(&view)) return nullptr;
    return &*action_start;
}

QString ReviewState::explanation_to_save(const QString& box_text) const {
    // Trimming lets surrounding whitespace still count as the untouched failure text, so the
    // failure text plus a trailing newline still saves the real explanation.
    if (kept_explanation && box_text.trimmed() == kept_explanation->shown) return kept_explanation->real;
    return box_text;
}
