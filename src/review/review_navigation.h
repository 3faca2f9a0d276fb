// The review window's steps: the four row steps of the shown sheet and the four type
// steps that show the same passage (column A exactly equal) in the workbook's other
// sheets. Each first saves the shown row (the stepping save) and moves the main window's
// sheet selector and table along with the window. Every walk ends: a previous or next
// walk that finds nothing, runs off the workbook or fails returns to its starting sheet
// and row.
#pragma once

#include <QString>

#include "review/review_host.h"
#include "review/review_view.h"
#include "workbook/sheet_table.h"

struct ReviewState;

namespace review {

// Fills the window from a table row (update_text_edits): show_row (the memo keeps its
// text), the box and button states, the mock menus; the type-changed
// flag is cleared and the snapshot taken anew.
void update_text_edits(ReviewHost& host, ReviewView& view, ReviewState& state, const TableRow& row);

// Finds the first table row whose column A equals the id, selects it and loads it into
// the window (restore_selection). False for an empty id or no such row.
bool restore_selection(ReviewHost& host, ReviewView& view, ReviewState& state, const QString& id);

// One of the eight steps, with its common start (busy refusal, current sheet name, the
// stepping save).
void run_step(ReviewHost& host, ReviewView& view, ReviewState& state, Step step);

}  // namespace review
