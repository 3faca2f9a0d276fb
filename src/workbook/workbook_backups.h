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
// and after the copy (file_version's rule) and the copy's bytes, read once as they are
// copied, give the CRC-32 the save that wrote the version took of them
// (file_version::Version::written_crc): a write in place that the times missed (they move
// in steps of the clock's tick) never reaches a slot, whatever it tore. A version this
// process only read carries no such CRC: its copy must carry its size and directory digest
// and every entry of it inflate to its CRC-32. Else (another program wrote into the file,
// or the copy is torn) there is no backup and no copy is pushed out; a diagnostic record
// says so when the file's times moved. When they did not, the bytes are not what our save
// took them for: that is forgotten (ooxml::forget_written_bytes, so the next save reads them
// back and is backed up again), and it is a backup that cannot be made, told as below.
// No link to the workbook is made, so its times do not move for a backup.
// No save waits for a backup: the teacher's saves hand theirs to the program's backup worker
// (create_backup_in_background), a run to its own queue (BackupQueue); a newer version of a
// workbook takes the place of one still waiting. A kill between a save and its backup
// leaves the workbook saved (the teacher's saves flushed to disk) and that backup not made;
// every other end waits for the backups handed on, within the program's end
// (wait_at_end, one step of platform/program_end's list).
// A backup makes the per-user folder and its backups folder again, private, when they went
// away while the program runs. A backup that cannot be made is a record of the root logger
// each time, and told once in the log pane (the "app" logger) until a backup is made again.
// Callable from any thread: rotation and retention run under one lock. Never throw; their
// failures are records of the root logger.
#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <functional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_version.h"
#include "platform/owned_thread.h"

namespace xlsx {
class Workbook;
}

namespace workbook_backups {

// Slot k (1..MAX_BACKUPS) of a workbook file name: 과제.xlsx -> 과제_backup.xlsx,
// 과제_backup2.xlsx … 과제_backup15.xlsx.
QString slot_file_name(const QString& workbook_file_name, int slot);

// Copies the file the workbook reads after its save (the file that save wrote) into the
// slots of the workbook's file name, here and now, keeping its modification time, then
// applies the retention rule; the copy is flushed to disk. Returns whether a copy was made.
bool create_backup(const xlsx::Workbook& book);

// The teacher's saves: the same backup made on the program's backup worker (a BackupQueue
// that flushes each copy), from the file the workbook reads now (held open until it is
// copied); returns at once. While a backup of the same workbook name waits, this newer
// version takes its place.
void create_backup_in_background(const xlsx::Workbook& book);
// Waits until every backup handed to the program's worker so far is made. Tests call it
// before they read the slots.
void wait_for_pending();

// The program's end: waits until `deadline` at the latest for the backups handed on to
// every queue and not yet made; none is started after. A step of the program's end list.
void wait_at_end(std::chrono::steady_clock::time_point deadline);

// For tests: runs on the thread making each backup, before it copies (as a slow backups
// folder makes every backup wait); nullptr for none.
void set_before_copy_for_tests(std::function<void()> hook);

// A worker that makes backups in order while the saves go on: the program's one for the
// teacher's saves (create_backup_in_background) and one per run, one backup per saved
// result. push() takes the file the workbook reads right after its save (a descriptor of
// it: every save of ours puts a new file in place, so the descriptor keeps that version
// while the saves go on) and never waits: a newer version of the same workbook takes the
// place of one still waiting (the slots keep the newest versions either way). Of the
// versions so replaced, the newest stays open for the worker to let go (closing the last
// descriptor of a file replaced since frees its cached pages, which costs about as much as
// a save); older ones are let go at once, off the saving thread, so a slow backups folder
// holds at most the version being copied, the one waiting and one replaced open per
// workbook. The worker copies as create_backup does; a run's queue does not flush each copy
// (Flush::AtFinish): finish() waits for them and flushes the slots (the end of a run), as
// the run's own last save is. The destructor waits for the queued backups.
class BackupQueue {
public:
    // For tests: runs on each slice of the workbook's bytes as a backup reads them, before
    // they are checked and written (as another program writing in place would change them).
    using AsRead = std::function<void(char* bytes, size_t size, uint64_t at)>;
    // When a copy reaches the disk: before it takes its slot (the teacher's saves), or with
    // every slot at finish() (a run).
    enum class Flush { EachCopy, AtFinish };
    explicit BackupQueue(Flush flush = Flush::AtFinish, AsRead as_read = {});
    ~BackupQueue();
    BackupQueue(const BackupQueue&) = delete;
    BackupQueue& operator=(const BackupQueue&) = delete;

    void push(const xlsx::Workbook& book);
    // Waits until every pushed backup is made.
    void wait();
    // The same, until `deadline` at the latest; whether they were all made.
    bool wait_until(std::chrono::steady_clock::time_point deadline);
    // Waits so, then flushes every slot of the workbooks
    // backed up since the last finish, and the backups folder.
    void finish();
    // The program's end, once its backups are made (the program's queue): the worker joined
    // by `deadline` (let go past it); a backup pushed after is made on the pushing thread.
    void end_worker(std::chrono::steady_clock::time_point deadline);

private:
    struct Item {
        file_version::Held version;  // the saved file, held open
        QString folder;              // the backups folder as it was at the save
        QString file_name;           // the workbook's file name: its slots
        file_version::Held replaced = {};  // the last version it took the place of, for the worker to let go
    };
    void work();

    const Flush flush_;
    const AsRead as_read_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    bool busy_ = false;  // the worker is making a backup
    bool stopping_ = false;
    std::set<std::pair<QString, QString>> unsynced_;  // (folder, file name) of slots written since the last finish
    OwnedThread worker_;  // started by the first push
};
// Deletes backups older than their retention from the backups folder.
void cleanup_old_backups();
// Deletes files named like backups ("*_backup*.xlsx") lying in the per-user folder itself.
void cleanup_all_old_backups();

}  // namespace workbook_backups
