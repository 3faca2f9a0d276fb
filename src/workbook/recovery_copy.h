// Recovery copies: where what cannot go into the workbook goes, beside the workbook, else in
// the backups folder (an edit held in the window: else in her home folder), under a name
// nothing has.
//
// A run's results while its workbook cannot take them (RecoveryCopy):
// "<name>_출제결과_복구본_<date>_<time>.xlsx", holding the whole workbook as the run holds it
// with every result.
//
// What it guarantees:
//   - A copy's name is taken only where nothing has it (another writer's file is never
//     replaced: the next name), the stem shortened so the name fits 255 bytes.
//   - A copy is written by the package's checked save; another program's save of it is
//     read again and everything the run wrote put back (its change stays).
//   - A copy that refuses a write for any reason (read-only, locked, replaced by something
//     that is not a workbook, deleted) gives way to a new copy under the next free name,
//     with every result; take() fails only when no folder can take one.
//   - When the file the run holds can no longer give the parts it did not read (cut short
//     in place), the copy is built from the newest backup slot that holds a version of this
//     very workbook the run read or wrote (two workbooks of one name share their slots),
//     read into memory, with every sheet the run holds in memory (대기열 among them) and
//     everything the run wrote. Once the copy holds them, the log names the sheets taken
//     from the backup and those that could not be kept.
//
// The run's worker thread, through its RunWorkbook.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file_version.h"
#include "platform/xlsx/workbook.h"
#include "workbook/run_workbook.h"
#include "workbook/sheet_table.h"

class RecoveryCopy {
public:
    // Of the run at `workbook_path`: the workbook it holds, what it wrote (put back into a
    // copy read again), and every version of the workbook it read or wrote; all outlive the
    // copy.
    RecoveryCopy(const QString& workbook_path, xlsx::Workbook& held, RunWrites& wrote,
                 const std::vector<file_version::Version>& known)
        : workbook_path_(workbook_path), held_(held), wrote_(wrote), known_(known) {}

    // The workbook the run holds, with everything it wrote, into the copy. False, with the
    // reason in `why` (ended with a full stop), when no copy could take it.
    bool take(const xlsx::SaveOptions& options, QString* why);
    // The copy, once one was written.
    const QString& path() const { return path_; }

private:
    // What a base built from a backup left out or took from it, logged once in a file.
    struct Rebuilt {
        QStringList from_backup;
        QString slot;
        QStringList lost;
    };
    bool into_this_copy(const xlsx::SaveOptions& options, QString* why);
    bool into_new_copy(const xlsx::SaveOptions& options, const QString& refused, QString* why);
    // The base of a copy when the file held can no longer give its parts.
    std::unique_ptr<xlsx::Workbook> rebuilt();
    void said_in_file();

    const QString workbook_path_;
    xlsx::Workbook& held_;
    RunWrites& wrote_;
    const std::vector<file_version::Version>& known_;
    QString path_;                                 // the copy, once written
    std::optional<file_version::Version> written_;  // its version as last written here
    std::optional<Rebuilt> rebuilt_;                // not yet in a file
};

// An edit held only in the main table when the program ends where nobody can be asked (the
// session's end, SIGTERM or SIGHUP, the display gone): it is not written into the workbook
// (the teacher may have declined to write over another program's change), but into
// "<name>_수정내용_복구본_<date>_<time>.xlsx": the workbook with the table's sheet as the table
// holds it (written as the table save writes it), or that sheet alone when the workbook
// cannot be read. The workbook is not touched. A table that belongs to no workbook (after
// "New File", or at start with none reopened) and holds text goes the same road: a new
// workbook whose one sheet holds the rows as the save-as of a new workbook would have written
// them, "새파일_수정내용_복구본_<date>_<time>.xlsx" (there is no workbook to stand beside).
//
// Where: beside the workbook, else in the backups folder, else in her home folder (the copy
// of a table of no workbook: the backups folder, else her home folder).
//
// The note, held_edit_recovery.json, tells the next start what became of each edit, once:
//   {"copies": [{"entry", "state", "copy", "workbook", "sheet", "why"}]}
// "state" is "writing" (noted before a byte of `copy` is written: a process ended under the
// write leaves it so), "kept" (in `copy`) or "lost" (no folder took a copy: `why`). The next
// start removes what a write left unfinished (its temporary, by the noted name) and tells a
// finished one as kept, an unfinished one as lost; it tells only copies that are there, and
// every name as plain text. Where not even the note can be written (a full disk), an empty
// file, held_edit_not_kept, says an edit was lost.
//
// The session manager's request (at_session_request) keeps the edit while the program goes
// on: its copy is noted at once, as the session may end the program at any moment, and the
// program's end settles it (settle_at_end): kept where the end finds the same rows unsaved
// (or cannot keep newer ones), else its note withdrawn and its copy removed (she saved the
// edit, or was asked about it, or edited on and the end kept a newer copy).
//
// Every file is read without blocking: a named pipe at a name is no file of ours.
namespace held_edit_copy {

// Writes the copy on a thread of its own and waits for it until `deadline` (a write still
// running then is let go: the program ends with it, and the next start finds it noted as being
// written). An empty `workbook_path`: the table of no workbook, `sheet` its one sheet. The
// copy's path, else empty with the reason in `why`. The same rows of the same sheet kept
// before are not kept twice: the copy already made comes back while it is there.
QString keep(const QString& workbook_path, const QString& sheet, const std::vector<TableRow>& rows,
             std::chrono::steady_clock::time_point deadline, QString* why = nullptr);

// Runs `request` (which keeps what the window holds) as the session manager's request: the
// copies kept while it runs are settled by the program's end.
void at_session_request(const std::function<void()>& request);
// A step of the program's end, after the end kept what the window holds: settles the copies
// the session manager's request made (see above), the note changed no later than `deadline`.
void settle_at_end(std::chrono::steady_clock::time_point deadline);

// The per-user note of the copies made and not yet told: held_edit_recovery.json.
QString note_file();

// What the next start tells of the edits an earlier end kept or could not keep.
struct Told {
    QStringList lines;  // one line for each, for the log pane (Korean, "⚠️ …")
    QString box;        // all of them for a box, each copy's file and folder in full; empty: nothing
    bool lost = false;  // an edit could not be kept
};
// The next start: what the note tells, and the note removed, so that each is told once.
Told take_notes();

// For tests: the seams of each copy's save (nullptr: none).
void set_save_seams_for_tests(const ooxml::SaveSeams* seams);

}  // namespace held_edit_copy
