// Saving the row the review window shows: "저장 후 닫기" (save_edit), the save before every
// row or type step (save_edit_without_destroying), closing with the changes question
// (cancel_edit) and the reload of the shown sheet after a stepping save
// (refresh_treeview). All of it writes the row into the main table's selected row and
// saves the whole shown sheet through the main window's one whole-sheet save; the window
// closes, or the step goes on, only when that save wrote the sheet.
#pragma once

#include <QString>
#include <optional>

#include "review/review_host.h"
#include "review/review_save_rules.h"
#include "review/server_action_rules.h"  // kBusyText
#include "review/review_view.h"

struct ReviewState;

namespace review {

inline const QString kTypeChangedText =
    QStringLiteral("문제유형이나 난이도를 변경한 후에는 문제를 다시 출제해야합니다. 재출제를 하시겠습니까?");
inline const QString kSaveChangesText = QStringLiteral("변경된 내용이 있습니다. 저장하시겠습니까?");
inline const QString kNoRowSelected = QStringLiteral("No row selected.");

// The row type the rules read from the window.
RowType row_type_of(const ReviewView& view);

// "저장 후 닫기": the checks, the stem, the row into the table, the sheet into the workbook;
// the window closes when the sheet was written. Returns whether it closed.
bool save_edit(ReviewHost& host, ReviewView& view, ReviewState& state);

// The save before a step (`by`: a row step or a type step, which its question names): true
// when it went through (the sheet written, or nothing to write), false when the user
// stopped it or the sheet could not be written; the step then does not happen.
bool save_edit_without_destroying(ReviewHost& host, ReviewView& view, ReviewState& state, SaveBy by);

// Whether the window holds changes its row lacks: the texts changed since the row was
// shown, or a server result is unsaved. The changes question ("Save Changes") asks then.
bool holds_changes(const ReviewHost& host, const ReviewView& view);

// Escape and the close box: the number check, then the changes question when the window
// holds changes (holds_changes); closes or stays.
void cancel_edit(ReviewHost& host, ReviewView& view, ReviewState& state);

// The row the window shows, as its save would write it (the stem aside), while the window
// holds changes whose values differ from the row's: what an end nobody can be asked at
// keeps of the window (RowInEdit). None otherwise. While a server action started in this
// window runs (until its last step has run on the UI thread), the row is the boxes as the
// action found them (ReviewState::action_start), her typed text included, never the
// action's placeholders.
std::optional<RowInEdit> row_in_edit(const ReviewHost& host, const ReviewView& view, const ReviewState& state);

// The shown sheet (the process-wide current sheet name) reloaded into the table, the row
// at the selected position selected again.
void refresh_treeview(ReviewHost& host);

}  // namespace review
