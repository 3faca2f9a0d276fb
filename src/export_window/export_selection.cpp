/*
 * Turns a workbook's sheet names into the export window's rows and keeps their order and the
 * check-box maps consistent. get_dynamic_rows_and_levels sorts names into type rows, each with its
 * Normal/Hard levels, and into three prefix groups. all_rows joins those lists. Each order builder
 * (reset, opening, preset) ends by passing its result through enforce_교재_grouping, so textbook
 * rows sit together. drop_row is the one order change that does not regroup; it relies on
 * find_consecutive_교재_group to move a textbook run as a whole. The remaining functions are pure
 * map and list transforms plus JSON conversion.
 */
#include "export_window/export_selection.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/type_tables.h"
#include "make_questions/passage_list_model.h"

namespace export_window {

namespace {

// The group prefixes are matched with startsWith, and the bare prefix itself is the group's plain
// row.
const QString kSameForm = QStringLiteral("동형문제");
const QString kMock = QStringLiteral("실전모의고사");
const QString kPast = QStringLiteral("기출문제세트");

// The plain name first, the others by code point.
void sort_group(QStringList& group, const QString& plain) {
    // The comparator puts the plain name before every other name and compares the rest with
    // QString's operator<, which goes by UTF-16 code units: {"동형문제2","동형문제","동형문제10"} becomes
    // {"동형문제","동형문제10","동형문제2"}.
    std::stable_sort(group.begin(), group.end(), [&](const QString& a, const QString& b) {
        if ((a == plain) != (b == plain)) return a == plain;
        return a < b;
    });
}

// The plain name first, then the numbered ones by number, then the others; stable.
void sort_group_by_number(QStringList& group, const QString& plain) {
    // After the plain name, names with digits come before names without, and digits compare by
    // their first number. Equal numbers, or two names without digits, keep their input order
    // because the sort is stable: {"동형문제10","동형문제","동형문제2"} becomes {"동형문제","동형문제2","동형문제10"}.
    std::stable_sort(group.begin(), group.end(), [&](const QString& a, const QString& b) {
        if ((a == plain) != (b == plain)) return a == plain;
        if (a == plain) return false;
        const auto na = extract_number(a), nb = extract_number(b);
        if (na.has_value() != nb.has_value()) return na.has_value();
        if (!na) return false;
        return *na < *nb;
    });
}

// Every order builder ends here, so the textbook rows always form one block.
QStringList grouped(QStringList rows) { return enforce_교재_grouping(rows); }

}  // namespace

DynamicRows get_dynamic_rows_and_levels(const QStringList& sheet_names) {
    DynamicRows out;
    QStringList plain_rows;  // type rows in sheet order, before the table's order is applied
    // Sheet order decides the order of each group list and of each row's levels; "대기열" is skipped
    // before any classification.
    for (const QString& name : sheet_names) {
        if (name == QStringLiteral("대기열")) continue;
        // Adds the name to a group only once: the plain name goes to the front and the others to
        // the back, though the sort after the loop sets the final order anyway.
        auto join = [&](QStringList& group, const QString& plain) {
            if (group.contains(name)) return;
            if (name == plain) group.prepend(name);
            else group.append(name);
        };
        if (name.startsWith(kSameForm)) {
            join(out.copyquestion_rows, kSameForm);
            continue;
        }
        if (name.startsWith(kMock)) {
            join(out.mock_test_rows, kMock);
            continue;
        }
        if (name.startsWith(kPast)) {
            join(out.past_test_rows, kPast);
            continue;
        }
        QString row = name;
        QString level;
        // Only these two exact suffixes split a name, at the last underscore: "X_Hard" gives row
        // "X" and level "Hard", while "X_Easy" stays a row named "X_Easy" with no level.
        if (name.endsWith(QStringLiteral("_Normal")) || name.endsWith(QStringLiteral("_Hard"))) {
            const int cut = name.lastIndexOf(QLatin1Char('_'));
            row = name.left(cut);
            level = name.mid(cut + 1);
        }
        if (!plain_rows.contains(row)) plain_rows << row;
        // operator[] creates an empty level list even for a name without a level suffix, so every
        // plain row gets an entry until the pruning below.
        QStringList& levels = out.levels[row];
        if (!level.isEmpty() && !levels.contains(level)) levels << level;
    }
    // Type rows take DEFAULT_ROWS_ORDER's order, not sheet order, and a row absent from that table
    // is dropped here.
    for (const QString& row : tables::DEFAULT_ROWS_ORDER)
        if (plain_rows.contains(row)) out.type_rows << row;
    // Removes the level entries of dropped rows so that levels holds only keys of type_rows; erase
    // returns the next iterator, which keeps the loop valid.
    for (auto it = out.levels.begin(); it != out.levels.end();) {
        if (out.type_rows.contains(it->first)) ++it;
        else it = out.levels.erase(it);
    }
    sort_group(out.copyquestion_rows, kSameForm);
    sort_group(out.mock_test_rows, kMock);
    sort_group(out.past_test_rows, kPast);
    return out;
}

QStringList all_rows(const DynamicRows& rows) {
    return rows.type_rows + rows.copyquestion_rows + rows.mock_test_rows + rows.past_test_rows;
}

bool is_textbook_row(const QString& row) { return tables::교재rows.contains(row); }

bool is_single_box_row(const QString& row) {
    return is_textbook_row(row) || row.startsWith(kSameForm) || row.startsWith(kMock) || row.startsWith(kPast);
}

QStringList enforce_교재_grouping(const QStringList& rows) {
    QStringList textbook, others;
    // before counts the non-textbook rows seen ahead of the first textbook row, which is where the
    // block is put back: [A, T1, B, T2, C] gives others [A, B, C], before 1 and the result [A, T1,
    // T2, B, C].
    int before = -1;
    for (const QString& r : rows) {
        if (is_textbook_row(r)) {
            if (before < 0) before = int(others.size());
            textbook << r;
        } else {
            others << r;
        }
    }
    // With zero or one textbook row there is nothing to gather, so the input is returned as it is.
    if (textbook.size() <= 1) return rows;
    return others.mid(0, before) + textbook + others.mid(before);
}

std::optional<long long> extract_number(const QString& name) {
    // The pattern is built on the first call and kept for the life of the process. match finds
    // only the first run of digits, so "a12b34" gives 12.
    static const auto& digits = *new QRegularExpression(QStringLiteral("[0-9]+"));
    const auto m = digits.match(name);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const long long n = m.captured(0).toLongLong(&ok);
    // toLongLong fails on a run of digits too long for long long, and that also gives no number.
    if (!ok) return std::nullopt;
    return n;
}

QStringList reset_rows_order(const QStringList& sheet_names) {
    DynamicRows rows = get_dynamic_rows_and_levels(sheet_names);
    // The shared builder sorts the groups by code point; these calls sort them again by number
    // before grouping.
    sort_group_by_number(rows.copyquestion_rows, kSameForm);
    sort_group_by_number(rows.mock_test_rows, kMock);
    sort_group_by_number(rows.past_test_rows, kPast);
    return grouped(all_rows(rows));
}

QStringList opening_rows_order(const DynamicRows& rows, const QStringList& stored_order) {
    if (stored_order.isEmpty()) return grouped(all_rows(rows));
    QStringList out;
    // For each category, in the fixed sequence, its rows named in stored_order come first in
    // stored order, then its rows that stored_order lacks. Stored names that belong to no category
    // are dropped, and duplicates are skipped: type rows [A, B, C] with stored [C, X, A] give [C,
    // A, B].
    for (const QStringList* category : {&rows.type_rows, &rows.copyquestion_rows, &rows.mock_test_rows,
                                        &rows.past_test_rows}) {
        for (const QString& r : stored_order)
            if (category->contains(r) && !out.contains(r)) out << r;
        for (const QString& r : *category)
            if (!out.contains(r)) out << r;
    }
    return grouped(out);
}

QStringList apply_row_order_preset(const QStringList& preset, const QStringList& current) {
    QStringList out;
    // Preset names that current lacks are ignored and duplicates collapse: preset [C, A] with
    // current [A, B, C] gives [C, A, B] before grouping.
    for (const QString& r : preset)
        if (current.contains(r) && !out.contains(r)) out << r;
    for (const QString& r : current)
        if (!out.contains(r)) out << r;
    return grouped(out);
}

ArrangedPassages arrange_passages(const QStringList& loaded, const QStringList& stored_order) {
    ArrangedPassages out;
    // A stored id missing from loaded sets lost; a stored id that appears twice is placed once.
    for (const QString& id : stored_order) {
        if (loaded.contains(id)) {
            if (!out.order.contains(id)) out.order << id;
        } else {
            out.lost = true;
        }
    }
    // Ids absent from the stored order follow in loaded order.
    for (const QString& id : loaded)
        if (!out.order.contains(id)) out.order << id;
    return out;
}

ArrangedPassages present_checked(const QStringList& present, const QStringList& stored_checked) {
    ArrangedPassages out;
    // The result keeps the memory's order for the ids still present, not the list's order.
    for (const QString& id : stored_checked) {
        if (present.contains(id)) out.order << id;
        else out.lost = true;
    }
    return out;
}

QStringList checkbox_keys(const QStringList& rows, const std::map<QString, QStringList>& levels) {
    QStringList keys;
    for (const QString& row : rows) {
        // A single-box row gets one key, its bare name, even without a levels entry.
        if (is_single_box_row(row)) {
            keys << row;
            continue;
        }
        auto it = levels.find(row);
        // Any other row without a levels entry gets no key at all.
        if (it == levels.end()) continue;
        for (const QString& level : it->second) keys << row + QLatin1Char('_') + level;
    }
    return keys;
}

void apply_selection_preset(ExportCheckboxState& boxes, const ExportCheckboxState& preset) {
    // Only keys already in boxes change; a preset key with no matching box is ignored, so a preset
    // can apply in part.
    for (auto& [key, value] : boxes) {
        auto it = preset.find(key);
        if (it != preset.end()) value = it->second;
    }
}

SelectionCounts selection_counts(const ExportCheckboxState& ticks) {
    SelectionCounts c;
    for (const auto& [key, on] : ticks) {
        if (!on) continue;
        // Matching is by substring, so a single-box key, which has no level suffix, falls to the
        // last branch and counts as Normal.
        if (key.contains(QStringLiteral("_Normal"))) ++c.normal;
        else if (key.contains(QStringLiteral("_Hard"))) ++c.hard;
        else ++c.normal;
    }
    return c;
}

CountDenominators count_denominators(const QStringList& rows) {
    CountDenominators d;
    d.rows = int(rows.size());
    for (const QString& r : rows)
        if (tables::문제rows_with_hard_level.contains(r)) ++d.hard;
    return d;
}

// The test is by prefix, so it holds for the single box key of such a row.
bool is_whole_sheet_key(const QString& key) { return key.startsWith(kMock) || key.startsWith(kPast); }

bool shows_whole_sheet_note(const ExportCheckboxState& ticks) {
    for (const auto& [key, on] : ticks)
        if (on && is_whole_sheet_key(key)) return true;
    return false;
}

void toggle_all(ExportCheckboxState& ticks) {
    // An empty map counts as all ticked, and flipping it then changes nothing because it has no
    // entries.
    bool all = true;
    for (const auto& [key, on] : ticks) all = all && on;
    for (auto& [key, on] : ticks) on = !all;
}

void toggle_level(ExportCheckboxState& ticks, const QString& level) {
    bool any_off = false;
    // Keys match when they contain the level text, so "Normal" matches "X_Normal". If any matched
    // key is off, all matched keys turn on; otherwise all of them turn off.
    for (const auto& [key, on] : ticks)
        if (key.contains(level) && !on) any_off = true;
    for (auto& [key, on] : ticks)
        if (key.contains(level)) on = any_off;
}

std::vector<int> find_consecutive_교재_group(const QStringList& rows, int index) {
    // An index out of range, or one that is not a textbook row, is returned alone; drop_row checks
    // the range before it calls this.
    if (index < 0 || index >= rows.size() || !is_textbook_row(rows[index])) return {index};
    int first = index, last = index;
    while (first > 0 && is_textbook_row(rows[first - 1])) --first;
    while (last + 1 < rows.size() && is_textbook_row(rows[last + 1])) ++last;
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}

QStringList drop_row(const QStringList& rows_in, int start, int target) {
    QStringList rows = rows_in;
    const int n = int(rows.size());
    if (n == 0 || start < 0 || start >= n) return rows;
    // target is an insertion index into the original list, so n, after the last row, is allowed.
    target = std::clamp(target, 0, n);
    const std::vector<int> group = find_consecutive_교재_group(rows, start);
    const int first = group.front(), last = group.back();
    // A drop inside its own textbook block moves one row: rows [A, T1, T2, T3, B] with start 1 and
    // target 3 remove T1, shift target to 2 and give [A, T2, T1, T3, B].
    if (group.size() > 1 && target >= first && target <= last + 1) {
        // inside its block: the row alone
        if (target == start) return rows;
        const QString row = rows.takeAt(start);
        // After takeAt, every index past start has moved down by one.
        if (target > start) --target;
        target = std::clamp(target, 0, int(rows.size()));
        rows.insert(target, row);
        return rows;
    }
    // A lone row dropped at its own index or just after it, or a block dropped inside or at its
    // edges, leaves the order as it was.
    if (target >= first && target <= last + 1) return rows;  // its own place
    QStringList moving;
    for (int i : group) moving << rows[i];
    int before = 0;
    // before counts the group's rows above target; target shifts down by that many once they are
    // removed.
    for (int i : group)
        if (i < target) ++before;
    // Removes from the back so the indices still to remove stay valid.
    for (auto it = group.rbegin(); it != group.rend(); ++it) rows.removeAt(*it);
    target = std::clamp(target - before, 0, int(rows.size()));
    // Rows [A, T1, T2, B, C] with start 2 and target 5 give group {1, 2} and before 2. Removal
    // leaves [A, B, C], target becomes 3, and the result is [A, B, C, T1, T2].
    for (int k = 0; k < moving.size(); ++k) rows.insert(target + k, moving[k]);
    return rows;
}

int autoscroll_direction(int y, int height, double top_fraction, double bottom_fraction) {
    // the passage list's rule: the same margin and room test
    return make_questions::PassageListModel::autoscroll_direction(y, height, top_fraction, bottom_fraction);
}

ojson state_to_json(const ExportCheckboxState& state) {
    ojson o = ojson::object();
    // Keys are stored as UTF-8 by way of toStdString.
    for (const auto& [key, value] : state) o[key.toStdString()] = value;
    return o;
}

ExportCheckboxState checkbox_state_from_json(const ojson& value) {
    ExportCheckboxState out;
    if (!value.is_object()) return out;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const ojson& v = it.value();
        bool flag = false;
        // Booleans count as they are, numbers when not zero and strings when not empty; null,
        // arrays and objects read as false.
        if (v.is_boolean()) flag = v.get<bool>();
        else if (v.is_number()) flag = v.get<double>() != 0.0;
        else if (v.is_string()) flag = !v.get<std::string>().empty();
        out[QString::fromStdString(it.key())] = flag;
    }
    return out;
}

ojson list_to_json(const QStringList& list) {
    ojson a = ojson::array();
    for (const QString& s : list) a.push_back(s.toStdString());
    return a;
}

std::optional<QStringList> string_list_from_json(const ojson& value) {
    if (!value.is_array()) return std::nullopt;
    QStringList out;
    for (const ojson& v : value) {
        // Numbers are kept as their JSON text from dump and other item types are skipped, so [1,
        // "a", null] gives ["1", "a"].
        if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
        else if (v.is_number()) out << QString::fromStdString(v.dump());
    }
    return out;
}

}  // namespace export_window
