// A run's recovery copy: the run's results while its workbook cannot take them,
// "<name>_출제결과_복구본_<date>_<time>.xlsx" beside the workbook, else in the backups folder
// (recovery_files: the names and the folders), holding the whole workbook as the run holds it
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
#include <memory>
#include <optional>
#include <vector>

#include "platform/file_version.h"
#include "platform/xlsx/workbook.h"
#include "workbook/run_workbook.h"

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
