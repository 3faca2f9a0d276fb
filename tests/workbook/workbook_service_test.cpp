// The project workbook service and the table model, read back with openpyxl.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "platform/json_store.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "workbook/open_workbook.h"
#include "workbook/project_workbook.h"
#include "workbook/sheet_table.h"
#include "workbook/table_editing.h"
#include "workbook/workbook_backups.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using nlohmann::json;
namespace pw = project_workbook;

namespace {

json oracle(const QStringList& args) {
    auto r = testing_support::run_process(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QDir(testing_support::fixtures_dir()).filePath(QStringLiteral("xlsx_make_fixture.py"))} + args);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    if (r.out.trimmed().isEmpty()) return json();
    return json::parse(r.out.toStdString());
}

QByteArray file_bytes(const QString& p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class WorkbookService : public ::testing::Test {
protected:
    void SetUp() override {
        pw::set_sleeper_for_tests([this](std::chrono::milliseconds ms) { waits.push_back(static_cast<int>(ms.count())); });
    }
    void TearDown() override { pw::set_sleeper_for_tests(nullptr); }
    QString file(const QString& name) const { return QDir(home.path()).filePath(name); }
    testing_support::TempHome home;
    std::vector<int> waits;
};

}  // namespace

TEST_F(WorkbookService, OpenRenamesFirstSheetAtOnceAndTableShowsCellTexts) {
    const QString path = file("typed.xlsx");
    oracle({"make", path});
    pw::OpenOutcome o = pw::open_and_prepare(path);
    ASSERT_TRUE(o.ok) << o.box_text.toStdString();
    EXPECT_EQ(o.sheet_names, (QStringList{"대기열", "빈칸추론_Normal", "손대지 않는 시트"}));
    EXPECT_EQ(oracle({"dump", path})["sheetnames"][0], "대기열");  // on disk at once

    SheetTable table;
    ASSERT_TRUE(load_excel_into_table(table, path, "대기열"));
    EXPECT_EQ(table.loaded_sheet(), "대기열");
    ASSERT_EQ(table.row_count(), 30);  // 12 rows padded to 30
    EXPECT_EQ(table.cell(1, 0), "18");
    EXPECT_EQ(table.cell(1, 1), "18.5");
    EXPECT_EQ(table.cell(2, 0), "2024-03-05 10:20:30");
    EXPECT_EQ(table.cell(5, 0), "36.5");  // formula: cached value
    EXPECT_EQ(table.cell(6, 0), "");      // formula without one
    EXPECT_EQ(table.cell(11, 4), "끝");
    EXPECT_EQ(table.row(29), TableRow{});
    EXPECT_EQ(SheetTable::row_tag(0), "evenrow");
    EXPECT_EQ(SheetTable::row_tag(29), "oddrow");
    EXPECT_EQ(table.odd_color(), "#FFFFFF");

    ASSERT_TRUE(load_excel_into_table(table, path, "빈칸추론_Normal"));
    EXPECT_EQ(table.row_count(), 12);  // other sheets: exactly their rows
    EXPECT_EQ(table.cell(11, 0), "23-03-고2-12");

    testing_support::LogCapture log;
    EXPECT_FALSE(load_excel_into_table(table, path, "없는 시트"));
    EXPECT_EQ(table.row_count(), 0);
    EXPECT_EQ(table.loaded_sheet(), QString());  // emptied by a failed load: no sheet's rows
    EXPECT_FALSE(load_excel_into_table(table, "", "대기열"));
    EXPECT_EQ(log.messages_from(logging::Level::Error), (QStringList{"Sheet 없는 시트 not found in the workbook.", "excel_file이 없습니다."}));
}

TEST_F(WorkbookService, TableSaveWritesTextGuardsTheSheetAndKeepsTheFileOnFailure) {
    const QString path = file("q.xlsx");
    oracle({"queue", path, "40", "대기열", "빈칸추론_Normal"});
    {
        auto wb = xlsx::Workbook::open(path);
        wb->sheet("빈칸추론_Normal").set_text(1, 2, "x");
        wb->save();
    }
    SheetTable table;
    ASSERT_TRUE(load_excel_into_table(table, path, "대기열"));
    ASSERT_EQ(table.row_count(), 40);
    table.batch([&] {
        for (int i = 0; i < 5; ++i) table.remove_row(table.row_count() - 1);
        table.set_cell(0, 0, QStringLiteral("  18 \u0007"));
        table.set_cell(0, 2, QStringLiteral("문제\u0001텍스트"));
    });

    // the guard: rows of one sheet never go into another
    const QByteArray before = file_bytes(path);
    SaveResult refused = save_table_to_excel(table, path, "빈칸추론_Normal");
    EXPECT_EQ(refused.outcome, SaveOutcome::Refused);
    EXPECT_EQ(refused.message, "WARNING: Attempting to save sheet '빈칸추론_Normal' but treeview contains data from '대기열'");
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_EQ(save_table_to_excel(table, file("none.xlsx"), "대기열").outcome, SaveOutcome::NoFile);

    // a text longer than a workbook cell holds (a reviewed row with a huge re-made answer):
    // nothing is written, and the message names the cell
    {
        const QString copy = file("long.xlsx");
        ASSERT_TRUE(QFile::copy(path, copy));
        SheetTable overlong = table;
        overlong.set_cell(2, 3, QString(32768, u'x'));
        testing_support::LogCapture log;
        const SaveResult r = save_table_to_excel(overlong, copy, "대기열");
        EXPECT_EQ(r.outcome, SaveOutcome::Failed);
        EXPECT_EQ(r.message, "엑셀 한 칸에는 32,767자까지만 넣을 수 있습니다.\n3행 D열의 내용이 32768자여서 '대기열' 시트를 저장하지 않았습니다.");
        EXPECT_EQ(log.messages_from(logging::Level::Error), QStringList{r.message});
        EXPECT_EQ(file_bytes(copy), before);
        overlong.set_cell(2, 3, QString(32767, u'x'));  // exactly a cell's worth is written
        EXPECT_EQ(save_table_to_excel(overlong, copy, "대기열").outcome, SaveOutcome::Wrote);
        EXPECT_EQ(oracle({"dump", copy})["sheets"]["대기열"][2][3][1].get<std::string>().size(), 32767u);
    }

    SaveResult wrote = save_table_to_excel(table, path, "대기열");
    ASSERT_EQ(wrote.outcome, SaveOutcome::Wrote) << wrote.message.toStdString();
    json d = oracle({"dump", path});
    const json& q = d["sheets"]["대기열"];
    ASSERT_EQ(q.size(), 40u);  // rows 36-40 emptied, not removed
    // text, trimmed; a control character kept, written as the format escapes it
    EXPECT_EQ(q[0][0], json::parse(R"(["str","18 _x0007_"])"));
    EXPECT_EQ(q[0][2], json::parse(R"(["str","문제_x0001_텍스트"])"));
    EXPECT_EQ(xlsx::Workbook::open(path, {.read_only = true})->sheet("대기열").text(1, 3), QStringLiteral("문제\u0001텍스트"));
    EXPECT_EQ(q[34][1], json::parse(R"(["str","passage 35"])"));
    EXPECT_EQ(q[35], json::parse(R"([["none",""],["none",""],["none",""]])"));
    EXPECT_EQ(d["sheets"]["빈칸추론_Normal"][0][1], json::parse(R"(["str","x"])"));
    EXPECT_EQ(JsonStore(pw::last_saved_file_path()).read()["last_saved_file"], path.toStdString());
    workbook_backups::wait_for_pending();  // the save's backup is made off this thread
    EXPECT_TRUE(QFileInfo::exists(QDir(state::backup_data_dir()).filePath("q_backup.xlsx")));

    // a sheet part that does not parse: the save fails, is logged, and the file stays
    const QString broken = file("broken.xlsx");
    oracle({"broken_sheet", broken});
    SheetTable t2;
    t2.set_loaded_sheet("빈칸추론_Normal");
    const QByteArray broken_before = file_bytes(broken);
    testing_support::LogCapture log;
    SaveResult failed = save_table_to_excel(t2, broken, "빈칸추론_Normal");
    EXPECT_EQ(failed.outcome, SaveOutcome::Failed);
    ASSERT_EQ(log.messages_from(logging::Level::Error).size(), 1);
    EXPECT_TRUE(log.messages_from(logging::Level::Error)[0].startsWith("'빈칸추론_Normal' 시트를 저장하지 못했습니다: ")) << log.messages_from(logging::Level::Error)[0].toStdString();
    // the box shown to the teacher says that the sheet was not saved, not only the reader's text
    EXPECT_EQ(failed.message, log.messages_from(logging::Level::Error)[0]);
    EXPECT_EQ(file_bytes(broken), broken_before);
}

// The table holds dates, date-times, times of day and durations as their texts. A save
// writes back every one the teacher did not edit as the value and number format the file
// held, also in a row whose other cells were edited and in a row that moved (a row inserted
// above it), in a workbook counting from 1900 and one counting from 1904; an edited cell
// becomes the table's text. openpyxl reads the file back.
TEST_F(WorkbookService, TableSaveKeepsEveryDateAndTimeTheTeacherDidNotEdit) {
    // one line per row of 주제_Normal: each cell's type and value, and a value's number format
    const QString read = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.epoch.year)
for row in wb['주제_Normal'].iter_rows():
    cells = ['' if c.value is None else
             type(c.value).__name__ + ' ' + str(c.value) + ('' if isinstance(c.value, str) else ' in ' + c.number_format)
             for c in row]
    while cells and not cells[-1]:
        cells.pop()
    print(' | '.join(cells))
)");
    auto rows_of = [&](const QString& path) {
        const auto r = testing_support::run_python(read, {path});
        EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    };
    auto lines = [](const QStringList& rows) { return rows.join(u'\n').toStdString(); };
    const QDir fixtures(QDir(testing_support::fixtures_dir()).filePath("unusual_xlsx"));
    for (const char* name : {"t09_times_1900.xlsx", "t10_times_1904.xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = file(name);
        ASSERT_TRUE(QFile::copy(fixtures.filePath(name), path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QStringList before = rows_of(path);
        ASSERT_EQ(before.size(), 2) << before.join("\n").toStdString();  // the epoch and row 1
        ASSERT_TRUE(before[1].contains("time 12:00:00 in h:mm:ss")) << before[1].toStdString();
        ASSERT_TRUE(before[1].contains("timedelta 1 day, 12:00:00 in [hh]:mm:ss")) << before[1].toStdString();

        SheetTable table;
        ASSERT_TRUE(load_excel_into_table(table, path, "주제_Normal"));
        EXPECT_EQ(table.cell(0, 5), "2024-02-29 00:00:00");
        EXPECT_EQ(table.cell(0, 7), "36:00:00");
        auto save = [&] {
            const SaveResult r = save_table_to_excel(table, path, "주제_Normal");
            EXPECT_EQ(r.outcome, SaveOutcome::Wrote) << r.message.toStdString();
            return lines(rows_of(path));
        };
        // nothing edited: the file reads as it did
        EXPECT_EQ(save(), lines(before));
        // another cell of the row edited
        table.set_cell(0, 2, "edited question");
        QString row = before[1];
        row.replace("str question", "str edited question");
        EXPECT_EQ(save(), lines({before[0], row}));
        // a row inserted above: the dates go down with their row
        table.insert_row(0, TableRow{"new-id", "new passage"});
        EXPECT_EQ(save(), lines({before[0], "str new-id | str new passage", row}));
        // a date the teacher typed over is the text typed
        table.set_cell(1, 5, "2024-03-01");
        row.replace(QRegularExpression("datetime 2024-02-29 00:00:00 in [^|]*\\| "), "str 2024-03-01 | ");
        EXPECT_EQ(save(), lines({before[0], "str new-id | str new passage", row}));
    }
}

TEST_F(WorkbookService, RetryLoaderFailuresCarryTheirGuidance) {
    const QString missing = file("없음.xlsx");
    try {
        pw::load_workbook_with_retry(missing);
        FAIL();
    } catch (const pw::WorkbookLoadError& e) {
        EXPECT_EQ(e.kind(), pw::WorkbookLoadError::Kind::Access);
        EXPECT_EQ(e.guidance(), "파일 접근 오류:\n\n파일을 찾을 수 없습니다: " + missing +
                                    "\n\n\n다음 사항을 확인해주세요:\n1. Excel에서 해당 파일을 닫았는지 확인\n"
                                    "2. 파일이 다른 프로그램에서 사용 중이지 않은지 확인\n3. 파일에 대한 읽기 권한이 있는지 확인\n");
    }
    EXPECT_TRUE(waits.empty());  // no retries for a failed check

    QDir().mkpath(file("OneDrive - 학교"));
    const QString damaged = file("OneDrive - 학교/망가짐.xlsx");
    QFile f(damaged);
    f.open(QIODevice::WriteOnly);
    f.write("PK\x03\x04 half synchronised");
    f.close();
    try {
        pw::load_workbook_with_retry(damaged);
        FAIL();
    } catch (const pw::WorkbookLoadError& e) {
        EXPECT_EQ(e.kind(), pw::WorkbookLoadError::Kind::Format);
        EXPECT_TRUE(e.guidance().startsWith("파일 형식 오류:\n\nExcel 파일이 손상되었거나 올바른 형식이 아닙니다.\n\n"
                                            "OneDrive 동기화 중 파일이 손상되었을 수 있습니다.\n"));
        EXPECT_TRUE(e.guidance().contains("4. 파일을 로컬 폴더로 복사 후 재시도\n\n파일 경로: " + damaged + "\n상세 오류: "));
    }
    EXPECT_EQ(waits, (std::vector<int>{1000, 2000}));
    EXPECT_TRUE(pw::is_onedrive_path("C:/Users/a/SkyDrive/x.xlsx"));
    EXPECT_TRUE(pw::is_onedrive_path("/Users/a/One Drive/x.xlsx"));
    EXPECT_FALSE(pw::is_onedrive_path(""));
    EXPECT_EQ(pw::check_file_accessibility(home.path()).message, "경로가 파일이 아닙니다: " + home.path());

    // the start-up reopening of a damaged file: its box, its log line, and the JSON goes
    pw::write_last_saved_file(damaged);
    SheetTable table;
    testing_support::LogCapture log;
    pw::OpenOutcome o = pw::reopen_at_start(damaged, table);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.box_title, "파일 오류");
    EXPECT_EQ(o.box_text, "Excel 파일(" + damaged +
                              ")이 손상되었거나 유효하지 않습니다. 상단 메뉴에서 '설정' → '백업 파일 보기'를 클릭하여 백업된 파일을 확인하세요.");
    EXPECT_EQ(log.messages_from(logging::Level::Error).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(pw::last_saved_file_path()));
    // the open dialog's road: the invalid-file box
    pw::OpenOutcome o2 = pw::open_and_prepare(damaged);
    EXPECT_EQ(o2.box_title, "Error");
    EXPECT_EQ(o2.box_text, "The selected file is not a valid Excel file or is corrupted.");
    // a password-protected workbook (an OLE compound file) says why it cannot be opened
    const QString locked = file("암호.xlsx");
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4088, '\0'));
    }
    const pw::OpenOutcome o3 = pw::open_and_prepare(locked);
    EXPECT_FALSE(o3.ok);
    EXPECT_EQ(o3.box_title, "Error");
    EXPECT_TRUE(o3.box_text.startsWith("The selected file is not a valid Excel file or is corrupted.\n\n암호가 걸려 있거나"))
        << o3.box_text.toStdString();
}

TEST_F(WorkbookService, ReopenAtStartFillsTheQueueAndRecentFileInfo) {
    const QString path = file("start.xlsx");
    oracle({"queue", path, "12", "첫 시트", "빈칸추론_Normal"});
    pw::write_last_saved_file(path);
    EXPECT_EQ(pw::load_recent_file_info(), path);
    SheetTable table;
    pw::OpenOutcome o = pw::reopen_at_start(path, table);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.sheet_names, (QStringList{"대기열", "빈칸추론_Normal"}));
    EXPECT_EQ(table.row_count(), 30);
    EXPECT_EQ(table.cell(11, 1), "passage 12");
    EXPECT_EQ(state::sheet_name.get(), "대기열");
    OpenWorkbook doc;  // the start-up reopening makes the path the open one
    ASSERT_TRUE(doc.load_excel_file(path));
    EXPECT_EQ(doc.path(), path);

    QFile bad(pw::last_saved_file_path());
    bad.open(QIODevice::WriteOnly);
    bad.write("{not json");
    bad.close();
    EXPECT_EQ(pw::load_recent_file_info(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(pw::last_saved_file_path()));
    JsonStore(pw::last_saved_file_path()).write(ojson{{"other", 1}});
    EXPECT_EQ(pw::load_recent_file_info(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(pw::last_saved_file_path()));
    const QString nfd = QStringLiteral("/w/과제.xlsx").normalized(QString::NormalizationForm_D);
    pw::write_last_saved_file(nfd);
    EXPECT_EQ(pw::load_recent_file_info(), QStringLiteral("/w/과제.xlsx").normalized(QString::NormalizationForm_C));
}

TEST_F(WorkbookService, PassagesFoundAndNormalized) {
    const QString path = file("p.xlsx");
    {
        auto wb = xlsx::Workbook::create("대기열");
        xlsx::Sheet& s = wb->sheet("대기열");
        s.set_text(1, 1, "22-01");
        s.set_text(1, 2, "first");
        s.set_text(2, 1, "23-03");  // its B is empty: the search ends here
        s.set_text(3, 1, "23-03");
        s.set_text(3, 2, "later passage");
        s.set_text(4, 1, "\n 15-11~12 \r");
        s.set_text(4, 2, "range");
        wb->append_sheet("빈칸추론_Normal").set_text(1, 1, "  7-7");
        wb->save_as(path);
    }
    {
        auto wb = xlsx::Workbook::open(path, {.read_only = true});
        const xlsx::Sheet& s = wb->sheet("대기열");
        EXPECT_EQ(pw::find_passage_in_sheet(s, "22-01"), "first");
        EXPECT_EQ(pw::find_passage_in_sheet(s, " 23-03\r\n"), std::nullopt);
        EXPECT_EQ(pw::find_passage_in_sheet(s, " 23-03\r\n", 0), "23-03");
        EXPECT_EQ(pw::find_passage_in_sheet(s, "15-11~12"), "range");
        EXPECT_EQ(pw::find_passage_in_sheet(s, "22-01", 4), std::nullopt);  // rows too short
        EXPECT_EQ(pw::find_passage_in_sheet(s, "99-99"), std::nullopt);
    }
    testing_support::LogCapture log;
    // column A comes back as the file holds it after the cleaning, from the same read
    const std::vector<pw::SheetColumn> cleaned{{"대기열", {"22-01", "23-03", "23-03", "15-11~12"}},
                                               {"빈칸추론_Normal", {"7-7"}}};
    auto column_a_is = [](const std::optional<std::vector<pw::SheetColumn>>& got, const std::vector<pw::SheetColumn>& want) {
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ((*got)[i].name, want[i].name);
            EXPECT_EQ((*got)[i].cells, want[i].cells);
        }
    };
    const pw::NormalizedIds first = pw::normalize_passage_ids_in_excel(path);
    EXPECT_TRUE(first.written.has_value());
    column_a_is(first.column_a, cleaned);
    EXPECT_TRUE(log.messages(logging::Level::Info).contains("[Normalized] Sheet '대기열' Row 4: '\n 15-11~12 \r' -> '15-11~12'"));
    EXPECT_TRUE(log.messages(logging::Level::Info).contains("[Normalized] Sheet '빈칸추론_Normal' Row 1: '  7-7' -> '7-7'"));
    EXPECT_TRUE(log.messages(logging::Level::Info).contains("✓ Passage IDs normalized in Excel file: " + path));
    json d = oracle({"dump", path});
    EXPECT_EQ(d["sheets"]["대기열"][3][0], json::parse(R"(["str","15-11~12"])"));
    const pw::NormalizedIds again = pw::normalize_passage_ids_in_excel(path);
    EXPECT_FALSE(again.written.has_value());  // nothing left to change
    column_a_is(again.column_a, cleaned);
    const pw::NormalizedIds none = pw::normalize_passage_ids_in_excel(file("none.xlsx"));
    EXPECT_FALSE(none.written.has_value() || none.column_a.has_value());
    EXPECT_TRUE(log.messages_from(logging::Level::Error).back().startsWith("Failed to normalize passage IDs: "));
}

// Column A of a workbook of more sheets than readers comes back whole and in sheet order
// (an empty sheet, a gap, a number and a cell far down included); a sheet that does not
// parse fails the read as one open's read would, whichever reader met it.
TEST_F(WorkbookService, ColumnAReadBySeveralReadersAsByOne) {
    const QString path = file("many.xlsx");
    std::vector<pw::SheetColumn> want;
    {
        auto wb = xlsx::Workbook::create("대기열");
        for (int s = 0; s < 3 * pw::kColumnReaders; ++s) {
            const QString name = s == 0 ? QStringLiteral("대기열") : QStringLiteral("유형%1_Normal").arg(s);
            xlsx::Sheet& sheet = s == 0 ? wb->sheet(name) : wb->append_sheet(name);
            pw::SheetColumn column{name, {}};
            for (int r = 1; r <= s % 5; ++r) {  // every fifth sheet is empty
                sheet.set_text(2 * r, 1, QStringLiteral("%1-%2").arg(s).arg(r));
                sheet.set_text(2 * r, 2, QStringLiteral("passage"));
                column.cells << QStringLiteral("%1-%2").arg(s).arg(r);
            }
            if (s == 7) {
                sheet.set_number(20, 1, 18);
                sheet.set_text(pw::kMaxSheetRows, 1, QStringLiteral("far"));
                column.cells << QStringLiteral("18") << QStringLiteral("far");
            }
            want.push_back(column);
        }
        wb->save_as(path);
    }
    const std::vector<pw::SheetColumn> got = pw::read_column_a(path);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].cells, want[i].cells) << want[i].name.toStdString();
    }

    const QString broken = file("broken.xlsx");
    oracle({"broken_sheet", broken});  // its second sheet does not parse
    try {
        pw::read_column_a(broken);
        ADD_FAILURE() << "a sheet that does not parse was read";
    } catch (const xlsx::Error& e) {
        EXPECT_EQ(e.kind(), xlsx::ErrorKind::BadPart);
    }
    EXPECT_THROW(pw::read_column_a(file("none.xlsx")), xlsx::Error);
}

namespace {

// A workbook of `sheets` sheets (대기열, then 유형1_Normal …), each with ids "<tag>-<sheet>-<row>"
// in column A; every sheet part stored uncompressed, so two tags of one length make files of
// the very same size.
QByteArray tagged_workbook(const QString& dir, const QString& tag, int sheets) {
    const QString made = QDir(dir).filePath(tag + QStringLiteral("-made.xlsx"));
    {
        auto wb = xlsx::Workbook::create(pw::kQueueSheet);
        for (int s = 0; s < sheets; ++s) {
            xlsx::Sheet& sheet = s == 0 ? wb->sheet(pw::kQueueSheet) : wb->append_sheet(QStringLiteral("유형%1_Normal").arg(s));
            for (int r = 1; r <= 3; ++r) sheet.set_text(r, 1, QStringLiteral("%1-%2-%3").arg(tag).arg(s).arg(r));
        }
        wb->save_as(made);
    }
    auto package = ooxml::Package::open(made);
    for (const std::string& name : package->entries())
        if (name.rfind("xl/worksheets/sheet", 0) == 0) package->set_stored(name, package->read(name));
    const QString stored = QDir(dir).filePath(tag + QStringLiteral("-stored.xlsx"));
    package->save_as(stored);
    return file_bytes(stored);
}

QStringList flat(const std::vector<pw::SheetColumn>& columns) {
    QStringList out;
    for (const pw::SheetColumn& c : columns) out << c.name + u':' + c.cells.join(u',');
    return out;
}

struct ReadersForTests {
    explicit ReadersForTests(int n) { pw::set_column_readers_for_tests(n); }
    ~ReadersForTests() { pw::set_column_readers_for_tests(0); }
};

}  // namespace

// A sheet cut half-way (another program stopped writing it) fails the read as a read by one
// open fails, naming that sheet, whichever reader's share it lies in and however many
// readers there are: 1, 2, 4 and 8, so every sheet is in turn one the first open reads while
// the others run. Of two cut sheets the first in sheet order is named. The id cleaning tells
// the teacher that sheet in her words and logs the reader's.
TEST_F(WorkbookService, ASheetCutAnywhereFailsTheReadAsOneOpenWould) {
    constexpr int kSheets = 9;
    const QString base = file("base.xlsx");
    {
        QFile out(base);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(tagged_workbook(home.path(), QStringLiteral("a"), kSheets));
    }
    auto cut_copy = [&](const QString& name, std::initializer_list<int> positions) {
        const QString path = file(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(base, path));
        auto package = ooxml::Package::open(path);
        for (const int p : positions) {
            const std::string part = "xl/worksheets/sheet" + std::to_string(p + 1) + ".xml";
            const std::string xml = package->read(part);
            package->set(part, xml.substr(0, xml.size() / 2));
        }
        package->save();
        return path;
    };
    // the sheet named, then the text for the log
    auto failure = [](const QString& path) -> QString {
        try {
            pw::read_column_a(path);
        } catch (const pw::UnreadableSheet& e) {
            EXPECT_EQ(e.kind(), xlsx::ErrorKind::BadPart);
            return e.sheet_name() + u'|' + e.message();
        }
        ADD_FAILURE() << "a cut sheet was read";
        return QString();
    };
    const QStringList names = [&] {
        QStringList n{pw::kQueueSheet};
        for (int s = 1; s < kSheets; ++s) n << QStringLiteral("유형%1_Normal").arg(s);
        return n;
    }();
    for (int position = 0; position < kSheets; ++position) {
        SCOPED_TRACE(position);
        const QString path = cut_copy(QStringLiteral("cut%1.xlsx").arg(position), {position});
        QString by_one;
        {
            ReadersForTests one(1);
            by_one = failure(path);
        }
        EXPECT_TRUE(by_one.startsWith(QStringLiteral("%1|'%1' 시트를 읽지 못했습니다: ").arg(names[position])))
            << by_one.toStdString();
        for (const int readers : {2, 4, 8}) {
            ReadersForTests several(readers);
            EXPECT_EQ(failure(path), by_one) << readers << " readers";
        }
        if (position == 4) {  // told in the teacher's words, the reader's own in the log
            testing_support::LogCapture log;
            EXPECT_EQ(pw::normalize_passage_ids_in_excel(path).failure.toStdString(),
                      std::string("'유형4_Normal' 시트를 읽지 못했습니다. 파일이 손상되었거나 다른 프로그램이 파일을 "
                                  "쓰는 중입니다. 손상된 파일이라면 Excel에서 파일을 열어 다시 저장하거나, 상단 "
                                  "메뉴에서 '설정' → '백업 파일 보기'를 클릭하여 백업된 파일로 되돌려 주세요."));
            EXPECT_EQ(log.count(QStringLiteral("Failed to normalize passage IDs: ") + by_one.section(u'|', 1)), 1)
                << log.messages().join(u'\n').toStdString();
        }
    }
    const QString two = cut_copy(QStringLiteral("two.xlsx"), {6, 2});
    for (const int readers : {1, 2, 4, 8}) {
        ReadersForTests several(readers);
        EXPECT_TRUE(failure(two).startsWith(QStringLiteral("유형2_Normal|")));
    }
}

// The id cleaning of a workbook it cannot open (gone, or no workbook at all) tells the teacher
// what is wrong and what to do in her words; the reader's own words go to the log.
TEST_F(WorkbookService, AWorkbookTheCleaningCannotOpenIsToldInTheTeachersWords) {
    const QString text_file = file("글자만 든 파일.xlsx");
    {
        QFile out(text_file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("no workbook here");
    }
    struct Case {
        QString path;
        QString told;    // the failure, exactly
        QString logged;  // what the log line holds of the reader's words
    };
    const std::vector<Case> cases = {
        {file("없는 파일.xlsx"),
         QStringLiteral("파일을 찾을 수 없습니다. 파일이 옮겨졌거나 이름이 바뀌었거나 지워졌습니다. 'Open File'로 파일을 "
                        "다시 열어 주세요."),
         QStringLiteral("파일이 없습니다: ") + file("없는 파일.xlsx")},
        {text_file,
         QStringLiteral("엑셀 파일로 읽을 수 없습니다. 파일이 손상되었거나 다른 프로그램이 파일을 쓰는 중입니다. 손상된 "
                        "파일이라면 Excel에서 파일을 열어 다시 저장하거나, 상단 메뉴에서 '설정' → '백업 파일 보기'를 "
                        "클릭하여 백업된 파일로 되돌려 주세요."),
         QStringLiteral("zip 파일이 아닙니다")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        testing_support::LogCapture log;
        const pw::NormalizedIds r = pw::normalize_passage_ids_in_excel(c.path);
        EXPECT_FALSE(r.column_a);
        EXPECT_EQ(r.failure.toStdString(), c.told.toStdString());
        const QStringList logged = log.messages().filter(QStringLiteral("Failed to normalize passage IDs: "));
        ASSERT_EQ(logged.size(), 1) << log.messages().join(u'\n').toStdString();
        EXPECT_TRUE(logged[0].contains(c.logged)) << logged[0].toStdString();
    }
}

// Another program rewrites the workbook in place (the same file, with two versions of the same
// size, its times moving or not) while column A is read by several readers: every read gives
// one version's sheets whole, or fails as a read fails; none mixes the two, none ends the
// program.
TEST_F(WorkbookService, ColumnAReadWhileAnotherProgramRewritesTheFileInPlace) {
    constexpr int kSheets = 8;
    const QByteArray a = tagged_workbook(home.path(), QStringLiteral("a"), kSheets);
    const QByteArray b = tagged_workbook(home.path(), QStringLiteral("b"), kSheets);
    ASSERT_EQ(a.size(), b.size());
    const QString path = file("shared.xlsx");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(a);
    }
    const QStringList want_a = flat(pw::read_column_a(path));
    QStringList want_b = want_a;
    want_b.replaceInStrings(QStringLiteral("a-"), QStringLiteral("b-"));
    ASSERT_NE(want_a, want_b);

    ReadersForTests four(4);
    int whole = 0, failed = 0, mixed = 0;
    {
        std::atomic<bool> stop{false};
        const QByteArray encoded = QFile::encodeName(path);
        std::jthread writer([&] {  // joined as the block ends
            for (int i = 0; !stop && i < 200000; ++i) {
                const QByteArray& bytes = i % 2 ? b : a;
                const int fd = ::open(encoded.constData(), O_WRONLY);
                if (fd < 0) continue;
                for (qsizetype at = 0; at < bytes.size();) {  // a slice at a time, as a copy writes
                    const ssize_t n = ::pwrite(fd, bytes.constData() + at, std::min<qsizetype>(4096, bytes.size() - at), at);
                    if (n <= 0) break;
                    at += n;
                }
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        for (int read = 0; read < 300; ++read) {
            try {
                const QStringList got = flat(pw::read_column_a(path));
                got == want_a || got == want_b ? ++whole : ++mixed;
            } catch (const xlsx::Error&) {
                ++failed;
            }
        }
        stop = true;
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(whole + failed, 300);
    std::printf("in-place rewrites: %d reads whole, %d failed\n", whole, failed);
}

TEST_F(WorkbookService, DeleteSheetsNewWorkbookRenameAndNfcPath) {
    const QString path = file("d.xlsx");
    oracle({"queue", path, "3", "대기열", "빈칸추론_Normal", "요약문_Normal", "동형문제 1회"});
    pw::DeleteSheetsOutcome o = pw::delete_all_sheets_except_daegiyeol(path, SavedInto::not_open());
    EXPECT_EQ(o.box_title, "완료");
    EXPECT_EQ(o.box_text, "3개의 시트가 삭제되었습니다.\n\n남은 시트: 대기열");
    EXPECT_EQ(oracle({"dump", path})["sheetnames"], json::parse(R"(["대기열"])"));
    const QByteArray after = file_bytes(path);
    o = pw::delete_all_sheets_except_daegiyeol(path, SavedInto::not_open());
    EXPECT_EQ(o.box_title, "알림");
    EXPECT_EQ(o.box_text, "삭제할 시트가 없습니다. (대기열만 존재)");
    EXPECT_EQ(file_bytes(path), after);
    EXPECT_EQ(pw::delete_all_sheets_except_daegiyeol(file("x.xlsx"), SavedInto::not_open()).box_title, "Error");

    const QString fresh = file("새 파일.xlsx");
    pw::create_new_workbook(fresh);
    EXPECT_EQ(oracle({"dump", fresh})["sheetnames"], json::parse(R"(["대기열"])"));

    pw::RenameCheck c = pw::check_rename(fresh, "  ");
    EXPECT_EQ(c.warning, "파일명을 입력하세요.");
    EXPECT_TRUE(pw::check_rename(fresh, " 새 파일 ").unchanged);
    EXPECT_EQ(pw::check_rename(fresh, "d").warning, "'d.xlsx' 파일이 이미 존재합니다.");
    c = pw::check_rename(fresh, "이름");
    EXPECT_TRUE(c.warning.isEmpty());
    pw::rename_workbook_file(fresh, c.new_path);
    EXPECT_TRUE(QFileInfo::exists(file("이름.xlsx")));

    // a file name stored decomposed moves to its composed name; the old name goes
    const QString nfd = file(QStringLiteral("과제.xlsx").normalized(QString::NormalizationForm_D));
    QFile::copy(path, nfd);
    const QString nfc = pw::ensure_nfc_path(nfd);
    EXPECT_EQ(nfc, file(QStringLiteral("과제.xlsx")));
    EXPECT_EQ(file_bytes(nfc), after);
    EXPECT_FALSE(QFileInfo::exists(nfd));
    EXPECT_EQ(pw::ensure_nfc_path(nfc), nfc);
    // another file already under the composed name is never overwritten
    QFile::copy(fresh.isEmpty() ? path : file("이름.xlsx"), nfd);
    EXPECT_EQ(pw::ensure_nfc_path(nfd), nfd);
    EXPECT_EQ(file_bytes(nfc), after);
}

// A legal workbook whose one far cell sits on the last row the format allows: every walk
// over its rows follows the cells that exist, the table holds the rows that hold something
// (not a million empty ones), and the run's row search and the passage lookup find their
// rows without passing the far one.
TEST_F(WorkbookService, OneFarCellCostsNoMoreThanTheRowsThatExist) {
    const QString path = file("far.xlsx");
    {
        auto wb = xlsx::Workbook::create(pw::kQueueSheet);
        xlsx::Sheet& queue = wb->sheet(pw::kQueueSheet);
        for (int r = 1; r <= 3; ++r) {
            queue.set_text(r, 1, QStringLiteral("23-0%1").arg(r));
            queue.set_text(r, 2, QStringLiteral("Passage %1.").arg(r));
        }
        queue.set_text(pw::kMaxSheetRows, 1, "far-id");
        queue.set_text(pw::kMaxSheetRows, 2, "Far passage.");
        queue.set_text(pw::kMaxSheetRows, 7, "far G");
        xlsx::Sheet& topic = wb->append_sheet("주제_Normal");
        topic.set_text(1, 1, "23-01");
        topic.set_text(1, 3, "question");
        topic.set_text(pw::kMaxSheetRows, 1, "x");
        wb->save_as(path);
    }
    auto wb = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(pw::used_rows(wb->sheet(pw::kQueueSheet)), (std::vector<int>{1, 2, 3, pw::kMaxSheetRows}));
    EXPECT_EQ(pw::find_passage_in_sheet(wb->sheet(pw::kQueueSheet), "far-id").value_or(""), "Far passage.");
    EXPECT_EQ(pw::first_blank_row(wb->sheet("주제_Normal"), 3), 2);
    EXPECT_EQ(pw::row_after_last(wb->sheet("주제_Normal")), pw::kMaxSheetRows + 1);

    // the table: the rows that hold something (padded to the queue's 30), the far row's
    // columns past E kept; the teacher is told why the empty rows are not shown
    testing_support::LogCapture log;
    SheetTable table;
    ASSERT_TRUE(load_excel_into_table(table, path, pw::kQueueSheet));
    EXPECT_EQ(table.row_count(), SheetTable::kQueueMinRows);
    EXPECT_EQ(table.row(3), (TableRow{"far-id", "Far passage.", "", "", "", "", "far G"}));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_TRUE(log.records()[0].message.startsWith("'대기열' 시트는 행 사이에 빈 행이 너무 많아(마지막 행 1048576)"));
    ASSERT_TRUE(load_excel_into_table(table, path, "주제_Normal"));
    EXPECT_EQ(table.row_count(), 2);

    // the save writes what the table holds, in order
    ASSERT_TRUE(load_excel_into_table(table, path, pw::kQueueSheet));
    ASSERT_EQ(save_table_to_excel(table, path, pw::kQueueSheet).outcome, SaveOutcome::Wrote);
    auto saved = xlsx::Workbook::open(path, {true});
    EXPECT_EQ(saved->sheet(pw::kQueueSheet).max_row(), 4);
    EXPECT_EQ(saved->sheet(pw::kQueueSheet).text(4, 7), "far G");
    EXPECT_EQ(saved->sheet("주제_Normal").text(pw::kMaxSheetRows, 1), "x");  // other sheets untouched
}

// A sheet with a few empty rows between keeps them in the table and in the file.
TEST_F(WorkbookService, EmptyRowsBetweenAreKeptWhenFew) {
    const QString path = file("gaps.xlsx");
    {
        auto wb = xlsx::Workbook::create("주제_Normal");
        wb->sheet("주제_Normal").set_text(2, 1, "a");
        wb->sheet("주제_Normal").set_text(6, 1, "b");
        wb->save_as(path);
    }
    SheetTable table;
    ASSERT_TRUE(load_excel_into_table(table, path, "주제_Normal"));
    ASSERT_EQ(table.row_count(), 6);
    EXPECT_EQ(table.row(1)[0], "a");
    EXPECT_EQ(table.row(5)[0], "b");
    ASSERT_EQ(save_table_to_excel(table, path, "주제_Normal").outcome, SaveOutcome::Wrote);
    EXPECT_EQ(xlsx::Workbook::open(path, {true})->sheet("주제_Normal").text(6, 1), "b");
}

// Workbooks from outside that nest too deep or inflate too far (tests/fixtures/xlsx_hostile.py):
// Open File refuses them with the invalid-file box, at once; a table save into the deep sheet
// fails and leaves the file as it was.
TEST_F(WorkbookService, TooDeepOrTooLargeWorkbooksAreInvalidFiles) {
    const QString deep = file("deep.xlsx");
    ASSERT_TRUE(QFile::copy(QDir(testing_support::fixtures_dir()).filePath("hostile_xlsx/deep_rich_text.xlsx"), deep));
    const auto made = testing_support::run_process(
        QStringLiteral("/usr/bin/python3"),
        {QDir(testing_support::fixtures_dir()).filePath("xlsx_hostile.py"), home.path(), "whitespace_bomb"});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    for (const QString& path : {deep, file("whitespace_bomb.xlsx")}) {
        SCOPED_TRACE(path.toStdString());
        testing_support::LogCapture log;
        const pw::OpenOutcome o = pw::open_and_prepare(path);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.box_title, "Error");
        EXPECT_EQ(o.box_text, "The selected file is not a valid Excel file or is corrupted.");
        EXPECT_EQ(o.log_text, "파일을 불러오는데 실패했습니다.");
    }

    const QByteArray before = file_bytes(deep);
    SheetTable table;
    table.set_loaded_sheet("빈칸추론_Normal");
    table.set_rows({TableRow{"a", "b"}});
    const SaveResult r = save_table_to_excel(table, deep, "빈칸추론_Normal");
    EXPECT_EQ(r.outcome, SaveOutcome::Failed);
    EXPECT_TRUE(r.message.contains("XML이 256단계보다 깊게 중첩되어 있습니다")) << r.message.toStdString();
    EXPECT_EQ(file_bytes(deep), before);
}

// One cell in column XFD (1,500 rows, a 20 KB file): the table's sort by passage id reads
// and writes the cells that exist; the far cell moves with its row and no row is widened.
TEST_F(WorkbookService, SortingASheetWithOneFarCellKeepsItsCellsSparse) {
    const QString path = file("far.xlsx");
    ASSERT_TRUE(QFile::copy(QDir(testing_support::fixtures_dir()).filePath("hostile_xlsx/far_column.xlsx"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(table_editing::sort_sheet_in_file(path, "빈칸추론_Normal", true, SavedInto::not_open()), table_editing::SortOutcome::Sorted);

    QStringList ids;
    for (int i = 1; i <= 1500; ++i) ids << QString::number(i);
    std::sort(ids.begin(), ids.end());  // texts compare character by character
    const int far_row = static_cast<int>(ids.indexOf("420")) + 1;  // row 1 held id 420 and the far cell
    const json cells = oracle({"cells", path, "빈칸추론_Normal"});
    EXPECT_EQ(cells["count"], 1500 * 5 + 1);  // A-E wrapped in every row, and the far cell
    EXPECT_EQ(cells["wrapped"], cells["count"]);
    EXPECT_EQ(cells["past_e"], json({{"XFD" + std::to_string(far_row), "먼 열"}}));
    QStringList column_a;
    for (const auto& v : cells["column_a"]) column_a << QString::fromStdString(v.get<std::string>());
    EXPECT_EQ(column_a, ids);
    EXPECT_LT(QFileInfo(path).size(), 200 * 1024);

    SheetTable table;
    ASSERT_TRUE(load_excel_into_table(table, path, "빈칸추론_Normal"));
    EXPECT_EQ(table.row(far_row - 1)[16383], "먼 열");
    EXPECT_EQ(table.row(far_row - 1).size(), 16384u);
    EXPECT_EQ(std::count_if(table.row(far_row - 1).begin(), table.row(far_row - 1).end(),
                            [](const QString& t) { return !t.isEmpty(); }),
              3);  // id, passage and the far cell; the columns between read as empty
    EXPECT_EQ(table.row(far_row).size(), 5u);
    // the table's save writes the far cell back where it was
    ASSERT_EQ(save_table_to_excel(table, path, "빈칸추론_Normal").outcome, SaveOutcome::Wrote);
    EXPECT_EQ(oracle({"cells", path, "빈칸추론_Normal"})["past_e"], cells["past_e"]);
}
