/*
 * Keeps the preview rows in memory, each with an identity number that undo snapshots carry along,
 * and runs the hand edits on them. Each edit first has UndoManager1 snapshot the whole row list,
 * then changes rows, then calls validate_and_highlight_errors, whose changed() call tells the
 * listener. UndoManager1 moves whole snapshots between its undo and redo stacks and puts them back
 * through PreviewTable::restore.
 */
#include "passage_editor/preview_table.h"

#include <algorithm>

namespace passage_editor {

std::vector<PreviewRow> PreviewTable::rows() const {
    std::vector<PreviewRow> out;
    out.reserve(items_.size());
    for (const PreviewItem& it : items_) out.push_back({it.id, it.text});
    return out;
}

int PreviewTable::index_of(std::uint64_t identity) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].identity == identity) return static_cast<int>(i);
    return -1;
}

void PreviewTable::fill(const std::vector<PreviewRow>& rows) {
    items_.clear();
    items_.reserve(rows.size());
    // Identities come from a counter that only grows, so refilled rows never reuse an identity
    // held in a snapshot.
    for (const PreviewRow& r : rows) items_.push_back({next_identity_++, r.id, r.text, false});
    validate_and_highlight_errors();
}

void PreviewTable::restore(const std::vector<PreviewItem>& items) {
    items_ = items;
    for (PreviewItem& it : items_) {
        it.error = false;
        // Moving the counter past the largest restored identity keeps later inserts unique; e.g.
        // restoring identities 3 and 7 with the counter at 5 sets it to 8.
        next_identity_ = std::max(next_identity_, it.identity + 1);
    }
    changed();
}

std::uint64_t PreviewTable::insert_blank(int position) {
    // Out-of-range positions are clamped: -1 inserts at the top and anything past the end appends.
    position = std::clamp(position, 0, row_count());
    const std::uint64_t identity = next_identity_++;
    items_.insert(items_.begin() + position, PreviewItem{identity, {}, {}, false});
    return identity;
}

void PreviewTable::remove(int row) {
    if (row < 0 || row >= row_count()) return;
    items_.erase(items_.begin() + row);
}

void PreviewTable::set_cell(int row, int column, const QString& text) {
    if (row < 0 || row >= row_count()) return;
    (column == 0 ? items_[static_cast<size_t>(row)].id : items_[static_cast<size_t>(row)].text) = text;
}

QString PreviewTable::cell(int row, int column) const {
    if (row < 0 || row >= row_count()) return {};
    return column == 0 ? at(row).id : at(row).text;
}

void PreviewTable::validate_and_highlight_errors() {
    for (PreviewItem& it : items_) it.error = row_has_error(it.id, it.text);
    changed();
}

// Position 0 is even, so the stripes alternate from the first row.
QString PreviewTable::stripe_tag(int row) { return row % 2 ? QStringLiteral("oddrow") : QStringLiteral("evenrow"); }

// ---- UndoManager1 ------------------------------------------------------------------------

UndoManager1::Snapshot UndoManager1::snapshot_of(const PreviewTable& table) {
    Snapshot s = table.items();
    // Snapshots carry no red marks; restore clears them as well and does not run the check, so
    // after an undo or redo no row is marked until the next check.
    for (PreviewItem& it : s) it.error = false;
    return s;
}

void UndoManager1::save_state(const PreviewTable& table) {
    undo_stack_.push_back(snapshot_of(table));
    // A new snapshot empties the redo stack, so redo only replays states undone since the last
    // edit.
    redo_stack_.clear();
}

void UndoManager1::undo(PreviewTable& table) {
    if (undo_stack_.empty()) return;
    // The current rows go onto the opposite stack before the restore, so a redo can return to
    // them.
    redo_stack_.push_back(snapshot_of(table));
    Snapshot s = std::move(undo_stack_.back());
    undo_stack_.pop_back();
    _restore_state(table, s);
    if (on_change_) on_change_();
}

void UndoManager1::redo(PreviewTable& table) {
    if (redo_stack_.empty()) return;
    undo_stack_.push_back(snapshot_of(table));
    Snapshot s = std::move(redo_stack_.back());
    redo_stack_.pop_back();
    _restore_state(table, s);
    if (on_change_) on_change_();
}

void UndoManager1::_restore_state(PreviewTable& table, const Snapshot& snapshot) { table.restore(snapshot); }

// ---- hand edits ------------------------------------------------------------------------------

namespace {
int first_selected(const std::vector<int>& selected) {
    // The lowest selected position, or -1 with no selection, which both insert functions turn into
    // an append.
    return selected.empty() ? -1 : *std::min_element(selected.begin(), selected.end());
}
}  // namespace

void insert_row_above(PreviewTable& table, UndoManager1& undo, const std::vector<int>& selected) {
    undo.save_state(table);
    const int first = first_selected(selected);
    // Inserting at the first selected position pushes that row down, so the blank row lands above
    // it.
    table.insert_blank(first < 0 ? table.row_count() : first);
    table.validate_and_highlight_errors();
}

void insert_row_below(PreviewTable& table, UndoManager1& undo, const std::vector<int>& selected) {
    undo.save_state(table);
    const int first = first_selected(selected);
    table.insert_blank(first < 0 ? table.row_count() : first + 1);
    table.validate_and_highlight_errors();
}

void delete_rows(PreviewTable& table, UndoManager1& undo, const std::vector<int>& selected) {
    undo.save_state(table);
    std::vector<int> rows;
    for (int r : selected)
        if (r >= 0 && r < table.row_count()) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    // After sorting and removing duplicates, the size comparison below means every row was chosen;
    // e.g. {2,0,1,1} on three rows becomes {0,1,2}.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) {
        table.validate_and_highlight_errors();
        return;
    }
    if (static_cast<int>(rows.size()) == table.row_count()) {
        // every row chosen: the last one stays, emptied
        const int keep = rows.back();
        // The removals leave only the kept row, which then sits at position 0 for the two set_cell
        // calls.
        for (int i = table.row_count() - 1; i >= 0; --i)
            if (i != keep) table.remove(i);
        table.set_cell(0, 0, QString());
        table.set_cell(0, 1, QString());
    } else {
        // Removing from the highest position down keeps the remaining lower positions valid.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) table.remove(*it);
        if (table.row_count() == 0) table.insert_blank(0);
    }
    table.validate_and_highlight_errors();
}

bool apply_cell_edit(PreviewTable& table, UndoManager1& undo, int row, int column, QString edited) {
    if (row < 0 || row >= table.row_count()) return false;
    // Only one final line break is dropped; e.g. "abc\n\n" becomes "abc\n".
    if (edited.endsWith(u'\n')) edited.chop(1);
    // Comparing before taking the snapshot keeps an unchanged save from adding an undo step.
    if (edited == table.cell(row, column)) return false;
    undo.save_state(table);
    table.set_cell(row, column, edited);
    table.validate_and_highlight_errors();
    return true;
}

bool DoubleClickGuard::accept(double now_seconds) {
    // e.g. with the last accepted click at 10.0, a click at 10.2 is refused and leaves last_ at
    // 10.0, while one at 10.5 is accepted.
    if (now_seconds - last_ < kMinInterval) return false;
    last_ = now_seconds;
    return true;
}

}  // namespace passage_editor
