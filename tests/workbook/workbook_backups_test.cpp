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
#include <csignal>
#include <cstdio>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "workbook/recent_files.h"
#include "workbook/workbook_backups.h"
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

}  // namespace

TEST(WorkbookBackups, SlotsFillThenRotateKeepingFifteen) {
    testing_support::TempHome home;
    const QString wb = QDir(home.path()).filePath("과제.xlsx");
    const QString bdir = state::backup_data_dir();
    EXPECT_EQ(workbook_backups::slot_file_name("과제.xlsx", 1), "과제_backup.xlsx");
    EXPECT_EQ(workbook_backups::slot_file_name("과제.xlsx", 15), "과제_backup15.xlsx");
    EXPECT_EQ(workbook_backups::slot_file_name("a.b.xlsx", 2), "a.b_backup2.xlsx");

    for (int i = 1; i <= 16; ++i) {
        write_file(wb, "copy " + QByteArray::number(i));
        ASSERT_TRUE(workbook_backups::create_backup(wb));
        if (i == 1) {
            EXPECT_EQ(backups(), QStringList{"과제_backup.xlsx"});
        }
        if (i == 2) {
            EXPECT_EQ(read_file(QDir(bdir).filePath("과제_backup2.xlsx")), "copy 2");
        }
    }
    EXPECT_EQ(backups().size(), 15);
    EXPECT_EQ(read_file(QDir(bdir).filePath("과제_backup.xlsx")), "copy 2");
    EXPECT_EQ(read_file(QDir(bdir).filePath("과제_backup14.xlsx")), "copy 15");
    EXPECT_EQ(read_file(QDir(bdir).filePath("과제_backup15.xlsx")), "copy 16");
    EXPECT_FALSE(QFileInfo::exists(QDir(bdir).filePath("과제_backup16.xlsx")));
    // a copy keeps the workbook's modification time
    EXPECT_EQ(QFileInfo(QDir(bdir).filePath("과제_backup15.xlsx")).lastModified(), QFileInfo(wb).lastModified());
    EXPECT_FALSE(workbook_backups::create_backup(QDir(home.path()).filePath("gone.xlsx")));
}

// The run's queue: saves follow one another faster than the worker copies, and each slot
// still holds the version its save left, in order; both where the snapshot is a hard link and
// where the workbook lies on another file system (a copy made at once).
TEST(WorkbookBackups, QueuedBackupsKeepEveryVersionInOrder) {
    QTemporaryDir other_fs(QStringLiteral("/dev/shm/tolvex-backups-XXXXXX"));
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "workbook on another file system" : "workbook beside the backups");
        testing_support::TempHome home;
        struct stat a {}, b {};
        if (elsewhere && (!other_fs.isValid() || ::stat(QFile::encodeName(home.path()).constData(), &a) != 0 ||
                          ::stat(QFile::encodeName(other_fs.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)) {
            std::puts("no second file system: the copy road is not tried");
            continue;
        }
        const QString wb = QDir(elsewhere ? other_fs.path() : home.path()).filePath("과제.xlsx");
        const QString bdir = state::backup_data_dir();
        {
            workbook_backups::BackupQueue queue(2);
            for (int i = 1; i <= 17; ++i) {
                // our saves put a new file in place, as this write does
                ASSERT_TRUE(atomic_file::write(wb, "copy " + QByteArray::number(i) + QByteArray(300000, 'x')));
                queue.push(wb);
            }
            queue.finish(true);
            EXPECT_EQ(backups().size(), 15);
            for (int k = 1; k <= 15; ++k)
                EXPECT_TRUE(read_file(QDir(bdir).filePath(workbook_backups::slot_file_name("과제.xlsx", k)))
                                .startsWith("copy " + QByteArray::number(k + 2) + "x"))
                    << k;
            EXPECT_EQ(QFileInfo(QDir(bdir).filePath("과제_backup15.xlsx")).lastModified(), QFileInfo(wb).lastModified());
            // nothing of the queue is left behind
            EXPECT_EQ(QDir(bdir).entryList(QDir::Files | QDir::Hidden).size(), 15);
            queue.push(wb);  // made before the queue goes
        }
        EXPECT_TRUE(read_file(QDir(bdir).filePath("과제_backup15.xlsx")).startsWith("copy 17x"));
        EXPECT_EQ(QDir(bdir).entryList(QDir::Files | QDir::Hidden).size(), 15);
    }
}

TEST(WorkbookBackups, ConcurrentBackupsNeverLoseASlot) {
    testing_support::TempHome home;
    const QString a = QDir(home.path()).filePath("a.xlsx");
    write_file(a, "a");
    auto run = [&] {
        for (int i = 0; i < 12; ++i) workbook_backups::create_backup(a);
    };
    std::thread t1(run), t2(run);
    t1.join();
    t2.join();
    EXPECT_EQ(backups().size(), 15);
    for (int k = 1; k <= 15; ++k)
        EXPECT_TRUE(QFileInfo::exists(QDir(state::backup_data_dir()).filePath(workbook_backups::slot_file_name("a.xlsx", k))));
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
    // "ready" once a first copy is whole, so a slow machine still has a slot to check
    workbook_backups::create_backup(workbook);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) workbook_backups::create_backup(workbook);
}

TEST(WorkbookBackups, KilledAtRandomPointsNeverLeavesAHalfSlot) {
    testing_support::TempHome home;
    const QString wb = QDir(home.path()).filePath("큰 과제.xlsx");
    QByteArray content;
    for (int i = 0; content.size() < 6 * 1024 * 1024; ++i) content += "row " + QByteArray::number(i) + " of the workbook\n";
    write_file(wb, content);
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
            ASSERT_EQ(QFileInfo(bdir.filePath(name)).size(), content.size()) << name.toStdString() << " after kill " << kill;
    }
    EXPECT_GE(bdir.entryList({"*_backup*.xlsx"}, QDir::Files).size(), 1);
    // the next backup clears what the killed copies left; the slots still hold whole copies
    ASSERT_TRUE(workbook_backups::create_backup(wb));
    const QStringList left = bdir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left) {
        EXPECT_TRUE(name.contains(QRegularExpression("^큰 과제_backup\\d*\\.xlsx$"))) << name.toStdString();
        EXPECT_EQ(read_file(bdir.filePath(name)), content) << name.toStdString();
    }
}

// What the backups folder holds besides the slots goes only when it is a left-over of ours:
// a copy with the program's marker (or an earlier version's name) of this user, of a process
// that is gone; an earlier version's "<slot>.part" written before this process started.
// Another program's file there, or one of another user, stays.
TEST(WorkbookBackups, OnlyOurLeftOverCopiesAreSwept) {
    testing_support::TempHome home;
    const QString wb = QDir(home.path()).filePath("a.xlsx");
    write_file(wb, "a");
    const QDir bdir(state::backup_data_dir());
    const int gone = std::numeric_limits<int>::max();
    auto make = [&](const QString& name, bool old = false) {
        const QString p = bdir.filePath(name);
        write_file(p, "partial", old ? 30 : 0);
        return p;
    };
    const QStringList swept{make(QStringLiteral(".~a_backup2.xlsx.tolvex.%1.tmp").arg(gone)),
                            make(QStringLiteral(".~a_backup3.xlsx.tolvex.snap4.%1.tmp").arg(gone)),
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
    ASSERT_TRUE(workbook_backups::create_backup(wb));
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
        const QDir bdir(state::backup_data_dir());
        QList<QByteArray> expected;  // every copy, oldest first
        for (int k = 1; k <= 15; ++k) {
            if (c.missing.contains(k)) continue;
            const QByteArray copy = "copy " + QByteArray::number(k);
            write_file(bdir.filePath(workbook_backups::slot_file_name("과제.xlsx", k)), copy);
            expected << copy;
        }
        for (const char* newer : {"new 1", "new 2", "new 3"}) {
            write_file(wb, newer);
            ASSERT_TRUE(workbook_backups::create_backup(wb));
            expected << newer;
            while (expected.size() > 15) expected.removeFirst();
            QList<QByteArray> held;
            for (int k = 1; k <= 15; ++k) {
                const QString p = bdir.filePath(workbook_backups::slot_file_name("과제.xlsx", k));
                if (QFileInfo::exists(p)) held << read_file(p);
            }
            EXPECT_EQ(held, expected) << "after " << newer;
        }
    }
}

// A link planted at the name of a backup's temporary copy, or of the run's snapshot, is
// replaced: the copy never lands where the link points.
TEST(WorkbookBackups, ALinkAtATemporaryNameIsReplacedNotFollowed) {
    testing_support::TempHome home;
    QTemporaryDir outside;
    const QString wb = QDir(home.path()).filePath("w.xlsx");
    write_file(wb, "the workbook");
    const QDir bdir(state::backup_data_dir());
    const QString target = outside.filePath("target");
    write_file(target, "outside");
    const QString pid = QString::number(::getpid());
    ASSERT_TRUE(QFile::link(target, bdir.filePath(".~w_backup.xlsx.tolvex." + pid + ".tmp")));
    ASSERT_TRUE(workbook_backups::create_backup(wb));
    EXPECT_EQ(read_file(bdir.filePath("w_backup.xlsx")), "the workbook");
    {
        workbook_backups::BackupQueue queue;
        ASSERT_TRUE(QFile::link(target, bdir.filePath(".~w_backup.xlsx.tolvex.snap1." + pid + ".tmp")));
        queue.push(wb);
        queue.finish(true);
    }
    EXPECT_EQ(read_file(bdir.filePath("w_backup2.xlsx")), "the workbook");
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
