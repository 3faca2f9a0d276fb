#include "workbook/recovery_copy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/json_store.h"
#include "platform/owned_thread.h"
#include "workbook/project_workbook.h"
#include "workbook/workbook_backups.h"

namespace {

void warn(const QString& m) { state::app_logger().warning(m); }
void error(const QString& m) { state::app_logger().error(m); }

// What a recovery copy holds, in its name.
const QString kRunResults = QStringLiteral("_출제결과_복구본_");
const QString kHeldEdit = QStringLiteral("_수정내용_복구본_");

// The stem of the copies of a table that belongs to no workbook (after "New File").
const QString kNewFileStem = QStringLiteral("새파일");

// The folders a recovery copy may go into, in order: beside the workbook, else the backups
// folder; the backups folder alone when there is no workbook to stand beside.
QStringList recovery_folders(const QString& workbook_path) {
    if (workbook_path.isEmpty()) return {state::backup_data_dir()};
    return {QFileInfo(workbook_path).absolutePath(), state::backup_data_dir()};
}
QString recovery_stamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")); }

// The n-th candidate name of a recovery copy in `folder`: "<stem><kind><date>_<time>[_n].xlsx",
// the workbook's stem ("새파일" without a workbook) shortened so that the name fits the file
// system.
QString recovery_name(const QString& workbook_path, const QString& kind, const QString& folder, const QString& stamp,
                      int n) {
    const QString tail = kind + stamp + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + QStringLiteral(".xlsx");
    const QString own = workbook_path.isEmpty() ? kNewFileStem : QFileInfo(workbook_path).completeBaseName();
    const QString stem = atomic_file::shortened_name(own, atomic_file::kMaxNameBytes - QFile::encodeName(tail).size());
    return QDir(folder).filePath(stem + tail);
}

// Saves through `save` (an xlsx::Error of kind Exists: the name is taken) under the first
// name of a recovery copy of `kind` that nothing has: beside the workbook, else in the backups
// folder. The copy's path, else empty with the last failure in `why`.
QString save_under_free_name(const QString& workbook_path, const QString& kind,
                             const std::function<void(const QString&)>& save, QString* why) {
    const QString stamp = recovery_stamp();
    for (const QString& folder : recovery_folders(workbook_path)) {
        for (int n = 1; n < 1000; ++n) {
            const QString target = recovery_name(workbook_path, kind, folder, stamp, n);
            try {
                save(target);
                return target;
            } catch (const xlsx::Error& e) {
                if (e.kind() == xlsx::ErrorKind::Exists) continue;  // another writer's: the next name
                *why = e.message();
                break;
            } catch (const std::exception& e) {
                *why = QString::fromUtf8(e.what());
                break;
            }
        }
    }
    return {};
}

// A backup slot read into memory (it belongs to no path: save_as gives it one) when it
// carries one of the `known` versions (file_version's rule), else none. Throws when it does
// not open as a workbook.
std::unique_ptr<xlsx::Workbook> read_slot_of(const QString& slot, const std::vector<file_version::Version>& known) {
    // non-blocking, so that a named pipe at the name does not hang (it carries nothing)
    const int fd = ::open(QFile::encodeName(slot).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

// A reason that another sentence follows, ended with a full stop.
QString as_sentence(const QString& why) { return why.isEmpty() || why.endsWith(u'.') ? why : why + u'.'; }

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
    *why = as_sentence(*why);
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
    const QString target = save_under_free_name(
        workbook_path_, kRunResults,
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
                 .arg(as_sentence(refused), path_));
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

// ---- an edit held only in the main table --------------------------------------------------

namespace held_edit_copy {

namespace {

// The edit kept last, so that the same one is not kept twice (the session's end and then
// the signal that ends the program). Never destroyed: read at exit.
struct Kept {
    QString workbook, sheet, copy;
    std::vector<TableRow> rows;
};
std::mutex g_kept_mutex;
Kept& kept() {
    static auto* k = new Kept;
    return *k;
}

// The workbook with `sheet` as `rows` hold it (that sheet alone when the workbook cannot be
// read; without a workbook, a new one of that sheet alone, in the backups folder), under the
// first name nothing has; the copy noted for the next start.
QString write_copy(const QString& workbook_path, const QString& sheet, const std::vector<TableRow>& rows, QString* why) {
    const bool no_workbook = workbook_path.isEmpty();
    std::unique_ptr<xlsx::Workbook> book;
    if (no_workbook) {
        // its only folder, made again when it went away while the program ran
        if (const QString missing = state::make_user_folders(); !missing.isEmpty()) {
            *why = missing;
            return {};
        }
        book = xlsx::Workbook::create(sheet);
    } else {
        try {
            book = xlsx::Workbook::open(workbook_path);
        } catch (const std::exception& e) {
            state::app_logger().warning(QStringLiteral("엑셀 파일을 읽을 수 없어 수정 내용의 복구 파일에는 '%1' 시트만 "
                                                       "담습니다: %2")
                                            .arg(sheet, QString::fromUtf8(e.what())));
            book = xlsx::Workbook::create(sheet);
        }
    }
    QString failure;
    try {
        write_rows_into_sheet(rows, book->has_sheet(sheet) ? book->sheet(sheet) : book->append_sheet(sheet));
    } catch (const std::exception& e) {
        *why = QString::fromUtf8(e.what());
        return {};
    }
    const QString target = save_under_free_name(
        workbook_path, kHeldEdit, [&](const QString& name) { book->save_as(name, {.durable = true, .exclusive = true}); },
        &failure);
    if (target.isEmpty()) {
        *why = failure.isEmpty() ? QStringLiteral("복구 파일의 이름을 정할 수 없습니다.") : failure;
        return {};
    }
    QString noted;
    JsonStore(note_file()).update(
        [&](ojson& note) {
            if (!note["copies"].is_array()) note["copies"] = ojson::array();
            note["copies"].push_back({{"copy", target.toStdString()},
                                      {"workbook", workbook_path.toStdString()},
                                      {"sheet", sheet.toStdString()}});
        },
        {}, &noted);
    if (!noted.isEmpty())
        state::app_logger().error(QStringLiteral("복구 파일을 다음 시작 때 알릴 수 없습니다: ") + noted);
    if (no_workbook)
        state::app_logger().warning(
            QStringLiteral("⚠️ 어느 엑셀 파일에도 저장하지 않은 표의 내용을 복구 파일에 저장했습니다. (복구 파일 "
                           "경로: %1)")
                .arg(target));
    else
        state::app_logger().warning(
            QStringLiteral("⚠️ 저장하지 않은 '%1' 시트의 수정 내용을 복구 파일에 저장했습니다. (복구 파일 경로: %2)")
                .arg(sheet, target));
    return target;
}

}  // namespace

QString note_file() { return state::app_file(QStringLiteral("held_edit_recovery.json")); }

QString keep(const QString& workbook_path, const QString& sheet, const std::vector<TableRow>& rows,
             std::chrono::steady_clock::time_point deadline, QString* why) {
    QString ignored;
    if (!why) why = &ignored;
    std::lock_guard lock(g_kept_mutex);
    Kept& last = kept();
    if (!last.copy.isEmpty() && last.workbook == workbook_path && last.sheet == sheet && last.rows == rows)
        return last.copy;
    // written on a thread of its own, so the end can let it go at its deadline
    struct Result {
        QString copy, why;
    };
    auto result = std::make_shared<Result>();
    const auto write = [result, workbook_path, sheet, rows](std::stop_token) {
        QString why_not;
        const QString copy = write_copy(workbook_path, sheet, rows, &why_not);
        result->copy = copy;  // read only once the thread has ended
        result->why = why_not;
    };
    bool done = true;
    try {
        OwnedThread writer(QStringLiteral("the recovery copy of an edit held in the window"), write);
        done = writer.join_until(deadline);
    } catch (const std::system_error&) {
        write({});  // no thread to be had: written here
    }
    if (!done) {
        *why = QStringLiteral("복구 파일을 쓰는 일이 프로그램이 끝날 때까지 끝나지 않았습니다.");
        return {};
    }
    if (result->copy.isEmpty()) {
        *why = result->why;
        return {};
    }
    last = {workbook_path, sheet, result->copy, rows};
    return result->copy;
}

QStringList take_notes() {
    const ojson note = JsonStore(note_file()).read();
    QStringList lines;
    if (note.is_object() && note.contains("copies") && note["copies"].is_array())
        for (const ojson& c : note["copies"]) {
            if (!c.is_object() || !c.contains("copy") || !c["copy"].is_string()) continue;
            const auto text = [&](const char* key) {
                return c.contains(key) && c[key].is_string() ? QString::fromStdString(c[key].get<std::string>()) : QString();
            };
            if (text("workbook").isEmpty())  // the table of no workbook (after "New File")
                lines << QStringLiteral("⚠️ 지난번 프로그램이 끝날 때 표에 입력한 내용이 어느 엑셀 파일에도 저장되지 않아 "
                                        "그 내용을 복구 파일에 저장했습니다. 복구 파일을 열어 확인하세요. "
                                        "(복구 파일 경로: %1)")
                             .arg(text("copy"));
            else
                lines << QStringLiteral("⚠️ 지난번 프로그램이 끝날 때 저장하지 않은 '%1' 시트의 수정 내용을 엑셀 파일 "
                                        "대신 복구 파일에 저장했습니다. 엑셀 파일(%2)은 그대로입니다. 복구 파일을 열어 "
                                        "확인하세요. (복구 파일 경로: %3)")
                             .arg(text("sheet"), text("workbook"), text("copy"));
        }
    QFile::remove(note_file());
    return lines;
}

}  // namespace held_edit_copy
