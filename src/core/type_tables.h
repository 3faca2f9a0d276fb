// The tables that name the question, study-material, textbook and mock-exam types and fix
// their order, and the rules that turn a type and a level into a key, a sheet name and a
// storage key. Type names are Korean words used exactly as they stand.
#pragma once

#include <QString>
#include <QStringList>

namespace tables {

extern const QStringList 문제rows;                          // 27
extern const QStringList 문제rows_with_hard_level;          // 16
extern const QStringList 문제rows_with_options;             // 24
extern const QStringList 문제rows_with_options_in_검토창;   // 24
extern const QStringList 자료rows;                          // 8
extern const QStringList 자료rows_with_hard_level;          // 0
extern const QStringList 교재rows;                          // 6
extern const QStringList 교재rows_with_options;             // 1
extern const QStringList 교재rows_with_options_in_검토창;   // 1
extern const QStringList 실모rows;                          // 20
extern const QStringList 실모rows_with_hard_level;          // 9
extern const QStringList DEFAULT_ROWS_ORDER;                // 42
extern const QStringList 시트_DEFAULT_ORDER;                // 43

// The workbook tools' own order (the workbook merger uses it): 35 and 36 names.
namespace tools {
extern const QStringList DEFAULT_ROWS_ORDER;
extern const QStringList 시트_DEFAULT_ORDER;
}  // namespace tools

// The TypeLevelKeys offered for one tab, in the order the run walks them.
QStringList 문제_type_level_keys();  // 26 Normal + 16 Hard + 동형문제, by table order
QStringList 자료_type_level_keys();  // 8 "_Normal"
QStringList 교재_type_level_keys();  // 6 "_선택"
// Levels offered for one type: "Normal", "Hard", or "선택"; empty for 동형문제.
QStringList levels_for_문제(const QString& type);

// The sheet a TypeLevelKey writes: the key without a final "_선택".
QString sheet_name_for_key(const QString& key);

// The sheet kind of a sheet: its name without "_Normal"/"_Hard"; numbered 동형문제,
// 실전모의고사 and 기출문제세트 sheets are grouped under their bare name.
QString sheet_kind(const QString& sheet_name);

// Storage key of a bare type name: NFC, stripped, "(" and ")" removed.
QString _normalize_storage_key(const QString& question_type);

// Storage key of a sheet name or sheet type: "_Normal" and "_Hard" (and "_실모" when
// cut_mock is set, as on the single-request road) and every "blank + digits + 회" group cut
// first, then the bare-name rule.
QString storage_key_from_sheet(const QString& sheet, bool cut_mock = true);

// The base type of a sheet type (suffixes and numbered groups cut, trimmed, NFC), before
// the parentheses are removed.
QString base_type_from_sheet(const QString& sheet, bool cut_mock = true);

}  // namespace tables
