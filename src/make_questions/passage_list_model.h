// The data behind a passage checkbox list: the ids in display order, one check state per
// id, the Shift-range anchor, the modified flag, the text-box style read and write
// operations, the sorts and the arithmetic of dragging rows. No widgets here: the list
// widget draws a model and forwards the pointer to it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "workbook/project_workbook.h"

namespace make_questions {

enum class FilterMode { daegiyeol_only, exclude_daegiyeol };

// Column A of one sheet: the texts of its non-empty cells, in row order.
using SheetColumn = project_workbook::SheetColumn;

// The cell rule: blank → none; else trimmed text, cut before the first " // " and trimmed.
std::optional<QString> passage_id_from_cell(const QString& cell);
QStringList passage_ids_from_cells(const QStringList& cells);

// Which ids a list shows for a workbook's sheets, in which order.
QStringList order_passage_ids(const std::vector<SheetColumn>& sheets, FilterMode mode,
                              const QStringList& exclude_sheet_prefixes);

// Reads column A of every sheet of a workbook; throws std::exception on a read failure.
using WorkbookColumnReader = std::function<std::vector<SheetColumn>(const QString& path)>;
// The production reader (the .xlsx layer).
std::vector<SheetColumn> read_workbook_column_a(const QString& path);

// Column A of every sheet of the workbook at `path`, as one read found it.
struct WorkbookColumnA {
    QString path;
    std::vector<SheetColumn> sheets;
};
// A reader that reads a workbook once, through `reader` (the .xlsx layer when empty), and
// answers every later call for the same path from that read, a failure included (thrown
// again with its text); `already_read` counts as that read. The lists of one opening of the
// make-questions window share one.
WorkbookColumnReader reading_once(WorkbookColumnReader reader, std::optional<WorkbookColumnA> already_read = std::nullopt);

// A row's vertical span in one coordinate system (the pointer's).
struct RowSpan {
    int top = 0;
    int height = 0;
};

// Where a drop would insert, and where the indicator bar goes.
struct DropTarget {
    int position = 0;      // insertion position, 0..rows
    int indicator_row = 0;  // the row whose edge carries the indicator
    bool bottom_edge = false;
};

class PassageListModel {
public:
    using Listener = std::function<void(bool rows_rebuilt)>;

    PassageListModel() = default;
    explicit PassageListModel(FilterMode mode, QStringList exclude_sheet_prefixes = {})
        : filter_mode(mode), exclude_sheet_prefixes(std::move(exclude_sheet_prefixes)) {}

    // settings
    QString excel_file;
    FilterMode filter_mode = FilterMode::daegiyeol_only;
    QStringList exclude_sheet_prefixes;

    // ---- rows --------------------------------------------------------------------
    const QStringList& passage_ids() const { return ids_; }
    int size() const { return static_cast<int>(ids_.size()); }
    bool is_checked(int row) const;
    void set_checked(int row, bool checked);  // no modified flag
    // Replaces the rows (one per id; a repeated id keeps its first place), all unchecked;
    // clears the anchor.
    void set_passage_list(const QStringList& passage_ids);

    // Reads the ids from a workbook. No path or a missing file: nothing changes, false.
    // A read error goes to the standard error stream and leaves the rows, false.
    bool load_passages_from_excel(const QString& path, const WorkbookColumnReader& reader = {});

    // ---- checked set -------------------------------------------------------------
    QStringList get_checked_passages() const;
    QString get() const;  // checked ids joined by "\n"
    void set_checked_passages(const QStringList& passage_list);
    void set_checked_passages(const QString& text);  // one id per line
    void select_all();
    void deselect_all();
    bool are_all_selected() const;
    void delete_();                     // the text box's delete: deselect_all
    void insert(const QString& text);   // non-blank text: set_checked_passages(text)
    bool edit_modified() const { return modified_; }
    void edit_modified(bool value) {
        if (!value) modified_ = false;
    }

    // ---- clicks ------------------------------------------------------------------
    std::optional<int> last_clicked_index;
    // The click rule; returns the (row, state) values it decided (empty: nothing done).
    std::vector<std::pair<int, bool>> on_checkbox_click(int clicked_index, bool shift, bool state_before);
    // Motion from the press point starts a drag from 4 px on (larger of dx, dy).
    static bool beyond_click_slop(int dx, int dy);

    // ---- sorting -----------------------------------------------------------------
    void move_selected_up();    // ascending
    void move_selected_down();  // descending
    // Rows into the order of the given 대기열 ids; others follow in their current order.
    void sort_by_order(const QStringList& daegiyeol_ids);
    // Reads 대기열 of excel_file and sorts by it (nothing without an existing file).
    bool sort_by_daegiyeol_order(const WorkbookColumnReader& reader = {});

    // ---- dragging ----------------------------------------------------------------
    // The rows that move with a drag started on `row`: its run of adjacent checked rows
    // when it is checked, else the row alone.
    std::vector<int> drag_group(int row) const;
    // The insertion position for pointer y over rows in display order; none in a gap
    // (the position then stays as it was).
    static std::optional<DropTarget> drop_target(const std::vector<RowSpan>& rows, int y);
    // Moves the group to the position; false (and nothing changed) when the position is
    // within the group's own span.
    bool drop_group(const std::vector<int>& group, int position);
    // Autoscroll: -1 up, +1 down, 0 none, for a pointer y measured from the visible
    // area's top, the visible height, and the first and last visible fractions.
    static int autoscroll_direction(int y, int view_height, double first, double last);

    // Told after every change (rows_rebuilt: the order or the rows changed).
    void set_listener(Listener l) { listener_ = std::move(l); }

private:
    void notify(bool rebuilt) {
        if (listener_) listener_(rebuilt);
    }
    void reorder(const QStringList& new_order);  // keeps states per id
    void sort_rows(bool descending);

    QStringList ids_;
    std::vector<bool> checked_;
    bool modified_ = false;
    Listener listener_;
};

}  // namespace make_questions
