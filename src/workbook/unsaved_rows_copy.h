// The unsaved rows' copy: the rows the window holds that no file does (a held edit of the
// open workbook, or the table of no workbook holding text), kept when the program ends where
// nobody can be asked (the session's end, SIGTERM or SIGHUP, the display gone). They are not
// written into the workbook (the teacher may have declined to write over another program's
// change), but into "<name>_수정내용_복구본_<date>_<time>.xlsx": the workbook with the rows'
// sheet as they hold it (written as the table save writes it), or that sheet alone when the
// workbook cannot be read. The workbook is not touched. The table of no workbook (after "New
// File", or at start with none reopened): a new workbook whose one sheet holds the rows as the
// save-as of a new workbook would have written them, "새파일_수정내용_복구본_<date>_<time>.xlsx".
//
// Where (recovery_files): beside the workbook, else in the backups folder, else in her home
// folder (the table of no workbook: the backups folder, else her home folder).
//
// The note, held_edit_recovery.json, tells the next start what became of each copy, once:
//   {"copies": [{"entry", "state", "copy", "workbook", "sheet", "why"}]}
// "state" is "writing" (noted before a byte of `copy` is written: a process ended under the
// write leaves it so), "kept" (in `copy`) or "lost" (no folder took a copy: `why`). The next
// start removes what a write left unfinished (its temporary, by the noted name) and tells a
// finished one as kept, an unfinished one as lost; it tells only copies that are there, and
// every name as plain text. Where not even the note can be written (a full disk), an empty
// file, held_edit_not_kept, says the rows were lost.
//
// The session manager's request keeps the rows while the program goes on (SessionCopies):
// its copy is noted at once, as the session may end the program at any moment, and the
// program's end settles it: told where the end finds the same rows unsaved (or cannot keep
// newer ones), else its note withdrawn and its copy removed (she saved the rows, or was asked
// about them, or edited on and the end kept a newer copy).
//
// Every file is read without blocking: a named pipe at a name is no file of ours.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/file_version.h"
#include "workbook/sheet_table.h"

namespace ooxml {
struct SaveSeams;
}

namespace unsaved_rows_copy {

// The rows to keep: the workbook they belong to (empty: the table of no workbook), their
// sheet, and the rows as the window holds them.
struct Rows {
    QString workbook, sheet;
    std::vector<TableRow> rows;
    bool operator==(const Rows&) const = default;
};

// What a keep made: the copy, its entry in the note and its version as written here; or no
// copy, with the reason in `why` (empty: there was nothing to keep).
struct Kept {
    QString copy, why, entry;
    std::optional<file_version::Version> version;
};

using Deadline = std::chrono::steady_clock::time_point;

// Writes the copy of `rows` on a thread of its own and waits for it until `deadline` (a write
// still running then is let go: the program ends with it, and the next start finds it noted as
// being written).
Kept keep(const Rows& rows, Deadline deadline);

// The copies the session manager's requests made while the program went on, which the
// program's end settles. One for the process (the assembly's); any thread, one at a time.
class SessionCopies {
public:
    // The request: `rows` kept; the newest copy made here comes back when it holds the same
    // rows and is still there.
    Kept keep(const Rows& rows, Deadline deadline);
    // The program's end: `unsaved` (none: nothing is unsaved) kept, or the newest request's
    // copy given back when it holds the same rows; then every request's copy that no longer
    // tells what is true is withdrawn (its note entry, and the copy as written here: one
    // changed since is hers). When the end cannot keep its rows, the requests' copies are the
    // newest there are: they stay told. The note changed no later than `deadline`.
    Kept keep_at_end(const std::optional<Rows>& unsaved, Deadline deadline);

private:
    struct Made {
        Rows rows;
        Kept kept;
    };
    // The newest copy made here, when it holds `rows` and is still there.
    const Kept* newest_holding(const Rows& rows) const;

    std::mutex mutex_;
    std::vector<Made> made_;
};

// The per-user note of the copies made and not yet told: held_edit_recovery.json.
QString note_file();

// What the next start tells of the rows an earlier end kept or could not keep.
struct Told {
    QStringList lines;  // one line for each, for the log pane (Korean, "⚠️ …")
    QString box;        // all of them for a box, each copy's file and folder in full; empty: nothing
    bool lost = false;  // rows could not be kept
};
// The next start: what the note tells, and the note removed, so that each is told once.
Told take_notes();

// For tests: the seams of each copy's save (nullptr: none).
void set_save_seams_for_tests(const ooxml::SaveSeams* seams);

}  // namespace unsaved_rows_copy
