#include "workbook/recovery_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/log.h"
#include "workbook/project_workbook.h"
#include "workbook/recovery_files.h"
#include "workbook/workbook_backups.h"

namespace {

void warn(const QString& m) { state::app_logger().warning(m); }
void error(const QString& m) { state::app_logger().error(m); }

// What a recovery copy of a run holds, in its name.
const QString kRunResults = QStringLiteral("_출제결과_복구본_");

// A backup slot read into memory (it belongs to no path: save_as gives it one) when it
// carries one of the `known` versions (file_version's rule), else none. Throws when it does
// not open as a workbook.
std::unique_ptr<xlsx::Workbook> read_slot_of(const QString& slot, const std::vector<file_version::Version>& known) {
    const int fd = recovery_files::open_regular_file(slot);
    if (fd < 0) return nullptr;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    const auto carried = [fd](const file_version::Version& v) { return file_version::carries(fd, v); };
    if (std::none_of(known.begin(), known.end(), carried)) return nullptr;
    return xlsx::Workbook::open_bytes(f.readAll().toStdString(), xlsx::OpenOptions{.verify_sheets = true});
}

// Every cell of `from` written into `to`, which is emptied first.
void copy_cells(const xlsx::Sheet& from, xlsx::Sheet& to) {
    to.remove_all_rows();
    for (const int r : from.used_rows())
        for (const xlsx::StoredCell& c : from.stored_cells(r)) to.set_stored(r, c.column, c.value);
}

}  // namespace

bool RecoveryCopy::take(const xlsx::SaveOptions& options, QString* why) {
    QString refused;
    if (!path_.isEmpty() && into_this_copy(options, &refused)) return true;
    if (into_new_copy(options, refused, why)) return true;
    *why = recovery_files::as_sentence(*why);
    return false;
}

// The copy written before: saved into when the run holds it; else read again (everything
// put back) when it still reads as a workbook.
bool RecoveryCopy::into_this_copy(const xlsx::SaveOptions& options, QString* why) {
    auto said_read_again = [this] {
        warn(QStringLiteral("⚠️ 다른 프로그램이 복구 파일을 바꾸어 복구 파일을 다시 읽었습니다. 바뀐 내용은 그대로 두고 "
                            "출제 결과를 이어서 저장합니다. (복구 파일 경로: %1)")
                 .arg(path_));
    };
    if (held_.path() != path_) {
        std::unique_ptr<xlsx::Workbook> fresh;
        try {
            fresh = xlsx::Workbook::open(path_);
        } catch (const std::exception& e) {
            *why = QString::fromUtf8(e.what());
            return false;
        }
        const file_version::Held held = fresh->held_version();
        const bool theirs = !written_ || !held || !file_version::same(*written_, held.version());
        wrote_.put_back(std::move(fresh), held_);
        if (theirs) said_read_again();
    }
    const SaveAttempt a =
        save_checked(held_, wrote_, options, [this] { return xlsx::Workbook::open(path_); }, said_read_again);
    if (!a.written) {
        *why = a.why;
        return false;
    }
    written_ = a.written->to;
    said_in_file();
    return true;
}

// A copy under a name nothing has, beside the workbook, else in the backups folder;
// `refused`: why the copy written before did not take the results.
bool RecoveryCopy::into_new_copy(const xlsx::SaveOptions& options, const QString& refused, QString* why) {
    xlsx::SaveOptions exclusive = options;
    exclusive.exclusive = true;
    std::optional<file_version::Written> w;
    const QString target = recovery_files::save_under_free_name(
        workbook_path_, kRunResults, recovery_files::folders(workbook_path_, false),
        [&](const QString& name) {
            try {
                w = held_.save_as(name, exclusive);
            } catch (const xlsx::Error& e) {
                // the file held was cut short or written into: its parts cannot be copied
                if (e.kind() != xlsx::ErrorKind::ChangedOnDisk) throw;
                wrote_.put_back(rebuilt(), held_);
                w = held_.save_as(name, exclusive);
            }
        },
        why);
    if (target.isEmpty()) return false;
    const QString before = path_;
    path_ = target;
    written_ = w->to;
    if (before.isEmpty())
        error(QStringLiteral("⚠️ 엑셀 파일에 저장하지 못해 지금까지의 출제 결과를 모두 복구 파일에 저장했습니다. "
                             "출제는 계속하며, 엑셀 파일에 다시 저장할 수 있을 때까지 결과는 복구 파일에 "
                             "저장합니다. (복구 파일 경로: %1)")
                  .arg(path_));
    else
        warn(QStringLiteral("⚠️ 복구 파일에 저장하지 못했습니다: %1 지금까지의 출제 결과를 모두 새 복구 파일에 "
                            "저장했습니다. (새 복구 파일 경로: %2)")
                 .arg(recovery_files::as_sentence(refused), path_));
    said_in_file();
    return true;
}

std::unique_ptr<xlsx::Workbook> RecoveryCopy::rebuilt() {
    // the newest backup slot that holds a version of this workbook the run read or wrote
    // (slots are named by file name alone) and opens whole, else an empty workbook
    std::unique_ptr<xlsx::Workbook> base;
    Rebuilt said;
    const QDir backups(state::backup_data_dir());
    const QString file_name = QFileInfo(workbook_path_).fileName();
    for (int k = state::MAX_BACKUPS; k >= 1 && !base; --k) {
        const QString slot = backups.filePath(workbook_backups::slot_file_name(file_name, k));
        try {
            base = read_slot_of(slot, known_);
            if (base) said.slot = slot;
        } catch (const std::exception&) {
            // a damaged copy: an older one
        }
    }
    if (!base) base = xlsx::Workbook::create(project_workbook::kQueueSheet);

    // the sheets as the run holds them: whole where it holds them in memory (대기열 among
    // them, with the passages still to make), else as the backup has them, else lost
    const xlsx::Workbook& held = held_;
    const QStringList names = held.sheet_names();
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (held.sheet_in_memory(name)) {
            xlsx::Sheet& to = base->has_sheet(name) ? base->sheet(name) : base->append_sheet(name);
            try {
                copy_cells(held.sheet(name), to);
                // the run's rows as their writers wrote them (wrapped or not)
                for (const WrittenRow& w : wrote_.rows())
                    if (w.sheet == name) write_run_row(to, w.row, w.cells);
            } catch (const std::exception&) {
                said.lost << name;  // a text it still had to read from the damaged file
            }
        } else if (!said.slot.isEmpty() && base->has_sheet(name)) {
            said.from_backup << name;
        } else {
            said.lost << name;  // an empty sheet of its name (the new workbook's 대기열, or made here)
            if (!base->has_sheet(name)) base->append_sheet(name);
        }
        base->move_sheet(name, i);
    }
    for (const QString& name : base->sheet_names())
        if (!names.contains(name) && base->sheet_count() > 1) base->remove_sheet(name);
    rebuilt_ = said;
    return base;
}

// What a base built from a backup took from it or lost, said once a copy holds it.
void RecoveryCopy::said_in_file() {
    if (!rebuilt_) return;
    if (!rebuilt_->from_backup.isEmpty())
        warn(QStringLiteral("⚠️ 엑셀 파일이 손상되어 다음 시트는 백업 파일에 있던 내용으로 복구 파일에 담았습니다: %1 "
                            "(백업 파일: %2)")
                 .arg(rebuilt_->from_backup.join(QStringLiteral(", ")), rebuilt_->slot));
    if (!rebuilt_->lost.isEmpty())
        error(QStringLiteral("⚠️ 엑셀 파일이 손상되어 다음 시트의 내용은 복구 파일에 담지 못했습니다: %1")
                  .arg(rebuilt_->lost.join(QStringLiteral(", "))));
    rebuilt_.reset();
}
