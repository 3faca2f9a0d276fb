// The run's workbook when another program's save lands in the moment before the run's own
// save takes its place, or when the link the workbook was opened through comes to name
// another file: the run reads what the path names now, puts back every result, and saves
// there. Nothing of either side is lost, and the log says the file was read again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "platform/ooxml/package.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "workbook/run_workbook.h"

namespace {

QString fixture() { return testing_support::fixtures_dir() + QStringLiteral("/changed_on_disk/samesize_base.xlsx"); }

// Another program's save: openpyxl reads `from`, adds the sheet "그쪽", writes a file of its
// own and renames it over `to`.
void their_save(const QString& from, const QString& to) {
    const auto r = testing_support::run_python(
        "import os, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "wb.create_sheet('그쪽')['A1'] = '다른 프로그램'\n"
        "wb.save(sys.argv[2] + '.theirs')\n"
        "os.replace(sys.argv[2] + '.theirs', sys.argv[2])\n",
        {from, to});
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

RunRow result(const char* id) {
    RunRow row;
    row.cells = {{1, QString::fromUtf8(id)}, {3, QStringLiteral("question of ") + QString::fromUtf8(id)}};
    return row;
}

}  // namespace

TEST(RunWorkbookChangedPath, EveryResultGoesIntoTheFileThePathNamesNow) {
    enum Change { SavedJustBeforeOurRename, LinkPointedElsewhere, LinkReplacedByAFile };
    for (const Change change : {SavedJustBeforeOurRename, LinkPointedElsewhere, LinkReplacedByAFile}) {
        SCOPED_TRACE(static_cast<int>(change));
        testing_support::TempHome home;
        const QDir dir(home.path());
        const QString target = dir.filePath("a.xlsx"), other = dir.filePath("b.xlsx"), path = dir.filePath("과제.xlsx");
        ASSERT_TRUE(QFile::copy(fixture(), target));
        their_save(fixture(), other);
        if (change == SavedJustBeforeOurRename) {
            ASSERT_TRUE(QFile::rename(target, path));
        } else {
            ASSERT_EQ(::symlink("a.xlsx", QFile::encodeName(path).constData()), 0);
        }

        RunWorkbook run(xlsx::Workbook::open(path));
        run.write_row(QStringLiteral("주제_Normal"), result("id-70"));
        run.save();
        QFile first(change == SavedJustBeforeOurRename ? path : target);
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        const QByteArray after_first = first.readAll();
        first.close();

        bool ran = false;
        if (change == SavedJustBeforeOurRename) {
            ooxml::set_before_rename_hook([&](const QString&) {
                if (!ran) their_save(path, path);
                ran = true;
            });
        }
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
        ooxml::set_before_rename_hook({});
        EXPECT_EQ(ran, change == SavedJustBeforeOurRename);
        EXPECT_EQ(log.messages().filter(QStringLiteral("다른 프로그램이 엑셀 파일을 바꾸어 파일을 다시 읽었습니다")).size(), 1);

        // the file the path names now: the other program's sheet, and both results
        const QString cells = cells_of(path);
        EXPECT_TRUE(cells.contains("그쪽!A1=다른 프로그램")) << cells.toStdString();
        EXPECT_TRUE(cells.contains("주제_Normal!A1=id-1")) << cells.toStdString();
        EXPECT_TRUE(cells.contains("=question of id-70")) << cells.toStdString();
        EXPECT_TRUE(cells.contains("=question of id-80")) << cells.toStdString();
        if (change != SavedJustBeforeOurRename) {
            // the file the link named before is left as the first save made it
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), after_first);
        }
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tolvex-")), QStringList{});
    }
}
