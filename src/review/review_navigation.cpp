/*
 * Moves the review window between rows of a sheet and between sheets (types). Every step first
 * refuses while a server action is busy, records the selector's sheet as the current sheet name
 * and saves the shown row, and only goes on when that save succeeds. A row step moves the table
 * selection. A type step walks the sheets looking for a row whose column 0 equals the shown row's
 * id. Each row load goes through update_text_edits, and a type walk that fails or finds no match
 * returns to the sheet it started on.
 */
#include "review/review_navigation.h"

#include <QSet>
#include <algorithm>

#include "core/app_state.h"
#include "review/review_save.h"
#include "review/review_state.h"

namespace review {

SheetStep step_sheet_selector(SheetStepHost& host, Direction direction) {
    // The names are read from the file on every step, so the selector's list follows the workbook.
    // For example, with names A, B, C and B selected, Next shows C, while C with Next reports
    // AtEnd.
    const QStringList names = host.read_sheet_names();
    host.set_selector_names(names);
    const qsizetype i = names.indexOf(host.selector_sheet());
    if (i < 0) {
        host.error(QStringLiteral("Error"), QStringLiteral("선택된 유형이 없습니다."));
        return SheetStep::SheetNotFound;
    }
    if (direction == Direction::Previous && i == 0) {
        host.error(QStringLiteral("Error"), QStringLiteral("지문번호 '%1'가 존재하는 첫 번째 유형입니다.").arg(host.id_text()));
        return SheetStep::AtEnd;
    }
    if (direction == Direction::Next && i == names.size() - 1) {
        host.error(QStringLiteral("Error"), QStringLiteral("지문번호 '%1'가 존재하는 마지막 유형입니다.").arg(host.id_text()));
        return SheetStep::AtEnd;
    }
    host.show_sheet(names[direction == Direction::Previous ? i - 1 : i + 1]);
    return SheetStep::Moved;
}

// The snapshot is taken last, so it records the row as shown after the menus, the flag reset and
// the highlighting.
void update_text_edits(ReviewHost& host, ReviewView& view, ReviewState& state, const TableRow& row) {
    host.forget_kept_explanation();  // it belonged to the row shown before
    show_row(view, row);
    view.재해설버튼_refresh();
    view.setup_silm_option_menus();
    state.실모유형변경flag = false;
    view.apply_bracket_highlighting();
    view.take_snapshot();
}

// The first row whose column 0 equals `id` is selected and loaded. An empty id never matches and
// returns false without a scan.
bool restore_selection(ReviewHost& host, ReviewView& view, ReviewState& state, const QString& id) {
    if (id.isEmpty()) return false;
    for (int i = 0; i < host.row_count(); ++i) {
        const TableRow row = host.row(i);
        if (row[0] != id) continue;
        host.select_row(i);
        update_text_edits(host, view, state, row);
        return true;
    }
    return false;
}

namespace {

bool common_start(ReviewHost& host, ReviewView& view, ReviewState& state, Step step) {
    if (host.busy()) {
        host.info(QStringLiteral("Info"), kBusyText);
        host.refocus(view);
        return false;
    }
    state::sheet_name.set(host.selector_sheet());
    const bool row_step =
        step == Step::FirstRow || step == Step::PrevRow || step == Step::NextRow || step == Step::LastRow;
    // A row step saves as ReviewStep and a type step as ReviewTypeStep. A false result stops the
    // step in run_step.
    return save_edit_without_destroying(host, view, state, row_step ? SaveBy::ReviewStep : SaveBy::ReviewTypeStep);
}

void row_step(ReviewHost& host, ReviewView& view, ReviewState& state, Step step) {
    // The table is refreshed before the selection and the count are read, so the target is
    // computed on the current rows.
    refresh_treeview(host);
    const std::optional<int> selected = host.selected_row();
    const bool backwards = step == Step::FirstRow || step == Step::PrevRow;
    if ((step == Step::PrevRow || step == Step::NextRow) && !selected) {
        host.error(QStringLiteral("Error"), kNoRowSelected);
        return;
    }
    const int count = host.row_count();
    int target = 0;
    switch (step) {
    case Step::FirstRow: target = 0; break;
    case Step::PrevRow: target = *selected - 1; break;
    case Step::NextRow: target = *selected + 1; break;
    default: target = count - 1; break;
    }
    // With row 0 selected, PrevRow gives -1 and the message "첫 번째 지문입니다.". On an empty table
    // FirstRow gives 0 >= 0 with the same message, and LastRow gives -1 with "마지막 지문입니다.".
    if (target < 0 || target >= count) {
        host.info(QStringLiteral("Info"), backwards ? QStringLiteral("첫 번째 지문입니다.") : QStringLiteral("마지막 지문입니다."));
        host.refocus(view);
        return;
    }
    host.select_row(target);
    update_text_edits(host, view, state, host.row(target));
    view.옵션버튼활성화여부();
    view.컨트롤러버튼활성화여부();
}

QString shown_id(const ReviewHost& host) {
    const std::optional<int> row = host.selected_row();
    // A selection index past the row count gives an empty id, and an empty id makes
    // restore_selection find nothing.
    return row && *row < host.row_count() ? host.row(*row)[0] : QString();
}

// Back to the sheet the walk started on, its row found again and loaded.
void return_to_start(ReviewHost& host, ReviewView& view, ReviewState& state, const QString& start, const QString& id) {
    host.show_sheet(start);
    restore_selection(host, view, state, id);
}

// Last in every type step: the guidance line, the buttons and the colours of the sheet
// now shown.
void finish_type_step(ReviewHost& host, ReviewView& view) {
    view.set_guidance(host.selector_sheet());
    view.옵션버튼활성화여부();
    view.재출제버튼_refresh();
    view.apply_bracket_highlighting();
}

void log_walk_failure(const char* what) {
    state::app_logger().error(QStringLiteral("유형 이동 중 오류가 발생했습니다: ") + QString::fromUtf8(what));
}

// One type step: `walk(start, id, moved)` goes from sheet to sheet looking for the row
// shown (setting `moved` once it has left the start). A failure on the way logs its reason
// and, once the walk had moved, goes back to the start; the step's end comes either way.
template <typename Walk>
void type_step(ReviewHost& host, ReviewView& view, ReviewState& state, Walk walk) {
    const QString id = shown_id(host), start = host.selector_sheet();
    bool moved = false;
    try {
        // `id` and `start` are read before the walk, so they describe the row and sheet shown
        // before any sheet changed.
        walk(start, id, moved);
    } catch (const std::exception& e) {
        log_walk_failure(e.what());
        // A second failure while going back is only logged. finish_type_step still runs for
        // whatever sheet is now shown.
        if (moved) try {
                return_to_start(host, view, state, start, id);
            } catch (const std::exception& again) {
                log_walk_failure(again.what());
            }
    }
    finish_type_step(host, view);
}

void previous_or_next_type(ReviewHost& host, ReviewView& view, ReviewState& state, Direction direction) {
    type_step(host, view, state, [&](const QString& start, const QString& id, bool& moved) {
        // The start sheet is marked as visited. For example, with sheets A, B, C, a walk from A
        // that has the id only in C steps to B, finds no match, steps to C and stops there.
        QSet<QString> visited{start};
        for (;;) {
            const SheetStep r = host.step_sheet(direction);
            if (r == SheetStep::SheetNotFound && !moved) break;  // nothing moved: the start stays shown
            // AtEnd, or SheetNotFound after the walk has moved, means the id was not found in that
            // direction, so the start is shown again.
            if (r != SheetStep::Moved) {
                return_to_start(host, view, state, start, id);
                break;
            }
            moved = true;
            if (restore_selection(host, view, state, id)) break;
            // a workbook that changes under the walk cannot make it go round
            const QString now = host.selector_sheet();
            // Meeting an already visited sheet ends the walk and shows the start again.
            if (visited.contains(now)) {
                return_to_start(host, view, state, start, id);
                break;
            }
            visited.insert(now);
        }
    });
}

void first_or_last_type(ReviewHost& host, ReviewView& view, ReviewState& state, bool first) {
    type_step(host, view, state, [&](const QString& start, const QString& id, bool& moved) {
        // The names are read once, and every sheet is shown in order, from the first sheet or,
        // reversed, from the last. The start sheet itself is included and can be the match.
        QStringList names = host.read_sheet_names();
        if (!first) std::reverse(names.begin(), names.end());
        bool found = false;
        for (const QString& name : names) {
            host.show_sheet(name);
            moved = true;
            if ((found = restore_selection(host, view, state, id))) break;
        }
        // When no sheet holds the id, the walk ends on the start sheet with its row reloaded.
        if (!found) return_to_start(host, view, state, start, id);
    });
}

}  // namespace

// Dispatches one step after common_start. A busy refusal or a failed save leaves the window where
// it is.
void run_step(ReviewHost& host, ReviewView& view, ReviewState& state, Step step) {
    if (!common_start(host, view, state, step)) return;
    switch (step) {
    case Step::FirstRow:
    case Step::PrevRow:
    case Step::NextRow:
    case Step::LastRow: row_step(host, view, state, step); return;
    case Step::PrevType: previous_or_next_type(host, view, state, Direction::Previous); return;
    case Step::NextType: previous_or_next_type(host, view, state, Direction::Next); return;
    case Step::FirstType: first_or_last_type(host, view, state, true); return;
    case Step::LastType: first_or_last_type(host, view, state, false); return;
    }
}

}  // namespace review
