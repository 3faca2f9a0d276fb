// The question box's key handler: F1 … F5, Shift+F2, and Left / Right over the selection
// a macro left. It reads the three boxes and the cursor from the view, runs the macro,
// writes back the boxes that changed as edits their own undo takes back, puts back the
// cursor and the scroll position, and shows the macro's message boxes.
#pragma once

#include <functional>

#include "review/macrofunctions.h"
#include "review/review_view.h"

struct ReviewState;

namespace review {

struct MacroHost {
    // The main window's sheet name (sheet_selector), for F4 and F5.
    std::function<QString()> sheet_name;
    std::function<void(const macros::Message&)> show_message;
};

// general_key_handler and the macros' own keys; true when the key press is consumed.
bool macro_key(ReviewState& state, ReviewView& view, const KeyPress& key, const MacroHost& host);

}  // namespace review
