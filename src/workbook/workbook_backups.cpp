#include "workbook/workbook_backups.h"

#include "platform/program_end.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/deferred_release.h"
#include "platform/errno_text.h"
#include "platform/live_instances.h"
#include "platform/log.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"

namespace workbook_backups {

namespace {

std::recursive_mutex g_backup_mutex;  // rotation and retention, from the UI thread and the run's worker

logging::Logger& root() { return logging::get(QString()); }

// A failure of a backup, in the words the log pane shows it: what could not be done, and
// the system's reason with the file or folder it concerns in brackets, so that the line
// reads as sentences, never as a chain of colons.
struct Failed : std::runtime_error {
    explicit Failed(const QString& what) : std::runtime_error(what.toStdString()) {}
    Failed(const QString& what, const QString& why) : Failed(QStringLiteral("%1 (%2)").arg(what, why)) {}
};

std::mutex g_before_copy_mutex;
std::function<void()> g_before_copy;  // set_before_copy_for_tests

// Whether the log pane was told of a backup that could not be made since the last one made.
std::atomic<bool> g_failure_told{false};

// A backup that could not be made: a record of the root logger each time, and one line in
// the log pane until a backup is made again (the teacher sees backups stop, not every try).
void tell_failure(const QString& why) {
    root().error(QStringLiteral("Error during backup process: ") + why);
    if (g_failure_told.exchange(true)) return;
    state::app_logger().error(QStringLiteral("백업을 만들지 못했습니다. %1. 엑셀 파일은 저장되었지만 백업 사본은 남지 "
                                             "않습니다. 원인이 해결되면 다음 저장부터 다시 백업합니다.")
                                  .arg(why));
}

// What a backup copy is named like.
const QString kBackupPattern = QStringLiteral("*_backup*.xlsx");

// The names of the entries of `dir` that `filters` takes and that match the shell pattern
// (fnmatch: the folder is listed without name filters, which Qt compiles into a regular
// expression at every listing, a cost every backup would pay several times).
QStringList names_like(const QDir& dir, const QString& pattern, QDir::Filters filters) {
    const QByteArray like = QFile::encodeName(pattern);
    QStringList out;
    for (const QString& name : dir.entryList(filters | QDir::CaseSensitive))
        if (::fnmatch(like.constData(), QFile::encodeName(name).constData(), 0) == 0) out << name;
    return out;
}

// "과제.xlsx" -> ("과제", ".xlsx"); a leading dot belongs to the stem.
std::pair<QString, QString> split_ext(const QString& file_name) {
    qsizetype dot = file_name.lastIndexOf(u'.');
    qsizetype first_real = 0;
    while (first_real < file_name.size() && file_name[first_real] == u'.') ++first_real;
    if (dot <= 0 || dot < first_real) return {file_name, QString()};
    return {file_name.left(dot), file_name.mid(dot)};
}

// Copies in progress are hidden files of ours in the backups folder, named with the
// program's marker and the process: ".~<slot>.tolvex.<pid>.tmp" (earlier versions also left
// the run's waiting hard links, ".~<slot 1>.tolvex.snap<n>.<pid>.tmp").
const QString kTempPrefix = QStringLiteral(".~");
const QString kMarker = QStringLiteral(".tolvex.");
const QString kTempSuffix = QStringLiteral(".tmp");

QString temp_name_for(const QString& slot_path) {
    const QFileInfo slot(slot_path);
    return slot.dir().filePath(kTempPrefix + slot.fileName() + kMarker + QString::number(::getpid()) + kTempSuffix);
}

bool process_lives(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// Removes copies a killed or failed backup left behind: ours (the marker), and those of
// earlier versions (".~<slot>.<pid>.tmp", "<slot>.part"), which only they made in this
// folder of ours. Only regular files of this user go. Called under the backup lock, so no
// copy of this process is in progress; a copy of another process is kept while that
// process lives, an earlier version's ".part" when it was written after this process
// started.
void remove_stale_temps(const QDir& dir) {
    const QStringList temps = names_like(dir, kTempPrefix + QStringLiteral("*_backup*") + kTempSuffix,
                                           QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : temps) {
        const QString body = name.chopped(kTempSuffix.size());
        const qsizetype dot = body.lastIndexOf(u'.');
        bool ok = false;
        const qint64 pid = body.mid(dot + 1).toLongLong(&ok);
        if (!ok || !atomic_file::is_own_regular_file(dir.filePath(name))) continue;
        if (pid != ::getpid() && process_lives(pid)) continue;
        QFile::remove(dir.filePath(name));
    }
    for (const QString& name : names_like(dir, QStringLiteral("*_backup*.part"), QDir::Files)) {
        const QString path = dir.filePath(name);
        if (atomic_file::is_own_regular_file(path) &&
            QFileInfo(path).lastModified().toSecsSinceEpoch() < atomic_file::process_start())
            QFile::remove(path);
    }
}

// The retention rule over one backups folder, under the backup lock.
void apply_retention(const QDir& dir) {
    if (!dir.exists()) return;
    QFileInfoList files;
    for (const QString& name : names_like(dir, kBackupPattern, QDir::Files)) files << QFileInfo(dir, name);
    if (files.isEmpty()) return;
    // each file's time read once: a local time costs a look-up of its zone
    std::vector<QDateTime> times;
    times.reserve(static_cast<size_t>(files.size()));
    for (const QFileInfo& f : files) times.push_back(f.lastModified());
    const size_t newest = static_cast<size_t>(std::max_element(times.begin(), times.end()) - times.begin());
    const QDateTime now = QDateTime::currentDateTime();
    for (size_t i = 0; i < times.size(); ++i) {
        const QFileInfo& f = files[static_cast<qsizetype>(i)];
        const int days = i == newest ? state::LAST_BACKUP_RETENTION_DAYS : state::BACKUP_RETENTION_DAYS;
        const QDateTime& modified = times[i];
        if (modified >= now.addDays(-days)) continue;
        if (QFile::remove(f.absoluteFilePath()))
            root().info(QStringLiteral("Deleted old backup: %1 (modified %2, retention %3 days)")
                            .arg(f.fileName(), modified.toString(Qt::ISODate))
                            .arg(days));
        else
            root().error(QStringLiteral("Failed to delete old backup: %1").arg(f.absoluteFilePath()));
    }
}

// Renames `from` to `to`; throws Failed naming `what` (the step) and the system's reason.
void rename_or_fail(const QString& from, const QString& to, const QString& what) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Failed(what, QStringLiteral("%1, %2").arg(errno_text(errno), QFileInfo(to).fileName()));
}

// Whether the copy at `path`, whose bytes gave `crc` as they were copied, holds exactly
// `version`: the bytes the save that wrote it took the CRC-32 of. A version this process only
// read: the copy carries its size and directory (file_version::carries) and every entry of it
// reads whole (a write in place that the times missed and that left the directory standing
// tears an entry: its data no longer inflates to its CRC).
bool copy_holds(const QString& path, uint32_t crc, const file_version::Version& version) {
    if (version.written_crc) return crc == *version.written_crc && QFileInfo(path).size() == version.stamp.size;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool carried = file_version::carries(fd, version);
    ::close(fd);
    return carried && ooxml::Package::reads_whole(path);
}

using Flush = BackupQueue::Flush;

// Puts a copy of `version` into the next slot of the workbook named `file_name` in the
// backups folder `folder`, then applies the retention rule. The copy is made first, under a
// temporary name of ours (whatever lay at that name, a planted link included, is replaced,
// never written through), and goes into a slot, renamed there whole, only when the file held
// the version from before to after the copy and the copy holds its bytes.
bool backup_into_slots(const file_version::Held& version, const QString& folder, const QString& file_name, Flush flush,
                       const BackupQueue::AsRead& as_read = {}) {
    if (const std::function<void()> before = [] {
            std::lock_guard lock(g_before_copy_mutex);
            return g_before_copy;
        }())
        before();
    std::lock_guard lock(g_backup_mutex);
    bool made = false;
    QString temp;
    try {
        // the folders made again, as the start makes them, when they went away since
        QDir dir(folder);
        if (!dir.exists()) {
            QString why = state::make_user_folders();
            if (why.isEmpty() && !dir.exists()) why = errno_text(ENOENT) + QStringLiteral(", ") + folder;
            if (!why.isEmpty()) throw Failed(QStringLiteral("백업 폴더를 만들 수 없습니다"), why);
        }
        remove_stale_temps(dir);
        auto slot = [&](int k) { return dir.filePath(slot_file_name(file_name, k)); };
        temp = temp_name_for(slot(1));
        QString error;
        uint32_t crc = 0;
        bool whole = version.unchanged() &&
                     atomic_file::copy_from_descriptor(version.fd(), temp, &error,
                                                       {.keep_modification_time = true,
                                                        .flush = flush == Flush::EachCopy,
                                                        .crc32 = &crc,
                                                        .as_read = as_read});
        whole = whole && version.unchanged() && copy_holds(temp, crc, version.version());
        if (!whole) {
            QFile::remove(temp);
            if (!error.isEmpty()) throw Failed(QStringLiteral("복사본을 쓸 수 없습니다"), error);
            // written into since: another program's version, or a torn one. Its times moved:
            // the next save of ours is backed up as ever (the save asks about the change).
            // They did not (a write in place within the clock's tick): the bytes are not
            // those our save took the CRC-32 of, so a save copying them would carry that
            // CRC-32 on and no backup of it could be made; what the saves keep of them is
            // forgotten (the next save reads them back), and the log pane is told
            if (!version.unchanged()) {
                root().warning(QStringLiteral("Backup not created: %1 was changed by another program after it was saved.")
                                   .arg(file_name));
            } else {
                ooxml::forget_written_bytes(version.version());
                throw Failed(QStringLiteral("엑셀 파일이 저장된 뒤에 다른 프로그램이 그 내용을 바꾸어 저장한 그대로 "
                                            "복사할 수 없습니다"),
                             file_name);
            }
        } else {
            // the slots hold the copies oldest first; a rotation killed half-way (or the
            // retention rule) may have left gaps between them
            std::vector<int> taken;
            for (int k = 1; k <= state::MAX_BACKUPS; ++k)
                if (QFileInfo::exists(slot(k))) taken.push_back(k);
            if (static_cast<int>(taken.size()) >= state::MAX_BACKUPS) {
                // every slot full: the oldest copy goes, and only it
                if (::unlink(QFile::encodeName(slot(taken.front())).constData()) != 0)
                    throw Failed(QStringLiteral("가장 오래된 백업을 지울 수 없습니다"),
                                 QStringLiteral("%1, %2").arg(errno_text(errno), QFileInfo(slot(taken.front())).fileName()));
                taken.erase(taken.begin());
            }
            // the copies close up, oldest first, each into the lowest free slot: at every
            // step (and after a kill at any step) the slots stay in the order of age
            int next = 1;
            for (const int k : taken) {
                if (k != next) rename_or_fail(slot(k), slot(next), QStringLiteral("백업을 옮길 수 없습니다"));
                ++next;
            }
            rename_or_fail(temp, slot(next), QStringLiteral("백업을 제자리에 둘 수 없습니다"));
            made = true;
            g_failure_told = false;
        }
    } catch (const std::exception& e) {
        if (!temp.isEmpty()) QFile::remove(temp);
        tell_failure(QString::fromUtf8(e.what()));
    }
    apply_retention(QDir(folder));
    return made;
}

}  // namespace

QString slot_file_name(const QString& workbook_file_name, int slot) {
    auto [stem, ext] = split_ext(workbook_file_name);
    return stem + QStringLiteral("_backup") + (slot <= 1 ? QString() : QString::number(slot)) + ext;
}

bool create_backup(const xlsx::Workbook& book) {
    const file_version::Held version = book.held_version();
    if (!version) {
        root().error(QStringLiteral("Excel file does not exist: %1. Backup not created.").arg(book.path()));
        return false;
    }
    return backup_into_slots(version, state::backup_data_dir(), QFileInfo(book.path()).fileName(), Flush::EachCopy);
}

namespace {

// Set once the program's end has waited: no backup starts after it.
std::atomic<bool> g_ended{false};

// Closes the file of a version no backup will copy off this thread: closing the last
// descriptor of a file replaced since frees its cached pages, which costs about as much as
// the save that replaced it.
void let_go(file_version::Held version) { deferred_release::close_later(version.release()); }

// The program's backup worker, for the teacher's saves. Never destroyed, so no destructor
// run at the program's end meets its worker; the end of the process (every main makes one)
// waits for the backups it holds and then joins its worker (wait_at_end).
std::atomic<BackupQueue*> g_background{nullptr};
BackupQueue& background() {
    static BackupQueue* queue = [] {
        auto* made = new BackupQueue(Flush::EachCopy);
        g_background = made;
        return made;
    }();
    return *queue;
}

}  // namespace

void wait_at_end(std::chrono::steady_clock::time_point deadline) {
    static std::atomic<bool> waited{false};
    if (waited.exchange(true)) return;  // once, whichever end asks first
    bool made = true;
    LiveInstances<BackupQueue>::for_each([&](BackupQueue& q) {
        if (q.wait_until(deadline)) return;
        root().error(QStringLiteral("Backups still not made as the program ends."));
        ProgramEnd::let_go(QStringLiteral("a backup still being copied"));
        made = false;
    });
    g_ended = true;
    // the program's worker, idle now, joined (a run's queue is its run's to join)
    if (BackupQueue* q = g_background.load(); q && made) q->end_worker(deadline);
}

void create_backup_in_background(const xlsx::Workbook& book) { background().push(book); }

void wait_for_pending() { background().wait(); }

void set_before_copy_for_tests(std::function<void()> hook) {
    std::lock_guard lock(g_before_copy_mutex);
    g_before_copy = std::move(hook);
}

void cleanup_old_backups() {
    std::lock_guard lock(g_backup_mutex);
    apply_retention(QDir(state::backup_data_dir()));
}

void cleanup_all_old_backups() {
    std::lock_guard lock(g_backup_mutex);
    QDir dir(state::app_data_dir());
    if (!dir.exists()) return;
    for (const QString& name : names_like(dir, kBackupPattern, QDir::Files)) {
        const QFileInfo f(dir, name);
        if (QFile::remove(f.absoluteFilePath()))
            root().info(QStringLiteral("Deleted leftover backup: %1").arg(f.fileName()));
        else
            root().error(QStringLiteral("Failed to delete leftover backup: %1").arg(f.absoluteFilePath()));
    }
}

// ---- the queues ---------------------------------------------------------------------------

BackupQueue::BackupQueue(Flush flush, AsRead as_read) : flush_(flush), as_read_(std::move(as_read)) {
    LiveInstances<BackupQueue>::add(this);
}

BackupQueue::~BackupQueue() {
    LiveInstances<BackupQueue>::remove(this);
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return items_.empty() && !busy_; });
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackupQueue::end_worker(std::chrono::steady_clock::time_point deadline) {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join_until(deadline);
}

void BackupQueue::push(const xlsx::Workbook& book) {
    Item item{book.held_version(), state::backup_data_dir(), QFileInfo(book.path()).fileName()};
    if (!item.version) {
        root().error(QStringLiteral("Excel file does not exist: %1. Backup not created.").arg(book.path()));
        return;
    }
    if (g_ended) {
        root().warning(QStringLiteral("Backup not created: the program is ending (%1).").arg(item.file_name));
        return;
    }
    std::unique_lock lock(mutex_);
    // a backup of the same workbook still waiting gives its place to this newer version
    const auto waiting = std::find_if(items_.begin(), items_.end(), [&](const Item& i) {
        return i.file_name == item.file_name && i.folder == item.folder;
    });
    if (waiting != items_.end()) {
        // the version it replaces stays for the worker to let go; the one that version
        // replaced before is let go now, off this thread
        file_version::Held older = std::exchange(waiting->replaced, std::move(waiting->version));
        waiting->version = std::move(item.version);
        lock.unlock();
        if (older) let_go(std::move(older));
        return;
    }
    items_.push_back(std::move(item));
    if (!worker_.joinable()) {
        bool started = false;
        if (!stopping_) {
            try {
                worker_ = OwnedThread(QStringLiteral("a backup queue's worker"), [this](std::stop_token) { work(); });
                started = true;
            } catch (const std::system_error&) {
            }
        }
        if (!started) {
            // no thread to be had (or its worker ended): the backup is made here
            Item now = std::move(items_.back());
            items_.pop_back();
            if (flush_ == Flush::AtFinish) unsynced_.insert({now.folder, now.file_name});
            lock.unlock();
            backup_into_slots(now.version, now.folder, now.file_name, flush_, as_read_);
            return;
        }
    }
    changed_.notify_all();
}

void BackupQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !items_.empty(); });
        if (items_.empty()) return;  // stopping, nothing left
        Item item = std::move(items_.front());
        items_.pop_front();
        busy_ = true;
        if (flush_ == Flush::AtFinish) unsynced_.insert({item.folder, item.file_name});
        lock.unlock();
        item.replaced = {};
        // none started once the program's end has waited
        if (!g_ended) backup_into_slots(item.version, item.folder, item.file_name, flush_, as_read_);
        item = {};  // the file let go before the next one is taken
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void BackupQueue::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return items_.empty() && !busy_; });
}

bool BackupQueue::wait_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] { return items_.empty() && !busy_; });
}

void BackupQueue::finish() {
    std::set<std::pair<QString, QString>> names;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return items_.empty() && !busy_; });
        names.swap(unsynced_);
    }
    std::lock_guard lock(g_backup_mutex);
    // each slot there is, with the folder that holds them
    for (const auto& [folder, name] : names)
        for (int k = 1; k <= state::MAX_BACKUPS; ++k) ooxml::sync_to_disk(QDir(folder).filePath(slot_file_name(name, k)));
}

}  // namespace workbook_backups
