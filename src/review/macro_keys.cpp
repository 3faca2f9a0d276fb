/*
 * Runs the review macros from the question box's keys. Left and Right are taken only while a
 * macro's selection is up, and they collapse it. Keys outside F1–F5 clear the macro flag and pass
 * on. F1–F5 gather the boxes, the cursor and the ReviewState clipboards into a MacroInput, run the
 * macro, and copy back the clipboards, the flag, the changed boxes, the cursor and the messages.
 */
#include "review/macro_keys.h"

#include <Qt>

#include "review/review_state.h"

namespace review {

namespace {

using namespace macros;

// Only F1–F5 reach this switch, so its default is F5; Shift matters only for F2.
MacroResult run(int key, bool shift, const MacroInput& in) {
    switch (key) {
    case Qt::Key_F1: return F1_process_and_select_word(in);
    case Qt::Key_F2: return shift ? F2_어휘2단계동의어변경(in) : F2_process_and_select_two_words(in);
    case Qt::Key_F3: return F3_replace_phrase(in);
    case Qt::Key_F4: return F4_어법2단계(in);
    default: return F5_어법2단계(in);
    }
}

}  // namespace

bool macro_key(ReviewState& state, ReviewView& view, const KeyPress& key, const MacroHost& host) {
    const int k = key.key;
    if (k == Qt::Key_Left || k == Qt::Key_Right) {
        const TextCursor c = view.cursor(Box::Question);
        if (!state.macro) return false;
        if (!c.has_selection()) return false;  // the key moves the cursor; `macro` stays
        state.macro = false;
        // Left lands on the selection's start and Right on its end, whichever way the selection
        // was made.
        const int start = std::min(c.anchor, c.position), end = std::max(c.anchor, c.position);
        const int at = k == Qt::Key_Left ? start : end;
        view.set_cursor(Box::Question, {at, at});
        return true;
    }
    if (k < Qt::Key_F1 || k > Qt::Key_F5) {
        state.macro = false;
        return false;
    }

    const RowInfo row{view.type_field(), view.text(Box::Id), view.mock_type()};
    MacroInput in;
    in.boxes = {view.text(Box::Question), view.text(Box::Answer), view.text(Box::Explanation)};
    in.cursor = view.cursor(Box::Question);
    // F3, F4 and F5 all take their kind from f3_kind.
    in.kind = k == Qt::Key_F1 || k == Qt::Key_F2 ? f1_f2_kind(row) : f3_kind(row);
    in.state = {state.clipboard_A, state.clipboard_B, state.어휘2단계동의어변경flag};
    if (k == Qt::Key_F4 || k == Qt::Key_F5)
        in.grammar2_sheet = is_grammar2_sheet(
            f4_f5_sheet_name(host.sheet_name ? host.sheet_name() : QString(), view.mock_type(), view.mock_level()));
    if (k == Qt::Key_F2 && key.shift) state.어휘2단계동의어변경flag = true;
    const MacroResult r = run(k, key.shift, in);
    // The synonym flag never outlives one run.
    state.어휘2단계동의어변경flag = false;

    state.clipboard_A = r.state.clipboard_A;
    state.clipboard_B = r.state.clipboard_B;
    if (r.macro) state.macro = *r.macro;
    // The scroll is read before the edits and set last, after the cursor, so the view stays where
    // it was.
    const int scroll = view.scroll_position(Box::Question);
    if (r.boxes.question != in.boxes.question) view.edit_text(Box::Question, r.boxes.question);
    if (r.boxes.answer != in.boxes.answer) view.edit_text(Box::Answer, r.boxes.answer);
    if (r.boxes.explanation != in.boxes.explanation) view.edit_text(Box::Explanation, r.boxes.explanation);
    view.set_cursor(Box::Question, r.cursor);
    view.set_scroll_position(Box::Question, scroll);
    for (const Message& m : r.messages)
        if (host.show_message) host.show_message(m);
    return true;
}

}  // namespace review
