// The workbook a run keeps open from its start to its end, and the only way a run writes
// into it: every row, every sheet it makes and every rename goes through here, so each is
// recorded for the whole run as it is written. The run reads through book().
//
// What it guarantees:
//   - Every result the run wrote is, after each save, in the workbook, or in the recovery
//     copy (recovery_copy.h), or said to be in no file: save() tells which, never throws,
//     and report_unsaved() ends the run's log with the counts.
//   - Another program's change of the workbook is never written over: a save copies the
//     parts it did not change from the file it read, and the package refuses a file that
//     no longer holds the version read (file_version's rule). The run then reads the
//     workbook again, puts back everything it wrote since it started (the renames; the
//     sheets it made or wrote, made again empty where the file lacks them, with the column
//     widths it gave them; every row, placed by place_row(), a row found by its key that
//     holds a question left as it is), saves that, and logs that the workbook was changed
//     by another program and read again. The other program's other changes stay.
//   - A workbook that cannot take the results (not a workbook any more, cut short or
//     emptied; the file or folder refuses the write; the disk is full) is left with the
//     reason logged once, and the results go into the recovery copy. Each later save tries
//     the workbook first, by the same checked save: while the held workbook belongs to the
//     copy, the workbook is read again and everything put back before it is saved (a
//     workbook only unwritable meanwhile is written when room returns). Only a version the
//     run read counts as one it knows. A workbook deleted during the run is written back
//     whole where nothing took its name, and the log says so.
//   - Every save into the workbook is told to `saved` (the version written and the version
//     it was made from), so that the open workbook knows its file without reading it.
//
// After a re-read the xlsx::Workbook is still the same object, holding the file as read
// again: a Sheet& taken before a save is gone after it (look the sheet up by name).
// One thread at a time (the run's worker).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "platform/file_version.h"
#include "platform/xlsx/workbook.h"

class RecoveryCopy;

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
//     never an id): By::Key; `done` when its C holds a question (anything but empty, blank
//     or "Error"): a new result is never written over it.
//   - Else, when a text id in A equals the key once trimmed (blanks around it): the row
//     after the last, that row keeping its own id (By::NearKey).
//   - Else the first row blank in A-C, or the row after the last when none is (By::Blank).
struct RowPlace {
    enum class By { Key, NearKey, Blank };
    int row = 0;
    By by = By::Blank;
    bool done = false;
};
RowPlace place_row(const xlsx::Sheet& sheet, const QString& key, int occurrence = 1);

// A row a run wrote: found by its key (A as written, or the key it was found by) and
// occurrence, where it stands in the workbook held now.
struct WrittenRow {
    QString sheet;
    QString key;
    int occurrence = 1;
    int row = 0;
    RunRow cells;
    bool result = true;  // a result of the run, not a laid-out row
};

// Everything a run wrote into its workbook, recorded as it is written: the sheets it made
// or wrote (in order), the renames, the column widths it gave, the rows.
class RunWrites {
public:
    void wrote_sheet(const QString& name);
    void renamed(const QString& from, const QString& to);
    void gave_widths(const QString& sheet, const std::map<int, double>& widths);
    // The row recorded; a later write of the same row (sheet, key, occurrence) joins its
    // cells to those written before. Its index in rows().
    size_t wrote_row(const WrittenRow& row);
    const std::vector<WrittenRow>& rows() const { return rows_; }

    // Everything recorded put back into `fresh` (the workbook read again, or a copy's base),
    // which then takes the place of `held` (the same object, holding what fresh held).
    void put_back(std::unique_ptr<xlsx::Workbook> fresh, xlsx::Workbook& held);

private:
    std::vector<QString> sheets_;
    std::vector<std::pair<QString, QString>> renames_;
    std::map<QString, std::map<int, double>> widths_;
    std::vector<WrittenRow> rows_;
    std::map<std::tuple<QString, QString, int>, size_t> index_;  // (sheet, key, occurrence) -> rows_
};

// One checked save of a workbook a run holds into the file it belongs to: what it wrote, or
// why not (`unreadable`: a read again found no workbook).
struct SaveAttempt {
    std::optional<file_version::Written> written = std::nullopt;
    QString why = {};
    bool unreadable = false;
};
// `held` saved into its file; each time the package refuses because another program saved
// that file meanwhile (ChangedOnDisk), `read_again` reads it, everything `wrote` holds is put
// back into it and `said_read_again` logs it, at most three times a save. Never throws.
SaveAttempt save_checked(xlsx::Workbook& held, RunWrites& wrote, const xlsx::SaveOptions& options,
                         const std::function<std::unique_ptr<xlsx::Workbook>()>& read_again,
                         const std::function<void()>& said_read_again);

class RunWorkbook {
public:
    // `saved` is told of every save into the workbook, on the run's thread.
    explicit RunWorkbook(std::unique_ptr<xlsx::Workbook> book,
                         std::function<void(const file_version::Written&)> saved = {});
    ~RunWorkbook();
    RunWorkbook(const RunWorkbook&) = delete;
    RunWorkbook& operator=(const RunWorkbook&) = delete;

    // The workbook as the run holds it, for reading.
    const xlsx::Workbook& book() const { return *book_; }
    // The workbook's path (also while the run works on a recovery copy).
    const QString& path() const { return path_; }
    // Whether the workbook held the sheet when the run opened it.
    bool had_at_start(const QString& sheet) const { return sheets_at_start_.contains(sheet); }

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
    // Saves into the workbook, else into the recovery copy. Never throws; what went wrong
    // is logged once.
    Saved save(const xlsx::SaveOptions& options = {});
    // Why the last save did not reach the workbook (empty after one that did).
    const QString& failure() const { return failure_; }
    // The recovery copy, once one was written.
    const QString& recovery_path() const;
    // Logs, when results are not in the workbook, how many, how many of those the recovery
    // copy holds (and where) and how many are in no file.
    void report_unsaved() const;

private:
    bool into_workbook(const xlsx::SaveOptions& options);
    SaveAttempt save_into_workbook(const xlsx::SaveOptions& options);
    SaveAttempt back_into_workbook(const xlsx::SaveOptions& options);
    std::unique_ptr<xlsx::Workbook> read_workbook();  // the workbook read again, its version known
    void saved_into_workbook(const file_version::Written& w);
    void left_workbook(const SaveAttempt& a);
    void knows(const file_version::Version& v);  // a version of the workbook the run read or wrote

    std::unique_ptr<xlsx::Workbook> book_;
    QString path_;
    QStringList sheets_at_start_;
    std::function<void(const file_version::Written&)> saved_;
    RunWrites wrote_;

    std::optional<file_version::Version> read_;   // the workbook as the run last read or wrote it
    std::vector<file_version::Version> known_;    // every version of it the run read or wrote
    QString failure_;
    bool said_failure_ = false;  // the reason logged for this spell
    bool said_nowhere_ = false;  // "neither could be written" logged for this spell
    std::unique_ptr<RecoveryCopy> copy_;
    std::set<size_t> not_in_workbook_;  // results (wrote_.rows()) written since the workbook last took them
    std::set<size_t> in_no_file_;       // ... and since the recovery copy last took them
};
