// The project workbook service: opening a teacher's workbook (with its checks, retries and
// guidance texts), the passage-id lookups and clean-up, the sheet maintenance that needs
// no window, and `last_saved_file.json`. Everything here is widget-free: the window shows
// the boxes whose titles and texts these functions hand back.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/xlsx/workbook.h"

class SheetTable;

// What a save of ours outside the table tells the open workbook when it wrote its file
// (OpenWorkbook::note_saved; OpenWorkbook::saves_into makes one): what the save returned.
// Every writer of a workbook takes one, with no default, and calls it after each save, so a
// writer cannot forget to tell; a caller whose file is not the workbook open in the window
// says so by name (`not_open`).
class SavedInto {
public:
    using Tell = std::function<void(const file_version::Written& written)>;
    explicit SavedInto(Tell tell) : tell_(std::move(tell)) {}
    SavedInto(std::nullptr_t) = delete;
    // The file written is not the workbook open in the window: there is nobody to tell.
    static SavedInto not_open() { return SavedInto(); }
    void operator()(const file_version::Written& written) const {
        if (tell_) tell_(written);
    }

private:
    SavedInto() = default;
    Tell tell_;
};

namespace project_workbook {

inline const QString kQueueSheet = QStringLiteral("대기열");

// ---- file checks ------------------------------------------------------------------
bool is_onedrive_path(const QString& path);
struct Accessibility {
    bool ok = false;
    QString message;  // empty when ok
};
Accessibility check_file_accessibility(const QString& path);

// ---- opening with retries -----------------------------------------------------------
// The three failures of load_workbook_with_retry; what() and guidance() carry the
// guidance text for the user.
class WorkbookLoadError : public std::runtime_error {
public:
    enum class Kind { Access, Format, General };
    WorkbookLoadError(Kind kind, const QString& guidance, const QString& detail);
    Kind kind() const { return kind_; }
    QString guidance() const { return QString::fromUtf8(what()); }
    QString detail() const { return detail_; }  // the underlying failure's text

private:
    Kind kind_;
    QString detail_;
};

// How the retry loader waits (tests replace it).
using Sleeper = std::function<void(std::chrono::milliseconds)>;
void set_sleeper_for_tests(Sleeper sleeper);  // empty restores the real wait

// Opens the workbook, retrying a refused permission or an invalid container after 1 s and
// 2 s. Throws WorkbookLoadError.
std::unique_ptr<xlsx::Workbook> load_workbook_with_retry(const QString& path, int max_retries = 3,
                                                         const xlsx::OpenOptions& options = {});

// ---- opening roads ---------------------------------------------------------------------
// load_file step 5: a path whose file name is not NFC is moved to its NFC name (copy to a
// temporary name, verify, rename, then remove the old name; when both names are one file,
// only the path changes). Returns the path to go on with (the chosen one when the move
// fails).
QString ensure_nfc_path(const QString& path);

// load_file / load_file_from_server steps 7-8: opens writable, renames the first sheet to
// 대기열, saves, then reads the sheet names. The caller then fills the table, logs and
// records the path.
struct OpenOutcome {
    bool ok = false;
    QStringList sheet_names;
    std::optional<file_version::Version> read;  // reopen_at_start: the version of the file the table was filled from
    // On failure: the box title and text, and the text to log as an error.
    QString box_title;
    QString box_text;
    QString log_text;
};
OpenOutcome open_and_prepare(const QString& path);

// load_excel_file (start-up reopening): the retry loader (writable), the log line, the
// rename and save, the table filled from 대기열 (treeview_loaded_sheet set), sheet_name set
// to 대기열 (the caller makes the path the open one). On failure last_saved_file.json is deleted, the error is logged, and the box
// (title, text) to show is returned (none for the "other failure" road, which only logs).
OpenOutcome reopen_at_start(const QString& path, SheetTable& table);

// new_새파일저장묻기 step 4: a workbook whose only sheet is 대기열, saved at the path.
// Throws xlsx::Error.
void create_new_workbook(const QString& path);

// ---- rows ------------------------------------------------------------------------------
// The numbers of the sheet's rows that hold a cell, ascending. Every walk over a sheet's
// rows goes through it, so work follows the cells that exist, never the highest row number
// (a workbook from outside may hold one cell far down).
std::vector<int> used_rows(const xlsx::Sheet& sheet);
// The first row whose columns 1..columns are all blank (a row with no cell counts), found
// among the rows that exist; kMaxSheetRows + 1 when every row up to the limit is taken (a
// write there fails with an error instead of overwriting a row).
int first_blank_row(const xlsx::Sheet& sheet, int columns);
// The row after the last row that holds a cell (1 for an empty sheet), at most
// kMaxSheetRows + 1.
int row_after_last(const xlsx::Sheet& sheet);
// The sheet's row limit: no row is written past it.
inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;

// ---- passages --------------------------------------------------------------------------
// A passage id as compared: trimmed, with every line feed and carriage return removed.
QString clean_passage_id(const QString& id);
// The text of the cell at column_index (0 = A) of the first row whose A matches; none when
// that cell is empty. Rows too short for the column are passed over.
std::optional<QString> find_passage_in_sheet(const xlsx::Sheet& sheet, const QString& passage_id,
                                             int passage_column_index = 1);
// Column A of one sheet: the texts of its non-empty cells, in row order.
struct SheetColumn {
    QString name;
    QStringList cells;
};
// A sheet that cannot be read (its part damaged or cut, say): an xlsx::Error of the
// reader's kind that also names the sheet. Its text, for the log, names the sheet and
// gives the reader's own words.
class UnreadableSheet : public xlsx::Error {
public:
    UnreadableSheet(const xlsx::Error& reader, const QString& sheet_name);
    const QString& sheet_name() const { return sheet_name_; }

private:
    QString sheet_name_;
};
// What the teacher is told of a workbook that a read of its sheets or the id cleaning's
// save could not get through (`error` is what the read or the save threw): which sheet, what
// is wrong in plain words and what to do, made from the error's kind and the sheet's name.
// The reader's own words are never in it: the caller logs them.
QString workbook_failure_text(const std::exception& error);
// Column A of every sheet, in sheet order: only the rows that hold a cell are read, so one
// cell far down costs no more than one near the top. Each sheet's cells are let go once
// read, unless they hold changes. A sheet that cannot be read throws UnreadableSheet.
std::vector<SheetColumn> column_a_of_every_sheet(xlsx::Workbook& workbook);
// The same of the workbook at `path`, read-only. Nearly all of it is inflating and parsing
// the sheets, so up to kColumnReaders threads (no more than the cores the process may run
// on) read them at once, each through its own open of the file; a thread whose open finds
// another version of the file than the first open (another program saved in between, or
// wrote into it) reads nothing, and the first open reads its sheets, so the sheets come
// from one version. Every thread is joined before the call returns or throws. Throws
// xlsx::Error as one open and read would: UnreadableSheet for the first sheet, in sheet
// order, that cannot be read, whichever thread met it.
inline constexpr int kColumnReaders = 4;
std::vector<SheetColumn> read_column_a(const QString& path);
// For tests: read_column_a's number of readers, whatever the machine; 0 restores it.
void set_column_readers_for_tests(int readers);
// Cleans column A of every sheet; logs each change and the result. Never throws. What it
// hands back: what the save wrote when anything changed (the window then reloads the shown
// sheet), and column A of every sheet as the file holds it afterwards, read by the same
// open (none when the workbook could not be read or the save failed; `failure` then says
// why in the teacher's words, workbook_failure_text, and the log has the reader's own).
struct NormalizedIds {
    std::optional<file_version::Written> written;
    std::optional<std::vector<SheetColumn>> column_a;
    QString failure;
};
NormalizedIds normalize_passage_ids_in_excel(const QString& excel_path);

// ---- sheet maintenance -------------------------------------------------------------------
// delete_all_sheets_except_daegiyeol without its question and its refresh: the box to
// show ("완료" / "알림" / "Error") and whether the table and selector need a refresh.
struct DeleteSheetsOutcome {
    int deleted = 0;
    bool changed = false;
    QString box_title;
    QString box_text;
};
DeleteSheetsOutcome delete_all_sheets_except_daegiyeol(const QString& path, const SavedInto& saved);

// rename_current_file checks: the error text to show (empty when the rename may go on),
// and whether the name is unchanged (close without touching the file).
struct RenameCheck {
    QString warning;      // "파일명을 입력하세요." / "'…' 파일이 이미 존재합니다."
    bool unchanged = false;
    QString new_path;
    QString new_filename;
};
RenameCheck check_rename(const QString& current_path, const QString& entered_name);
// Renames the file on disk; throws std::runtime_error with the failure's text, in Korean.
void rename_workbook_file(const QString& old_path, const QString& new_path);

// ---- last_saved_file.json ------------------------------------------------------------------
QString last_saved_file_path();
// Writes {"last_saved_file": path}; a failure is only a diagnostic line.
void write_last_saved_file(const QString& path);
// The NFC path stored there, or none (a missing or unreadable file, or one without the key,
// is deleted).
std::optional<QString> load_recent_file_info();
void delete_last_saved_file_info();

}  // namespace project_workbook
