/*
 * Keeps the teacher's question-type order for mock-exam sheets and applies it to a sheet's rows.
 * The order is a JSON array that load_question_type_order reads and save_question_type_order
 * writes, and order_for_dialog adds any missing defaults to it. type_sort_key turns a row's column
 * A into a type rank and a level rank. type_sort_permutation stable-sorts the row indices by those
 * ranks, and sort_mock_sheet_by_type applies that permutation to a workbook sheet and saves it.
 * move_dragged_type is the list edit that a drop in the dialog performs.
 */
#include "mocktest/question_type_order.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <numeric>

#include "platform/json_store.h"
#include "platform/xlsx/workbook.h"
#include "workbook/sheet_rewrite.h"

namespace mocktest {

QString sort_settings_path(const QString& data_dir) { return QDir(data_dir).filePath(kSortSettingsFile); }

QStringList load_question_type_order(const QString& path, const QStringList& defaults) {
    const ojson j = JsonStore(path).read(ojson::object());
    // A present but empty array gives an empty order, not the defaults; only a missing or
    // non-array value falls back.
    if (!j.is_object() || !j.contains("question_type_order") || !j["question_type_order"].is_array()) return defaults;
    QStringList out;
    // Non-string entries are dropped, so ["A", 3, "B"] loads as A, B.
    for (const ojson& v : j["question_type_order"])
        if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    return out;
}

QStringList order_for_dialog(const QString& path, const QStringList& defaults) {
    QStringList order = load_question_type_order(path, defaults);
    // Stored names keep their order, and defaults they lack go after them. Stored [C, A] with
    // defaults [A, B, C] gives [C, A, B].
    for (const QString& name : defaults)
        if (!order.contains(name)) order << name;
    return order;
}

bool save_question_type_order(const QString& path, const QStringList& order, QString* error) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        if (error) *error = QStringLiteral("폴더를 만들 수 없습니다: ") + dir;
        return false;
    }
    ojson arr = ojson::array();
    for (const QString& name : order) arr.push_back(name.toStdString());
    ojson j = ojson::object();
    j["question_type_order"] = arr;
    return JsonStore(path).write(j, {.indent = 2, .ensure_ascii = false}, error);
}

TypeSortKey type_sort_key(const QString& column_a, const QStringList& order) {
    TypeSortKey k;
    const QString sep = QStringLiteral(" // ");
    const int first = column_a.indexOf(sep);
    // Without a " // " separator, or with an empty column A, the default key 999/3 stays, so such
    // rows sort after every keyed row.
    if (column_a.isEmpty() || first < 0) return k;
    const int from = first + sep.size();
    const int next = column_a.indexOf(sep, from);
    // Only the text between the first and second separator counts. "x // 빈칸_Hard // y" gives part
    // "빈칸_Hard", type "빈칸" and level 1.
    QString part = (next < 0 ? column_a.mid(from) : column_a.mid(from, next - from)).trimmed();
    QString type;
    if (part.contains(QStringLiteral("_Normal"))) {
        type = QString(part).remove(QStringLiteral("_Normal"));
        k.level_rank = 0;
    } else if (part.contains(QStringLiteral("_Hard"))) {
        type = QString(part).remove(QStringLiteral("_Hard"));
        k.level_rank = 1;
    } else {
        type = part;
        k.level_rank = 2;
    }
    // A type missing from the order ranks 999 but keeps its level rank 0-2, so it still sorts
    // before rows that have no key (level 3).
    const int at = type.isEmpty() ? -1 : order.indexOf(type);
    k.type_rank = at < 0 ? 999 : at;
    return k;
}

std::vector<int> type_sort_permutation(const QStringList& column_a, const QStringList& order) {
    std::vector<TypeSortKey> keys;
    keys.reserve(static_cast<size_t>(column_a.size()));
    for (const QString& a : column_a) keys.push_back(type_sort_key(a, order));
    std::vector<int> idx(static_cast<size_t>(column_a.size()));
    std::iota(idx.begin(), idx.end(), 0);
    // A stable sort keeps rows with equal keys in their sheet order, which is the final tie-break.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        const TypeSortKey& ka = keys[static_cast<size_t>(a)];
        const TypeSortKey& kb = keys[static_cast<size_t>(b)];
        if (ka.type_rank != kb.type_rank) return ka.type_rank < kb.type_rank;
        return ka.level_rank < kb.level_rank;
    });
    return idx;
}

bool sort_mock_sheet_by_type(const QString& workbook_path, const QString& sheet_name, const QStringList& order,
                             const SavedInto& saved) {
    auto wb = xlsx::Workbook::open(workbook_path);
    sheet_rewrite::Rows rows = sheet_rewrite::read_rows(wb->sheet(sheet_name));
    if (rows.empty()) return false;
    QStringList column_a;
    // Empty rows give an empty column A and so sort with the keyless rows.
    for (const auto& r : rows) column_a << (r.empty() ? QString() : r[0].to_text());
    sheet_rewrite::Rows sorted;
    sorted.reserve(rows.size());
    // Each source row is moved, not copied; rows is not read again after this.
    for (int i : type_sort_permutation(column_a, order)) sorted.push_back(std::move(rows[static_cast<size_t>(i)]));
    sheet_rewrite::rewrite_sheet(*wb, sheet_name, sorted, sheet_rewrite::Wrap::AllCells);
    saved(wb->save());
    return true;
}

QStringList move_dragged_type(QStringList order, int start, int target) {
    const int n = static_cast<int>(order.size());
    if (start < 0 || start >= n || target < 0 || target >= n || start == target) return order;
    const QString name = order.takeAt(start);
    // Taking the name out shifts later indices down by one. [A,B,C,D] with start 0 and target 2
    // becomes [B,C,D], then A is inserted at 1, giving [B,A,C,D], so A lands just before C.
    order.insert(target > start ? target - 1 : target, name);
    return order;
}

}  // namespace mocktest
