// Backup slots, their retention, the start-up purge, and the recent paths.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/xlsx/workbook.h"
#include "workbook/recent_files.h"
#include "workbook/sheet_table.h"
#include "workbook/workbook_backups.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

void write_file(const QString& path, const QByteArray& data, int age_days = 0) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.flush();
    if (age_days) f.setFileTime(QDateTime::currentDateTime().addDays(-age_days), QFileDevice::FileModificationTime);
}

QByteArray read_file(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QStringList backups() {
    QStringList l = QDir(state::backup_data_dir()).entryList(QDir::Files, QDir::Name);
    return l;
}

// Text that deflate cannot shrink much, so a workbook holding it has about its size.
QString random_text(int length, std::mt19937& random) {
    std::uniform_int_distribution<int> letter(0, 25);
    QString out(length, u'a');
    for (QChar& c : out) c = QChar(u'a' + letter(random));
    return out;
}

// A new workbook whose 대기열 A1 holds `marker`, with `payload` characters of such text
// below it, saved at the path as our saves save: a new file put in place. The workbook,
// reading that file, is returned.
std::unique_ptr<xlsx::Workbook> save_version(const QString& path, const QString& marker, int payload = 0) {
    static std::mt19937 random(73);
    auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
    xlsx::Sheet& sheet = wb->sheet_at(0);
    sheet.set_text(1, 1, marker);
    for (int row = 2; payload > 0; ++row, payload -= 30000) sheet.set_text(row, 2, random_text(std::min(payload, 30000), random));
    wb->save_as(path);
    return wb;
}

// What a slot holds: the marker of the workbook, or why it does not open whole.
QString marker_of(const QString& path) {
    try {
        return xlsx::Workbook::open(path, {.read_only = true, .verify_sheets = true})->sheet_at(0).text(1, 1);
    } catch (const std::exception& e) {
        return QStringLiteral("not a workbook: ") + QString::fromUtf8(e.what());
    }
}

QString slot_path(const QString& workbook_file_name, int k) {
    return QDir(state::backup_data_dir()).filePath(workbook_backups::slot_file_name(workbook_file_name, k));
}

// Another program writing its file into ours in place (as an office program saving over
// its own file does): the bytes at the start, the file cut to their length.
void write_in_place(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;  // between a save's rename and nothing: the next write hits
    if (::pwrite(fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0) != bytes.size() ||
        ::ftruncate(fd, bytes.size()) != 0)
        ADD_FAILURE() << "the other program could not write";
    ::close(fd);
}

// How many descriptors of this process read a file once at `path` that a newer file has
// replaced since (deleted, held open). Descriptors are let go off the saving threads, so
// this waits (up to the patience) until there are at most `most`.
int open_replaced_versions(const QString& path, int most) {
    const QByteArray deleted = QFile::encodeName(path) + " (deleted)";
    int n = 0;
    QElapsedTimer waited;
    waited.start();
    do {
        n = 0;
        for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
            char target[4096];
            const ssize_t len = ::readlink(QFile::encodeName("/proc/self/fd/" + fd).constData(), target, sizeof target);
            n += len > 0 && QByteArray(target, static_cast<qsizetype>(len)) == deleted;
        }
        if (n > most) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (n > most && waited.elapsed() < testing_support::kPatienceMs);
    return n;
}

// Holds a backup's worker at a point (hold(), from the worker) until the test lets it go;
// after the patience it goes by itself, and release() then says so (the test's own thread was kept
// from getting there).
class Gate {
public:
    void hold() {
        std::unique_lock lock(m_);
        held_ = true;
        changed_.notify_all();
        if (!changed_.wait_for(lock, std::chrono::milliseconds(testing_support::kPatienceMs), [&] { return released_; }))
            timed_out_ = true;
    }
    bool wait_held() {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, std::chrono::milliseconds(testing_support::kPatienceMs), [&] { return held_; });
    }
    // Lets the worker go; false when it had gone by itself.
    bool release() {
        std::lock_guard lock(m_);
        released_ = true;
        changed_.notify_all();
        return !timed_out_;
    }

private:
    std::mutex m_;
    std::condition_variable changed_;
    bool held_ = false, released_ = false, timed_out_ = false;
};

}  // namespace

TEST(WorkbookBackups, SlotsFillThenRotateKeepingFifteen) {
    testing_support::TempHome home;
    const QString wb = QDir(home.path()).filePath("과제.xlsx");
    EXPECT_EQ(workbook_backups::slot_file_name("과제.xlsx", 1), "과제_backup.xlsx");
    EXPECT_EQ(workbook_backups::slot_file_name("과제.xlsx", 15), "과제_backup15.xlsx");
    EXPECT_EQ(workbook_backups::slot_file_name("a.b.xlsx", 2), "a.b_backup2.xlsx");

    for (int i = 1; i <= 16; ++i) {
        ASSERT_TRUE(workbook_backups::create_backup(*save_version(wb, "copy " + QString::number(i))));
        if (i == 1) {
            EXPECT_EQ(backups(), QStringList{"과제_backup.xlsx"});
        }
        if (i == 2) {
            EXPECT_EQ(marker_of(slot_path("과제.xlsx", 2)), "copy 2");
        }
    }
    EXPECT_EQ(backups().size(), 15);
    EXPECT_EQ(marker_of(slot_path("과제.xlsx", 1)), "copy 2");
    EXPECT_EQ(marker_of(slot_path("과제.xlsx", 14)), "copy 15");
    EXPECT_EQ(marker_of(slot_path("과제.xlsx", 15)), "copy 16");
    EXPECT_FALSE(QFileInfo::exists(slot_path("과제.xlsx", 16)));
    // a copy keeps the workbook's modification time
    EXPECT_EQ(QFileInfo(slot_path("과제.xlsx", 15)).lastModified(), QFileInfo(wb).lastModified());
    // a workbook not on disk has nothing to copy
    EXPECT_FALSE(workbook_backups::create_backup(*xlsx::Workbook::create("대기열")));
}

// The run's queue never waits: while a backup is being made, every version saved meanwhile
// gives its place to the newest, which is made next; the slots hold the versions made, in
// order. Also where the workbook lies on another file system than the backups.
TEST(WorkbookBackups, TheRunsQueueNeverWaitsBacksUpTheNewestVersionAndHoldsFewVersionsOpen) {
    QTemporaryDir other_fs(QStringLiteral("/dev/shm/tolvex-backups-XXXXXX"));
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "workbook on another file system" : "workbook beside the backups");
        testing_support::TempHome home;
        struct stat a {}, b {};
        if (elsewhere && (!other_fs.isValid() || ::stat(QFile::encodeName(home.path()).constData(), &a) != 0 ||
                          ::stat(QFile::encodeName(other_fs.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)) {
            std::puts("no second file system: the copy across is not tried");
            continue;
        }
        const QString wb = QDir(elsewhere ? other_fs.path() : home.path()).filePath("과제.xlsx");
        const QString bdir = state::backup_data_dir();
        auto book = save_version(wb, "copy 0", 300000);
        Gate gate;
        int copies = 0;  // the worker's alone
        {
            // the first copy waits at its first bytes until every later version is pushed
            workbook_backups::BackupQueue queue(workbook_backups::BackupQueue::Flush::AtFinish,
                                                [&](char*, size_t, uint64_t at) {
                                                    if (at == 0 && ++copies == 1) gate.hold();
                                                });
            for (int i = 1; i <= 17; ++i) {
                // the run's save: a new file put in place
                book->sheet_at(0).set_text(1, 1, "copy " + QString::number(i));
                book->save();
                queue.push(*book);
                if (i == 1) {
                    ASSERT_TRUE(gate.wait_held());
                }
            }
            // a slow backups folder: of the 16 versions the saves replaced, only the one being
            // copied and the last one replaced stay open (not every one until the copy ends)
            EXPECT_LE(open_replaced_versions(wb, 2), 2);
            EXPECT_TRUE(gate.release()) << "a push waited for the backup being made";
            queue.finish();
            EXPECT_EQ(copies, 2);
            EXPECT_EQ(backups(), (QStringList{"과제_backup.xlsx", "과제_backup2.xlsx"}));
            EXPECT_EQ(marker_of(slot_path("과제.xlsx", 1)), "copy 1");
            EXPECT_EQ(marker_of(slot_path("과제.xlsx", 2)), "copy 17");
            EXPECT_EQ(QFileInfo(slot_path("과제.xlsx", 2)).lastModified(), QFileInfo(wb).lastModified());
            // nothing of the queue is left behind
            EXPECT_EQ(QDir(bdir).entryList(QDir::Files | QDir::Hidden).size(), 2);
            queue.push(*book);  // made before the queue goes
        }
        EXPECT_EQ(marker_of(slot_path("과제.xlsx", 3)), "copy 17");
        EXPECT_EQ(QDir(bdir).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
}

// No save waits for a backup: a table save while a run's backup is being made (holding the
// slots) returns at once, and its own backup is made after, off the caller's thread.
TEST(WorkbookBackups, ATableSaveNeverWaitsForABackup) {
    testing_support::TempHome home;
    const QString table_wb = QDir(home.path()).filePath("과제.xlsx");
    save_version(table_wb, "the teacher's");
    auto run_book = save_version(QDir(home.path()).filePath("run.xlsx"), "the run's");
    Gate gate;
    workbook_backups::BackupQueue run_backups(workbook_backups::BackupQueue::Flush::AtFinish,
                                              [&](char*, size_t, uint64_t at) {
                                                  if (at == 0) gate.hold();
                                              });
    run_backups.push(*run_book);
    ASSERT_TRUE(gate.wait_held());
    SheetTable table;
    ASSERT_TRUE(load_excel_into_table(table, table_wb, "대기열"));
    table.set_cell(0, 0, QStringLiteral("edited"));
    EXPECT_EQ(save_table_to_excel(table, table_wb, "대기열").outcome, SaveOutcome::Wrote);
    EXPECT_TRUE(gate.release()) << "the table save waited for the run's backup";
    run_backups.finish();
    workbook_backups::wait_for_pending();
    EXPECT_EQ(marker_of(slot_path("run.xlsx", 1)), "the run's");
    EXPECT_EQ(marker_of(slot_path("과제.xlsx", 1)), "edited");
}

// The per-user folder, or its backups folder, removed while the program runs: the next
// backup makes them again as the start makes them (the user's alone) and takes its slot. A
// backup that cannot be made (a file where the backups folder belongs) is a technical record
// each time and told once in the log pane, in Korean, until a backup is made again.
TEST(WorkbookBackups, FoldersRemovedWhileRunningAreMadeAgainAndAFailureIsToldOnce) {
    testing_support::TempHome home;
    testing_support::LogCapture pane;
    testing_support::LogCapture records(QString{});
    const QString wb = QDir(home.path()).filePath("과제.xlsx");
    const QString bdir = state::backup_data_dir();
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    for (const QString& removed : {home.app_data(), bdir}) {
        SCOPED_TRACE(removed.toStdString());
        ASSERT_TRUE(QDir(removed).removeRecursively());
        ASSERT_TRUE(workbook_backups::create_backup(*save_version(wb, "after " + removed)));
        EXPECT_EQ(marker_of(slot_path("과제.xlsx", 1)), "after " + removed);
        EXPECT_EQ(mode(home.app_data()), 0700);
        EXPECT_EQ(mode(bdir), 0700);
    }
    EXPECT_TRUE(pane.messages().isEmpty()) << pane.messages().join('\n').toStdString();

    auto block = [&] {
        ASSERT_TRUE(QDir(bdir).removeRecursively());
        write_file(bdir, "not a folder");
    };
    auto told = [&] {
        return pane.messages(logging::Level::Error).filter(QStringLiteral("백업을 만들지 못했습니다. 백업 폴더를 만들 수 없습니다 (")).size();
    };
    block();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(workbook_backups::create_backup(*save_version(wb, "blocked")));
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(pane.messages().size(), 1) << pane.messages().join('\n').toStdString();
    EXPECT_EQ(records.messages(logging::Level::Error).filter(QStringLiteral("Error during backup process: ")).size(), 3);
    // the cause gone, backups are made again; a failure after that is told again
    ASSERT_TRUE(QFile::remove(bdir));
    ASSERT_TRUE(workbook_backups::create_backup(*save_version(wb, "free again")));
    EXPECT_EQ(marker_of(slot_path("과제.xlsx", 1)), "free again");
    block();
    EXPECT_FALSE(workbook_backups::create_backup(*save_version(wb, "blocked again")));
    EXPECT_EQ(told(), 2);
    QFile::remove(bdir);
}

// Another program writes into the workbook in place while the run's backups copy (after
// every other save at once, and every 2 ms through a run of saves): every slot opens whole
// and holds a version one of our saves wrote, and a save nobody wrote over is backed up.
TEST(WorkbookBackups, SlotsHoldOnlyVersionsOurSavesWroteWhileAnotherProgramWritesInPlace) {
    testing_support::TempHome home;
    const QString wb = QDir(home.path()).filePath("과제.xlsx");
    const QByteArray other = [&] {
        const QString path = QDir(home.path()).filePath("other.xlsx");
        save_version(path, "the other program's", 400000);
        return read_file(path);
    }();
    auto held_slots = [] {
        QStringList held;
        for (int k = 1; k <= 15; ++k)
            if (QFileInfo::exists(slot_path("과제.xlsx", k))) held << marker_of(slot_path("과제.xlsx", k));
        return held;
    };
    {
        workbook_backups::BackupQueue queue;
        for (int i = 1; i <= 14; ++i) {
            queue.push(*save_version(wb, "v" + QString::number(i), 400000));
            if (i % 2)
                write_in_place(wb, other);
            else
                queue.finish();  // made before a newer version could take its place
        }
    }
    // the even saves, none written over, are all there in order; an odd one only when its
    // copy was made before the other program wrote
    QStringList evens;
    for (int i = 2; i <= 14; i += 2) evens << "v" + QString::number(i);
    const QStringList held = held_slots();
    for (const QString& m : held) EXPECT_TRUE(m.contains(QRegularExpression("^v\\d+$"))) << m.toStdString();
    QStringList held_evens;
    for (const QString& m : held)
        if (m.mid(1).toInt() % 2 == 0) held_evens << m;
    EXPECT_EQ(held_evens, evens);

    // the other program writes between our saves, not within one (a save's own checks and
    // its reading back the file it wrote are the package's)
    for (int k = 1; k <= 15; ++k) QFile::remove(slot_path("과제.xlsx", k));
    std::mutex saving;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            {
                std::lock_guard lock(saving);
                write_in_place(wb, other);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    {
        workbook_backups::BackupQueue queue;
        for (int i = 1; i <= 40; ++i) {
            std::unique_lock lock(saving);
            std::unique_ptr<xlsx::Workbook> book = save_version(wb, "w" + QString::number(i), 400000);
            lock.unlock();
            queue.push(*book);
        }
        queue.finish();
    }
    done = true;
    writer.join();
    // and a save after the other program stopped, which nobody wrote over, is backed up last
    {
        workbook_backups::BackupQueue queue;
        queue.push(*save_version(wb, "w41", 400000));
        queue.finish();
    }
    const QStringList after = held_slots();
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.last(), "w41");
    for (const QString& m : after) EXPECT_TRUE(m.contains(QRegularExpression("^w\\d+$"))) << m.toStdString();
}

// A write in place that the times missed (they move in steps of the clock's tick), another
// program's bytes read by the copy as they are: the slot is kept only when the copy's bytes
// are those of the version our save wrote. Such a backup is one that cannot be made: told
// once in the log pane, in sentences, until a backup is made again.
TEST(WorkbookBackups, ACopyWhoseBytesAreNotTheVersionsGoesIntoNoSlot) {
    // the first version's bytes torn at its own length, as such a write leaves them
    const std::pair<const char*, std::function<void(QByteArray&)>> tears[] = {
        {"an entry's CRC-32 in its directory is not the version's",
         [](QByteArray& bytes) {
             const qsizetype record = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
             ASSERT_GT(record, 0);
             bytes[record + 16] = static_cast<char>(bytes[record + 16] ^ 0x5a);
         }},
        {"the directory as the version's, another program's bytes inside the sheet's data",
         [](QByteArray& bytes) {
             const qsizetype sheet = bytes.indexOf("xl/worksheets/sheet1.xml");
             ASSERT_GT(sheet, 0);
             for (qsizetype i = sheet + 200; i < sheet + 264; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
         }},
    };
    for (const auto& named_tear : tears) {
        SCOPED_TRACE(named_tear.first);
        testing_support::TempHome home;
        const QString wb = QDir(home.path()).filePath("과제.xlsx");
        ASSERT_TRUE(workbook_backups::create_backup(*save_version(wb, "made before")));
        testing_support::LogCapture pane;
        QByteArray torn;  // what the copy reads of the file, while set
        int copies = 0;
        workbook_backups::BackupQueue queue(workbook_backups::BackupQueue::Flush::AtFinish,
                                            [&](char* bytes, size_t size, uint64_t at) {
                                                copies += at == 0;
                                                if (!torn.isEmpty()) std::memcpy(bytes, torn.constData() + at, size);
                                            });
        for (const char* marker : {"first", "first again"}) {
            const auto first = save_version(wb, marker, 20000);
            torn = read_file(wb);
            named_tear.second(torn);
            queue.push(*first);
            queue.finish();
        }
        EXPECT_EQ(pane.messages(),
                  QStringList{"백업을 만들지 못했습니다. 엑셀 파일이 저장된 뒤에 다른 프로그램이 그 내용을 바꾸어 저장한 그대로 "
                              "복사할 수 없습니다 (과제.xlsx). 엑셀 파일은 저장되었지만 백업 사본은 남지 않습니다. 원인이 "
                              "해결되면 다음 저장부터 다시 백업합니다."});
        // what our saves kept of the version's bytes is forgotten: a package opening it
        // afresh, and so the next save copying from it, reads them back
        EXPECT_FALSE(xlsx::Workbook::open(wb, {.read_only = true})->held_version().version().written_crc);
        torn.clear();
        queue.push(*save_version(wb, "second", 20000));
        queue.finish();
        EXPECT_EQ(copies, 3);
        EXPECT_EQ(marker_of(slot_path("과제.xlsx", 1)), "made before");
        EXPECT_EQ(marker_of(slot_path("과제.xlsx", 2)), "second");
        EXPECT_FALSE(QFileInfo::exists(slot_path("과제.xlsx", 3)));
        EXPECT_EQ(pane.messages().size(), 1);
    }
}

// The table save backs up what it wrote: another program's file put at the path since goes
// into no slot (ours does); a file written into since gives no backup and pushes no good
// copy out of the slots.
TEST(WorkbookBackups, ABackupIsOfWhatTheSaveWroteAndNeverPushesAGoodCopyOut) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> other_program;
        bool backed_up;
    };
    const Case cases[] = {
        {"another program's file renamed over the path",
         [](const QString& path) {
             write_file(path + ".new", "not a workbook");
             ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
         },
         true},
        {"the file cut short in place",
         [](const QString& path) { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 1000), 0); }, false},
        {"another program's workbook written in place",
         [](const QString& path) {
             const QString other = path + ".other.xlsx";
             save_version(other, "the other program's");
             write_in_place(path, read_file(other));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        const QString wb = QDir(home.path()).filePath("과제.xlsx");
        QStringList expected;
        for (int k = 1; k <= 15; ++k) {
            save_version(slot_path("과제.xlsx", k), "slot " + QString::number(k));
            expected << "slot " + QString::number(k);
        }
        auto book = save_version(wb, "ours");
        c.other_program(wb);
        EXPECT_EQ(workbook_backups::create_backup(*book), c.backed_up);
        if (c.backed_up) {
            expected.removeFirst();
            expected << "ours";
        }
        QStringList held;
        for (int k = 1; k <= 15; ++k) held << marker_of(slot_path("과제.xlsx", k));
        EXPECT_EQ(held, expected);
        EXPECT_EQ(QDir(state::backup_data_dir()).entryList(QDir::Files | QDir::Hidden).size(), 15);
    }
}

// Another program rewrote an entry in place where reading does not look (its local header's
// time): the file's times moved, every entry still reads whole, so the next save copies it as
// it now is, and that save's backup is still made (what the package knew of the entry's bytes
// from its own save is not taken for them).
TEST(WorkbookBackups, AnEntryRewrittenWholeInPlaceLeavesTheNextSaveBackedUp) {
    testing_support::TempHome home;
    const QString wb = QDir(home.path()).filePath("과제.xlsx");
    auto book = save_version(wb, "ours", 20000);
    const QByteArray bytes = read_file(wb);
    qsizetype header = -1;  // the local header of an entry the next save copies
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0 && header < 0; at = bytes.indexOf("PK\x03\x04", at + 4))
        if (bytes.mid(at + 30, 13) == "xl/styles.xml") header = at;
    ASSERT_GE(header, 0);
    const QByteArray time = QByteArray(1, static_cast<char>(bytes[header + 10] ^ 0x21));
    const int fd = ::open(QFile::encodeName(wb).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, time.constData(), 1, header + 10), 1);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};  // moved whatever the clock's tick
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    book->sheet_at(0).set_text(1, 1, "ours again");
    ASSERT_NO_THROW(book->save());
    EXPECT_TRUE(workbook_backups::create_backup(*book));
    EXPECT_EQ(marker_of(slot_path("과제.xlsx", 1)), "ours again");
}

TEST(WorkbookBackups, ConcurrentBackupsNeverLoseASlot) {
    testing_support::TempHome home;
    const QString a = QDir(home.path()).filePath("a.xlsx");
    save_version(a, "a");
    auto run = [&] {
        auto book = xlsx::Workbook::open(a, {.read_only = true});
        for (int i = 0; i < 12; ++i) workbook_backups::create_backup(*book);
    };
    std::thread t1(run), t2(run);
    t1.join();
    t2.join();
    EXPECT_EQ(backups().size(), 15);
    for (int k = 1; k <= 15; ++k) EXPECT_EQ(marker_of(slot_path("a.xlsx", k)), "a") << k;
}

TEST(WorkbookBackups, RetentionKeepsTheNewestLongerAndPurgeClearsTheDataFolder) {
    testing_support::TempHome home;
    const QDir b(state::backup_data_dir());
    write_file(b.filePath("w_backup.xlsx"), "3", 3);
    write_file(b.filePath("w_backup2.xlsx"), "8", 8);
    write_file(b.filePath("w_backup3.xlsx"), "100", 100);
    write_file(b.filePath("notes.txt"), "x", 100);
    workbook_backups::cleanup_old_backups();
    EXPECT_EQ(backups(), (QStringList{"notes.txt", "w_backup.xlsx"}));

    QFile::remove(b.filePath("w_backup.xlsx"));
    write_file(b.filePath("w_backup.xlsx"), "60", 60);  // the newest in the folder: 90 days
    workbook_backups::cleanup_old_backups();
    EXPECT_TRUE(QFileInfo::exists(b.filePath("w_backup.xlsx")));

    const QDir data(state::app_data_dir());
    write_file(data.filePath("x_backup3.xlsx"), "fresh");
    write_file(data.filePath("keep.xlsx"), "k");
    workbook_backups::cleanup_all_old_backups();
    EXPECT_FALSE(QFileInfo::exists(data.filePath("x_backup3.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(data.filePath("keep.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(b.filePath("w_backup.xlsx")));
}

// The child of the kill test: backs the workbook up again and again until it is killed.
TEST(WorkbookBackupsChild, CopiesUntilKilled) {
    const QString workbook = qEnvironmentVariable("TOLVEX_BACKUP_CHILD_WORKBOOK");
    if (workbook.isEmpty()) GTEST_SKIP() << "run by WorkbookBackups.KilledAtRandomPointsNeverLeavesAHalfSlot";
    state::load(QDir(testing_support::binary_dir()).filePath(QStringLiteral("bin")));
    auto book = xlsx::Workbook::open(workbook, {.read_only = true});
    // "ready" once a first copy is whole, so a slow machine still has a slot to check
    workbook_backups::create_backup(*book);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) workbook_backups::create_backup(*book);
}

TEST(WorkbookBackups, KilledAtRandomPointsNeverLeavesAHalfSlot) {
    testing_support::TempHome home;
    const QString wb = QDir(home.path()).filePath("큰 과제.xlsx");
    save_version(wb, "the workbook", 10 * 1000 * 1000);
    const qint64 size = QFileInfo(wb).size();
    ASSERT_GT(size, 5 * 1024 * 1024);
    const QDir bdir(state::backup_data_dir());
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> wait_ms(1, 40);
    for (int kill = 0; kill < 25; ++kill) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("TOLVEX_BACKUP_CHILD_WORKBOOK", wb);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=WorkbookBackupsChild.CopiesUntilKilled"});
        ASSERT_TRUE(child.waitForStarted(60000));
        // the test framework's own lines come first: the kill waits for "ready", so it lands
        // in the copies after a first whole one however slow the machine is
        QElapsedTimer started;
        started.start();
        bool ready = false;
        while (!ready && started.elapsed() < 120000) {
            if (!child.canReadLine() && !child.waitForReadyRead(1000)) {
                ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
                continue;
            }
            while (child.canReadLine() && !ready) ready = child.readLine().trimmed() == "ready";
        }
        ASSERT_TRUE(ready) << "the child made no first copy in 2 minutes";
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms(random)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        // reaped before the slots are read: a zombie would still count as a live copier
        ASSERT_TRUE(child.waitForFinished(60000));
        // every slot there is holds the whole workbook
        for (const QString& name : bdir.entryList({"*_backup*.xlsx"}, QDir::Files))
            ASSERT_EQ(QFileInfo(bdir.filePath(name)).size(), size) << name.toStdString() << " after kill " << kill;
    }
    EXPECT_GE(bdir.entryList({"*_backup*.xlsx"}, QDir::Files).size(), 1);
    // the next backup clears what the killed copies left; the slots still hold whole copies
    ASSERT_TRUE(workbook_backups::create_backup(*xlsx::Workbook::open(wb, {.read_only = true})));
    const QStringList left = bdir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left) {
        EXPECT_TRUE(name.contains(QRegularExpression("^큰 과제_backup\\d*\\.xlsx$"))) << name.toStdString();
        EXPECT_EQ(marker_of(bdir.filePath(name)), "the workbook") << name.toStdString();
    }
}

// What the backups folder holds besides the slots goes only when it is a left-over of ours:
// a copy with the program's marker (or an earlier version's name) of this user, of a process
// that is gone; an earlier version's "<slot>.part" written before this process started.
// Another program's file there, or one of another user, stays.
TEST(WorkbookBackups, OnlyOurLeftOverCopiesAreSwept) {
    testing_support::TempHome home;
    const QString wb = QDir(home.path()).filePath("a.xlsx");
    auto book = save_version(wb, "a");
    const QDir bdir(state::backup_data_dir());
    const int gone = std::numeric_limits<int>::max();
    auto make = [&](const QString& name, bool old = false) {
        const QString p = bdir.filePath(name);
        write_file(p, "partial", old ? 30 : 0);
        return p;
    };
    const QStringList swept{make(QStringLiteral(".~a_backup2.xlsx.tolvex.%1.tmp").arg(gone)),
                            make(QStringLiteral(".~a_backup3.xlsx.tolvex.snap4.%1.tmp").arg(gone)),
                            // an earlier process's of this one's number: no copy of ours is running
                            make(QStringLiteral(".~a_backup9.xlsx.tolvex.snap2.%1.tmp").arg(::getpid())),
                            make(QStringLiteral(".~a_backup4.xlsx.%1.tmp").arg(gone)),  // an earlier version's
                            make(QStringLiteral("a_backup5.xlsx.part"), true)};
    QStringList kept{make(QStringLiteral(".~a_backup.xlsx.tolvex.%1.tmp").arg(::getppid())),  // a live process's
                     make(QStringLiteral("a_backup6.xlsx.part")),  // written since this process started
                     make(QStringLiteral(".~notes.tmp"), true)};   // not named by us
    if (::geteuid() == 0) {
        // another user's files of our names
        for (const QString& name : {QStringLiteral(".~a_backup7.xlsx.tolvex.%1.tmp").arg(gone),
                                    QStringLiteral("a_backup8.xlsx.part")}) {
            kept << make(name, true);
            ASSERT_EQ(::chown(QFile::encodeName(kept.last()).constData(), 65534, 65534), 0);
        }
    }
    ASSERT_TRUE(workbook_backups::create_backup(*book));
    for (const QString& p : swept) EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
    for (const QString& p : kept) EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
}

// A rotation killed half-way leaves a gap among the slots (or the retention rule makes one):
// the next copies still go after the newest, the copies close up in order, and only the
// oldest copy ever goes.
TEST(WorkbookBackups, ARotationKilledHalfWayNeverCostsANewerCopy) {
    struct Case {
        const char* name;
        QList<int> missing;  // slots without a copy
    };
    for (const Case& c : {Case{"the first slot", {1}}, Case{"a slot in the middle", {7}},
                          Case{"several slots", {1, 2, 9}}}) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        const QString wb = QDir(home.path()).filePath("과제.xlsx");
        QStringList expected;  // every copy, oldest first
        for (int k = 1; k <= 15; ++k) {
            if (c.missing.contains(k)) continue;
            const QString copy = "copy " + QString::number(k);
            save_version(slot_path("과제.xlsx", k), copy);
            expected << copy;
        }
        for (const char* newer : {"new 1", "new 2", "new 3"}) {
            ASSERT_TRUE(workbook_backups::create_backup(*save_version(wb, newer)));
            expected << newer;
            while (expected.size() > 15) expected.removeFirst();
            QStringList held;
            for (int k = 1; k <= 15; ++k) {
                const QString p = slot_path("과제.xlsx", k);
                if (QFileInfo::exists(p)) held << marker_of(p);
            }
            EXPECT_EQ(held, expected) << "after " << newer;
        }
    }
}

// A link planted at the name of a backup's temporary copy is replaced: the copy never
// lands where the link points (the teacher's backups and the run's alike).
TEST(WorkbookBackups, ALinkAtATemporaryNameIsReplacedNotFollowed) {
    testing_support::TempHome home;
    QTemporaryDir outside;
    const QString wb = QDir(home.path()).filePath("w.xlsx");
    auto book = save_version(wb, "the workbook");
    const QDir bdir(state::backup_data_dir());
    const QString target = outside.filePath("target");
    write_file(target, "outside");
    const QString temp = bdir.filePath(".~w_backup.xlsx.tolvex." + QString::number(::getpid()) + ".tmp");
    ASSERT_TRUE(QFile::link(target, temp));
    ASSERT_TRUE(workbook_backups::create_backup(*book));
    EXPECT_EQ(marker_of(bdir.filePath("w_backup.xlsx")), "the workbook");
    {
        workbook_backups::BackupQueue queue;
        ASSERT_TRUE(QFile::link(target, temp));
        queue.push(*book);
        queue.finish();
    }
    EXPECT_EQ(marker_of(bdir.filePath("w_backup2.xlsx")), "the workbook");
    EXPECT_EQ(read_file(target), "outside");
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(bdir.entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(RecentFiles, ListOfTenAndRememberedFolders) {
    testing_support::TempHome home;
    EXPECT_TRUE(recent_files::load_recent_files().isEmpty());
    QStringList list;
    for (int i = 1; i <= 11; ++i) list = recent_files::with_added(list, QStringLiteral("/w/과제%1.xlsx").arg(i));
    EXPECT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), "/w/과제11.xlsx");
    EXPECT_FALSE(list.contains("/w/과제1.xlsx"));
    list = recent_files::with_added(list, "/w/과제5.xlsx");
    EXPECT_EQ(list.front(), "/w/과제5.xlsx");
    EXPECT_EQ(list.count("/w/과제5.xlsx"), 1);
    QStringList renamed = recent_files::with_renamed(list, "/w/과제7.xlsx", "/w/새이름.xlsx");
    EXPECT_EQ(renamed.indexOf("/w/새이름.xlsx"), list.indexOf("/w/과제7.xlsx"));
    ASSERT_TRUE(recent_files::save_recent_files(list));
    EXPECT_TRUE(read_file(recent_files::recent_files_json_path()).contains("\\uacfc\\uc81c"));
    EXPECT_EQ(recent_files::load_recent_files(), list);
    write_file(recent_files::recent_files_json_path(), "{broken");
    EXPECT_TRUE(recent_files::load_recent_files().isEmpty());

    EXPECT_EQ(recent_files::get_most_recent_excel_folder_and_file(), std::make_pair(home.path(), QStringLiteral("worksheet.xlsx")));
    recent_files::set_most_recent_excel_folder_and_file(home.path(), "내 파일.xlsx");
    EXPECT_EQ(read_file(recent_files::recent_excel_file_path()), (home.path() + "\n내 파일.xlsx").toUtf8());
    EXPECT_EQ(recent_files::get_most_recent_excel_folder_and_file().second, "내 파일.xlsx");
    recent_files::set_most_recent_excel_folder_and_file(home.path() + "/gone", "x.xlsx");
    EXPECT_EQ(recent_files::get_most_recent_excel_folder_and_file(), std::make_pair(home.path(), QStringLiteral("worksheet.xlsx")));
    EXPECT_EQ(recent_files::get_most_recent_folder_and_file(), std::make_pair(home.path(), QStringLiteral("output.docx")));
}
