// The export selection as plain data: the check-box state of the export window, the rows the
// window offers for a workbook, their order (at opening, after "순서 초기화", after an order
// preset or a drag), the passage memory's arrangement and the presets' rules. The window and
// the stores build on these; nothing here touches a file or a widget.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "export_window/hwpx_exporter.h"  // ExportCheckboxState
#include "platform/json_store.h"

namespace export_window {

struct DynamicRows {
    QStringList type_rows;                  // rows of DEFAULT_ROWS_ORDER with a sheet, in that order
    std::map<QString, QStringList> levels;  // per type row: its levels in sheet order ("Normal", "Hard")
    QStringList copyquestion_rows;          // sheets beginning "동형문제": the bare name first, others by code point
    QStringList mock_test_rows;             // "실전모의고사…", the same order
    QStringList past_test_rows;             // "기출문제세트…", the same order
};

// From the workbook's sheet names, in workbook order ("대기열" is left out; a name that is no
// row of DEFAULT_ROWS_ORDER and of no group shows nothing).
DynamicRows get_dynamic_rows_and_levels(const QStringList& sheet_names);

// Every row: type rows, then the same-form, mock-exam and past-exam groups.
QStringList all_rows(const DynamicRows& rows);

// A textbook row (지문분석 … 한줄영작연습).
bool is_textbook_row(const QString& row);
// Rows with one "선택" box keyed by the bare row name: textbook, same-form, mock and past rows.
bool is_single_box_row(const QString& row);

// More than one textbook row: the rows before the first textbook row, then every textbook row
// in its order, then the other rows in theirs. Otherwise the list unchanged.
QStringList enforce_교재_grouping(const QStringList& rows);

// The first run of decimal digits in a name as a whole number; none without digits.
std::optional<long long> extract_number(const QString& name);

// The order "순서 초기화" gives: type rows in DEFAULT_ROWS_ORDER order, then each group with its
// plain name first and the others by their number (names without digits last), grouped.
QStringList reset_rows_order(const QStringList& sheet_names);

// The order at opening: with a stored order, each category's rows in stored order followed by
// the rows the stored order lacks; the categories in the fixed sequence; grouped.
QStringList opening_rows_order(const DynamicRows& rows, const QStringList& stored_order);

// An order preset applied: its rows that `current` holds, in preset order, then the current
// rows it lacks, in their order; grouped.
QStringList apply_row_order_preset(const QStringList& preset, const QStringList& current);

// The passage list's order at opening with the memory on: the stored ids still present in
// stored order, then the present ids the stored order lacks, in loaded order. `lost` tells
// whether some stored ids were gone.
struct ArrangedPassages {
    QStringList order;
    bool lost = false;
};
ArrangedPassages arrange_passages(const QStringList& loaded, const QStringList& stored_order);
// The stored ticked ids that `present` holds; `lost` when some were gone.
ArrangedPassages present_checked(const QStringList& present, const QStringList& stored_checked);

// The check-box keys of the rows: "선택" rows by their name, others "{row}_{level}".
QStringList checkbox_keys(const QStringList& rows, const std::map<QString, QStringList>& levels);

// A selection preset applied: each key the preset holds takes its value; the others stay.
void apply_selection_preset(ExportCheckboxState& boxes, const ExportCheckboxState& preset);

// ---- the window's counts and toggles --------------------------------------------------------

// Over the ticked keys: "_Normal" counts as Normal, else "_Hard" as Hard, any other as Normal.
struct SelectionCounts {
    int normal = 0, hard = 0;
    int total() const { return normal + hard; }
};
SelectionCounts selection_counts(const ExportCheckboxState& ticks);
// Fixed when the window opens: R rows, H of them in 문제rows_with_hard_level, T = R + H.
struct CountDenominators {
    int rows = 0, hard = 0;
    int total() const { return rows + hard; }
};
CountDenominators count_denominators(const QStringList& rows);
// The note on mock-exam and past-exam rows shows while one of their keys is ticked.
bool shows_whole_sheet_note(const ExportCheckboxState& ticks);
// A mock-exam or past-exam row's key.
bool is_whole_sheet_key(const QString& key);

// "All": every box ticked → all unticked, else all ticked.
void toggle_all(ExportCheckboxState& ticks);
// "All N" / "All H": among the keys containing the level's text, one unticked → all ticked,
// else all unticked; other keys stay.
void toggle_level(ExportCheckboxState& ticks, const QString& level);

// ---- dragging a type row ------------------------------------------------------------------

// Row i's moving group: the unbroken run of textbook rows around it, or just i.
std::vector<int> find_consecutive_교재_group(const QStringList& rows, int index);
// The order after the row at `start` is dropped at insertion index `target` (0..n): inside
// its textbook block the row moves alone; elsewhere its group moves as a whole; on its own
// place nothing moves. The drop does not regroup.
QStringList drop_row(const QStringList& rows, int start, int target);

// Autoscroll: -1 up, +1 down, 0 none, for a pointer `y` pixels below the top of a list
// `height` high whose visible part spans [top, bottom] as fractions of its content.
inline constexpr int kAutoscrollMargin = 24;
inline constexpr int kAutoscrollUnits = 2;
inline constexpr int kAutoscrollIntervalMs = 20;
int autoscroll_direction(int y, int height, double top_fraction, double bottom_fraction);

// JSON forms: an object of flags (a value that is no boolean counts by its truth).
ojson state_to_json(const ExportCheckboxState& state);
ExportCheckboxState checkbox_state_from_json(const ojson& value);
ojson list_to_json(const QStringList& list);
// An array's text items; none when the value is no array.
std::optional<QStringList> string_list_from_json(const ojson& value);

}  // namespace export_window
