#include "workbook/unsaved_rows_copy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/errno_text.h"
#include "platform/json_bounds.h"
#include "platform/json_store.h"
#include "platform/log.h"
#include "platform/ooxml/package.h"
#include "platform/owned_thread.h"
#include "platform/xlsx/workbook.h"
#include "workbook/recovery_files.h"

namespace unsaved_rows_copy {

namespace {

// What the copy holds, in its name.
const QString kUnsavedRows = QStringLiteral("_수정내용_복구본_");

// ---- the note of the copies, read and written by this process one change at a time --------

// Every change of the note in this process, one after another (the copy's writer thread and
// the program's end). Never destroyed: a writer let go at the end may still take it.
std::timed_mutex& note_mutex() {
    static auto& m = *new std::timed_mutex;
    return m;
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
    if (const int fd = recovery_files::open_regular_file(note_file()); fd >= 0) {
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

// ---- the copies ------------------------------------------------------------------------------

// The copy's entry in the note as it now stands: "writing" `copy` (noted before a byte of it is
// written: should the process end under the write, the next start removes what it left and
// tells her the edit was not kept), "kept" in `copy`, or "lost" for `why`.
bool note_copy(const Rows& rows, const QString& entry, const char* state, const QString& copy, const QString& why, QString* failure) {
    return change_entry(
        entry,
        [&](ojson& e) {
            e["state"] = state;
            e["copy"] = copy.toStdString();
            e["workbook"] = rows.workbook.toStdString();
            e["sheet"] = rows.sheet.toStdString();
            if (!why.isEmpty()) e["why"] = why.toStdString();
        },
        failure);
}

std::atomic<const ooxml::SaveSeams*> g_save_seams{nullptr};

// The workbook with `sheet` as `rows` hold it (that sheet alone when the workbook cannot be
// read; without a workbook, a new one of that sheet alone), under the first name nothing has
// beside the workbook, else in the backups folder, else in her home folder; noted for the next
// start as it goes (writing, then kept or lost).
Kept write_copy(const Rows& rows, const QString& entry) {
    Kept out;
    out.entry = entry;
    const bool no_workbook = rows.workbook.isEmpty();
    std::unique_ptr<xlsx::Workbook> book;
    if (no_workbook) {
        // the backups folder, made again when it went away while the program ran (where it
        // cannot be, the copy goes into the next folder)
        if (const QString missing = state::make_user_folders(); !missing.isEmpty())
            state::app_logger().warning(QStringLiteral("백업 폴더를 만들 수 없어 복구 파일을 다른 곳에 저장합니다: ") + missing);
        book = xlsx::Workbook::create(rows.sheet);
    } else {
        try {
            book = xlsx::Workbook::open(rows.workbook);
        } catch (const std::exception& e) {
            state::app_logger().warning(QStringLiteral("엑셀 파일을 읽을 수 없어 수정 내용의 복구 파일에는 '%1' 시트만 "
                                                       "담습니다: %2")
                                            .arg(rows.sheet, QString::fromUtf8(e.what())));
            book = xlsx::Workbook::create(rows.sheet);
        }
    }
    QString failure;
    try {
        write_rows_into_sheet(rows.rows, book->has_sheet(rows.sheet) ? book->sheet(rows.sheet) : book->append_sheet(rows.sheet));
        out.copy = recovery_files::save_under_free_name(
            rows.workbook, kUnsavedRows, recovery_files::folders(rows.workbook, true),
            [&](const QString& name) {
                QString unnoted;
                note_copy(rows, entry, "writing", name, {}, &unnoted);
                out.version = book->save_as(name, {.durable = true, .exclusive = true, .seams = g_save_seams.load()}).to;
            },
            &failure);
        if (out.copy.isEmpty() && failure.isEmpty()) failure = QStringLiteral("복구 파일의 이름을 정할 수 없습니다.");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (out.copy.isEmpty()) {
        out.why = recovery_files::as_sentence(failure);
        QString unnoted;
        if (!note_copy(rows, entry, "lost", {}, out.why, &unnoted)) {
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
    if (!note_copy(rows, entry, "kept", out.copy, {}, &unnoted))
        state::app_logger().error(QStringLiteral("복구 파일을 다음 시작 때 알릴 수 없습니다: ") + unnoted);
    if (no_workbook)
        state::app_logger().warning(
            QStringLiteral("⚠️ 어느 엑셀 파일에도 저장하지 않은 표의 내용을 복구 파일에 저장했습니다. (복구 파일 "
                           "경로: %1)")
                .arg(out.copy));
    else
        state::app_logger().warning(
            QStringLiteral("⚠️ 저장하지 않은 '%1' 시트의 수정 내용을 복구 파일에 저장했습니다. (복구 파일 경로: %2)")
                .arg(rows.sheet, out.copy));
    return out;
}

QString new_entry() {
    static std::atomic<int> n{0};
    return QStringLiteral("%1-%2-%3").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch()).arg(++n);
}

// A request's copy that no longer tells what is true (she saved the rows, was asked about
// them, or edited on and the end kept newer ones): its note entry withdrawn, and the copy
// removed as written here (one she changed since stays).
void withdraw(const Kept& copy, Deadline deadline) {
    QString why;
    if (!change_entry(copy.entry, {}, &why, deadline)) {
        state::app_logger().error(QStringLiteral("지난 복구 파일의 기록을 지우지 못했습니다: ") + why);
        return;
    }
    const std::optional<file_version::Version> now =
        atomic_file::is_own_regular_file(copy.copy) ? ooxml::version_of(copy.copy) : std::nullopt;
    if (copy.version && now && file_version::same(*copy.version, *now) && QFile::remove(copy.copy))
        logging::get(QString()).info(QStringLiteral("unsaved rows: the recovery copy made at the session manager's request "
                                                    "no longer holds what is unsaved, removed: ") +
                                     copy.copy);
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

Kept keep(const Rows& rows, Deadline deadline) {
    // written on a thread of its own, so the end can let it go at its deadline
    const QString entry = new_entry();
    auto written = std::make_shared<Kept>();
    const auto write = [written, rows, entry](std::stop_token) {
        *written = write_copy(rows, entry);  // read only once the thread has ended
    };
    try {
        OwnedThread writer(QStringLiteral("the recovery copy of the unsaved rows"), write);
        if (!writer.join_until(deadline)) {
            Kept cut;
            cut.entry = entry;
            cut.why = QStringLiteral("복구 파일을 쓰는 일이 프로그램이 끝날 때까지 끝나지 않았습니다.");
            return cut;
        }
    } catch (const std::system_error&) {
        write({});  // no thread to be had: written here
    }
    return *written;
}

const Kept* SessionCopies::newest_holding(const Rows& rows) const {
    if (made_.empty()) return nullptr;
    const Made& newest = made_.back();
    return newest.rows == rows && atomic_file::is_own_regular_file(newest.kept.copy) ? &newest.kept : nullptr;
}

Kept SessionCopies::keep(const Rows& rows, Deadline deadline) {
    std::lock_guard lock(mutex_);
    if (const Kept* same = newest_holding(rows)) return *same;
    Kept kept = unsaved_rows_copy::keep(rows, deadline);
    if (!kept.copy.isEmpty()) made_.push_back({rows, kept});
    return kept;
}

Kept SessionCopies::keep_at_end(const std::optional<Rows>& unsaved, Deadline deadline) {
    std::lock_guard lock(mutex_);
    Kept kept;
    if (unsaved) {
        const Kept* same = newest_holding(*unsaved);
        kept = same ? *same : unsaved_rows_copy::keep(*unsaved, deadline);
        // not kept: what the requests kept is the newest there is, and stays told
        if (kept.copy.isEmpty()) return kept;
    }
    for (const Made& made : std::exchange(made_, {}))
        if (made.kept.entry != kept.entry) withdraw(made.kept, deadline);
    return kept;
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
            logging::get(QString()).warning(QStringLiteral("unsaved rows: the recovery copy noted is not there: ") + plain(copy));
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

}  // namespace unsaved_rows_copy
