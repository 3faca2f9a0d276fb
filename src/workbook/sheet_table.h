// The main table's content without its widget: the texts of one sheet's rows (columns A-E,
// 지문번호, 지문, 문제, 정답, 해설, shown; columns past E carried along and saved back), the sheet it was filled from (`treeview_loaded_sheet`), and
// the striping tags. The main window shows it; fill and save here are the one road between
// the table and the workbook file.
//
// UI thread only (workers post to the UI thread before touching it).
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <vector>
#include <optional>

#include "platform/file_version.h"

namespace xlsx {
class Sheet;
class Workbook;
}  // namespace xlsx

// One row's texts: columns A-E (지문번호, 지문, 문제, 정답, 해설) always, and the further
// columns (F onward) the row brought from its sheet or from a paste. Past E only the
// columns holding text are kept, so a row costs what it holds: one cell in column XFD is
// one entry, not 16,379 empty ones.
class TableRow {
public:
    static constexpr int kMinColumns = 5;

    TableRow() : head_(kMinColumns) {}
    TableRow(std::initializer_list<QString> values) : TableRow(QStringList(values)) {}
    explicit TableRow(const QStringList& values) : head_(kMinColumns) {
        for (qsizetype c = 0; c < values.size(); ++c) set(static_cast<size_t>(c), values[c]);
    }

    // A column's text; empty past the row's end.
    const QString& operator[](size_t column) const {
        static const auto& empty = *new QString;
        if (column < kMinColumns) return head_[static_cast<qsizetype>(column)];
        auto it = tail_.find(column);
        return it == tail_.end() ? empty : it->second;
    }
    // Writable; the row reaches the column.
    QString& operator[](size_t column) {
        if (column < kMinColumns) return head_[static_cast<qsizetype>(column)];
        return tail_[column];
    }
    // True when no column holds text.
    bool empty() const {
        return std::all_of(head_.begin(), head_.end(), [](const QString& t) { return t.isEmpty(); }) &&
               std::all_of(tail_.begin(), tail_.end(), [](const auto& c) { return c.second.isEmpty(); });
    }
    // Sets a column's text (an empty text past E leaves the column out).
    void set(size_t column, const QString& text) {
        if (column < kMinColumns)
            head_[static_cast<qsizetype>(column)] = text;
        else if (text.isEmpty())
            tail_.erase(column);
        else
            tail_[column] = text;
    }
    // One past the last column held: 5 at least.
    size_t size() const { return tail_.empty() ? kMinColumns : tail_.rbegin()->first + 1; }
    // Calls f(column, text) for A-E and then each column held past E, in column order.
    template <class F>
    void for_each_column(F f) const {
        for (size_t c = 0; c < kMinColumns; ++c) f(c, head_[static_cast<qsizetype>(c)]);
        for (const auto& [c, text] : tail_) f(c, text);
    }

    // Every column from A to the last one held, the empty ones between included.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = const QString*;
        using reference = const QString&;
        const_iterator(const TableRow* row, size_t column) : row_(row), column_(column) {}
        reference operator*() const { return (*row_)[column_]; }
        const_iterator& operator++() {
            ++column_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++column_;
            return before;
        }
        bool operator==(const const_iterator& o) const { return column_ == o.column_; }

    private:
        const TableRow* row_;
        size_t column_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Rows are equal when their texts are, whatever empty columns past E they carry.
    bool operator==(const TableRow& other) const {
        if (head_ != other.head_) return false;
        auto texts = [](const std::map<size_t, QString>& tail) {
            std::vector<std::pair<size_t, QString>> out;
            for (const auto& [c, t] : tail)
                if (!t.isEmpty()) out.emplace_back(c, t);
            return out;
        };
        return texts(tail_) == texts(other.tail_);
    }

private:
    QStringList head_;                    // A-E
    std::map<size_t, QString> tail_;      // F onward, by column (0-based)
};

class SheetTable {
public:
    static constexpr int kColumns = TableRow::kMinColumns;  // the columns the table shows
    // A sheet whose rows lie further apart than this many empty rows in all is shown without
    // its empty rows (a workbook from outside may hold one cell a million rows down).
    static constexpr int kMaxShownEmptyRows = 10000;
    static constexpr int kQueueMinRows = 30;  // 대기열 is padded with empty rows up to this
    static inline const QString kEvenColor = QStringLiteral("#F5F5F5");
    static inline const QString kOddColorAfterLoad = QStringLiteral("#FFFFFF");
    static inline const QString kOddColorAfterChange = QStringLiteral("#FAFAFA");

    SheetTable();

    // ---- rows -------------------------------------------------------------------
    const std::vector<TableRow>& rows() const { return rows_; }
    int row_count() const { return static_cast<int>(rows_.size()); }
    const TableRow& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    QString cell(int row, int column) const;
    void set_cell(int row, int column, const QString& text);
    void set_row(int index, const TableRow& row);
    void append_row(const TableRow& row = {});
    void insert_row(int index, const TableRow& row = {});
    void remove_row(int index);
    void set_rows(std::vector<TableRow> rows);
    void clear();  // clear_treeview: no rows

    // ---- the loaded sheet (treeview_loaded_sheet, initially 대기열) ----------------
    // The sheet whose rows the table holds, the only sheet a save of them may write. Empty
    // after a load that emptied the table without reading its sheet: the table is then no
    // sheet's until a load succeeds, and nothing of it is written.
    const QString& loaded_sheet() const { return loaded_sheet_; }
    void set_loaded_sheet(const QString& name) { loaded_sheet_ = name; }

    // ---- the sheet's rows as this program last read or wrote them ------------------
    // The one rule of rows the window holds that no file does (OpenWorkbook's unsaved
    // rows): the rows, as a save writes them (every text trimmed; rows without text at the
    // end aside: an empty row added, or a row of blanks, writes nothing), differ from the
    // rows of its sheet as a fill read them or a save wrote them. A table of no workbook
    // has the rows of the 대기열 the save-as of a new workbook would make: none. A table of
    // no sheet holds nothing a file lacks: nothing of it can be written anywhere. Which road
    // changed the rows does not matter. `rows`: the table's rows as a window holds them
    // (the review window's row in its boxes), the table's own by default.
    bool differs_from_its_sheet() const { return differs_from_its_sheet(rows_); }
    bool differs_from_its_sheet(const std::vector<TableRow>& rows) const;
    // The rows just filled from the loaded sheet, or just written into it: they are the
    // sheet's as the file now holds them.
    void mark_as_in_its_sheet() { sheet_rows_ = rows_; }

    // ---- striping ---------------------------------------------------------------
    // "evenrow" for rows 0, 2, 4 …, else "oddrow".
    static QString row_tag(int index);
    const QString& even_color() const { return kEvenColor; }
    const QString& odd_color() const { return odd_color_; }
    void stripe_after_load() { odd_color_ = kOddColorAfterLoad; }
    // on_treeview_change: the colours after any change of rows.
    void stripe_after_change() { odd_color_ = kOddColorAfterChange; }

    // Whether a fill with these rows of that sheet would leave the table as it is: the same
    // sheet, rows and stripes.
    bool holds_as_loaded(const QString& sheet_name, const std::vector<TableRow>& rows) const {
        return loaded_sheet_ == sheet_name && odd_color_ == kOddColorAfterLoad && rows_ == rows;
    }

    // newfile_clicked: 30 empty rows, loaded sheet 대기열.
    void reset_for_new_file();

    // Called after every change of rows or of the loaded sheet (the window refreshes).
    void set_listener(std::function<void()> listener) { listener_ = std::move(listener); }
    // Runs several changes with one listener call at the end.
    void batch(const std::function<void()>& changes);

private:
    void changed();

    std::vector<TableRow> rows_;
    QString loaded_sheet_;
    std::vector<TableRow> sheet_rows_;  // the loaded sheet's rows as last read or written
    QString odd_color_ = kOddColorAfterLoad;
    std::function<void()> listener_;
    int batch_depth_ = 0;
    bool pending_ = false;
};

// One of the table's rows as a window holds it in boxes of its own (the review window): the
// row, and its values as that window would save them (A-E; the cells past E are the row's).
struct RowInEdit {
    int row = -1;
    TableRow values;
};

// The texts of one sheet row as the table holds them: A-E, and the cells past E that hold
// text.
TableRow table_row_from_sheet(const xlsx::Sheet& sheet, int row);

// The file a fill read, told as the version its own open read (file_version), so that
// nothing written between the read and the version can pass for what the table shows.
using ReadVersion = std::optional<file_version::Version>;

// load_excel_into_treeview: empties the table, opens the workbook read-only (with the
// retry loader) and fills the table from the sheet. Never throws; failures are ERROR
// records of the app logger ("excel_file이 없습니다.", "Sheet … not found in the workbook.",
// "Error loading Excel file into treeview: …"), and a table emptied by a failure belongs to
// no sheet (loaded_sheet() empty). Returns whether the sheet was found and read;
// `read`, when given, gets the version of the file that open read (none when nothing was),
// and `sheets_when_missing`, when given and the file read lacks the sheet, the sheets it has.
// The window refreshes its bottom label afterwards.
bool load_excel_into_table(SheetTable& table, const QString& path, const QString& sheet_name, ReadVersion* read = nullptr,
                           QStringList* sheets_when_missing = nullptr);
// load_excel_into_treeview_with_wb: the same from a workbook the caller holds open.
bool load_excel_into_table_with_wb(SheetTable& table, xlsx::Workbook& workbook, const QString& sheet_name);
// The same read, but the table changes only when the sheet was read whole: when the file
// or the sheet cannot be read, the table keeps what it showed and the failure comes back in
// the teacher's words (empty when read): the opening's guidance, or for a sheet that cannot
// be read, project_workbook::workbook_failure_text (the sheet, what is wrong, what to do);
// the reader's own words are logged as load_excel_into_table logs them. A table that already
// shows those rows of that sheet is not filled again (nor its listener told).
QString reread_into_table(SheetTable& table, const QString& path, const QString& sheet_name, ReadVersion* read = nullptr);
// The text of a sheet the workbook lacks, on every road that reads or writes it.
QString no_such_sheet_text(const QString& sheet_name);

// Who saves the table (the open workbook's save road, OpenWorkbook::save_sheet), and so
// what the answers to "파일 변경 확인" do. The teacher's own saves (a table operation; the
// review window's steps and its closing, whose question says the step or the closing waits
// on the answer); the two roads that start work on the file (a run, "Make Questions"
// saving 대기열 before its window); renaming the file; and the roads that empty or refill
// the table or leave the workbook, which settle the rows the window holds that no file
// does first (OpenWorkbook::settle_unsaved_rows): opening a workbook, "New File", another
// sheet chosen (or the shown one read again), the passage editor opened and its save, "Load
// from" and an import into a new set, a tool that writes the workbook and shows it again,
// closing the program, logging out.
enum class SaveBy {
    Teacher,
    ReviewStep,      // the review window's row steps, which save first
    ReviewTypeStep,  // its type steps (to the same passage in another type's sheet), the same
    ReviewClose,     // the review window's "저장 후 닫기"
    Run,
    MakeQuestions,
    Renaming,
    Opening,
    NewFile,
    OtherSheet,
    ShownSheet,  // a sheet-step key landing on the sheet shown, which is read again
    PassageEditor,
    PassageEditorSave,
    LoadFrom,
    ImportNewSet,  // an exam-library import into a new set, which opens over the table
    Tool,
    Closing,
    LoggingOut,
};
// What became of the rows the window holds that no file does (OpenWorkbook's unsaved rows)
// when a road that empties or refills the table asked for them: none were held; they were
// written (into their sheet, or a new workbook saved as); they were dropped (the teacher
// answered "아니오": the table shows what the file holds, at once or, on a road that may
// yet stop, once it goes on: OpenWorkbook::Settlement); or they are kept in the window and
// the road stays ("취소", a failed write, a cancelled save dialog).
enum class Settled { None, Written, Dropped, Kept };

// save_treeview_to_excel.
enum class SaveOutcome {
    Wrote,    // the sheet was written, last_saved_file.json updated, its backup handed to the worker
    NoFile,   // no path or no file at the path: nothing happened (silent)
    Refused,  // the sheet differs from the loaded sheet, or none is named: nothing written;
              // show `message` in an error box titled "Error"
    Failed,   // the write failed; the file keeps its previous content; logged as ERROR
    // Only through the open workbook's save road (OpenWorkbook::save_sheet):
    Busy,           // another save of the workbook was running: nothing written; logged
    ChangedOnDisk,  // another program changed the file and the teacher chose not to
                    // overwrite it and to stay where they were: nothing written; logged
    Skipped,        // another program changed the file and the teacher chose to go on
                    // without writing the table's edit (the roads with a "취소" to stay):
                    // nothing written; logged
    NothingToSave,  // a road that writes only edits the file lacks (a run's start, opening
                    // another workbook…) found none: nothing written
};
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::NoFile;
    QString message;  // Refused: the box text; Failed: the failure's text; Busy, ChangedOnDisk, Skipped: the log line
    std::optional<file_version::Version> written = std::nullopt;  // Wrote: the version of the file the save wrote
    bool told = false;  // Failed: the save road has told the teacher already (the caller tells nothing)
    QString cause = {};  // Failed: what failed, the same text for the same cause whatever the sheet
};
// What a table save lets its caller do between opening the file and writing it.
struct SaveSteps {
    // Runs once the file is opened, before anything is written, with the version of the
    // file the save would write over. A result stops the save and comes back as it is.
    // When another program's save takes the file's place after this (the package refuses
    // its own save then), the file is opened again and this runs again (three times at most).
    std::function<std::optional<SaveResult>(const file_version::Version& opened)> before_write = nullptr;
    // For tests: runs as each attempt starts, before the file is opened.
    std::function<void()> before_open = nullptr;
};
// Writes the table into that sheet: empties the sheet's whole used range, writes the rows
// from row 1 as text, every column a row carries (trimmed; a control character is kept,
// written as the format escapes it), saves (flushed to disk), then records the path in
// last_saved_file.json and hands the backup of what it wrote (not of whatever stands at the
// path by then) to the backup worker, which makes it off the caller's thread
// (workbook_backups::create_backup_in_background). A date, date-time, time of day or
// duration the teacher did not edit (its row's texts as the sheet holds them,
// wherever the row now stands, or the cell's own text in its place) goes back as the value
// and number format it had. The rows written are the sheet's from then on
// (SheetTable::differs_from_its_sheet). Never throws.
SaveResult save_table_to_excel(SheetTable& table, const QString& path, const QString& sheet_name,
                               const SaveSteps& steps = {});
// The rows written into `sheet` as the table save writes them (its used range emptied, every
// text trimmed, a date the teacher did not edit as it was stored); nothing saved.
void write_rows_into_sheet(const std::vector<TableRow>& rows, xlsx::Sheet& sheet);
