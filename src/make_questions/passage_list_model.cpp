/*
 * Turns the column-A cells of a workbook's sheets into passage ids and keeps them in display
 * order, with one check state per id. Clicks, sorts and drops are applied to that state. Each
 * mutating method here ends in notify, passing true when the rows were replaced or reordered and
 * false when only check states changed. Sorts and drops all rewrite the order through reorder,
 * which carries each id's state by name and clears the Shift anchor. Both workbook reads catch
 * std::exception and leave the rows as they were on failure.
 */
#include "make_questions/passage_list_model.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <exception>

namespace make_questions {

namespace {
const QString kDaegiyeol = QStringLiteral("대기열");
}

// Example: "  12-3 // note " is trimmed to "12-3 // note", cut before " // " and trimmed again,
// giving "12-3". A blank or whitespace-only cell yields no id.
std::optional<QString> passage_id_from_cell(const QString& cell) {
    QString text = cell.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const int cut = text.indexOf(QStringLiteral(" // "));
    if (cut >= 0) text = text.left(cut).trimmed();
    return text;
}

QStringList passage_ids_from_cells(const QStringList& cells) {
    QStringList ids;
    for (const QString& c : cells)
        if (auto id = passage_id_from_cell(c)) ids << *id;
    return ids;
}

QStringList order_passage_ids(const std::vector<SheetColumn>& sheets, FilterMode mode,
                              const QStringList& exclude_sheet_prefixes) {
    auto excluded = [&](const QString& name) {
        return std::any_of(exclude_sheet_prefixes.begin(), exclude_sheet_prefixes.end(),
                           [&](const QString& p) { return name.startsWith(p); });
    };
    QStringList result;
    QSet<QString> seen;
    auto add = [&](const QString& id) {
        if (seen.contains(id)) return;
        seen.insert(id);
        result << id;
    };
    // The 대기열 ids are taken even when the sheet is excluded by prefix, because they still decide
    // the order below. If several sheets carry that name, the last one wins.
    QStringList daegiyeol;
    bool daegiyeol_read = false;  // 대기열 is among the sheets read
    for (const SheetColumn& s : sheets)
        if (s.name == kDaegiyeol) {
            daegiyeol = passage_ids_from_cells(s.cells);
            daegiyeol_read = !excluded(s.name);
        }
    // 대기열's ids that a sheet read holds: all of them when 대기열 itself is read, so the
    // other sheets (most of a project) need no look then
    if (mode == FilterMode::daegiyeol_only && daegiyeol_read) {
        for (const QString& id : daegiyeol) add(id);
        return result;
    }
    // all gathers the ids of every read sheet; in_others keeps the first-seen order of ids from
    // read sheets other than 대기열.
    QSet<QString> all;
    QSet<QString> in_others;  // ids of read sheets other than 대기열
    QStringList others_order;
    for (const SheetColumn& s : sheets) {
        if (excluded(s.name)) continue;
        if (mode == FilterMode::exclude_daegiyeol && s.name == kDaegiyeol) continue;
        for (const QString& id : passage_ids_from_cells(s.cells)) {
            all.insert(id);
            if (s.name != kDaegiyeol && !in_others.contains(id)) {
                in_others.insert(id);
                others_order << id;
            }
        }
    }
    // Reached only when 대기열 is excluded. Example: 대기열 [B, A, Z] and a read sheet holding [A, B]
    // give [B, A]. With no 대기열 sheet at all, this mode gives an empty list.
    if (mode == FilterMode::daegiyeol_only) {
        for (const QString& id : daegiyeol)
            if (all.contains(id)) add(id);
        return result;
    }
    // The exclude_daegiyeol path. The 대기열 ids that other sheets hold come first, in 대기열 order; the
    // rest follow, sorted. Example: 대기열 [C] and other sheets giving [D, C, A] produce [C, A, D].
    QSet<QString> daegiyeol_set(daegiyeol.begin(), daegiyeol.end());
    for (const QString& id : daegiyeol)
        if (in_others.contains(id)) add(id);
    QStringList rest;
    for (const QString& id : others_order)
        if (!daegiyeol_set.contains(id)) rest << id;
    // This is QString's code-unit order, so "10" sorts before "9".
    std::sort(rest.begin(), rest.end(), [](const QString& a, const QString& b) { return a < b; });
    for (const QString& id : rest) add(id);
    return result;
}

// ---- rows ----------------------------------------------------------------------

bool PassageListModel::is_checked(int row) const {
    // Rows outside the list read as unchecked.
    return row >= 0 && row < size() && checked_[static_cast<size_t>(row)];
}

void PassageListModel::set_checked(int row, bool checked) {
    // An out-of-range row is ignored without notifying; the modified flag and the anchor are left
    // alone.
    if (row < 0 || row >= size()) return;
    checked_[static_cast<size_t>(row)] = checked;
    notify(false);
}

void PassageListModel::set_passage_list(const QStringList& passage_ids) {
    ids_.clear();
    QSet<QString> seen;
    for (const QString& id : passage_ids) {
        if (seen.contains(id)) continue;
        seen.insert(id);
        ids_ << id;
    }
    // The states are rebuilt after deduplication, so they stay the same length as ids_. The anchor
    // is cleared because its index no longer names the same id.
    checked_.assign(static_cast<size_t>(ids_.size()), false);
    last_clicked_index.reset();
    notify(true);
}

bool PassageListModel::load_passages_from_excel(const QString& path, const WorkbookColumnReader& reader) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    // The path is recorded before the read, so it stays set even when the read throws;
    // sort_by_daegiyeol_order later reads from it.
    excel_file = path;
    try {
        const auto sheets = reader ? reader(path) : read_workbook_column_a(path);
        // set_passage_list runs only after the reader has returned, so a thrown read leaves the
        // old rows in place.
        set_passage_list(order_passage_ids(sheets, filter_mode, exclude_sheet_prefixes));
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "passage list: cannot read %s: %s\n", qPrintable(path), e.what());
        return false;
    }
}

// ---- checked set ---------------------------------------------------------------

QStringList PassageListModel::get_checked_passages() const {
    QStringList out;
    for (int i = 0; i < size(); ++i)
        if (checked_[static_cast<size_t>(i)]) out << ids_[i];
    return out;
}

QString PassageListModel::get() const { return get_checked_passages().join(u'\n'); }

void PassageListModel::set_checked_passages(const QStringList& passage_list) {
    QSet<QString> wanted;
    // Each line is trimmed and blank lines are dropped. The result replaces the whole checked set:
    // every row not named becomes unchecked, and named ids not in the list are ignored.
    for (const QString& id : passage_list) {
        const QString t = id.trimmed();
        if (!t.isEmpty()) wanted.insert(t);
    }
    for (int i = 0; i < size(); ++i) checked_[static_cast<size_t>(i)] = wanted.contains(ids_[i]);
    modified_ = true;
    notify(false);
}

void PassageListModel::set_checked_passages(const QString& text) { set_checked_passages(text.split(u'\n')); }

void PassageListModel::select_all() {
    // Unlike set_checked, the bulk setters mark the list modified.
    std::fill(checked_.begin(), checked_.end(), true);
    modified_ = true;
    notify(false);
}

void PassageListModel::deselect_all() {
    std::fill(checked_.begin(), checked_.end(), false);
    modified_ = true;
    notify(false);
}

bool PassageListModel::are_all_selected() const {
    // An empty list never counts as all selected.
    return !ids_.isEmpty() && std::all_of(checked_.begin(), checked_.end(), [](bool b) { return b; });
}

void PassageListModel::delete_() { deselect_all(); }

void PassageListModel::insert(const QString& text) {
    // Whitespace-only text is ignored, so it cannot clear the checked set. Any other text replaces
    // the checked set completely.
    if (text.trimmed().isEmpty()) return;
    set_checked_passages(text);
}

// ---- clicks --------------------------------------------------------------------

std::vector<std::pair<int, bool>> PassageListModel::on_checkbox_click(int clicked_index, bool shift,
                                                                       bool state_before) {
    std::vector<std::pair<int, bool>> decided;
    if (clicked_index < 0 || clicked_index >= size()) return decided;
    // A Shift click only makes a range when the anchor still lies inside the list. Otherwise it
    // falls through to a plain toggle.
    if (shift && last_clicked_index && *last_clicked_index >= 0 && *last_clicked_index < size()) {
        const int anchor = *last_clicked_index;
        // The range takes the anchor's current state. Example: anchor 2 is checked and Shift is
        // held on row 5, so rows 2 to 5 become checked and four pairs are returned.
        const bool value = is_checked(anchor);
        const int lo = std::min(anchor, clicked_index), hi = std::max(anchor, clicked_index);
        for (int i = lo; i <= hi; ++i) {
            checked_[static_cast<size_t>(i)] = value;
            decided.emplace_back(i, value);
        }
    } else {
        // The new state is derived from state_before, the state the caller passes in, not from
        // checked_.
        checked_[static_cast<size_t>(clicked_index)] = !state_before;
        decided.emplace_back(clicked_index, !state_before);
    }
    modified_ = true;
    // The anchor moves to the clicked row even after a range click, so the next Shift range starts
    // from here.
    last_clicked_index = clicked_index;
    notify(false);
    return decided;
}

// The larger of the two axis distances is compared. Example: dx 3 and dy -4 give 4, which counts
// as a drag.
bool PassageListModel::beyond_click_slop(int dx, int dy) { return std::max(std::abs(dx), std::abs(dy)) >= 4; }

// ---- sorting -------------------------------------------------------------------

void PassageListModel::reorder(const QStringList& new_order) {
    QHash<QString, bool> states;
    // States are keyed by id, so ids new to new_order come in unchecked and ids missing from it
    // are dropped.
    for (int i = 0; i < size(); ++i) states.insert(ids_[i], checked_[static_cast<size_t>(i)]);
    ids_ = new_order;
    checked_.assign(static_cast<size_t>(ids_.size()), false);
    for (int i = 0; i < size(); ++i) checked_[static_cast<size_t>(i)] = states.value(ids_[i], false);
    last_clicked_index.reset();
    modified_ = true;
    notify(true);
}

namespace {
// "counts as a number": digits only once the first "." and the first "-" are removed.
bool counts_as_number(const QString& id) {
    QString t = id;
    int dot = t.indexOf(u'.');
    if (dot >= 0) t.remove(dot, 1);
    int dash = t.indexOf(u'-');
    if (dash >= 0) t.remove(dash, 1);
    if (t.isEmpty()) return false;
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}
}  // namespace

void PassageListModel::sort_rows(bool descending) {
    QStringList order = ids_;
    // One id that is not a number switches the whole list to text order.
    bool numeric = std::all_of(order.begin(), order.end(), counts_as_number);
    QHash<QString, double> values;
    if (numeric) {
        for (const QString& id : order) {
            bool ok = false;
            double v = id.toDouble(&ok);
            // An id that passes counts_as_number but fails to parse, such as "1-2", also falls
            // back to text order.
            if (!ok) {
                numeric = false;
                break;
            }
            values.insert(id, v);
        }
    }
    auto less = [&](const QString& a, const QString& b) {
        return numeric ? values.value(a) < values.value(b) : a < b;
    };
    // Stable sorting keeps ids with equal keys, such as "1" and "1.0", in their current order.
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
    reorder(order);
}

// Both sort every row, checked or not; check states follow their ids through reorder.
void PassageListModel::move_selected_up() { sort_rows(false); }
void PassageListModel::move_selected_down() { sort_rows(true); }

void PassageListModel::sort_by_order(const QStringList& daegiyeol_ids) {
    QSet<QString> held(ids_.begin(), ids_.end());
    QStringList order;
    QSet<QString> placed;
    // Ids the list does not hold are skipped, and repeats are placed once. Example: rows [A, B, C]
    // with ids [C, X, A] give [C, A, B].
    for (const QString& id : daegiyeol_ids)
        if (held.contains(id) && !placed.contains(id)) {
            order << id;
            placed.insert(id);
        }
    for (const QString& id : ids_)
        if (!placed.contains(id)) order << id;
    reorder(order);
}

bool PassageListModel::sort_by_daegiyeol_order(const WorkbookColumnReader& reader) {
    if (excel_file.isEmpty() || !QFileInfo::exists(excel_file)) return false;
    try {
        const auto sheets = reader ? reader(excel_file) : read_workbook_column_a(excel_file);
        QStringList order;
        for (const SheetColumn& s : sheets)
            if (s.name == kDaegiyeol) {
                order = passage_ids_from_cells(s.cells);
                break;
            }
        // With no 대기열 sheet the order is empty, so the rows keep their order. reorder still runs,
        // clearing the anchor, setting the modified flag and notifying.
        sort_by_order(order);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "passage list: cannot read %s: %s\n", qPrintable(excel_file), e.what());
        return false;
    }
}

// ---- dragging ------------------------------------------------------------------

std::vector<int> PassageListModel::drag_group(int row) const {
    if (row < 0 || row >= size()) return {};
    if (!is_checked(row)) return {row};
    // Only the adjacent run is taken. Example: with rows 2, 3, 4 and 7 checked, a drag from row 3
    // moves {2, 3, 4}.
    int lo = row, hi = row;
    while (lo > 0 && is_checked(lo - 1)) --lo;
    while (hi + 1 < size() && is_checked(hi + 1)) ++hi;
    std::vector<int> g;
    for (int i = lo; i <= hi; ++i) g.push_back(i);
    return g;
}

std::optional<DropTarget> PassageListModel::drop_target(const std::vector<RowSpan>& rows, int y) {
    if (rows.empty()) return std::nullopt;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowSpan& r = rows[i];
        // The first row containing y wins. A y on the shared edge of two rows therefore hits the
        // upper row's bottom half, which gives the same position as the lower row's top half.
        if (r.top <= y && y <= r.top + r.height) {
            // Example: a row with top 40 and height 20 has half 10. y 45 gives position i on its
            // top edge; y 55 gives position i+1 on its bottom edge. A zero height uses half 0.5.
            const double half = (r.height == 0 ? 1 : r.height) / 2.0;
            if (y - r.top < half) return DropTarget{static_cast<int>(i), static_cast<int>(i), false};
            return DropTarget{static_cast<int>(i) + 1, static_cast<int>(i), true};
        }
    }
    if (y < rows.front().top) return DropTarget{0, 0, false};
    const RowSpan& last = rows.back();
    if (y > last.top + last.height)
        return DropTarget{static_cast<int>(rows.size()), static_cast<int>(rows.size()) - 1, true};
    // y falls in a gap between rows.
    return std::nullopt;
}

bool PassageListModel::drop_group(const std::vector<int>& group, int position) {
    if (group.empty()) return false;
    const int first = *std::min_element(group.begin(), group.end());
    const int last = *std::max_element(group.begin(), group.end());
    // Such positions would leave the order unchanged. Example: for group {1, 2}, positions 1 to 3
    // do nothing.
    if (position >= first && position <= last + 1) return false;
    std::vector<int> sorted = group;
    std::sort(sorted.begin(), sorted.end());
    QStringList moving, remaining;
    QSet<int> in_group(sorted.begin(), sorted.end());
    for (int i = 0; i < size(); ++i) (in_group.contains(i) ? moving : remaining) << ids_[i];
    // position counts rows before removal, so the group rows above it are subtracted. Example: [A,
    // B, C, D, E] with group {1, 2} and position 4 gives remaining [A, D, E] and at 2, so the
    // result is [A, D, B, C, E].
    int above = 0;
    for (int i : sorted)
        if (i < position) ++above;
    // The clamp keeps an out-of-range position inside the remaining list.
    int at = std::clamp(position - above, 0, static_cast<int>(remaining.size()));
    QStringList order = remaining.mid(0, at) + moving + remaining.mid(at);
    reorder(order);
    return true;
}

int PassageListModel::autoscroll_direction(int y, int view_height, double first, double last) {
    constexpr int zone = 24;
    constexpr double eps = 0.000001;
    // The top zone is tested first, so in a view shorter than 48 px upward scrolling wins. eps
    // stops scrolling once the view is at its end. Example: with height 300 and y 290, last 0.8
    // gives +1 and last 1.0 gives 0.
    if (y < zone) return first > eps ? -1 : 0;
    if (y > view_height - zone) return last < 1.0 - eps ? 1 : 0;
    return 0;
}

}  // namespace make_questions
