// Where a recovery copy goes and under which name: the run's results its workbook could not
// take (RecoveryCopy, workbook/recovery_copy.h) and the unsaved rows kept at an end nobody is
// asked at (workbook/unsaved_rows_copy.h) are both "<stem><kind><date>_<time>[_n].xlsx" beside
// the workbook, else in the backups folder (the unsaved rows: else in her home folder), never
// over a file.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace recovery_files {

// The folders a recovery copy may go into, in order: beside the workbook, else the backups
// folder (the backups folder alone when there is no workbook to stand beside); with
// `then_home`, her home folder last (what she typed is kept wherever she can reach it).
QStringList folders(const QString& workbook_path, bool then_home);

// Saves through `save` (an xlsx::Error of kind Exists: the name is taken) under the first name
// of a recovery copy of `kind` ("_출제결과_복구본_", …) that nothing has, in the first of
// `folders` that takes it: the workbook's stem ("새파일" without a workbook) shortened so that
// the name fits the file system. The copy's path, else empty with the last failure in `why`.
QString save_under_free_name(const QString& workbook_path, const QString& kind, const QStringList& folders,
                             const std::function<void(const QString&)>& save, QString* why);

// A descriptor of the regular file at `path`, opened for reading without blocking (a named
// pipe or a device at the name is no file of ours: opening one for reading would wait for a
// writer); -1 when there is none.
int open_regular_file(const QString& path);

// A reason that another sentence follows, ended with a full stop.
QString as_sentence(const QString& why);

}  // namespace recovery_files
