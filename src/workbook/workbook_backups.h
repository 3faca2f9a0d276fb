// Backup copies of the project workbook: 15 rotating slots per workbook file name in the
// per-user "backups" folder, deleted by age (7 days; the newest copy of the folder 90 days).
// The slots hold the copies oldest first; a new copy goes after the newest, the copies
// closing up over any gap, and only when every slot is full does the oldest go, so no
// newer copy is ever deleted while an older one stays (also after a rotation killed
// half-way).
// A backup copies the version of the workbook a save of ours left, read through the
// workbook's own descriptor of the file it reads after that save
// (xlsx::Workbook::held_version), never what the path names later: another program's file
// saved over the path never lands in a slot. The copy is made under a hidden temporary of
// ours and renamed into its slot whole, only when the file still held that version before
// and after the copy (file_version's rule) and the copy's own bytes carry that version's
// size and digest, every entry of it inflating to its CRC-32 (a write the times missed:
// they move in steps of the clock's tick, and one in place may tear an entry and leave the
// directory standing); else (another
// program wrote into the file, or the copy is torn) there is no backup and no copy is
// pushed out; a diagnostic record says so. No link to the workbook is made, so its times
// do not move for a backup.
// Callable from any thread: rotation and retention run under one lock. Never throw; their
// failures are records of the root logger.
#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include <functional>

#include "platform/file_version.h"

namespace xlsx {
class Workbook;
}

namespace workbook_backups {

// Slot k (1..MAX_BACKUPS) of a workbook file name: 과제.xlsx -> 과제_backup.xlsx,
// 과제_backup2.xlsx … 과제_backup15.xlsx.
QString slot_file_name(const QString& workbook_file_name, int slot);

// Copies the file the workbook reads after its save (the file that save wrote) into the
// slots of the workbook's file name, keeping its modification time, then applies the
// retention rule; the copy is flushed to disk (the teacher's saves). Returns whether a copy
// was made.
bool create_backup(const xlsx::Workbook& book);

// The run's backups: one per saved result, made in order on a worker of their own while the
// run goes on. push() takes the file the workbook reads right after its save (a descriptor
// of it: every save of ours puts a new file in place, so the descriptor keeps that version
// while the run saves on). The worker copies it into the slots as create_backup does,
// without flushing each copy; finish() waits for them and flushes the slots (the end of a
// run), as the run's own last save is. At most `max_pending` backups wait; push() waits for
// room beyond that. The destructor waits for the queued backups.
class BackupQueue {
public:
    // For tests: runs with the path of each temporary copy once it is written, before it is
    // checked and put into a slot.
    using AfterCopy = std::function<void(const QString& copy)>;
    explicit BackupQueue(size_t max_pending = 4, AfterCopy after_copy = {});
    ~BackupQueue();
    BackupQueue(const BackupQueue&) = delete;
    BackupQueue& operator=(const BackupQueue&) = delete;

    void push(const xlsx::Workbook& book);
    // Waits until every pushed backup is made, then flushes every slot of the workbooks
    // backed up since the last finish, and the backups folder.
    void finish();

private:
    struct Item {
        file_version::Held version;  // the saved file, held open
        QString file_name;           // the workbook's file name: its slots
    };
    void work();

    const size_t max_pending_;
    const AfterCopy after_copy_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    bool busy_ = false;  // the worker is making a backup
    bool stopping_ = false;
    std::set<QString> unsynced_;  // file names whose slots were written since the last finish
    std::thread worker_;  // started by the first push
};
// Deletes backups older than their retention from the backups folder.
void cleanup_old_backups();
// Deletes files named like backups ("*_backup*.xlsx") lying in the per-user folder itself.
void cleanup_all_old_backups();

}  // namespace workbook_backups
