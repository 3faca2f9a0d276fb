// SIGKILL at random moments of 200 saves (each followed by its backup, queued to the backup
// worker as a run does): the workbook is always the old or the new version, never a broken
// file; every backup slot holds a readable workbook; what a kill leaves behind carries our
// temporary name.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <utime.h>

#include "core/app_state.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"
#include "workbook/workbook_backups.h"

namespace {

constexpr int kSheets = 6;

// The version every sheet's A1 holds ("v<k>"); -1 when the sheets disagree.
int version_of(const QString& path) {
    auto wb = xlsx::Workbook::open(path, {.read_only = true, .verify_sheets = true});
    int v = -2;
    for (int s = 0; s < wb->sheet_count(); ++s) {
        const int k = wb->sheet_at(s).text(1, 1).mid(1).toInt();
        if (v != -2 && k != v) return -1;
        v = k;
    }
    return v;
}

}  // namespace

// The saving child of the kill test, started anew (not forked: a fork of the test process
// can inherit an allocator lock held by another of its threads and hang under the
// sanitizers). Says "open" once the workbook is open and "saved" after each save, and saves
// until killed.
TEST(XlsxKillChild, SavesUntilKilled) {
    const QString path = qEnvironmentVariable("TOLVEX_KILL_CHILD_WORKBOOK");
    if (path.isEmpty()) GTEST_SKIP() << "run by XlsxKill.KilledSavesLeaveTheOldOrTheNewWorkbookAndWholeBackups";
    state::load(QDir(testing_support::binary_dir()).filePath(QStringLiteral("bin")));
    auto wb = xlsx::Workbook::open(path);
    workbook_backups::BackupQueue backups;
    const int first = version_of(path) + 1;
    std::fputs("open\n", stdout);
    std::fflush(stdout);
    for (int k = first;; ++k) {
        for (int s = 0; s < wb->sheet_count(); ++s) wb->sheet_at(s).set_text(1, 1, QStringLiteral("v%1").arg(k));
        wb->save();
        backups.push(*wb);
        std::fputs("saved\n", stdout);
        std::fflush(stdout);
    }
}

TEST(XlsxKill, KilledSavesLeaveTheOldOrTheNewWorkbookAndWholeBackups) {
    testing_support::TempHome home;
    const QString dir = QDir(home.path()).filePath(QStringLiteral("work"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("과제.xlsx"));
    {
        auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
        for (int s = 0; s < kSheets; ++s) {
            xlsx::Sheet& sheet = s ? wb->append_sheet(QStringLiteral("유형%1").arg(s)) : wb->sheet_at(0);
            sheet.set_text(1, 1, QStringLiteral("v0"));
            for (int r = 2; r <= 60; ++r)
                for (int c = 1; c <= 4; ++c) sheet.set_text(r, c, QStringLiteral("지문 passage %1 ").arg(r * c).repeated(20));
        }
        wb->save_as(path);
    }
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> wait_us(0, 8000);
    int last = 0, advanced = 0;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("TOLVEX_KILL_CHILD_WORKBOOK"), path);
    for (int kill = 0; kill < 200; ++kill) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=XlsxKillChild.SavesUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(60000));
        // the child has the workbook open; let it finish none, one or two saves (however
        // slow the machine is), then kill it at a random moment of the next ones. The test
        // framework's own lines come first.
        const int saves = kill % 3;
        int done = -1;  // "open" counts as the first line of ours
        while (done < saves) {
            if (!child.canReadLine() && !child.waitForReadyRead(120000)) {
                ASSERT_EQ(child.state(), QProcess::Running)
                    << "the child ended at kill " << kill << ": " << child.readAllStandardError().toStdString();
                FAIL() << "the child said nothing for 2 minutes at kill " << kill;
            }
            while (child.canReadLine() && done < saves) {
                const QByteArray line = child.readLine().trimmed();
                if (line == "open" || line == "saved") ++done;
            }
        }
        ::usleep(static_cast<useconds_t>(wait_us(rng)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the saving child ended by itself at kill " << kill;
        int now = -1;
        try {
            now = version_of(path);
        } catch (const xlsx::Error& e) {
            FAIL() << "broken workbook after kill " << kill << ": " << e.message().toStdString();
        }
        ASSERT_GE(now, last) << "kill " << kill;
        advanced += now > last;
        last = now;
        // every slot, whichever the kill interrupted, is a whole workbook
        for (const QFileInfo& slot : QDir(state::backup_data_dir()).entryInfoList({QStringLiteral("*_backup*.xlsx")}, QDir::Files))
            EXPECT_GE(version_of(slot.absoluteFilePath()), 0) << slot.fileName().toStdString() << " after kill " << kill;
    }
    EXPECT_GE(advanced, 120);  // the saves let through moved the file on
    EXPECT_EQ(QFileInfo(path).size() > 0, true);

    // left-overs beside the workbook are only ours, and go when the workbook is next opened
    // by a later process (their time before its start)
    const QString prefix = ooxml::temporary_prefix(path);
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (f.fileName() == QStringLiteral("과제.xlsx")) continue;
        EXPECT_TRUE(f.fileName().startsWith(prefix)) << f.fileName().toStdString();
        struct utimbuf old {1000000000, 1000000000};
        ::utime(QFile::encodeName(f.absoluteFilePath()).constData(), &old);
    }
    xlsx::Workbook::open(path, {.read_only = true});
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("과제.xlsx")});
}
