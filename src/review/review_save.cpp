#include "review/review_save.h"

#include "core/app_state.h"
#include "review/review_files.h"
#include "review/review_rules.h"
#include "review/review_state.h"

namespace review {

namespace {

const QString kQueue = QStringLiteral("대기열");

// The stem written into the question box, where the teacher sees it, before anything
// else is decided.
void write_question(ReviewView& view, const QString& question) {
    if (view.text(Box::Question) != question) view.set_text(Box::Question, question);
}

// Asks the "불일치 경고" question when the numbers disagree; false when answered No.
bool numbers_accepted(ReviewHost& host, const ReviewView& view, const QString& head_line) {
    const std::optional<QString> text =
        number_mismatch(row_type_of(view), view.text(Box::Answer), view.text(Box::Explanation), head_line);
    return !text || host.ask_yes_no(kMismatchTitle, *text);
}

// The five values the window's save writes, of the row's texts (row_texts).
TableRow values_of(const ReviewHost& host, const ReviewView& view, TableRow texts) {
    QString& explanation = texts[size_t(Box::Explanation)];
    explanation = host.explanation_to_save(explanation);
    return new_row_values(row_type_of(view), texts);
}

// The whole shown sheet into the workbook; true only when the sheet was written. A refusal
// and a failed write have shown their box in the open workbook's save (a failed write every
// time: the log pane is behind this window); the other outcomes show theirs here.
bool write_sheet(ReviewHost& host, const QString& sheet, SaveBy by) {
    const SaveResult r = host.save_sheet(sheet, by);
    switch (r.outcome) {
    case SaveOutcome::Wrote: return true;
    case SaveOutcome::Refused:
    case SaveOutcome::Busy:
    case SaveOutcome::ChangedOnDisk:
    case SaveOutcome::Skipped: return false;  // told already
    case SaveOutcome::NothingToSave: return true;   // a run's start only: the file holds the table
    case SaveOutcome::Failed:
        if (!r.told) host.error(QStringLiteral("Error"), r.message);
        return false;
    case SaveOutcome::NoFile:
        host.error(QStringLiteral("Error"), QStringLiteral("파일을 찾을 수 없습니다: ") + host.workbook_path());
        return false;
    }
    return false;
}

// Whether the window's five values differ from what the table row holds in those columns:
// the cells past E a row brought from its sheet are not the window's, nor an edit of hers.
bool window_values_differ(const TableRow& now, const TableRow& row) {
    for (size_t c = 0; c < size_t(kRowBoxCount); ++c)
        if (now[c] != row[c]) return true;
    return false;
}

TableRow values_of(const ReviewHost& host, const ReviewView& view) { return values_of(host, view, row_texts(view)); }

// Whether the six box texts `six` hold changes the row lacks (holds_changes).
bool holds_changes(const ReviewHost& host, const ReviewView& view, QStringList six) {
    six[int(Box::Explanation)] = host.explanation_to_save(six[int(Box::Explanation)]);
    return snapshot_text(six) != view.content_before_saving() || state::unsaved_changes_edit;
}

std::optional<int> saved_row(const ReviewHost& host) {
    const std::optional<int> row = host.selected_row();
    if (!row || *row < 0 || *row >= host.row_count()) return std::nullopt;
    return row;
}

}  // namespace

RowType row_type_of(const ReviewView& view) { return {view.type_field(), view.mock_type(), view.mock_level()}; }

bool save_edit(ReviewHost& host, ReviewView& view, ReviewState& state) {
    const QString sheet = host.selector_sheet();
    // 1. the word limits of a 대기열 passage
    if (sheet == kQueue && host.word_limits_apply()) {
        if (const std::optional<QString> refusal = word_limit_refusal(count_words(view.text(Box::Passage)))) {
            host.error(QStringLiteral("오류"), *refusal);
            return false;
        }
    }
    // 2. the number check, 3. the stem
    if (!numbers_accepted(host, view, kMismatchHeadSave)) return false;
    write_question(view, stem_for_save_and_close(row_type_of(view), view.text(Box::Question), view.text(Box::Answer),
                                                 view.text(Box::Explanation)));
    // 4. busy
    if (host.busy()) {
        host.info(QStringLiteral("Info"), kBusyText);
        return false;
    }
    const std::optional<int> row = saved_row(host);
    if (!row) {
        host.error(QStringLiteral("Error"), kNoRowSelected);
        return false;
    }
    // 5. the undo snapshot, 6. the new values into the table row
    host.save_undo_state();
    const TableRow now = values_of(host, view), before = host.row(*row);
    for (int c = 0; c < SheetTable::kColumns; ++c)
        if (now[size_t(c)] != before[size_t(c)]) host.set_cell(*row, c, now[size_t(c)]);
    // 7. a changed mock type or level asks to re-make the question
    if (state.실모유형변경flag) {
        const Answer3 a = host.ask_yes_no_cancel(QStringLiteral("주의"), kTypeChangedText);
        state.실모유형변경flag = false;
        if (a == Answer3::Yes) {
            host.regenerate(view);
            return false;
        }
        if (a == Answer3::Cancel) return false;
    }
    // 8. the sheet into the workbook; the window closes only when it was written
    if (!write_sheet(host, sheet, SaveBy::ReviewClose)) return false;
    host.update_filepath_label();
    view.close_window();  // writes window_size.json
    return true;
}

bool save_edit_without_destroying(ReviewHost& host, ReviewView& view, ReviewState&, SaveBy by) {
    if (!numbers_accepted(host, view, kMismatchHeadSave)) return false;
    write_question(view, stem_for_stepping_save(row_type_of(view), view.text(Box::Question), view.text(Box::Answer)));
    host.save_undo_state();
    if (const std::optional<int> row = saved_row(host)) {
        const TableRow now = values_of(host, view);
        // the row's edit, or an edit the table held before (whichever road made it), goes
        // into the file before the step fills the table from it
        if (window_values_differ(now, host.row(*row)) || host.has_held_edit()) {
            for (int c = 0; c < SheetTable::kColumns; ++c) host.set_cell(*row, c, now[size_t(c)]);
            if (!write_sheet(host, host.selector_sheet(), by)) return false;
        }
    }
    host.update_filepath_label();
    save_window_size(view.window_width(), view.window_height());
    state::unsaved_changes_edit = false;
    return true;
}

bool holds_changes(const ReviewHost& host, const ReviewView& view) { return holds_changes(host, view, box_texts(view)); }

std::optional<RowInEdit> row_in_edit(const ReviewHost& host, const ReviewView& view, const ReviewState& state) {
    const std::optional<int> row = saved_row(host);
    if (!row) return std::nullopt;
    // while a server action runs the boxes hold its placeholders: the row is as she had it
    // when the action started
    const ReviewState::ActionStart* start = state.action_started_in(view);
    const QStringList six = start ? start->boxes : box_texts(view);
    if (!holds_changes(host, view, six)) return std::nullopt;
    const TableRow values = values_of(host, view, row_texts(six));
    if (!window_values_differ(values, host.row(*row))) return std::nullopt;
    return RowInEdit{*row, values};
}

void cancel_edit(ReviewHost& host, ReviewView& view, ReviewState& state) {
    if (!numbers_accepted(host, view, kMismatchHeadClose)) return;
    if (!holds_changes(host, view)) {
        view.close_window();
        return;
    }
    switch (host.ask_yes_no_cancel(QStringLiteral("Save Changes"), kSaveChangesText)) {
    case Answer3::Yes:
        save_window_size(view.window_width(), view.window_height());
        save_edit(host, view, state);  // closes when the sheet was written
        return;
    case Answer3::No: view.close_window(); return;
    case Answer3::Cancel: return;
    }
}

void refresh_treeview(ReviewHost& host) {
    const std::optional<int> position = host.selected_row();
    host.load_sheet(state::sheet_name.get());
    if (position && *position < host.row_count()) host.select_row(*position);
}

}  // namespace review
