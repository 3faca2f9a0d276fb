// Backup copies of the project workbook: 15 rotating slots per workbook file name in the
// per-user "backups" folder, deleted by age (7 days; the newest copy of the folder 90 days).
// Callable from any thread: rotation and retention run under one lock. Never throw; their
// failures are records of the root logger.
#pragma once

#include <QString>

namespace workbook_backups {

// Slot k (1..MAX_BACKUPS) of a workbook file name: 과제.xlsx -> 과제_backup.xlsx,
// 과제_backup2.xlsx … 과제_backup15.xlsx.
QString slot_file_name(const QString& workbook_file_name, int slot);

// Copies the workbook into its slots (keeping its modification time), then applies the
// retention rule. Returns whether a copy was made.
bool create_backup(const QString& workbook_path);
// Deletes backups older than their retention from the backups folder.
void cleanup_old_backups();
// Deletes files named like backups ("*_backup*.xlsx") lying in the per-user folder itself.
void cleanup_all_old_backups();

}  // namespace workbook_backups
