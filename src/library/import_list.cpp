/*
 * Index arithmetic for the import dialogs' list of chosen items. copy_rows filters candidates by
 * id. reorder_block and the two move functions return permutations of old row indices, and
 * selection_after_removal picks the row to select after a delete. Each returned order is read
 * entry by entry as an old index, by apply_order or by the widget's apply_row_order.
 */
#include "library/import_list.h"

#include <QSet>
#include <algorithm>
#include <set>

namespace library {

CopyOutcome copy_rows(const std::vector<ImportRow>& present, const std::vector<ImportRow>& candidates) {
    CopyOutcome out;
    // One set holds the present ids and every accepted candidate, so a candidate that repeats an
    // earlier candidate is refused just like one already listed.
    QSet<QString> ids;
    for (const auto& r : present) ids.insert(r.id);
    for (const auto& c : candidates) {
        if (ids.contains(c.id)) {
            out.refused << c.id;
            continue;
        }
        ids.insert(c.id);
        out.appended.push_back(c);
    }
    return out;
}

std::vector<int> reorder_block(int count, const std::vector<int>& selected, int gap) {
    // Out-of-range indices are dropped and duplicates merge, so the block holds each valid
    // selected row once, in list order. Example: count 5, selected {3,1}, gap 4 gives above 2,
    // rest [0,2,4] and at 2, so the result is [0,2,1,3,4].
    std::set<int> sel;
    for (int i : selected)
        if (i >= 0 && i < count) sel.insert(i);
    std::vector<int> rest, block;
    int above = 0;
    for (int i = 0; i < count; ++i) {
        if (sel.count(i)) {
            block.push_back(i);
            if (i < gap) ++above;
        } else {
            rest.push_back(i);
        }
    }
    // The clamp keeps the insertion point inside rest even when gap lies outside 0..count.
    int at = std::clamp(gap - above, 0, static_cast<int>(rest.size()));
    rest.insert(rest.begin() + at, block.begin(), block.end());
    return rest;
}

std::vector<int> move_selected_up(int count, const std::vector<int>& selected) {
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    std::vector<int> sel(selected.begin(), selected.end());
    std::sort(sel.begin(), sel.end());
    sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
    // Each selected index is looked up where it stands now and swapped one place up; an index not
    // found (out of range) or already at the front is skipped.
    for (int old : sel) {
        auto it = std::find(order.begin(), order.end(), old);
        if (it == order.begin() || it == order.end()) continue;
        std::iter_swap(it, it - 1);
    }
    return order;
}

std::vector<int> move_selected_down(int count, const std::vector<int>& selected) {
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    std::vector<int> sel(selected.begin(), selected.end());
    std::sort(sel.rbegin(), sel.rend());
    sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
    for (int old : sel) {
        auto it = std::find(order.begin(), order.end(), old);
        if (it == order.end() || it + 1 == order.end()) continue;
        std::iter_swap(it, it + 1);
    }
    return order;
}

int selection_after_removal(int count, const std::vector<int>& selected) {
    std::set<int> sel;
    for (int i : selected)
        if (i >= 0 && i < count) sel.insert(i);
    const int left = count - static_cast<int>(sel.size());
    if (left <= 0) return -1;
    // Reaching here means left is positive, so count is at least 1 and an empty selection gives
    // row 0.
    if (sel.empty()) return std::min(count - 1, 0);
    // Example: count 5, removing {3,4} leaves 3 rows, and min(3, 2) selects row 2, the last;
    // removing {1,2} selects row 1.
    return std::min(*sel.begin(), left - 1);
}

}  // namespace library
