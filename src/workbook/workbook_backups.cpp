#include "workbook/workbook_backups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_stamps.h"
#include "platform/log.h"
#include "core/app_state.h"

namespace workbook_backups {

namespace {

std::recursive_mutex g_backup_mutex;  // rotation and retention, from the UI thread and the run's worker

logging::Logger& root() { return logging::get(QString()); }

const QStringList& backup_pattern() {
    static const QStringList p{QStringLiteral("*_backup*.xlsx")};
    return p;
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
// program's marker and the process: ".~<slot>.tolvex.<pid>.tmp"; the run's snapshots
// waiting for their turn are ".~<slot 1>.tolvex.snap<n>.<pid>.tmp".
const QString kTempPrefix = QStringLiteral(".~");
const QString kMarker = QStringLiteral(".tolvex.");
const QString kTempSuffix = QStringLiteral(".tmp");
const QString kSnapshotMark = QStringLiteral("snap");

QString temp_name_for(const QString& slot_path) {
    const QFileInfo slot(slot_path);
    return slot.dir().filePath(kTempPrefix + slot.fileName() + kMarker + QString::number(::getpid()) + kTempSuffix);
}

bool process_lives(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// Removes copies a killed or failed backup left behind: ours (the marker), and those of
// earlier versions (".~<slot>.<pid>.tmp", "<slot>.part"), which only they made in this
// folder of ours. Only regular files of this user go. Called under the backup lock, so no
// copy of this process is in progress (its queued snapshots are kept); a copy of another
// process is kept while that process lives, an earlier version's ".part" when it was written
// after this process started.
void remove_stale_temps(const QDir& dir) {
    const QStringList temps = dir.entryList({kTempPrefix + QStringLiteral("*_backup*") + kTempSuffix},
                                            QDir::Files | QDir::Hidden | QDir::CaseSensitive | QDir::System);
    for (const QString& name : temps) {
        const QString body = name.chopped(kTempSuffix.size());
        const qsizetype dot = body.lastIndexOf(u'.');
        bool ok = false;
        const qint64 pid = body.mid(dot + 1).toLongLong(&ok);
        if (!ok || !atomic_file::is_own_regular_file(dir.filePath(name))) continue;
        const QString before = body.left(dot);  // "<slot>.tolvex", "<slot>.tolvex.snap<n>" or "<slot>"
        if (pid == ::getpid() && before.contains(kMarker + kSnapshotMark)) continue;
        if (pid != ::getpid() && process_lives(pid)) continue;
        QFile::remove(dir.filePath(name));
    }
    for (const QString& name : dir.entryList({QStringLiteral("*_backup*.part")}, QDir::Files | QDir::CaseSensitive)) {
        const QString path = dir.filePath(name);
        if (atomic_file::is_own_regular_file(path) &&
            QFileInfo(path).lastModified().toSecsSinceEpoch() < atomic_file::process_start())
            QFile::remove(path);
    }
}

bool rename_file(const QString& from, const QString& to, QString* error) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    *error = QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// A copy that keeps the source's modification time; made under a temporary name (whatever
// lay at that name, a planted link included, is replaced, never written through) and
// renamed into its slot, so a slot only ever holds a whole copy. durable: flushed to disk
// before the rename.
bool copy_keeping_time(const QString& from, const QString& to, bool durable, QString* error) {
    const QString temp = temp_name_for(to);
    if (!atomic_file::copy_file(from, temp, error, {.keep_modification_time = true, .flush = durable})) {
        QFile::remove(temp);
        return false;
    }
    if (!rename_file(temp, to, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

void sync_path(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Puts `source` into the next slot of the workbook named `file_name`, then applies the
// retention rule. owned: `source` is a whole copy of ours in the backups folder, renamed
// into the slot instead of copied. durable: the copy is flushed to disk.
bool backup_into_slots(const QString& source, const QString& file_name, bool durable, bool owned) {
    std::lock_guard lock(g_backup_mutex);
    bool made = false;
    try {
        QDir dir(state::backup_data_dir());
        if (!dir.exists() && !QDir().mkpath(dir.path())) throw std::runtime_error("cannot create the backups folder");
        remove_stale_temps(dir);
        auto slot = [&](int k) { return dir.filePath(slot_file_name(file_name, k)); };
        // the slots hold the copies oldest first; a rotation killed half-way (or the
        // retention rule) may have left gaps between them
        std::vector<int> taken;
        for (int k = 1; k <= state::MAX_BACKUPS; ++k)
            if (QFileInfo::exists(slot(k))) taken.push_back(k);
        if (static_cast<int>(taken.size()) >= state::MAX_BACKUPS) {
            // every slot full: the oldest copy goes, and only it
            if (!QFile::remove(slot(taken.front()))) throw std::runtime_error("cannot remove the first slot");
            taken.erase(taken.begin());
        }
        // the copies close up, oldest first, each into the lowest free slot: at every step
        // (and after a kill at any step) the slots stay in the order of age
        int next = 1;
        for (const int k : taken) {
            if (k != next && !QFile::rename(slot(k), slot(next)))
                throw std::runtime_error(QStringLiteral("cannot move %1").arg(slot(k)).toStdString());
            ++next;
        }
        const QString target = slot(next);
        QString error;
        if (owned ? !rename_file(source, target, &error) : !copy_keeping_time(source, target, durable, &error))
            throw std::runtime_error(error.toStdString());
        made = true;
    } catch (const std::exception& e) {
        root().error(QStringLiteral("Error during backup process: ") + QString::fromUtf8(e.what()));
    }
    cleanup_old_backups();
    return made;
}

}  // namespace

QString slot_file_name(const QString& workbook_file_name, int slot) {
    auto [stem, ext] = split_ext(workbook_file_name);
    return stem + QStringLiteral("_backup") + (slot <= 1 ? QString() : QString::number(slot)) + ext;
}

bool create_backup(const QString& workbook_path) {
    QFileInfo source(workbook_path);
    if (workbook_path.isEmpty() || !source.isFile()) {
        root().error(QStringLiteral("Excel file does not exist: %1. Backup not created.").arg(workbook_path));
        return false;
    }
    return backup_into_slots(workbook_path, source.fileName(), true, false);
}

void cleanup_old_backups() {
    std::lock_guard lock(g_backup_mutex);
    QDir dir(state::backup_data_dir());
    if (!dir.exists()) return;
    const QFileInfoList files = dir.entryInfoList(backup_pattern(), QDir::Files | QDir::CaseSensitive);
    if (files.isEmpty()) return;
    const QFileInfo* newest = &files.front();
    for (const QFileInfo& f : files)
        if (f.lastModified() > newest->lastModified()) newest = &f;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo& f : files) {
        const int days = (&f == newest) ? state::LAST_BACKUP_RETENTION_DAYS : state::BACKUP_RETENTION_DAYS;
        const QDateTime modified = f.lastModified();
        if (modified >= now.addDays(-days)) continue;
        if (QFile::remove(f.absoluteFilePath()))
            root().info(QStringLiteral("Deleted old backup: %1 (modified %2, retention %3 days)")
                            .arg(f.fileName(), modified.toString(Qt::ISODate))
                            .arg(days));
        else
            root().error(QStringLiteral("Failed to delete old backup: %1").arg(f.absoluteFilePath()));
    }
}

void cleanup_all_old_backups() {
    std::lock_guard lock(g_backup_mutex);
    QDir dir(state::app_data_dir());
    if (!dir.exists()) return;
    for (const QFileInfo& f : dir.entryInfoList(backup_pattern(), QDir::Files | QDir::CaseSensitive)) {
        if (QFile::remove(f.absoluteFilePath()))
            root().info(QStringLiteral("Deleted leftover backup: %1").arg(f.fileName()));
        else
            root().error(QStringLiteral("Failed to delete leftover backup: %1").arg(f.absoluteFilePath()));
    }
}

// ---- the run's backups --------------------------------------------------------------------

BackupQueue::BackupQueue(size_t max_pending) : max_pending_(max_pending ? max_pending : 1) {}

BackupQueue::~BackupQueue() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return items_.empty() && !busy_; });
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void BackupQueue::push(const QString& workbook_path) {
    const QFileInfo source(workbook_path);
    if (workbook_path.isEmpty() || !source.isFile()) {
        root().error(QStringLiteral("Excel file does not exist: %1. Backup not created.").arg(workbook_path));
        return;
    }
    const QDir dir(state::backup_data_dir());
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        root().error(QStringLiteral("Error during backup process: cannot create the backups folder"));
        return;
    }
    Item item;
    item.file_name = source.fileName();
    {
        std::lock_guard lock(mutex_);
        item.snapshot = dir.filePath(kTempPrefix + slot_file_name(item.file_name, 1) + kMarker + kSnapshotMark +
                                     QString::number(++next_snapshot_) + u'.' + QString::number(::getpid()) +
                                     kTempSuffix);
    }
    // a link moves the workbook's inode change time: file_stamps keeps it the same version
    auto link = [&] { return file_stamps::link_same_version(workbook_path, item.snapshot); };
    // something at the name (a left-over, a planted link) is replaced, never written through
    item.linked = link() || (errno == EEXIST && ::unlink(QFile::encodeName(item.snapshot).constData()) == 0 && link());
    if (!item.linked) {
        // another file system (or one without links): a copy of ours, made now
        QString error;
        if (!atomic_file::copy_file(workbook_path, item.snapshot, &error, {.keep_modification_time = true})) {
            QFile::remove(item.snapshot);
            root().error(QStringLiteral("Error during backup process: ") + error);
            return;
        }
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return items_.size() < max_pending_; });
    items_.push_back(std::move(item));
    if (!worker_.joinable()) {
        try {
            worker_ = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            // no thread to be had: the backup is made here
            Item now = std::move(items_.back());
            items_.pop_back();
            lock.unlock();
            backup_into_slots(now.snapshot, now.file_name, false, !now.linked);
            if (now.linked) file_stamps::unlink_same_version(now.snapshot);
            std::lock_guard again(mutex_);
            unsynced_.insert(now.file_name);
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
        unsynced_.insert(item.file_name);
        lock.unlock();
        changed_.notify_all();  // room for the next push
        backup_into_slots(item.snapshot, item.file_name, false, !item.linked);
        // the link (the workbook's other name), or a copy whose move failed
        if (item.linked)
            file_stamps::unlink_same_version(item.snapshot);
        else
            QFile::remove(item.snapshot);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void BackupQueue::finish(bool durable) {
    std::set<QString> names;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return items_.empty() && !busy_; });
        if (!durable) return;
        names.swap(unsynced_);
    }
    if (names.empty()) return;
    std::lock_guard lock(g_backup_mutex);
    const QDir dir(state::backup_data_dir());
    for (const QString& name : names)
        for (int k = 1; k <= state::MAX_BACKUPS; ++k) sync_path(dir.filePath(slot_file_name(name, k)));
    sync_path(dir.path());
}

}  // namespace workbook_backups
