// Backup copies of the project workbook: 15 rotating slots per workbook file name in the
// per-user "backups" folder, deleted by age (7 days; the newest copy of the folder 90 days).
// The slots hold the copies oldest first; a new copy goes after the newest, the copies
// closing up over any gap, and only when every slot is full does the oldest go, so no
// newer copy is ever deleted while an older one stays (also after a rotation killed
// half-way).
// Callable from any thread: rotation and retention run under one lock. Never throw; their
// failures are records of the root logger.
#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace workbook_backups {

// Slot k (1..MAX_BACKUPS) of a workbook file name: 과제.xlsx -> 과제_backup.xlsx,
// 과제_backup2.xlsx … 과제_backup15.xlsx.
QString slot_file_name(const QString& workbook_file_name, int slot);

// Copies the workbook into its slots (keeping its modification time), then applies the
// retention rule; the copy is flushed to disk (the teacher's saves). Returns whether a copy
// was made.
bool create_backup(const QString& workbook_path);

// The run's backups: one per saved result, made in order on a worker of their own while the
// run goes on. push() takes the workbook as that save left it: a hard link to the saved file
// (every save of ours puts a new file in place, so the link keeps that version), or a copy
// made at once where the folders lie on different file systems. The worker copies it into
// the slots as create_backup does, without flushing each copy; finish() waits for them and
// makes the slots durable (the end of a run), as the run's own saves are. At most
// `max_pending` backups wait; push() waits for room beyond that. The destructor waits for
// the queued backups.
class BackupQueue {
public:
    explicit BackupQueue(size_t max_pending = 4);
    ~BackupQueue();
    BackupQueue(const BackupQueue&) = delete;
    BackupQueue& operator=(const BackupQueue&) = delete;

    void push(const QString& workbook_path);
    // Waits until every pushed backup is made; durable: then flushes every slot of the
    // workbooks backed up since the last durable finish, and the backups folder.
    void finish(bool durable);

private:
    struct Item {
        QString snapshot;   // the hard link or copy in the backups folder
        QString file_name;  // the workbook's file name: its slots
        bool linked = false;
    };
    void work();

    const size_t max_pending_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    bool busy_ = false;  // the worker is making a backup
    bool stopping_ = false;
    std::set<QString> unsynced_;  // file names whose slots were written since the last durable finish
    unsigned long long next_snapshot_ = 0;
    std::thread worker_;  // started by the first push
};
// Deletes backups older than their retention from the backups folder.
void cleanup_old_backups();
// Deletes files named like backups ("*_backup*.xlsx") lying in the per-user folder itself.
void cleanup_all_old_backups();

}  // namespace workbook_backups
