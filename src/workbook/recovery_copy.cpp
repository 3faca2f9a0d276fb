#include "workbook/recovery_copy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/errno_text.h"
#include "platform/json_bounds.h"
#include "platform/json_store.h"
#include "platform/log.h"
#include "platform/ooxml/package.h"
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
// folder (the backups folder alone when there is no workbook to stand beside); with
// `then_home`, her home folder last (what she typed is kept wherever she can reach it).
QStringList recovery_folders(const QString& workbook_path, bool then_home) {
    QStringList folders;
    if (!workbook_path.isEmpty()) folders << QFileInfo(workbook_path).absolutePath();
    folders << QFileInfo(state::backup_data_dir()).absoluteFilePath();
    if (then_home) folders << QFileInfo(QDir::homePath()).absoluteFilePath();
    folders.removeDuplicates();
    return folders;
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
// name of a recovery copy of `kind` that nothing has, in the first of `folders` that takes
// it. The copy's path, else empty with the last failure in `why`.
QString save_under_free_name(const QString& workbook_path, const QString& kind, const QStringList& folders,
                             const std::function<void(const QString&)>& save, QString* why) {
    const QString stamp = recovery_stamp();
    for (const QString& folder : folders) {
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

// A descriptor of the regular file at `path`, opened for reading without blocking (a named
// pipe or a device at the name is no file of ours: opening one for reading would wait for a
// writer); -1 when there is none.
int open_regular_file(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A backup slot read into memory (it belongs to no path: save_as gives it one) when it
// carries one of the `known` versions (file_version's rule), else none. Throws when it does
// not open as a workbook.
std::unique_ptr<xlsx::Workbook> read_slot_of(const QString& slot, const std::vector<file_version::Version>& known) {
    const int fd = open_regular_file(slot);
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
        workbook_path_, kRunResults, recovery_folders(workbook_path_, false),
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

// ---- the note of the copies, read and written by this process one change at a time --------

// Every change of the note in this process, one after another (the copy's writer thread and
// the program's end). Never destroyed: a writer let go at the end may still take it.
std::timed_mutex& note_mutex() {
    static auto* m = new std::timed_mutex;
    return *m;
}

// The largest note read (a few hundred copies take a few tens of kilobytes).
constexpr qint64 kMaxNoteBytes = 1 << 20;

// The empty file that says an edit could not be kept where not even the note could be written
// (a full disk writes no note, but a new empty file takes no room of the disk's).
QString not_kept_file() { return state::app_file(QStringLiteral("held_edit_not_kept")); }

// The note as it is on disk, read without blocking: {"copies": [...]}. One noting nothing for
// a missing note and for one that is no regular file (a named pipe at its name gives
// nothing), is larger than any note or is no JSON object.
ojson read_note() {
    ojson note = ojson::object();
    if (const int fd = open_regular_file(note_file()); fd >= 0) {
        QFile f;
        if (f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            const QByteArray bytes = f.read(kMaxNoteBytes + 1);
            if (bytes.size() <= kMaxNoteBytes)
                note = json_bounds::parse_or_discarded<ojson>(std::string_view(bytes.constData(), bytes.size()));
        } else {
            ::close(fd);
        }
    }
    if (!note.is_object()) note = ojson::object();
    if (!note.contains("copies") || !note["copies"].is_array()) note["copies"] = ojson::array();
    return note;
}

// Writes the note whole (atomic_file's write: whatever lay at its name is replaced), or
// removes it when it notes nothing. False with the reason.
bool write_note(const ojson& note, QString* why) {
    if (note["copies"].empty()) {
        if (::unlink(QFile::encodeName(note_file()).constData()) == 0 || errno == ENOENT) return true;
        *why = errno_text(errno);
        return false;
    }
    return atomic_file::write(note_file(), JsonStore::dump(note), atomic_file::Readers::OwnerOnly, why);
}

// Changes the note's entry `id` (made at the end of the list when missing) through `change`,
// or removes it when there is no `change`. Waits for the note no later than `deadline`.
// False with the reason when the note could not be written.
bool change_entry(const QString& id, const std::function<void(ojson&)>& change, QString* why,
                  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) {
    std::unique_lock lock(note_mutex(), std::defer_lock);
    if (!deadline)
        lock.lock();
    else if (!lock.try_lock_until(*deadline)) {
        *why = QStringLiteral("기록 파일을 쓰는 일이 끝나지 않았습니다.");
        return false;
    }
    ojson note = read_note();
    ojson& copies = note["copies"];
    const std::string key = id.toStdString();
    auto it = std::find_if(copies.begin(), copies.end(),
                           [&](const ojson& e) { return e.is_object() && e.value("entry", std::string()) == key; });
    if (!change) {
        if (it == copies.end()) return true;
        copies.erase(it);
    } else {
        if (it == copies.end()) {
            copies.push_back({{"entry", key}});
            it = copies.end() - 1;
        }
        change(*it);
    }
    return write_note(note, why);
}

// ---- what the copies held are -----------------------------------------------------------------

// One edit to keep: the workbook it belongs to (empty: the table of no workbook), its sheet,
// its rows, and its entry in the note.
struct Job {
    QString workbook, sheet, entry;
    std::vector<TableRow> rows;
};

// What the writer made of it: the copy and the version it wrote, else why not.
struct Written {
    QString copy, why;
    std::optional<file_version::Version> version;
};

// The job's entry in the note as it now stands: "writing" `copy` (noted before a byte of it is
// written: should the process end under the write, the next start removes what it left and
// tells her the edit was not kept), "kept" in `copy`, or "lost" for `why`.
bool note_job(const Job& job, const char* state, const QString& copy, const QString& why, QString* failure) {
    return change_entry(
        job.entry,
        [&](ojson& e) {
            e["state"] = state;
            e["copy"] = copy.toStdString();
            e["workbook"] = job.workbook.toStdString();
            e["sheet"] = job.sheet.toStdString();
            if (!why.isEmpty()) e["why"] = why.toStdString();
        },
        failure);
}

std::atomic<const ooxml::SaveSeams*> g_save_seams{nullptr};

// The workbook with `sheet` as `rows` hold it (that sheet alone when the workbook cannot be
// read; without a workbook, a new one of that sheet alone), under the first name nothing has
// beside the workbook, else in the backups folder, else in her home folder; noted for the next
// start as it goes (writing, then kept or lost).
Written write_copy(const Job& job) {
    Written out;
    const bool no_workbook = job.workbook.isEmpty();
    std::unique_ptr<xlsx::Workbook> book;
    if (no_workbook) {
        // the backups folder, made again when it went away while the program ran (where it
        // cannot be, the copy goes into the next folder)
        if (const QString missing = state::make_user_folders(); !missing.isEmpty())
            state::app_logger().warning(QStringLiteral("백업 폴더를 만들 수 없어 복구 파일을 다른 곳에 저장합니다: ") + missing);
        book = xlsx::Workbook::create(job.sheet);
    } else {
        try {
            book = xlsx::Workbook::open(job.workbook);
        } catch (const std::exception& e) {
            state::app_logger().warning(QStringLiteral("엑셀 파일을 읽을 수 없어 수정 내용의 복구 파일에는 '%1' 시트만 "
                                                       "담습니다: %2")
                                            .arg(job.sheet, QString::fromUtf8(e.what())));
            book = xlsx::Workbook::create(job.sheet);
        }
    }
    QString failure;
    try {
        write_rows_into_sheet(job.rows, book->has_sheet(job.sheet) ? book->sheet(job.sheet) : book->append_sheet(job.sheet));
        out.copy = save_under_free_name(
            job.workbook, kHeldEdit, recovery_folders(job.workbook, true),
            [&](const QString& name) {
                QString unnoted;
                note_job(job, "writing", name, {}, &unnoted);
                out.version = book->save_as(name, {.durable = true, .exclusive = true, .seams = g_save_seams.load()}).to;
            },
            &failure);
        if (out.copy.isEmpty() && failure.isEmpty()) failure = QStringLiteral("복구 파일의 이름을 정할 수 없습니다.");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (out.copy.isEmpty()) {
        out.why = as_sentence(failure);
        QString unnoted;
        if (!note_job(job, "lost", {}, out.why, &unnoted)) {
            // the next start says so all the same, without the details
            const int fd = ::open(QFile::encodeName(not_kept_file()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) ::close(fd);
            state::app_logger().error(QStringLiteral("복구 파일을 만들지 못한 일을 다음 시작 때 알릴 기록도 쓸 수 "
                                                     "없습니다: ") +
                                      unnoted);
        }
        return out;
    }
    QString unnoted;
    if (!note_job(job, "kept", out.copy, {}, &unnoted))
        state::app_logger().error(QStringLiteral("복구 파일을 다음 시작 때 알릴 수 없습니다: ") + unnoted);
    if (no_workbook)
        state::app_logger().warning(
            QStringLiteral("⚠️ 어느 엑셀 파일에도 저장하지 않은 표의 내용을 복구 파일에 저장했습니다. (복구 파일 "
                           "경로: %1)")
                .arg(out.copy));
    else
        state::app_logger().warning(
            QStringLiteral("⚠️ 저장하지 않은 '%1' 시트의 수정 내용을 복구 파일에 저장했습니다. (복구 파일 경로: %2)")
                .arg(job.sheet, out.copy));
    return out;
}

// ---- what this process kept --------------------------------------------------------------------

// A copy made at the session manager's request, still to be settled by the program's end.
struct Provisional {
    QString entry, copy;
    std::optional<file_version::Version> version;  // as written here
};

// The edit kept last (so that the same one is not kept twice: the session's end and then the
// signal that ends the program), the copies the session manager's request made, and what the
// program's end made of them. Never destroyed: read at exit.
struct Kept {
    QString workbook, sheet, copy, entry;
    std::vector<TableRow> rows;
    std::vector<Provisional> provisional;
    QString end_kept;          // the entry of a copy the end kept the same rows in
    bool end_failed = false;   // the end could not keep what it held
};
std::mutex g_kept_mutex;
Kept& kept() {
    static auto* k = new Kept;
    return *k;
}
std::atomic<bool> g_session_request{false};

QString new_entry() {
    static std::atomic<int> n{0};
    return QStringLiteral("%1-%2-%3").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch()).arg(++n);
}

// ---- what the next start tells ----------------------------------------------------------------

// A name or a reason as plain text on one line: every control character (a line break, an
// escape sequence, a mark that turns the text's direction) shown as its code, "\u001B".
QString plain(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool turns = (u >= 0x200E && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (c.category() == QChar::Other_Control || turns || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u") + QString::number(u, 16).toUpper().rightJustified(4, u'0');
        else
            out += c;
    }
    return out;
}

// One thing told: its sentence, and the copy it names (none for an edit not kept).
struct Telling {
    QString sentence, copy;
};

Telling telling_of(const QString& state, const QString& copy, const QString& workbook, const QString& sheet,
                   const QString& why) {
    const bool no_workbook = workbook.isEmpty();
    if (state == QStringLiteral("kept")) {
        if (no_workbook)
            return {QStringLiteral("지난번 프로그램이 끝날 때 표에 입력한 내용이 어느 엑셀 파일에도 저장되지 않아 그 내용을 "
                                   "복구 파일에 저장했습니다. 복구 파일을 열어 확인하세요."),
                    copy};
        return {QStringLiteral("지난번 프로그램이 끝날 때 저장하지 않은 '%1' 시트의 수정 내용을 엑셀 파일 대신 복구 "
                               "파일에 저장했습니다. 엑셀 파일(%2)은 그대로입니다. 복구 파일을 열어 확인하세요.")
                    .arg(sheet, workbook),
                copy};
    }
    const QString reason = why.isEmpty() ? QString() : QStringLiteral(" (이유: %1)").arg(why);
    if (no_workbook)
        return {QStringLiteral("지난번 프로그램이 끝날 때 표에 입력한 내용이 어느 엑셀 파일에도 저장되지 않았고, 복구 "
                               "파일도 만들지 못해 그 내용은 남아 있지 않습니다.") +
                    reason,
                {}};
    return {QStringLiteral("지난번 프로그램이 끝날 때 저장하지 않은 '%1' 시트의 수정 내용을 복구 파일에 담지 못해 그 "
                           "내용은 남아 있지 않습니다. 엑셀 파일(%2)은 그대로입니다.")
                    .arg(sheet, workbook) +
                reason,
            {}};
}

}  // namespace

QString note_file() { return state::app_file(QStringLiteral("held_edit_recovery.json")); }

void set_save_seams_for_tests(const ooxml::SaveSeams* seams) { g_save_seams = seams; }

QString keep(const QString& workbook_path, const QString& sheet, const std::vector<TableRow>& rows,
             std::chrono::steady_clock::time_point deadline, QString* why) {
    QString ignored;
    if (!why) why = &ignored;
    const bool asked = g_session_request;
    std::lock_guard lock(g_kept_mutex);
    Kept& last = kept();
    if (!last.copy.isEmpty() && last.workbook == workbook_path && last.sheet == sheet && last.rows == rows &&
        atomic_file::is_own_regular_file(last.copy)) {
        if (!asked) last.end_kept = last.entry;  // the end keeps what the request kept
        return last.copy;
    }
    // written on a thread of its own, so the end can let it go at its deadline
    const Job job{workbook_path, sheet, new_entry(), rows};
    auto result = std::make_shared<Written>();
    const auto write = [result, job](std::stop_token) {
        *result = write_copy(job);  // read only once the thread has ended
    };
    bool done = true;
    try {
        OwnedThread writer(QStringLiteral("the recovery copy of an edit held in the window"), write);
        done = writer.join_until(deadline);
    } catch (const std::system_error&) {
        write({});  // no thread to be had: written here
    }
    if (!done || result->copy.isEmpty()) {
        // a copy the session manager's request made is then the newest there is: it stays told
        if (!asked) last.end_failed = true;
        *why = done ? result->why : QStringLiteral("복구 파일을 쓰는 일이 프로그램이 끝날 때까지 끝나지 않았습니다.");
        return {};
    }
    last.workbook = workbook_path;
    last.sheet = sheet;
    last.copy = result->copy;
    last.entry = job.entry;
    last.rows = rows;
    if (asked) last.provisional.push_back({job.entry, result->copy, result->version});
    return result->copy;
}

void at_session_request(const std::function<void()>& request) {
    struct Asking {
        Asking() { g_session_request = true; }
        ~Asking() { g_session_request = false; }
    } asking;
    request();
}

void settle_at_end(std::chrono::steady_clock::time_point deadline) {
    std::lock_guard lock(g_kept_mutex);
    Kept& k = kept();
    const std::vector<Provisional> made = std::exchange(k.provisional, {});
    const QString end_kept = std::exchange(k.end_kept, {});
    if (std::exchange(k.end_failed, false)) return;  // what the request kept is the newest there is
    for (const Provisional& p : made) {
        if (p.entry == end_kept) continue;  // the end found the same rows unsaved
        // the edit was saved, or she was asked about it, or the end kept a newer one: the
        // copy no longer tells what is true
        QString why;
        if (!change_entry(p.entry, {}, &why, deadline)) {
            state::app_logger().error(QStringLiteral("지난 복구 파일의 기록을 지우지 못했습니다: ") + why);
            continue;
        }
        if (k.entry == p.entry) k.copy.clear();
        // the copy itself, as this program wrote it (one changed since is hers)
        const std::optional<file_version::Version> now =
            atomic_file::is_own_regular_file(p.copy) ? ooxml::version_of(p.copy) : std::nullopt;
        if (p.version && now && file_version::same(*p.version, *now) && QFile::remove(p.copy))
            logging::get(QString()).info(QStringLiteral("held edit: the recovery copy made at the session manager's "
                                                        "request no longer holds what is unsaved, removed: ") +
                                         p.copy);
    }
}

Told take_notes() {
    std::lock_guard lock(note_mutex());
    Told told;
    QStringList box;
    auto tell = [&](const Telling& t) {
        if (t.copy.isEmpty()) {
            told.lines << QStringLiteral("⚠️ ") + t.sentence;
            box << t.sentence;
            told.lost = true;
            return;
        }
        told.lines << QStringLiteral("⚠️ %1 (복구 파일 경로: %2)").arg(t.sentence, t.copy);
        const QFileInfo at(t.copy);
        box << QStringLiteral("%1\n\n파일: %2\n폴더: %3").arg(t.sentence, at.fileName(), at.absolutePath());
    };
    const ojson note = read_note();
    for (const ojson& e : note["copies"]) {
        if (!e.is_object()) continue;
        const auto text = [&](const char* key) {
            return e.contains(key) && e[key].is_string() ? QString::fromStdString(e[key].get<std::string>()) : QString();
        };
        QString state = text("state");
        if (state.isEmpty()) state = QStringLiteral("kept");  // a note of an earlier version
        const QString copy = text("copy");
        QString why = text("why");
        if (state == QStringLiteral("writing")) {
            // the program ended while the copy was written: what that write left is removed; a
            // copy that took its name was written whole
            if (!copy.isEmpty()) ooxml::remove_stale_temporaries_of(copy);
            state = !copy.isEmpty() && atomic_file::is_own_regular_file(copy) ? QStringLiteral("kept")
                                                                              : QStringLiteral("lost");
            why = QStringLiteral("복구 파일을 다 쓰기 전에 프로그램이 끝났습니다.");
        }
        if (state == QStringLiteral("kept") && !atomic_file::is_own_regular_file(copy)) {
            logging::get(QString()).warning(QStringLiteral("held edit: the recovery copy noted is not there: ") + plain(copy));
            continue;
        }
        if (state != QStringLiteral("kept") && state != QStringLiteral("lost")) continue;
        tell(telling_of(state, plain(copy), plain(text("workbook")), plain(text("sheet")), plain(why)));
    }
    if (ooxml::name_taken(not_kept_file())) {
        if (!told.lost)
            tell({QStringLiteral("지난번 프로그램이 끝날 때 저장하지 않은 수정 내용을 복구 파일에 담지 못해 그 내용은 "
                                 "남아 있지 않습니다. (복구 파일도, 그 일을 알릴 기록도 쓸 수 없었습니다. 디스크의 남은 "
                                 "공간을 확인하세요.)"),
                  {}});
        QFile::remove(not_kept_file());
    }
    if (ooxml::name_taken(note_file())) ::unlink(QFile::encodeName(note_file()).constData());
    told.box = box.join(QStringLiteral("\n\n"));
    return told;
}

}  // namespace held_edit_copy
