// The run's workbook when the link the workbook was opened through comes to name another
// file: the run reads what the path names now, puts back every result, and saves there.
// Nothing of either side is lost, and the log says the file was read again. And its
// recovery copy when another writer takes the copy's name in the moment before ours would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/ooxml/package.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "workbook/project_workbook.h"
#include "workbook/run_workbook.h"
#include "workbook/workbook_backups.h"

namespace {

QString fixture() { return testing_support::fixtures_dir() + QStringLiteral("/changed_on_disk/samesize_base.xlsx"); }

// Another program's save: openpyxl reads `from`, writes `text` into A1 of the sheet "그쪽"
// (made when missing), writes a file of its own and renames it over `to`.
void their_save(const QString& from, const QString& to, const QString& text = QStringLiteral("다른 프로그램")) {
    const auto r = testing_support::run_python(
        "import os, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb['그쪽'] if '그쪽' in wb.sheetnames else wb.create_sheet('그쪽')\n"
        "ws['A1'] = sys.argv[3]\n"
        "wb.save(sys.argv[2] + '.theirs')\n"
        "os.replace(sys.argv[2] + '.theirs', sys.argv[2])\n",
        {from, to, text});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

// The sheets' column A and C as openpyxl reads them: "sheet!A1=…" lines.
QString cells_of(const QString& path) {
    const auto r = testing_support::run_python(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "for ws in wb:\n"
        "    for row in ws.iter_rows():\n"
        "        for c in row:\n"
        "            if c.value is not None and c.column in (1, 3) and ws.title != '대기열': print(f'{ws.title}!{c.coordinate}={c.value}')\n",
        {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

// Another program puts something that is not a workbook in the file's place.
void not_a_workbook(const QString& path) {
    {
        QFile f(path + ".other");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    ASSERT_EQ(::rename(QFile::encodeName(path + ".other").constData(), QFile::encodeName(path).constData()), 0);
}

RunRow result(const char* id) {
    RunRow row;
    row.cells = {{1, QString::fromUtf8(id)}, {3, QStringLiteral("question of ") + QString::fromUtf8(id)}};
    return row;
}

// The run's workbook over a copy of the fixture at `path`, its first result saved into it.
std::unique_ptr<RunWorkbook> run_with_a_result_saved(const QString& path) {
    EXPECT_TRUE(QFile::copy(fixture(), path));
    auto run = std::make_unique<RunWorkbook>(xlsx::Workbook::open(path));
    run->write_row(QStringLiteral("주제_Normal"), result("id-70"));
    EXPECT_EQ(run->save(), RunWorkbook::Saved::Workbook);
    return run;
}

}  // namespace

TEST(RunWorkbookChangedPath, EveryResultGoesIntoTheFileThePathNamesNow) {
    enum Change { LinkPointedElsewhere, LinkReplacedByAFile };
    for (const Change change : {LinkPointedElsewhere, LinkReplacedByAFile}) {
        SCOPED_TRACE(static_cast<int>(change));
        testing_support::TempHome home;
        const QDir dir(home.path());
        const QString target = dir.filePath("a.xlsx"), other = dir.filePath("b.xlsx"), path = dir.filePath("과제.xlsx");
        ASSERT_TRUE(QFile::copy(fixture(), target));
        their_save(fixture(), other);
        ASSERT_EQ(::symlink("a.xlsx", QFile::encodeName(path).constData()), 0);

        RunWorkbook run(xlsx::Workbook::open(path));
        run.write_row(QStringLiteral("주제_Normal"), result("id-70"));
        run.save();
        QFile first(target);
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        const QByteArray after_first = first.readAll();
        first.close();

        if (change == LinkPointedElsewhere) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_EQ(::symlink("b.xlsx", QFile::encodeName(path).constData()), 0);
        }
        if (change == LinkReplacedByAFile) {
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        }

        testing_support::LogCapture log;
        run.write_row(QStringLiteral("주제_Normal"), result("id-80"));
        run.save();
        EXPECT_EQ(log.messages().filter(QStringLiteral("다른 프로그램이 엑셀 파일을 바꾸어 파일을 다시 읽었습니다")).size(), 1);

        // the file the path names now: the other program's sheet, and both results
        const QString cells = cells_of(path);
        EXPECT_TRUE(cells.contains("그쪽!A1=다른 프로그램")) << cells.toStdString();
        EXPECT_TRUE(cells.contains("주제_Normal!A1=id-1")) << cells.toStdString();
        EXPECT_TRUE(cells.contains("=question of id-70")) << cells.toStdString();
        EXPECT_TRUE(cells.contains("=question of id-80")) << cells.toStdString();
        // the file the link named before is left as the first save made it
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), after_first);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tolvex-")), QStringList{});
    }
}

// Another writer (a second instance of the program, with a workbook of the same name) takes
// the recovery copy's name in the moment before our copy takes it: ours goes to the next
// name with every result, and the other writer's file stays as it wrote it.
TEST(RunWorkbookRecoveryCopy, NeverTakesANameAnotherWriterTook) {
    testing_support::TempHome home;
    const QString path = QDir(home.path()).filePath("run.xlsx");
    ASSERT_TRUE(QFile::copy(fixture(), path));
    RunWorkbook run(xlsx::Workbook::open(path));
    run.write_row(QStringLiteral("주제_Normal"), result("id-70"));
    ASSERT_EQ(run.save(), RunWorkbook::Saved::Workbook);
    ASSERT_NO_FATAL_FAILURE(not_a_workbook(path));

    QString taken;
    const ooxml::SaveSeams seams{.before_rename = [&](const QString& target) {
        if (!taken.isEmpty() || !QFileInfo(target).fileName().contains(QStringLiteral("_출제결과_복구본_"))) return;
        taken = target;
        QFile other(target);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another instance's copy");
    }};
    run.write_row(QStringLiteral("주제_Normal"), result("id-80"));
    testing_support::LogCapture log;
    EXPECT_EQ(run.save({.seams = &seams}), RunWorkbook::Saved::RecoveryCopy);
    run.report_unsaved();

    ASSERT_FALSE(taken.isEmpty());
    QFile theirs(taken);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), "another instance's copy");
    const QString ours = run.recovery_path();
    EXPECT_TRUE(ours.endsWith(QStringLiteral("_2.xlsx"))) << ours.toStdString();
    const QString cells = cells_of(ours);
    EXPECT_TRUE(cells.contains("=question of id-70")) << cells.toStdString();
    EXPECT_TRUE(cells.contains("=question of id-80")) << cells.toStdString();
    EXPECT_EQ(log.messages().last(),
              "⚠️ 출제 결과 1개를 엑셀 파일에 저장하지 못했습니다. 모든 출제 결과는 복구 파일에 있습니다. (복구 파일 경로: " + ours + ")");
}

// The workbook cut short in place: the recovery copy is built from this workbook's backup
// slot, or, with none, from a new workbook. A sheet the run never read (대기열 here) is named
// as taken from the backup only when a slot was read; else it is one the copy could not keep.
TEST(RunWorkbookRecoveryCopy, NamesTheSheetsTakenFromABackupOnlyWhenOneWasRead) {
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    for (const bool backed_up : {true, false}) {
        SCOPED_TRACE(backed_up ? "a backup" : "no backup");
        testing_support::TempHome home;
        const QString path = QDir(home.path()).filePath("run.xlsx");
        const std::unique_ptr<RunWorkbook> made = run_with_a_result_saved(path);
        RunWorkbook& run = *made;
        if (backed_up) {
            ASSERT_TRUE(workbook_backups::create_backup(run.book()));
        }
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), QFileInfo(path).size() / 2), 0);

        run.write_row(QStringLiteral("주제_Normal"), result("id-80"));
        testing_support::LogCapture log;
        ASSERT_EQ(run.save(), RunWorkbook::Saved::RecoveryCopy);
        const QString slot = QDir(state::backup_data_dir()).filePath("run_backup.xlsx");
        const QStringList all = log.messages();
        const QString taken = all.filter(QStringLiteral("백업 파일에 있던 내용")).join(u'\n');
        const QString lost = all.filter(QStringLiteral("복구 파일에 담지 못했습니다")).join(u'\n');
        if (backed_up) {
            EXPECT_EQ(taken, "⚠️ 엑셀 파일이 손상되어 다음 시트는 백업 파일에 있던 내용으로 복구 파일에 담았습니다: 대기열 "
                             "(백업 파일: " + slot + ")")
                << all.join(u'\n').toStdString();
            EXPECT_EQ(lost, QString()) << lost.toStdString();
        } else {
            EXPECT_EQ(taken, QString()) << taken.toStdString();
            EXPECT_EQ(lost, "⚠️ 엑셀 파일이 손상되어 다음 시트의 내용은 복구 파일에 담지 못했습니다: 대기열")
                << all.join(u'\n').toStdString();
        }
        const QString cells = cells_of(run.recovery_path());
        EXPECT_TRUE(cells.contains("=question of id-70")) << cells.toStdString();
        EXPECT_TRUE(cells.contains("=question of id-80")) << cells.toStdString();
    }
    project_workbook::set_sleeper_for_tests({});
}

// Another program saves the recovery copy again and again within one save of the run: the
// copy is given up for a new one under the next name, with every result, and the log says
// why in a sentence of its own.
TEST(RunWorkbookRecoveryCopy, ACopyAnotherProgramKeepsSavingGivesWayToANewOne) {
    testing_support::TempHome home;
    const QString path = QDir(home.path()).filePath("run.xlsx");
    const std::unique_ptr<RunWorkbook> made = run_with_a_result_saved(path);
    RunWorkbook& run = *made;
    ASSERT_NO_FATAL_FAILURE(not_a_workbook(path));
    run.write_row(QStringLiteral("주제_Normal"), result("id-80"));
    ASSERT_EQ(run.save(), RunWorkbook::Saved::RecoveryCopy);
    const QString first = run.recovery_path();

    int theirs = 0;  // four saves of the copy, as each of the run's tries begins
    const ooxml::SaveSeams seams{.at_start = [&](const QString& target) {
        if (theirs == 4 || QFileInfo(target).fileName() != QFileInfo(first).fileName()) return;
        their_save(first, first, QStringLiteral("다른 프로그램 %1").arg(++theirs));
    }};
    run.write_row(QStringLiteral("주제_Normal"), result("id-90"));
    testing_support::LogCapture log;
    EXPECT_EQ(run.save({.seams = &seams}), RunWorkbook::Saved::RecoveryCopy);
    EXPECT_EQ(theirs, 4);  // the first try and three reads again met them
    const QString second = run.recovery_path();
    ASSERT_NE(second, first);
    EXPECT_EQ(log.count("⚠️ 복구 파일에 저장하지 못했습니다: 다른 프로그램이 파일을 계속 바꾸고 있습니다. 지금까지의 출제 결과를 "
                        "모두 새 복구 파일에 저장했습니다. (새 복구 파일 경로: " + second + ")"),
              1)
        << log.messages().join("\n").toStdString();
    const QString cells = cells_of(second);
    for (const char* id : {"id-70", "id-80", "id-90"}) EXPECT_TRUE(cells.contains(QStringLiteral("=question of ") + id)) << id;
    EXPECT_TRUE(cells_of(first).contains("그쪽!A1=다른 프로그램 4"));  // their last save stays
}

// Another program saves the workbook again and again within one save of the run (the run
// reads it again each time, until the save gives up and the results go to the recovery
// copy), then stops. Its last save, which the run never read, is not written over: the
// next save reads the workbook again, puts back every result and saves by the same checked
// save, and only then says that every result is in the workbook.
TEST(RunWorkbookChangedPath, AnotherProgramsLastSaveIsNeverWrittenOver) {
    testing_support::TempHome home;
    const QString path = QDir(home.path()).filePath("run.xlsx");
    ASSERT_TRUE(QFile::copy(fixture(), path));
    RunWorkbook run(xlsx::Workbook::open(path));
    run.write_row(QStringLiteral("주제_Normal"), result("id-70"));
    ASSERT_EQ(run.save(), RunWorkbook::Saved::Workbook);

    int theirs = 0;
    const ooxml::SaveSeams seams{.at_start = [&](const QString& target) {
        if (QFileInfo(target).fileName() != QStringLiteral("run.xlsx")) return;
        their_save(path, path, QStringLiteral("다른 프로그램 %1").arg(++theirs));
    }};
    run.write_row(QStringLiteral("주제_Normal"), result("id-80"));
    testing_support::LogCapture log;
    EXPECT_EQ(run.save({.seams = &seams}), RunWorkbook::Saved::RecoveryCopy);
    EXPECT_EQ(theirs, 4);  // the first try and three reads again
    EXPECT_EQ(log.messages().filter(QStringLiteral("다른 프로그램이 엑셀 파일을 바꾸어 파일을 다시 읽었습니다")).size(), 3);

    run.write_row(QStringLiteral("주제_Normal"), result("id-90"));
    EXPECT_EQ(run.save(), RunWorkbook::Saved::Workbook);
    const QString cells = cells_of(path);
    EXPECT_TRUE(cells.contains("그쪽!A1=다른 프로그램 4")) << cells.toStdString();
    for (const char* id : {"id-70", "id-80", "id-90"}) EXPECT_TRUE(cells.contains(QStringLiteral("=question of ") + id)) << id;
    EXPECT_EQ(log.count("엑셀 파일에 다시 저장했습니다. 지금까지의 출제 결과가 모두 엑셀 파일에 있습니다. (파일 경로: " + path + ")"), 1);
    run.report_unsaved();
    EXPECT_EQ(log.messages().filter(QStringLiteral("⚠️ 출제 결과 ")).size(), 0);
}
