/*
 * Opens, checks and maintains the teacher's workbook file. It covers access checks and a retrying
 * loader that turns reader failures into Korean guidance, the roads for opening a chosen file or
 * reopening the last one, passage-id lookup and cleaning in column A, sheet deletion and renaming,
 * and the last_saved_file.json record. Loads go through load_workbook_with_retry, which first
 * checks that the file can be read and then retries permission and format failures with a doubling
 * wait. normalize_passage_ids_in_excel reads column A read-only, possibly on several threads that
 * each open the same file, and reopens for writing only when a cell needs cleaning. Tests can
 * replace sleeping and the reader count through mutex- or atomic-guarded globals.
 */
#include "workbook/project_workbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <exception>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errno_text.h"
#include "platform/json_store.h"
#include "core/app_state.h"
#include "workbook/sheet_table.h"

namespace project_workbook {

namespace {

std::mutex g_sleeper_mutex;
// Empty unless set_sleeper_for_tests installed one; reads and writes go through g_sleeper_mutex.
Sleeper g_sleeper;

void sleep_for(std::chrono::milliseconds ms) {
    // The hook is copied under the lock and called outside it, so a long sleep never holds the
    // mutex and a test can swap the hook meanwhile.
    Sleeper s;
    {
        std::lock_guard lock(g_sleeper_mutex);
        s = g_sleeper;
    }
    if (s)
        s(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms.count()));
}

void diagnostic(const QString& line) {
    // Flushed at once so each line shows up in order even when stdout is buffered.
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The text of an operating-system failure on a path, as the teacher's log shows it.
QString os_error_text(int err, const QString& path) {
    return QStringLiteral("[Errno %1] %2: '%3'").arg(err).arg(QString::fromLocal8Bit(std::strerror(err)), path);
}

QString lines(std::initializer_list<const char*> ls) {
    // Each string gets its own trailing newline, so an empty string yields a blank line: {"a", ""}
    // gives "a\n\n".
    QString out;
    for (const char* l : ls) out += QString::fromUtf8(l) + u'\n';
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------
// checks
// ---------------------------------------------------------------------------------

bool is_onedrive_path(const QString& path) {
    if (path.isEmpty()) return false;
    // A case-insensitive substring test on the whole path, so any folder or file name containing
    // these words counts.
    const QString p = path.toLower();
    return p.contains(QLatin1String("onedrive")) || p.contains(QLatin1String("one drive")) ||
           p.contains(QLatin1String("skydrive"));
}

Accessibility check_file_accessibility(const QString& path) {
    QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) return {false, QStringLiteral("파일을 찾을 수 없습니다: ") + path};
    if (!fi.isFile()) return {false, QStringLiteral("경로가 파일이 아닙니다: ") + path};
    // Existence alone does not prove the file can be read, so it is actually opened and one byte
    // is read.
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) {
        int e = errno;
        if (e == EACCES || e == EPERM) return {false, QStringLiteral("파일 접근 권한이 없습니다: ") + os_error_text(e, path)};
        return {false, QStringLiteral("파일 접근 확인 중 오류: ") + os_error_text(e, path)};
    }
    // An empty file reads 0 bytes, not an error, and so counts as accessible.
    char byte;
    ssize_t got = ::read(fd, &byte, 1);
    // errno is taken before close(), which may overwrite it.
    int e = errno;
    ::close(fd);
    if (got < 0) {
        if (e == EACCES || e == EPERM) return {false, QStringLiteral("파일 접근 권한이 없습니다: ") + os_error_text(e, path)};
        return {false, QStringLiteral("파일 접근 확인 중 오류: ") + os_error_text(e, path)};
    }
    return {true, QString()};
}

// ---------------------------------------------------------------------------------
// retry loader
// ---------------------------------------------------------------------------------

WorkbookLoadError::WorkbookLoadError(Kind kind, const QString& guidance, const QString& detail)
    : std::runtime_error(guidance.toStdString()), kind_(kind), detail_(detail) {}

void set_sleeper_for_tests(Sleeper sleeper) {
    std::lock_guard lock(g_sleeper_mutex);
    // An empty sleeper puts QThread::msleep back in use.
    g_sleeper = std::move(sleeper);
}

std::unique_ptr<xlsx::Workbook> load_workbook_with_retry(const QString& path, int max_retries,
                                                         const xlsx::OpenOptions& options) {
    const bool onedrive = is_onedrive_path(path);
    // The access check runs once, before any attempt, and its failure is thrown at once without
    // retrying.
    Accessibility acc = check_file_accessibility(path);
    if (!acc.ok) {
        QString text = QStringLiteral("파일 접근 오류:\n\n") + acc.message + QStringLiteral("\n\n");
        if (onedrive)
            text += lines({"OneDrive 파일 감지됨. 다음 사항을 확인해주세요:", "1. OneDrive 동기화가 완료되었는지 확인",
                           "   (파일 탐색기에서 파일 아이콘에 녹색 체크 표시)", "2. 파일이 '클라우드 전용'이 아닌지 확인",
                           "   (파일을 더블클릭하여 다운로드 진행)", "3. Excel에서 해당 파일을 닫았는지 확인",
                           "4. 가능하면 파일을 OneDrive가 아닌 로컬 폴더로 복사",
                           "   (예: C:\\Users\\{사용자명}\\Documents\\)"});
        else
            text += lines({"", "다음 사항을 확인해주세요:", "1. Excel에서 해당 파일을 닫았는지 확인",
                           "2. 파일이 다른 프로그램에서 사용 중이지 않은지 확인", "3. 파일에 대한 읽기 권한이 있는지 확인"});
        throw WorkbookLoadError(WorkbookLoadError::Kind::Access, text, acc.message);
    }
    const QString tail_path = QStringLiteral("파일 경로: ") + path + u'\n';
    // A count below 1 still gives one attempt.
    max_retries = std::max(1, max_retries);
    for (int attempt = 1; attempt <= max_retries; ++attempt) {
        try {
            auto wb = xlsx::Workbook::open(path, options);
            if (attempt > 1)
                diagnostic(QStringLiteral("파일 로드 성공 (시도 %1): %2").arg(attempt).arg(QFileInfo(path).fileName()));
            return wb;
        } catch (const xlsx::Error& e) {
            const bool permission = e.kind() == xlsx::ErrorKind::PermissionDenied;
            const bool invalid = e.is_invalid_file();
            // Only permission and invalid-file errors are retried. Any other reader error is
            // thrown at once as General.
            if (!permission && !invalid) {
                QString text = QStringLiteral("파일 로드 중 예기치 않은 오류:\n\n파일: ") + path + QStringLiteral("\n오류: ") + e.message();
                if (onedrive) text += QStringLiteral("\n\nOneDrive 파일입니다. 로컬 폴더로 복사 후 재시도해보세요.");
                throw WorkbookLoadError(WorkbookLoadError::Kind::General, text, e.message());
            }
            if (attempt < max_retries) {
                // The wait doubles after each failed attempt. With max_retries 3 it is 1000 ms
                // after attempt 1, 2000 ms after attempt 2, and none after attempt 3, which throws
                // instead.
                const auto wait = std::chrono::milliseconds(1000 << (attempt - 1));
                // The seconds shown are whole: wait.count() / 1000.
                diagnostic(QStringLiteral("%1 (시도 %2/%3), %4초 후 재시도합니다: %5")
                               .arg(permission ? QStringLiteral("파일 접근 권한 오류") : QStringLiteral("파일 형식 오류"))
                               .arg(attempt)
                               .arg(max_retries)
                               .arg(wait.count() / 1000)
                               .arg(e.message()));
                sleep_for(wait);
                continue;
            }
            // The last attempt failed. A permission failure becomes Access; an invalid file
            // becomes Format.
            if (permission) {
                QString text = QStringLiteral("파일 접근 권한 오류:\n\n");
                if (onedrive)
                    text += lines({"OneDrive 파일에 접근할 수 없습니다.", "", "다음 사항을 확인해주세요:",
                                   "1. Excel에서 파일이 열려있지 않은지 확인", "2. OneDrive 동기화가 완료되었는지 확인",
                                   "   (파일 아이콘에 회전하는 화살표가 없어야 함)", "3. OneDrive 앱이 응답하는지 확인",
                                   "4. 파일을 OneDrive가 아닌 로컬 폴더로 이동", "   (예: C:\\Users\\{사용자명}\\Documents\\)", ""});
                else
                    text += lines({"다음 사항을 확인해주세요:", "1. Excel에서 파일이 열려있지 않은지 확인",
                                   "2. 파일이 다른 프로그램에서 사용 중이지 않은지 확인", "3. 관리자 권한으로 실행 필요 여부 확인", ""});
                text += tail_path + QStringLiteral("상세 오류: ") + e.message();
                throw WorkbookLoadError(WorkbookLoadError::Kind::Access, text, e.message());
            }
            QString text = QStringLiteral("파일 형식 오류:\n\nExcel 파일이 손상되었거나 올바른 형식이 아닙니다.\n\n");
            if (onedrive)
                text += lines({"OneDrive 동기화 중 파일이 손상되었을 수 있습니다.", "다음을 시도해보세요:",
                               "1. OneDrive 동기화가 완전히 완료될 때까지 대기", "2. 파일을 Excel에서 열어 정상 작동 확인",
                               "3. 파일을 다른 이름으로 저장 후 재시도", "4. 파일을 로컬 폴더로 복사 후 재시도", ""});
            else if (path.toLower().contains(QLatin1String("dropbox")) || path.contains(QStringLiteral("외장하드")))
                text += lines({"클라우드 스토리지/외장 하드 파일에서 타이밍 이슈가 발생했을 수 있습니다.", "다음을 시도해보세요:",
                               "1. 파일이 동기화 완료될 때까지 대기", "2. 파일을 로컬 폴더(예: 내 문서)로 복사 후 재시도", ""});
            text += tail_path + QStringLiteral("상세 오류: ") + e.message();
            throw WorkbookLoadError(WorkbookLoadError::Kind::Format, text, e.message());
        }
    }
    throw WorkbookLoadError(WorkbookLoadError::Kind::General, QStringLiteral("파일 로드 중 예기치 않은 오류"), QString());
}

// ---------------------------------------------------------------------------------
// opening roads
// ---------------------------------------------------------------------------------

namespace {

bool same_file(const QString& a, const QString& b) {
    // Two paths name one file when device and inode match. If either stat fails, the answer is
    // false.
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QByteArray file_hash(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    *ok = h.addData(&f);
    return h.result();
}

// A password-protected workbook (and an old .xls one) is an OLE compound file, not a zip
// package: it is no damaged file, and the teacher can open it once the password is off.
bool is_compound_file(const QString& path) {
    static constexpr char kMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    QFile f(path);
    // Compares the first eight bytes with kMagic. An unreadable or shorter file gives false.
    return f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray(kMagic, 8);
}

// Makes the first sheet 대기열 (a later sheet of that name moves to the front). True when
// something changed.
bool make_first_sheet_queue(xlsx::Workbook& wb) {
    if (wb.sheet_count() == 0 || wb.sheet_names().front() == kQueueSheet) return false;
    // An existing sheet of that name is moved rather than the first one renamed, since renaming
    // would leave two sheets with one name.
    if (wb.has_sheet(kQueueSheet))
        wb.move_sheet(kQueueSheet, 0);
    else
        wb.rename_sheet(wb.sheet_names().front(), kQueueSheet);
    return true;
}

}  // namespace

// Gives the file an NFC-normalised name. A name whose Hangul is stored as separate jamo becomes
// the composed form. The file is copied to a temporary name, the copy is checked byte for byte, it
// is renamed into place, and only then is the old name removed. On any failure the old path comes
// back unchanged.
QString ensure_nfc_path(const QString& path) {
    QFileInfo fi(path);
    const QString name = fi.fileName();
    const QString nfc_name = name.normalized(QString::NormalizationForm_C);
    // A name already in NFC needs nothing: no file is touched.
    if (nfc_name == name) return path;
    const QString nfc_path = QDir(fi.path()).filePath(nfc_name);
    if (QFileInfo::exists(nfc_path)) {
        // one file under both names (a normalising file system): only the path changes;
        // another file of that name is never overwritten
        return same_file(path, nfc_path) ? nfc_path : path;
    }
    // The temporary copy sits in the same folder under a dot name, so the rename stays within one
    // directory.
    const QString temp = QDir(fi.path()).filePath(QStringLiteral(".%1.nfc-copy").arg(nfc_name));
    // A leftover from an earlier failed run is cleared, since QFile::copy refuses an existing
    // target.
    QFile::remove(temp);
    bool ok_a = false, ok_b = false;
    if (!QFile::copy(path, temp)) {
        diagnostic(QStringLiteral("NFC 파일명으로 복사하지 못했습니다: ") + path);
        return path;
    }
    {
        QFile t(temp);
        // The copy keeps the original's modification time. If it cannot be opened, the time is
        // left as the copy made it.
        if (t.open(QIODevice::ReadWrite)) t.setFileTime(fi.lastModified(), QFileDevice::FileModificationTime);
    }
    // The original is removed only after both SHA-256 digests were computed and match.
    const QByteArray ha = file_hash(path, &ok_a), hb = file_hash(temp, &ok_b);
    // QFile::rename fails if nfc_path appeared since the check above, so an existing file is still
    // not replaced.
    if (!ok_a || !ok_b || ha != hb || !QFile::rename(temp, nfc_path)) {
        QFile::remove(temp);
        diagnostic(QStringLiteral("NFC 파일명으로 옮기지 못했습니다: ") + path);
        return path;
    }
    // If the old name cannot be removed, both names exist and the NFC one is still returned.
    if (!QFile::remove(path)) diagnostic(QStringLiteral("이전 파일명을 지우지 못했습니다: ") + path);
    return nfc_path;
}

// Opens a chosen file for writing, with sheet verification, and makes 대기열 the first sheet. It
// saves only if that changed something. Errors never escape: each ends as a box title, box text
// and logged line, with ok left false.
OpenOutcome open_and_prepare(const QString& path) {
    OpenOutcome out;
    try {
        auto wb = xlsx::Workbook::open(path, {.read_only = false, .verify_sheets = true});
        if (make_first_sheet_queue(*wb)) wb->save();
        out.sheet_names = wb->sheet_names();
        out.ok = true;
    } catch (const xlsx::Error& e) {
        if (e.is_invalid_file()) {
            out.box_title = QStringLiteral("Error");
            out.box_text = QStringLiteral("The selected file is not a valid Excel file or is corrupted.");
            out.log_text = QStringLiteral("파일을 불러오는데 실패했습니다.");
            // An invalid file that is a compound file gets the reason and the remedy added to both
            // the box and the log.
            if (is_compound_file(path)) {
                const QString why = QStringLiteral("암호가 걸려 있거나 예전 형식(.xls)으로 저장된 엑셀 파일입니다. Excel에서 암호를 "
                                                   "해제하거나 'Excel 통합 문서(.xlsx)'로 다시 저장한 뒤 열어주세요.");
                out.box_text += QStringLiteral("\n\n") + why;
                out.log_text += u' ' + why;
            }
        } else {
            out.box_title = QStringLiteral("Unexpected Error");
            out.box_text = QStringLiteral("An unexpected error occurred: ") + e.message();
            out.log_text = QStringLiteral("파일을 불러오는데 실패했습니다: ") + e.message();
        }
        state::app_logger().error(out.log_text);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        out.box_title = QStringLiteral("Unexpected Error");
        out.box_text = QStringLiteral("An unexpected error occurred: ") + text;
        out.log_text = QStringLiteral("파일을 불러오는데 실패했습니다: ") + text;
        state::app_logger().error(out.log_text);
    }
    return out;
}

// Reopens the last file at start-up with up to three attempts (waits of 1 s and 2 s). It then
// selects 대기열 and loads that sheet into the table. Any failure logs and deletes the recent-file
// record, so the next start does not try the same path again.
OpenOutcome reopen_at_start(const QString& path, SheetTable& table) {
    OpenOutcome out;
    try {
        auto wb = load_workbook_with_retry(path, 3, {});
        state::app_logger().info(QStringLiteral("최근에 사용한 파일을 불러왔습니다.\n(파일경로: %1)\n").arg(path));
        if (make_first_sheet_queue(*wb)) wb->save();
        out.sheet_names = wb->sheet_names();
        state::sheet_name.set(kQueueSheet);
        load_excel_into_table_with_wb(table, *wb, kQueueSheet);
        // The read version is filled only when the workbook holds one.
        if (const file_version::Held held = wb->held_version()) out.read = held.version();
        out.ok = true;
        return out;
    } catch (const WorkbookLoadError& e) {
        if (e.kind() == WorkbookLoadError::Kind::Access) {
            out.box_title = QStringLiteral("파일 접근 오류");
            out.box_text = e.guidance();
            out.log_text = QStringLiteral("파일 접근 권한 오류: ") + e.guidance();
        } else if (e.kind() == WorkbookLoadError::Kind::Format) {
            out.box_title = QStringLiteral("파일 오류");
            out.box_text = QStringLiteral("Excel 파일(") + path +
                           QStringLiteral(")이 손상되었거나 유효하지 않습니다. 상단 메뉴에서 '설정' → '백업 파일 보기'를 클릭하여 백업된 파일을 확인하세요.");
            out.log_text = QStringLiteral("최근에 사용한 엑셀 파일(") + path +
                           QStringLiteral(")이 손상되어 불러오지 못했습니다.\n상단 메뉴에서 '설정' → '백업 파일 보기'를 클릭하여 백업된 파일을 확인하세요.");
        } else {
            out.log_text = QStringLiteral("파일 로딩 중 오류 발생: ") + e.guidance();
        }
    } catch (const std::exception& e) {
        out.log_text = QStringLiteral("파일 로딩 중 오류 발생: ") + QString::fromUtf8(e.what());
    }
    state::app_logger().error(out.log_text);
    delete_last_saved_file_info();
    return out;
}

// The new workbook has a single sheet, 대기열.
void create_new_workbook(const QString& path) { xlsx::Workbook::create(kQueueSheet)->save_as(path); }

// ---------------------------------------------------------------------------------
// passages
// ---------------------------------------------------------------------------------

QString clean_passage_id(const QString& id) {
    // Trims both ends, then removes line breaks anywhere. Other inner white space stays: " 12\n-3
    // " becomes "12-3", but a tab inside is kept.
    QString s = id.trimmed();
    s.remove(u'\n');
    s.remove(u'\r');
    return s;
}

std::vector<int> used_rows(const xlsx::Sheet& sheet) { return sheet.used_rows(); }

int first_blank_row(const xlsx::Sheet& sheet, int columns) {
    // expected is the next row number that would follow without a gap.
    int expected = 1;
    // With used rows 1, 2 and 4 and rows 1 and 2 filled, row 3 is missing and 3 is returned. With
    // rows 1 to 3 filled, the result is 4.
    for (const int r : used_rows(sheet)) {
        if (r > expected) return expected;  // a row with no cell
        bool blank = true;
        // A row counts as blank when its first `columns` cells are empty after trimming. A columns
        // value of 0 or less makes every used row blank.
        for (int c = 1; c <= columns && blank; ++c) blank = sheet.text(r, c).trimmed().isEmpty();
        if (blank) return r;
        // A full row at the sheet limit gives kMaxSheetRows + 1, one past the last row a sheet
        // allows.
        if (r >= kMaxSheetRows) return kMaxSheetRows + 1;
        expected = r + 1;
    }
    return expected;
}

int row_after_last(const xlsx::Sheet& sheet) {
    const std::vector<int> rows = used_rows(sheet);
    // The sum is done in long long so that rows.back() + 1 cannot overflow int. The result is
    // capped one past the sheet limit, and a sheet with no used rows gives 1.
    return rows.empty() ? 1 : static_cast<int>(std::min<long long>(rows.back() + 1LL, kMaxSheetRows + 1LL));
}

// Compares cleaned column-A texts with the cleaned id. passage_column_index counts from 0, so 0
// reads column 1. Only the first matching row whose index fits the sheet width is used. An empty
// value there gives nullopt even if a later row matches.
std::optional<QString> find_passage_in_sheet(const xlsx::Sheet& sheet, const QString& passage_id, int passage_column_index) {
    const QString wanted = clean_passage_id(passage_id);
    const int width = sheet.max_column();
    for (const int r : used_rows(sheet)) {
        const QString a = sheet.text(r, 1);
        if (a.isEmpty()) continue;
        if (clean_passage_id(a) != wanted) continue;
        // An index beyond max_column skips this row but keeps searching later rows.
        if (passage_column_index < 0 || passage_column_index >= width) continue;  // row too short
        const QString value = sheet.text(r, passage_column_index + 1);
        if (value.isEmpty()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

namespace {

// A positive value overrides the machine's count.
std::atomic<int> g_column_readers{0};  // for tests: 0 is the machine's own count

// Column A of one sheet; its cells are let go afterwards unless they hold changes. A sheet
// that cannot be read fails with its name in the text.
SheetColumn column_a_of(xlsx::Workbook& workbook, const QString& name) {
    // Only non-empty texts are kept, in used-row order, without row numbers, so gaps collapse.
    SheetColumn column{name, {}};
    try {
        const xlsx::Sheet& sheet = workbook.sheet(name);
        for (const int r : used_rows(sheet))
            if (QString text = sheet.text(r, 1); !text.isEmpty()) column.cells << std::move(text);
    } catch (const xlsx::Error& e) {
        // On failure the sheet is not released; the error carries the sheet's name.
        throw UnreadableSheet(e, name);
    }
    workbook.release_sheet(name);
    return column;
}

// The cores this process may run on (its affinity), at most kColumnReaders.
int column_readers() {
    if (const int n = g_column_readers.load(); n > 0) return n;
    // The ideal count is clamped to between 1 and kColumnReaders.
    return std::clamp(QThread::idealThreadCount(), 1, kColumnReaders);
}

// The same file as the first open found: the same stamp, and the same central directory,
// so every part it reads is checked against the same checksums (a file rewritten in place
// within one tick of the clock keeps its times and may keep its size, never its directory).
bool same_file(const file_version::Held& own, const file_version::Version& first) {
    return own && own.version().stamp == first.stamp && own.version().digest == first.digest;
}

}  // namespace

// Keeps the reader's error kind, so callers can still switch on it, and puts the sheet name into
// the message.
UnreadableSheet::UnreadableSheet(const xlsx::Error& reader, const QString& sheet_name)
    : xlsx::Error(reader.kind(), QStringLiteral("'%1' 시트를 읽지 못했습니다: %2").arg(sheet_name, reader.message())),
      sheet_name_(sheet_name) {}

QString workbook_failure_text(const std::exception& error) {
    // a damaged file and one another program is writing look alike to a reader: both are
    // said, with what to do for the damage (the boxes say what to do for the other program)
    const QString damaged = QStringLiteral(
        "파일이 손상되었거나 다른 프로그램이 파일을 쓰는 중입니다. 손상된 파일이라면 Excel에서 파일을 열어 다시 "
        "저장하거나, 상단 메뉴에서 '설정' → '백업 파일 보기'를 클릭하여 백업된 파일로 되돌려 주세요.");
    // Checked first: an UnreadableSheet is also an xlsx::Error, and its kind alone would lose the
    // sheet name.
    if (const auto* sheet = dynamic_cast<const UnreadableSheet*>(&error))
        return QStringLiteral("'%1' 시트를 읽지 못했습니다. ").arg(sheet->sheet_name()) + damaged;
    const auto* read = dynamic_cast<const xlsx::Error*>(&error);
    // An exception that is no reader error is routed through ReadOnly only to reach the general
    // text below.
    switch (read ? read->kind() : xlsx::ErrorKind::ReadOnly) {
    case xlsx::ErrorKind::FileMissing:
        return QStringLiteral("파일을 찾을 수 없습니다. 파일이 옮겨졌거나 이름이 바뀌었거나 지워졌습니다. 'Open File'로 "
                              "파일을 다시 열어 주세요.");
    case xlsx::ErrorKind::PermissionDenied:
        return QStringLiteral("파일을 읽거나 쓸 수 없습니다. 파일을 연 다른 프로그램(Excel 등)을 닫고, 파일과 파일이 "
                              "있는 폴더에 읽기·쓰기 권한이 있는지 확인해 주세요.");
    case xlsx::ErrorKind::NotZip:
    case xlsx::ErrorKind::NotWorkbook:
        return QStringLiteral("엑셀 파일로 읽을 수 없습니다. ") + damaged;
    case xlsx::ErrorKind::BadPart:
        return QStringLiteral("파일의 일부를 읽지 못했습니다. ") + damaged;
    case xlsx::ErrorKind::ChangedOnDisk:
    case xlsx::ErrorKind::Exists:
        return QStringLiteral("그 사이에 다른 프로그램이 파일을 바꾸어, 정리한 지문번호를 저장하지 않았습니다. 파일은 "
                              "다른 프로그램이 저장한 그대로입니다.");
    case xlsx::ErrorKind::WriteFailed:
        return QStringLiteral("정리한 지문번호를 파일에 저장하지 못했습니다. 파일은 그대로입니다. 디스크에 빈 공간이 "
                              "있는지, 파일이 있는 폴더에 쓸 수 있는지 확인해 주세요.");
    case xlsx::ErrorKind::IllegalCharacter:
    case xlsx::ErrorKind::NoSuchSheet:
    case xlsx::ErrorKind::InvalidName:
    case xlsx::ErrorKind::ReadOnly:
        break;
    }
    return QStringLiteral("파일을 처리하는 중 예기치 않은 오류가 났습니다. Excel에서 파일을 열어 다시 저장한 뒤 다시 "
                          "해 보고, 그래도 같으면 도움말 메뉴의 '관리자에게 현재 파일 보내기'로 알려 주세요.");
}

// A negative count becomes 0, which means the machine's own count.
void set_column_readers_for_tests(int readers) { g_column_readers.store(std::max(0, readers)); }

std::vector<SheetColumn> column_a_of_every_sheet(xlsx::Workbook& workbook) {
    std::vector<SheetColumn> out;
    // Sheets are read one after another on one open. The first unreadable sheet ends the call with
    // its UnreadableSheet.
    for (const QString& name : workbook.sheet_names()) out.push_back(column_a_of(workbook, name));
    return out;
}

std::vector<SheetColumn> read_column_a(const QString& path) {
    const xlsx::OpenOptions read_only{.read_only = true};
    // A failure of this first open is not caught and reaches the caller.
    const std::unique_ptr<xlsx::Workbook> first = xlsx::Workbook::open(path, read_only);
    const QStringList names = first->sheet_names();
    const file_version::Held first_held = first->held_version();
    const size_t count = static_cast<size_t>(names.size());
    // Helpers can only check that they see the same file through a held version, so without one
    // there is a single reader. There are never more readers than sheets. With 10 sheets and 4
    // readers, helpers read 1,5,9 / 2,6 / 3,7 and the first open reads 0,4,8.
    const int readers = first_held ? std::clamp(static_cast<int>(count), 1, column_readers()) : 1;
    std::vector<SheetColumn> out(count);
    // char rather than bool: std::vector<bool> packs bits, and neighbouring flags set by different
    // threads would share a byte.
    std::vector<char> done(count, 0);  // one flag per sheet, each written by one thread
    std::exception_ptr failure;        // the first open's, at sheet `failed_at`
    size_t failed_at = count;
    {
        // Reader k > 0 reads sheets k, k + readers, … through its own open, when it finds the
        // very file the first open found; whatever it did not read, the first open reads
        // below. Every helper is joined as this block ends, by whatever road it ends (a
        // std::jthread asks its thread to stop and joins it as it goes).
        std::vector<std::jthread> helpers;
        helpers.reserve(static_cast<size_t>(readers - 1));
        for (int k = 1; k < readers; ++k) {
            try {
                // Captures by reference. Each helper writes only out[i] and done[i] for its own
                // indices, which never coincide with the first open's multiples of readers.
                helpers.emplace_back([&, k](std::stop_token stop) {
                    try {
                        const std::unique_ptr<xlsx::Workbook> own = xlsx::Workbook::open(path, read_only);
                        // A helper that sees another file or another sheet list reads nothing, and
                        // all its sheets stay undone.
                        if (!same_file(own->held_version(), first_held.version()) || own->sheet_names() != names) return;
                        // The stop request is checked between sheets, so a helper finishes the
                        // sheet it is on.
                        for (size_t i = static_cast<size_t>(k); i < count && !stop.stop_requested(); i += static_cast<size_t>(readers)) {
                            out[i] = column_a_of(*own, names[static_cast<qsizetype>(i)]);
                            done[i] = 1;
                        }
                    } catch (...) {
                        // its sheets are read below
                    }
                });
            } catch (const std::system_error&) {
                // A thread that cannot be started ends the loop, so later helpers are never
                // created either; the catch-up loop reads their sheets.
                break;  // no thread: its sheets are read below
            }
        }
        for (size_t i = 0; i < count; i += static_cast<size_t>(readers)) {
            try {
                out[i] = column_a_of(*first, names[static_cast<qsizetype>(i)]);
                done[i] = 1;
            } catch (...) {
                // Only the first of the first open's own failures is kept, with its index.
                failure = std::current_exception();
                failed_at = i;
                break;
            }
        }
        // The helpers stop early when the result is already lost; leaving the block joins them,
        // which also makes their writes visible below.
        if (failure)
            for (std::jthread& t : helpers) t.request_stop();
    }
    // What nobody read, in sheet order, by the first open, up to the sheet it could not
    // read: so a failure is the one a read by one open meets (the first sheet that cannot
    // be read), whichever reader met it first.
    for (size_t i = 0; i < failed_at; ++i)
        if (!done[i]) out[i] = column_a_of(*first, names[static_cast<qsizetype>(i)]);
    // An earlier unread sheet that fails in the catch-up throws there, before this line, so the
    // error reported belongs to the lowest-indexed sheet the first open cannot read.
    if (failure) std::rethrow_exception(failure);
    return out;
}

NormalizedIds normalize_passage_ids_in_excel(const QString& excel_path) {
    NormalizedIds out;
    try {
        // column A read first, read-only; the workbook is opened for writing only when a text
        // in it is not clean (a cell that is no text never needs cleaning: its text is made
        // by the reader and never starts or ends with white space or holds a line break)
        std::vector<SheetColumn> read = read_column_a(excel_path);
        // Every kept text must equal its cleaned form for the file to stay untouched.
        const bool all_clean = std::all_of(read.begin(), read.end(), [](const SheetColumn& c) {
            return std::all_of(c.cells.begin(), c.cells.end(), [](const QString& t) { return clean_passage_id(t) == t; });
        });
        if (all_clean) {
            out.column_a = std::move(read);
            return out;
        }
        // The workbook is opened afresh, so the edits below work on the file as it is now, not on
        // the columns read above.
        auto wb = xlsx::Workbook::open(excel_path);
        bool changed = false;
        for (const QString& name : wb->sheet_names()) {
            xlsx::Sheet* s = nullptr;
            try {
                s = &wb->sheet(name);
            } catch (const xlsx::Error& e) {
                throw UnreadableSheet(e, name);
            }
            for (const int r : used_rows(*s)) {
                const xlsx::CellValue v = s->cell(r, 1);
                // Empty and non-text cells are skipped.
                if (v.type != xlsx::CellValue::Type::String || v.text.isEmpty()) continue;
                const QString cleaned = clean_passage_id(v.text);
                if (cleaned == v.text) continue;
                s->set_text(r, 1, cleaned);
                changed = true;
                state::app_logger().info(QStringLiteral("[Normalized] Sheet '%1' Row %2: '%3' -> '%4'").arg(name).arg(r).arg(v.text, cleaned));
            }
        }
        // Collected after the edits, so the cleaned texts are returned whether or not the save
        // below runs.
        std::vector<SheetColumn> column_a = column_a_of_every_sheet(*wb);  // as the save writes it
        if (changed) {
            // The save runs only when a cell changed; out.written holds its result.
            out.written = wb->save();
            state::app_logger().info(QStringLiteral("✓ Passage IDs normalized in Excel file: ") + excel_path);
        }
        out.column_a = std::move(column_a);
    } catch (const std::exception& e) {
        // Any failure, whether in reading, cleaning or saving, becomes the user text, and column_a
        // stays empty.
        out.failure = workbook_failure_text(e);
        state::app_logger().error(QStringLiteral("Failed to normalize passage IDs: ") + QString::fromUtf8(e.what()));
    }
    return out;
}

// ---------------------------------------------------------------------------------
// sheet maintenance
// ---------------------------------------------------------------------------------

DeleteSheetsOutcome delete_all_sheets_except_daegiyeol(const QString& path, const SavedInto& saved) {
    DeleteSheetsOutcome out;
    // Without a current file nothing is opened; changed stays false.
    if (path.isEmpty()) {
        out.box_title = QStringLiteral("Error");
        out.box_text = QStringLiteral("현재 작업중인 엑셀 파일이 없습니다. 액셀 파일을 불러오세요.");
        return out;
    }
    try {
        auto wb = xlsx::Workbook::open(path);
        QStringList others = wb->sheet_names();
        others.removeAll(kQueueSheet);
        // When only 대기열 exists, nothing is removed or saved.
        if (others.isEmpty()) {
            out.box_title = QStringLiteral("알림");
            out.box_text = QStringLiteral("삭제할 시트가 없습니다. (대기열만 존재)");
            return out;
        }
        // A sheet that cannot be removed is logged and skipped, so `deleted` counts only
        // successes.
        for (const QString& name : others) {
            try {
                wb->remove_sheet(name);
                ++out.deleted;
            } catch (const std::exception& e) {
                diagnostic(QStringLiteral("시트 삭제 실패 (%1): %2").arg(name, QString::fromUtf8(e.what())));
            }
        }
        // The durable save's result reaches the caller's callback before changed is set. If the
        // save throws, the callback is not called and changed is false.
        saved(wb->save({.durable = true}));
        out.changed = true;
        out.box_title = QStringLiteral("완료");
        out.box_text = QStringLiteral("%1개의 시트가 삭제되었습니다.\n\n남은 시트: 대기열").arg(out.deleted);
    } catch (const std::exception& e) {
        out.changed = false;
        out.box_title = QStringLiteral("Error");
        out.box_text = QStringLiteral("시트 삭제 중 오류가 발생했습니다:\n") + QString::fromUtf8(e.what());
    }
    return out;
}

RenameCheck check_rename(const QString& current_path, const QString& entered_name) {
    RenameCheck out;
    const QString name = entered_name.trimmed();
    if (name.isEmpty()) {
        out.warning = QStringLiteral("파일명을 입력하세요.");
        return out;
    }
    QFileInfo fi(current_path);
    // .xlsx is always appended, so an entered "a.xlsx" becomes "a.xlsx.xlsx".
    out.new_filename = name + QStringLiteral(".xlsx");
    out.new_path = QDir(fi.path()).filePath(out.new_filename);
    QString old_stem = fi.fileName();
    // Only the last extension is stripped: "a.b.xlsx" gives the stem "a.b".
    if (old_stem.contains(u'.')) old_stem = old_stem.left(old_stem.lastIndexOf(u'.'));
    // An unchanged name skips the existence test, since the target is the file itself.
    if (name == old_stem) {
        out.unchanged = true;
        return out;
    }
    // The warning does not clear new_path; the caller decides whether to go on.
    if (QFileInfo::exists(out.new_path)) out.warning = QStringLiteral("'%1' 파일이 이미 존재합니다.").arg(out.new_filename);
    return out;
}

void rename_workbook_file(const QString& old_path, const QString& new_path) {
    // An existing target is never replaced.
    if (QFileInfo::exists(new_path)) throw std::runtime_error(QStringLiteral("'%1' 파일이 이미 존재합니다.").arg(new_path).toStdString());
    if (!QFileInfo(old_path).isFile())
        throw std::runtime_error(check_file_accessibility(old_path).message.toStdString());
    QFile f(old_path);
    // Cleared so that a failure which sets no errno is not reported with an older value.
    errno = 0;
    if (f.rename(new_path)) return;
    // the toolkit's text is English: the teacher reads the system's reason, in Korean
    const int e = errno;
    throw std::runtime_error(QStringLiteral("'%1' 파일의 이름을 바꾸지 못했습니다: %2")
                                 .arg(QFileInfo(old_path).fileName(), e ? errno_text(e) : QStringLiteral("알 수 없는 오류입니다"))
                                 .toStdString());
}

// ---------------------------------------------------------------------------------
// last_saved_file.json
// ---------------------------------------------------------------------------------

QString last_saved_file_path() { return state::app_file(QStringLiteral("last_saved_file.json")); }

void write_last_saved_file(const QString& path) {
    QString error;
    // The record holds one key, last_saved_file. A write failure is only logged.
    if (!JsonStore(last_saved_file_path()).write(ojson{{"last_saved_file", path.toStdString()}}, {}, &error))
        diagnostic(QStringLiteral("last_saved_file.json을 쓰지 못했습니다: ") + error);
}

std::optional<QString> load_recent_file_info() {
    JsonStore::ReadStatus status;
    ojson v = JsonStore(last_saved_file_path()).read(ojson::object(), &status);
    // A missing record is normal and is left alone.
    if (status == JsonStore::ReadStatus::Missing) return std::nullopt;
    if (status == JsonStore::ReadStatus::Ok && v.is_object() && v.contains("last_saved_file") &&
        v["last_saved_file"].is_string()) {
        const QString p = QString::fromStdString(v["last_saved_file"].get<std::string>());
        // Returned in NFC form, matching the names ensure_nfc_path gives files.
        if (!p.isEmpty()) return p.normalized(QString::NormalizationForm_C);
    }
    // An unreadable, malformed or empty record is deleted, so it is not read again.
    delete_last_saved_file_info();
    return std::nullopt;
}

void delete_last_saved_file_info() {
    // Removes the record only if it exists.
    if (QFileInfo::exists(last_saved_file_path())) QFile::remove(last_saved_file_path());
}

}  // namespace project_workbook
