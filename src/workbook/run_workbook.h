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
//   - every row, placed by the rule the run places its rows by: the row whose A holds the
//     row's key (for keys a sheet holds more than once, as a mock exam's, the same
//     occurrence of it), else the first row blank in A-C; in a sheet made again, the row
//     it had. Its cells go back as its writer wrote them (wrapped or not).
//
// When the workbook cannot be saved (another program replaced it with something that is
// not a workbook, cut it short or emptied it, the folder refuses the write, the disk is
// full), the run's results are not lost with its memory: the whole workbook as the run
// holds it, with every result, goes to a recovery copy beside the workbook (or in the
// backups folder), its path logged once; the run then works on that copy, tries the
// workbook again at each later save, and at its end report_unsaved() says how many
// results the workbook lacks and where the copy is. A workbook deleted during the run is
// written back whole by the next save, and the log says so.
//
// After a re-read the xlsx::Workbook is still the same object, holding the file as read
// again: a Sheet& taken before a save is gone after it (look the sheet up by name).
// One thread at a time (the run's worker).
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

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

class RunWorkbook {
public:
    explicit RunWorkbook(std::unique_ptr<xlsx::Workbook> book);
    ~RunWorkbook();
    RunWorkbook(const RunWorkbook&) = delete;
    RunWorkbook& operator=(const RunWorkbook&) = delete;

    // The workbook as the run holds it, for reading.
    const xlsx::Workbook& book() const { return *book_; }
    // The workbook's path (also while the run works on its recovery copy).
    const QString& path() const { return path_; }

    // ---- writing (recorded for the whole run) ---------------------------------------------
    // Appends an empty sheet of that name (it must not exist).
    void make_sheet(const QString& name);
    void rename_sheet(const QString& from, const QString& to);
    void set_column_widths(const QString& sheet, const std::map<int, double>& widths);
    // Writes the row into `sheet` where the rule above places its key (its `occurrence`-th
    // row holding the key, counted from 1). `result`: a result of the run (counted by
    // report_unsaved), not the text an exam sheet is made with.
    void write_row(const QString& sheet, const RunRow& row, int occurrence = 1, bool result = true);

    // ---- saving -------------------------------------------------------------------------------
    // Saves into the workbook (reading it again when another program changed it). Throws
    // what the save or the re-read threw when the workbook could not be written; the
    // recovery copy then holds everything.
    void save(const xlsx::SaveOptions& options = {});
    // The same for a run that goes on whatever happened: a failure is logged ("엑셀 파일을
    // 저장하지 못했습니다: …"). True when the workbook itself was written.
    bool save_or_log(const xlsx::SaveOptions& options = {});
    // Logs, when results are not in the workbook, how many and where the recovery copy is.
    void report_unsaved() const;

private:
    struct Written {
        QString sheet;
        QString key;
        int occurrence = 1;
        int row = 0;  // where it stands in the workbook held now
        RunRow cells;
        bool result = true;
    };
    int place(const xlsx::Sheet& sheet, const QString& key, int occurrence) const;
    void note_sheet(const QString& name);  // among the sheets put back
    // The workbook read again from `path` (or a copy of it), everything the run wrote put
    // back, in place of the one held.
    void put_back_into(std::unique_ptr<xlsx::Workbook> fresh);
    void read_again();
    // After a failed save: the recovery copy written (and worked on from now on).
    void write_recovery();
    std::unique_ptr<xlsx::Workbook> recovery_base() const;
    void save_while_recovering(const xlsx::SaveOptions& options);

    std::unique_ptr<xlsx::Workbook> book_;
    QString path_;
    std::vector<QString> sheets_;  // made or written, in order
    std::vector<std::pair<QString, QString>> renames_;
    std::map<QString, std::map<int, double>> widths_;
    std::vector<Written> rows_;
    std::map<std::tuple<QString, QString, int>, size_t> index_;  // (sheet, key, occurrence) -> rows_
    std::set<size_t> unsaved_;     // results (rows_) written since the last save into the workbook
    QString recovery_;             // the recovery copy, once written
    bool recovering_ = false;      // the held workbook is the recovery copy
};
