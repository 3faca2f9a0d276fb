/*
 * Names and places recovery copies. folders lists where to try, in order, and save_under_free_name
 * walks candidate names in each folder, calling the caller's save until one succeeds. It moves to
 * the next name only when the save reports that the name exists, and to the next folder on any
 * other failure. open_regular_file lets a reader take only a regular file.
 */
#include "workbook/recovery_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/xlsx/workbook.h"

namespace recovery_files {

namespace {

// The stem of the copies of a table that belongs to no workbook (after "New File").
const QString kNewFileStem = QStringLiteral("새파일");

// The n-th candidate name of a recovery copy in `folder`: "<stem><kind><date>_<time>[_n].xlsx".
QString candidate(const QString& workbook_path, const QString& kind, const QString& folder, const QString& stamp, int n) {
    // n = 1 adds no suffix; n = 3 with stamp S gives kind + S + "_3.xlsx".
    const QString tail = kind + stamp + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + QStringLiteral(".xlsx");
    const QString own = workbook_path.isEmpty() ? kNewFileStem : QFileInfo(workbook_path).completeBaseName();
    // The tail is measured in encoded bytes, so only the stem is shortened and the date, number
    // and extension always survive.
    const QString stem = atomic_file::shortened_name(own, atomic_file::kMaxNameBytes - QFile::encodeName(tail).size());
    return QDir(folder).filePath(stem + tail);
}

}  // namespace

QStringList folders(const QString& workbook_path, bool then_home) {
    QStringList out;
    if (!workbook_path.isEmpty()) out << QFileInfo(workbook_path).absolutePath();
    // The backups folder is always tried; removeDuplicates drops it when the workbook already
    // lives there.
    out << QFileInfo(state::backup_data_dir()).absoluteFilePath();
    if (then_home) out << QFileInfo(QDir::homePath()).absoluteFilePath();
    out.removeDuplicates();
    return out;
}

QString save_under_free_name(const QString& workbook_path, const QString& kind, const QStringList& folders,
                             const std::function<void(const QString&)>& save, QString* why) {
    // Taken once per call, so every candidate in every folder shares one stamp and differs only by
    // n.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    for (const QString& folder : folders) {
        for (int n = 1; n < 1000; ++n) {
            const QString target = candidate(workbook_path, kind, folder, stamp, n);
            try {
                save(target);
                return target;
            } catch (const xlsx::Error& e) {
                // The name is taken by another file: the save refused to replace it.
                if (e.kind() == xlsx::ErrorKind::Exists) continue;  // another writer's: the next name
                *why = e.message();
                // Any other failure gives up on this folder; why is overwritten by each folder's
                // failure, so it holds the last one.
                break;
            } catch (const std::exception& e) {
                *why = QString::fromUtf8(e.what());
                break;
            }
        }
    }
    // An empty path means no folder took the copy; if only taken names were met, why is left as it
    // was.
    return {};
}

int open_regular_file(const QString& path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then turns away
    // anything that is not a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An empty text stays empty; one already ending in a full stop is not given a second.
QString as_sentence(const QString& why) { return why.isEmpty() || why.endsWith(u'.') ? why : why + u'.'; }

}  // namespace recovery_files
