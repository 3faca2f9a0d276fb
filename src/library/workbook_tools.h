// The workbook tools' logic: the canonical order of sheets, the row sorts by passage id and
// by the queue, the sheet-order tool, the workbook merger, the passage deletion and the
// single-sheet tools (delete, create, rename). Every operation opens the workbook once,
// changes it in memory and saves once, so a failure leaves the file as it was, and tells
// `saved` what its save wrote (the open workbook's document, when it is that file). Windows
// show the boxes; nothing here touches a widget.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/xlsx/workbook.h"
#include "workbook/project_workbook.h"
#include "workbook/sheet_rewrite.h"

namespace workbook_tools {

inline const QString kQueueSheet = QStringLiteral("대기열");

// A failure with the text the window shows (already formatted where a tool names it).
class ToolError : public std::runtime_error {
public:
    explicit ToolError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The text of any failure a tool catches (xlsx errors, ours, the standard ones).
QString failure_text(const std::exception& e);

// ---- the canonical order of sheets ------------------------------------------------------
struct SheetSortKey {
    int position = 0;  // index of the bare kind in the order list; the list's size when absent
    int tag = 2;       // 0 "_Normal", 1 "_Hard", 2 neither
    QString name;
    bool operator<(const SheetSortKey& o) const;
};
SheetSortKey sheet_sort_key(const QString& sheet_name, const QStringList& order);
QStringList sort_sheet_names(QStringList names, const QStringList& order);

// ---- rows as values (the shared sheet rewrite) -----------------------------------------
using sheet_rewrite::Row;
using sheet_rewrite::Rows;
using sheet_rewrite::Wrap;
using sheet_rewrite::read_rows;
using sheet_rewrite::is_sheet_empty;
using sheet_rewrite::apply_tool_layout;
using sheet_rewrite::rewrite_sheet;
using sheet_rewrite::write_rows;

// ---- row sorter ("지문번호 정렬 툴") ---------------------------------------------------
// By column A, ascending or descending; rows whose A is empty last either way; equal keys
// keep their order. Two numbers compare as numbers, a number before a text.
Rows sort_rows_by_id(Rows rows, bool descending);
// Rows whose A equals a value of `queue` first, by the position of that value's last
// occurrence; then the others ascending by A (empty last).
Rows sort_rows_by_queue(Rows rows, const QStringList& queue);

// Each sorts and saves once; false when there was nothing to sort (sheet without rows).
bool sort_current_sheet(const QString& path, const QString& sheet_name, bool descending, const SavedInto& saved);
void sort_all_sheets(const QString& path, bool descending, const SavedInto& saved);
// Throws ToolError("Sheet '대기열' not found.") before touching anything.
void sort_all_sheets_by_queue(const QString& path, const SavedInto& saved);

// ---- sheet-order tool ("유형순서 정렬 및 빈 시트 삭제 툴") --------------------------------
// Orders the sheets, lays them out, removes the empty ones but 대기열, saves. Returns the
// names removed, in workbook order.
QStringList order_sheets_and_drop_empty(const QString& path, const QStringList& order, const SavedInto& saved);
// The "Success" text.
QString sheet_order_success_text(const QStringList& removed);

// ---- workbook merger --------------------------------------------------------------------
// A chosen output path: ".xlsx" appended unless it ends so (any letter case).
QString merge_output_path(const QString& chosen);
// The same file: equivalent() when both exist, else the absolute paths compared without
// regard to letter case.
bool same_file(const QString& a, const QString& b);
// Merges the inputs in list order into `output` (values only; the sheets in the canonical
// order over `order`; the tool layout). Nothing is written before the merge is complete;
// the output is then written beside its place and renamed over it. Throws ToolError with
// the text of the failed step ("Failed to read …", "Failed to write sheet …",
// "Failed to process the output workbook: …").
void merge_excel_files(const QStringList& inputs, const QString& output, const QStringList& order,
                       const SavedInto& saved);

// ---- passage deletion ("현재 파일에서 지문 전체 삭제 툴") ---------------------------------
// The path as shown: whole up to 50 characters, else drive, separator, "...", separator,
// file name.
QString format_path_for_display(const QString& path);
// The tick list: the non-empty, trimmed values of column A of 대기열, in order.
struct QueueItems {
    QStringList ids;
    QString message;  // shown instead of boxes when not empty
    bool message_is_error = true;  // red; false: blue
};
QueueItems load_items_from_waiting_sheet(const QString& path);
// Ticked ids in order, then the typed lines trimmed, empty lines dropped.
QStringList deletion_list(const QStringList& ticked, const QString& typed);
// A press on box `pressed` (already toggled): with shift and an anchor, every box from the
// anchor to the pressed one takes its state. The pressed box becomes the anchor.
void apply_checkbox_press(std::vector<bool>& states, std::optional<int>& anchor, int pressed, bool shift);
// The confirmation text.
QString deletion_confirm_text(const QStringList& ids, bool spare_queue);
struct DeletionOutcome {
    QStringList removed_sheets;
    QString shown_sheet;  // the sheet to show afterwards
};
DeletionOutcome perform_deletion(const QString& path, const QStringList& ids, bool spare_queue,
                                 const QString& current_sheet, const SavedInto& saved);

// ---- single-sheet tools ---------------------------------------------------------------
// True when `name` (trimmed) names a sheet of `existing`, letter case aside.
bool sheet_name_exists(const QStringList& existing, const QString& name);
// A name another sheet has (letter case aside), or the sheet's own name.
class SheetExists : public ToolError {
public:
    explicit SheetExists(const QString& name)
        : ToolError(QStringLiteral("시트 '%1'이(가) 이미 존재합니다.").arg(name)) {}
};
// Throws ToolError("Selected sheet does not exist in the workbook.").
void delete_sheet(const QString& path, const QString& sheet_name, const SavedInto& saved);
inline constexpr int kCreatedSheetRows = 30;
// Appends the sheet with 30 rows of five empty cells and saves. Throws SheetExists, or
// xlsx::Error for a name the format refuses; the file is then unchanged.
void create_sheet(const QString& path, const QString& sheet_name, const SavedInto& saved);
// Renames in place and saves. Throws SheetExists (the own name included), ToolError for a
// sheet that is gone, xlsx::Error for a name the format refuses.
void rename_sheet(const QString& path, const QString& old_name, const QString& new_name,
                  const SavedInto& saved);

}  // namespace workbook_tools
