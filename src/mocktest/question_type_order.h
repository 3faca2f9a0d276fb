// The teacher's question-type order of mock-exam sheets: the file
// mocktest_sort_settings.json ({"question_type_order": [...]}), the sort key of a mock row
// and the sort that rewrites a mock sheet in place. The dialog that edits the order and the
// table's "유형별 정렬" sit in the window half.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "workbook/project_workbook.h"

namespace mocktest {

inline const QString kSortSettingsFile = QStringLiteral("mocktest_sort_settings.json");

// `data_dir`/mocktest_sort_settings.json
QString sort_settings_path(const QString& data_dir);

// The stored order as it stands; `defaults` (실모rows) when the file is missing, unreadable
// or has no array under "question_type_order".
QStringList load_question_type_order(const QString& path, const QStringList& defaults);
// The dialog's order: the stored one with every name of `defaults` it lacks appended.
QStringList order_for_dialog(const QString& path, const QStringList& defaults);
// Writes {"question_type_order": order}, indented by 2, non-ASCII kept; the folder made
// when missing. Returns false with the reason in `error`.
bool save_question_type_order(const QString& path, const QStringList& order, QString* error = nullptr);

// The key of a mock row's column A.
struct TypeSortKey {
    int type_rank = 999;  // position in the order, 999 when absent (or no key)
    int level_rank = 3;   // 0 _Normal, 1 _Hard, 2 neither, 3 no key
};
TypeSortKey type_sort_key(const QString& column_a, const QStringList& order);
// The rows' new order (indices into `column_a`): by type rank, level rank, position.
std::vector<int> type_sort_permutation(const QStringList& column_a, const QStringList& order);

// Sorts the sheet's rows in the workbook file and saves it with the tools' layout (widths
// A-E 10, 80, 80, 20, 60, wrapped cells). False when the sheet has no rows (nothing
// written). Throws (xlsx::Error, std::exception) on a failure; the file is then unchanged.
// `saved` is told what the save wrote.
bool sort_mock_sheet_by_type(const QString& workbook_path, const QString& sheet_name, const QStringList& order,
                             const SavedInto& saved);

// Dragging in the dialog: the dragged name lands just before the name of the row it was
// dropped on (at target - 1 when the target lies after the start). Unchanged when either
// index is outside the order or both are equal.
QStringList move_dragged_type(QStringList order, int start, int target);

}  // namespace mocktest
