// The workbook a run keeps open from its start to its end, and the only way a run writes
// into it: every row, every sheet it makes and every rename goes through here, so each is
// recorded for the whole run as it is written. The run reads through book().
//
// A save copies the parts it did not change from the file it read; the package layer
// refuses one whose file on disk is no longer that file (xlsx::ErrorKind::ChangedOnDisk:
// another program saved a new file over it, or wrote into it). The run goes on from that
// refusal here: it never writes its old copy back, but reads the workbook again from disk,
// puts back into it everything the run wrote since it started (an older copy saved over
// the workbook loses nothing of the run's), saves that, and logs that the workbook was
// changed by another program during the run and read again. The other program's other
// changes stay. Put back:
//   - the renames, where the file still has the old name and not the new one;
//   - the sheets the run made or wrote, made again (empty) where the file lacks them, with
//     the column widths the run gave them;
//   - every row, placed by place_row(), the rule the run places its rows by; a row found
//     by its key that holds a question is left as it is (the run's own, or another
//     program's edit of it); in a sheet made again, the row it had. Its cells go back as its
//     writer wrote them (wrapped or not).
//
// When the workbook cannot be written (another program replaced it with something that is
// not a workbook, cut it short or emptied it; the file or folder refuses the write; the
// disk is full), the reason is logged once and the results go on into a recovery copy,
// "<name>_출제결과_복구본_<date>_<time>.xlsx" beside the workbook (else in the backups
// folder): the whole workbook as the run holds it, with every result. The copy's name is
// taken so that no other writer can take the same one, and the copy is guarded as the
// workbook is (another program's save of it is read again and everything put back). A
// workbook whose file was cut short in place can no longer give the parts the run did not
// read: the copy is then built from the newest backup slot that opens (read into memory,
// never written), with every sheet the run holds in memory (대기열 among them: the
// passages still to make are made) and everything the run wrote; the log names the sheets
// taken from the backup and those that could not be kept. When neither the workbook nor a
// copy can be written, the log says so at once with the reason, the run keeps every result
// and tries again at each later save. Each later save tries the workbook first: it is
// read again only when it changed since it could not be used (else written, when it was
// only unwritable); a workbook deleted during the run is written back whole, and the log
// says so. The run's own workbook object never takes the path of any other file.
// report_unsaved() ends the run's log with how many results the workbook lacks, how many
// of those are in the copy (and where) and how many are in no file.
//
// After a re-read the xlsx::Workbook is still the same object, holding the file as read
// again: a Sheet& taken before a save is gone after it (look the sheet up by name).
// One thread at a time (the run's worker).
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "platform/file_stamps.h"
#include "platform/xlsx/workbook.h"

// One row as a writer writes it: its cells by column (A, column 1, holds its key) and
// whether they are wrapped.
struct RunRow {
    std::map<int, QString> cells;
    bool wrap = true;
    QString key() const;
};

// Writes a row's cells into a sheet (a workbook outside a run: the review window's).
void write_run_row(xlsx::Sheet& sheet, int row, const RunRow& cells);

// Where a row keyed `key` goes in a sheet: one rule for every road of a run (the single
// road, the batch road, the second pass, the mock exam) and for the rows put back into a
// workbook read again.
//   - The `occurrence`-th row whose A holds the key as text, exactly (a number typed in A is
//     never an id): `by_key`; `done` when its C holds a question (anything but empty, blank
//     or "Error"): a new result is never written over it.
//   - Else, when a text id in A equals the key once trimmed (blanks around it): the row
//     after the last, that row keeping its own id (`near_key`).
//   - Else the first row blank in A-C, or the row after the last when none is.
struct RowPlace {
    int row = 0;
    bool by_key = false;
    bool done = false;
    bool near_key = false;
};
RowPlace place_row(const xlsx::Sheet& sheet, const QString& key, int occurrence = 1);

class RunWorkbook {
public:
    explicit RunWorkbook(std::unique_ptr<xlsx::Workbook> book);
    ~RunWorkbook();
    RunWorkbook(const RunWorkbook&) = delete;
    RunWorkbook& operator=(const RunWorkbook&) = delete;

    // The workbook as the run holds it, for reading.
    const xlsx::Workbook& book() const { return *book_; }
    // The workbook's path (also while the run works on a recovery copy).
    const QString& path() const { return path_; }

    // ---- writing (recorded for the whole run) ---------------------------------------------
    // Appends an empty sheet of that name (it must not exist).
    void make_sheet(const QString& name);
    void rename_sheet(const QString& from, const QString& to);
    void set_column_widths(const QString& sheet, const std::map<int, double>& widths);
    // What a written row is: a result of the run (counted by report_unsaved), or a row laid
    // out for results to come (an exam sheet's keys and passages).
    enum class RowIs { Result, Layout };
    // Writes the row into `sheet` where place_row() puts its key (its `occurrence`-th row
    // holding the key, counted from 1). A result is never written over a row its key finds
    // holding a question: false then, nothing written. `found_by`: the key the row is found
    // by when the row writes another one into A (an exam item's key as the sheet holds it,
    // written back cleaned).
    bool write_row(const QString& sheet, const RunRow& row, int occurrence = 1, RowIs is = RowIs::Result,
                   const QString& found_by = {});

    // ---- saving -------------------------------------------------------------------------------
    // Where a save left the run's results.
    enum class Saved {
        Workbook,      // in the workbook
        RecoveryCopy,  // not in the workbook (failure() says why), all in the recovery copy
        Nowhere,       // in neither: kept by the run, tried again at the next save
    };
    // Saves into the workbook (reading it again when another program changed it), else into
    // the recovery copy. Never throws; what went wrong is logged once.
    Saved save(const xlsx::SaveOptions& options = {});
    // Why the last save did not reach the workbook (empty after one that did).
    const QString& failure() const { return failure_; }
    // The recovery copy, once one was written.
    const QString& recovery_path() const { return copy_; }
    // Logs, when results are not in the workbook, how many, how many of those the recovery
    // copy holds (and where) and how many are in no file.
    void report_unsaved() const;

private:
    struct Written {
        QString sheet;
        QString key;  // the row is found by it (A as written, or the key it was found by)
        int occurrence = 1;
        int row = 0;  // where it stands in the workbook held now
        RunRow cells;
        bool result = true;
    };
    // What the held workbook belongs to: the file a plain save of it writes.
    enum class Home { Workbook, Copy, Memory };
    // Why the workbook is not written now.
    enum class Left { No, Unreadable, Unwritable };

    void note_sheet(const QString& name);  // among the sheets put back
    // `fresh`, everything the run wrote put back into it, in place of the one held.
    void put_back_into(std::unique_ptr<xlsx::Workbook> fresh);
    // The base of a recovery copy when the file held can no longer give its parts.
    std::unique_ptr<xlsx::Workbook> rebuilt() const;

    bool save_into_workbook(const xlsx::SaveOptions& options);
    bool try_workbook_again(const xlsx::SaveOptions& options);
    Saved save_into_copy(const xlsx::SaveOptions& options);
    bool write_new_copy(const xlsx::SaveOptions& options, QString* why);
    void leave_workbook(Left why, const QString& reason);
    void saved_in_workbook();

    std::unique_ptr<xlsx::Workbook> book_;
    QString path_;
    std::vector<QString> sheets_;  // made or written, in order
    std::vector<std::pair<QString, QString>> renames_;
    std::map<QString, std::map<int, double>> widths_;
    std::vector<Written> rows_;
    std::map<std::tuple<QString, QString, int>, size_t> index_;  // (sheet, key, occurrence) -> rows_

    Home home_ = Home::Workbook;
    Left left_ = Left::No;
    QString failure_;
    // the file at the workbook's path when it was last found unusable
    std::optional<file_stamps::Version> workbook_seen_;
    QString copy_;                                     // the recovery copy, once written
    std::optional<file_stamps::Version> copy_written_;  // its version as last written here
    bool said_nowhere_ = false;  // "neither could be written" logged for this spell
    std::set<size_t> not_in_workbook_;  // results (rows_) written since the workbook last took them
    std::set<size_t> in_no_file_;       // ... and since the recovery copy last took them
};
