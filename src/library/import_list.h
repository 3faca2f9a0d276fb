// The arithmetic of the import dialogs' right list (the ordered list of chosen items): what
// a copy appends, which row a deletion selects, and where a drag or a move puts the
// selected rows. Pure functions of row counts and indices; the list widget applies them.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace library {

// One chosen item: its id and the library file it came from.
struct ImportRow {
    QString id;
    QString file;
    bool operator==(const ImportRow&) const = default;
};

struct CopyOutcome {
    std::vector<ImportRow> appended;  // in the order given
    QStringList refused;              // ids the list (or an earlier candidate) held already
};
// The candidates appended after `present`, each unless its id is there already.
CopyOutcome copy_rows(const std::vector<ImportRow>& present, const std::vector<ImportRow>& candidates);

// The order of the old indices after the selected rows moved as one block to `gap` (0 ..
// count): with k selected rows above the gap, the block starts at gap - k of the list
// without them. `selected` in any order; the block keeps the list's order.
std::vector<int> reorder_block(int count, const std::vector<int>& selected, int gap);
// The order after each selected row moved one place up (from the top down), a row that is
// already first staying; and the same downwards (from the bottom up).
std::vector<int> move_selected_up(int count, const std::vector<int>& selected);
std::vector<int> move_selected_down(int count, const std::vector<int>& selected);
// The rows left after removing the selected ones, and the index to select then: the row
// that now stands where the topmost removed row stood, or the last row; -1 when empty.
int selection_after_removal(int count, const std::vector<int>& selected);

// Applies an order of old indices to a vector.
template <class T>
std::vector<T> apply_order(const std::vector<T>& items, const std::vector<int>& order) {
    std::vector<T> out;
    out.reserve(order.size());
    for (int i : order) out.push_back(items[static_cast<size_t>(i)]);
    return out;
}

}  // namespace library
