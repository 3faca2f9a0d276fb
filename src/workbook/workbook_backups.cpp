#include "workbook/workbook_backups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "platform/atomic_file.h"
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

// Copies in progress are hidden files of ours in the backups folder: ".~<slot>.<pid>.tmp".
const QString kTempPrefix = QStringLiteral(".~");
const QString kTempSuffix = QStringLiteral(".tmp");

QString temp_name_for(const QString& slot_path) {
    const QFileInfo slot(slot_path);
    return slot.dir().filePath(kTempPrefix + slot.fileName() + u'.' + QString::number(::getpid()) + kTempSuffix);
}

// Removes copies a killed or failed backup left behind. Called under the backup lock, so
// none of this process is in progress; another program's copy is kept while it lives.
void remove_stale_temps(const QDir& dir) {
    const QStringList temps = dir.entryList({kTempPrefix + QStringLiteral("*_backup*") + kTempSuffix},
                                            QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    for (const QString& name : temps) {
        const QString body = name.chopped(kTempSuffix.size());
        bool ok = false;
        const qint64 pid = body.mid(body.lastIndexOf(u'.') + 1).toLongLong(&ok);
        if (ok && pid != ::getpid() && pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;
        QFile::remove(dir.filePath(name));
    }
    // the copies in progress of earlier versions ("<slot>.part")
    for (const QString& name : dir.entryList({QStringLiteral("*_backup*.part")}, QDir::Files | QDir::CaseSensitive))
        QFile::remove(dir.filePath(name));
}

// A copy that keeps the source's modification time; made under a temporary name and
// flushed to disk before it is renamed into its slot, so a slot only ever holds a whole copy.
bool copy_keeping_time(const QString& from, const QString& to, QString* error) {
    const QString temp = temp_name_for(to);
    if (!atomic_file::copy_file(from, temp, error)) {
        QFile::remove(temp);
        return false;
    }
    QFile out(temp);
    if (out.open(QIODevice::ReadWrite)) {
        out.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
        ::fsync(out.handle());
        out.close();
    }
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("cannot rename %1 to %2: %3").arg(temp, to, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(temp);
        return false;
    }
    return true;
}

}  // namespace

QString slot_file_name(const QString& workbook_file_name, int slot) {
    auto [stem, ext] = split_ext(workbook_file_name);
    return stem + QStringLiteral("_backup") + (slot <= 1 ? QString() : QString::number(slot)) + ext;
}

bool create_backup(const QString& workbook_path) {
    std::lock_guard lock(g_backup_mutex);
    QFileInfo source(workbook_path);
    if (workbook_path.isEmpty() || !source.isFile()) {
        root().error(QStringLiteral("Excel file does not exist: %1. Backup not created.").arg(workbook_path));
        return false;
    }
    bool made = false;
    try {
        QDir dir(state::backup_data_dir());
        if (!dir.exists() && !QDir().mkpath(dir.path())) throw std::runtime_error("cannot create the backups folder");
        remove_stale_temps(dir);
        const QString name = source.fileName();
        auto slot = [&](int k) { return dir.filePath(slot_file_name(name, k)); };
        QString target;
        for (int k = 1; k <= state::MAX_BACKUPS && target.isEmpty(); ++k)
            if (!QFileInfo::exists(slot(k))) target = slot(k);
        if (target.isEmpty()) {
            // all slots full: the oldest slot's copy goes, the others move down by one
            if (!QFile::remove(slot(1))) throw std::runtime_error("cannot remove the first slot");
            for (int k = 2; k <= state::MAX_BACKUPS; ++k)
                if (!QFile::rename(slot(k), slot(k - 1)))
                    throw std::runtime_error(QStringLiteral("cannot move %1").arg(slot(k)).toStdString());
            target = slot(state::MAX_BACKUPS);
        }
        QString error;
        if (!copy_keeping_time(workbook_path, target, &error)) throw std::runtime_error(error.toStdString());
        made = true;
    } catch (const std::exception& e) {
        root().error(QStringLiteral("Error during backup process: ") + QString::fromUtf8(e.what()));
    }
    cleanup_old_backups();
    return made;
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

}  // namespace workbook_backups
