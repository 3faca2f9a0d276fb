// The .xlsx layer against an independent reader and writer (Debian's python3-openpyxl).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <tuple>
#include <unistd.h>

#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/xlsx_internal.h"
#include "support/test_support.h"

using nlohmann::json;
using xlsx::CellValue;
using xlsx::ErrorKind;

namespace {

// Runs the fixture script under /usr/bin/python3 with the given command and arguments. A nonzero
// exit is recorded as a failure, but the test carries on. Commands that only write a file ("make",
// "queue", ...) print nothing, and their empty output gives a null json. Any other output is
// parsed as JSON, and json::parse throws if it is not JSON.
json oracle(const QStringList& args) {
    auto r = testing_support::run_process(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QDir(testing_support::fixtures_dir()).filePath(QStringLiteral("xlsx_make_fixture.py"))} + args);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    if (r.out.trimmed().isEmpty()) return json();
    return json::parse(r.out.toStdString());
}

// Reads the whole file for byte-for-byte comparisons. The result of open is not checked, so a file
// that cannot be opened reads as an empty array.
QByteArray file_bytes(const QString& p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Expects the open to throw xlsx::Error and returns that error's kind; the workbook of a
// successful open is dropped at once. If the open succeeds, the test fails and WriteFailed is
// returned, a kind no caller here expects, so the caller's comparison fails as well. Exceptions of
// other types propagate.
ErrorKind open_error(const QString& path, const xlsx::OpenOptions& o = {}) {
    try {
        xlsx::Workbook::open(path, o);
    } catch (const xlsx::Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "opened " << path.toStdString();
    return ErrorKind::WriteFailed;
}

// Each test gets its own temporary directory and a fresh typed.xlsx written there by the script's
// "make" command. QTemporaryDir removes both when the fixture is destroyed.
class XlsxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath(QStringLiteral("typed.xlsx"));
        oracle({QStringLiteral("make"), path});
    }
    QTemporaryDir dir;
    QString path;
};

}  // namespace

TEST_F(XlsxFixture, ReadsTypedCellsWrittenByOpenpyxl) {
    auto wb = xlsx::Workbook::open(path, {.read_only = true});
    // The names come back in the workbook's sheet order, non-ASCII names included.
    EXPECT_EQ(wb->sheet_names(), (QStringList{"Sheet1", "빈칸추론_Normal", "손대지 않는 시트"}));
    xlsx::Sheet& s = wb->sheet_at(0);
    // Row 12 and column 5 are the extent because E12 is the farthest filled cell among the cases
    // below.
    EXPECT_EQ(s.max_row(), 12);
    EXPECT_EQ(s.max_column(), 5);
    struct Case {
        const char* ref;
        CellValue::Type type;
        QString text;
    };
    const Case cases[] = {
        {"A1", CellValue::Type::String, "23-03"},                   // shared string
        {"A2", CellValue::Type::Number, "18"},                      // integer
        {"B2", CellValue::Type::Number, "18.5"},                    // decimal
        {"A3", CellValue::Type::Date, "2024-03-05 10:20:30"},       // built-in style of a datetime
        {"A4", CellValue::Type::Date, "2023-12-25 00:00:00"},       // custom Korean date format
        {"A5", CellValue::Type::Boolean, "True"},
        {"A6", CellValue::Type::Number, "36.5"},                    // formula: its cached value
        {"A7", CellValue::Type::Empty, ""},                         // formula without a cached value
        {"A8", CellValue::Type::String, "굵은 글씨"},               // rich text runs joined, phonetic run left out
        {"A9", CellValue::Type::String, "  앞뒤 공백\n둘째 줄  "},  // white space kept
        {"A10", CellValue::Type::Error, "#DIV/0!"},
        {"A11", CellValue::Type::Number, "0.1"},
        {"A12", CellValue::Type::Number, "1e-05"},
        {"E12", CellValue::Type::String, "끝"},
        {"C1", CellValue::Type::Empty, ""},
    };
    for (const Case& c : cases) {
        int row = 0, col = 0;
        // parse_ref yields 1-based numbers, as cell() takes them; for example, "E12" gives row 12
        // and col 5.
        ASSERT_TRUE(xlsx::detail::parse_ref(c.ref, row, col));
        CellValue v = s.cell(row, col);
        EXPECT_EQ(v.type, c.type) << c.ref;
        EXPECT_EQ(v.to_text(), c.text) << c.ref;
        // Index col - 1 is read, so column 1 sits at index 0. A cell counts as filled exactly when
        // it is not Empty, so A7, a formula with no cached value, counts as unfilled.
        EXPECT_EQ(s.filled_columns(row, col)[static_cast<size_t>(col - 1)], c.type != CellValue::Type::Empty) << c.ref;
    }
    // The formula text is compared without a leading "=".
    EXPECT_EQ(s.cell(6, 1).formula, "A2+B2");
    // rows(5) gives the first five rows, and both indices are 0-based: rows[0][2] is C1 and
    // rows[4][3] is D5.
    auto rows = wb->sheet("손대지 않는 시트").rows(5);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][2].to_text(), "2020-01-02 03:04:05");
    EXPECT_EQ(rows[4][3].to_text(), "6.5");
    // The workbook was opened with read_only, so any setter on any sheet throws.
    EXPECT_THROW(wb->sheet_at(1).set_text(1, 1, "x"), xlsx::Error);  // read-only
    // a sheet let go is read again, shared strings included
    wb->release_sheet("Sheet1");
    // Row 8 is the rich-text cell, so the runs are joined again on the re-read.
    EXPECT_EQ(wb->sheet("Sheet1").text(1, 1), "23-03");
    EXPECT_EQ(wb->sheet("Sheet1").text(8, 1), "굵은 글씨");
}

TEST(XlsxText, NumbersAndDatesAsTheTableShowsThem) {
    using namespace xlsx::detail;
    struct Case {
        const char* raw;
        const char* text;
    };
    // number_text keeps the stored digits where it can: "18" stays "18", "18.0" keeps its ".0",
    // and a 21-digit integer keeps every digit. Exponent forms are normalised ("1E-5" becomes
    // "1e-05", "1e16" becomes "1e+16"), and "2.5E+3" is shown as "2500.0".
    for (const Case& c : {Case{"18", "18"}, Case{"18.5", "18.5"}, Case{"18.0", "18.0"}, Case{"-3", "-3"},
                          Case{"0.30000000000000004", "0.30000000000000004"}, Case{"1E-5", "1e-05"},
                          Case{"1e16", "1e+16"}, Case{"123456789012345678901", "123456789012345678901"},
                          Case{"0.0001", "0.0001"}, Case{"2.5E+3", "2500.0"}}) {
        bool ok = false;
        double v = 0;
        EXPECT_EQ(number_text(c.raw, &ok, &v), QString::fromLatin1(c.text)) << c.raw;
        EXPECT_TRUE(ok) << c.raw;
    }
    // The fraction .43090277778 of a day is 37230 seconds, which is 10 h, 20 min and 30 s.
    EXPECT_EQ(serial_date_text(45356.43090277778, false), "2024-03-05 10:20:30");
    // A serial below one day in the 1900 system shows the time alone, with no date.
    EXPECT_EQ(serial_date_text(0.5, false), "12:00:00");
    EXPECT_EQ(serial_date_text(1, false), "1900-01-01 00:00:00");
    // Counting 1 + 31 + 28 days would put 1 March at serial 60; it is 61, so the count holds a 29
    // February of 1900.
    EXPECT_EQ(serial_date_text(61, false), "1900-03-01 00:00:00");
    // In the 1904 system, serial 0 is 1 January 1904, and the date is shown even though the time
    // is zero.
    EXPECT_EQ(serial_date_text(0, true), "1904-01-01 00:00:00");
    // Quoted literals such as "년" are skipped, and so is a [$-412] locale prefix, while the date
    // letters outside the quotes still make the code a date format.
    EXPECT_TRUE(is_date_format_code("yyyy\"년\" m\"월\" d\"일\""));
    EXPECT_TRUE(is_date_format_code("[$-412]yyyy-mm-dd"));
    EXPECT_TRUE(is_date_format_code("[h]:mm:ss"));
    EXPECT_FALSE(is_date_format_code("0.00"));
    // The d here is inside quotes, so it is a literal. Likewise, a [Red] colour bracket does not
    // make a format a date.
    EXPECT_FALSE(is_date_format_code("#,##0\"d\""));
    EXPECT_FALSE(is_date_format_code("[Red]0.00"));
    EXPECT_FALSE(is_date_format_code("General"));

    // what a date format's serial counts: only a date moves between date systems
    struct Kind {
        const char* code;
        xlsx::DateKind kind;
    };
    // Only hours, minutes and seconds give TimeOfDay, and bracketed elapsed units give Duration.
    // Any date part gives DateTime, including "mm" alone, which is read as months since no hour or
    // second is beside it. A quoted "[h]" is a literal, so the "d" decides.
    for (const Kind& k : {Kind{"h:mm:ss", xlsx::DateKind::TimeOfDay}, Kind{"h:mm AM/PM", xlsx::DateKind::TimeOfDay},
                          Kind{"[$-412]AM/PM h\"시\" mm\"분\"", xlsx::DateKind::TimeOfDay}, Kind{"mm:ss.0", xlsx::DateKind::TimeOfDay},
                          Kind{"[hh]:mm:ss", xlsx::DateKind::Duration}, Kind{"[mm]:ss", xlsx::DateKind::Duration},
                          Kind{"yyyy-mm-dd h:mm:ss", xlsx::DateKind::DateTime}, Kind{"yyyy-mm-dd", xlsx::DateKind::DateTime},
                          Kind{"mmm h:mm", xlsx::DateKind::DateTime}, Kind{"mm", xlsx::DateKind::DateTime},
                          Kind{"m/d/yy h:mm", xlsx::DateKind::DateTime}, Kind{"\"[h]\" d", xlsx::DateKind::DateTime}})
        EXPECT_EQ(date_format_kind(k.code), k.kind) << k.code;
    // A time of day ignores the date system, so serial 0.5 is 12:00 in either system.
    EXPECT_EQ(serial_date_text(0.5, true, xlsx::DateKind::TimeOfDay), "12:00:00");
    EXPECT_EQ(serial_date_text(2.75, false, xlsx::DateKind::TimeOfDay), "18:00:00");  // its days are not shown
    // A duration counts whole days into hours: 1.5 days is 36 hours.
    EXPECT_EQ(serial_date_text(1.5, true, xlsx::DateKind::Duration), "36:00:00");
    // -1/48 of a day is minus 30 minutes, and the sign is shown in front.
    EXPECT_EQ(serial_date_text(-1.0 / 48, false, xlsx::DateKind::Duration), "-00:30:00");
}

// A cell naming a cell format the file does not hold reads as the default format; a date
// written into another sheet first adds a format under that number, and the cell must not
// take it (read after it, or rewritten with it as the base of its wrapped format).
TEST(XlsxStyles, ACellNamingAFormatTheFileLacksKeepsTheDefaultOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("styles.xlsx"));
    {
        auto wb = xlsx::Workbook::create(QStringLiteral("a"));
        // Sheet b holds a single number, so the saved file has only cell format 0.
        wb->append_sheet(QStringLiteral("b")).set_number(1, 1, 1.5);
        wb->save_as(path);
    }
    {  // its only cell format is 0
        auto pkg = ooxml::Package::open(path);
        std::string xml = pkg->read("xl/worksheets/sheet2.xml");
        const size_t at = xml.find("<c r=\"A1\"");
        ASSERT_NE(at, std::string::npos);
        // at + 2 falls just after "<c", so the cell becomes <c s="1" r="A1" ...>, naming format 1,
        // which the styles part does not hold.
        xml.insert(at + 2, " s=\"1\"");
        pkg->set("xl/worksheets/sheet2.xml", xml);
        pkg->save();
    }
    auto wb = xlsx::Workbook::open(path);
    CellValue date;
    date.type = CellValue::Type::Date;
    date.number = 45356.5;
    wb->sheet(QStringLiteral("a")).set_value(1, 1, date);  // adds cell format 1, a date
    xlsx::Sheet& b = wb->sheet(QStringLiteral("b"));
    // Format 1 now exists in memory as a date, but b's cell was read against the file's formats,
    // so it stays a Number.
    EXPECT_EQ(b.cell(1, 1).type, CellValue::Type::Number);
    // The wrapped format is derived from the cell's base format. That base must be the default,
    // not the date added under number 1.
    b.set_wrap_text(1, 1);
    wb->save();
    wb->release_sheet(QStringLiteral("a"));  // read again: the formats the save wrote are the file's
    EXPECT_EQ(wb->sheet(QStringLiteral("a")).cell(1, 1).type, CellValue::Type::Date);
    auto again = xlsx::Workbook::open(path, {.read_only = true});
    EXPECT_EQ(again->sheet(QStringLiteral("a")).cell(1, 1).type, CellValue::Type::Date);
    // Read fresh from disk, b's cell still shows its plain number, so the save did not tie it to
    // the date format.
    EXPECT_EQ(again->sheet(QStringLiteral("b")).cell(1, 1).to_text(), "1.5");
}

TEST_F(XlsxFixture, SaveRewritesOnlyChangedPartsAndOpenpyxlReadsIt) {
    // Cell dumps and per-entry archive data are taken before any change, for the comparisons after
    // the save.
    json before = oracle({QStringLiteral("dump"), path});
    json entries_before = oracle({QStringLiteral("entries"), path});
    {
        auto wb = xlsx::Workbook::open(path);
        // A rename touches the workbook part only; sheet1.xml is listed below among the entries
        // kept byte for byte.
        wb->rename_sheet("Sheet1", "대기열");
        xlsx::Sheet& t = wb->sheet("빈칸추론_Normal");
        t.set_text(3, 3, "새 문제\r\n둘째 줄");
        // Setting an empty text clears the cell, and openpyxl then reads it as "none".
        t.set_text(3, 4, "");
        t.set_text(20, 2, " 앞 공백");
        t.set_wrap_text(20, 2);
        t.set_column_width(3, 45.5);
        wb->release_sheet("빈칸추론_Normal");  // changed: kept until saved
        // Pending changes mark the workbook modified until save() writes them.
        EXPECT_TRUE(wb->modified());
        wb->save();
        EXPECT_FALSE(wb->modified());
        // still readable after the save, lazily loaded parts included
        EXPECT_EQ(wb->sheet("손대지 않는 시트").text(1, 1), "머리");
        EXPECT_EQ(wb->sheet("대기열").text(1, 1), "23-03");
        // a save under another name copies the unchanged entries as stored too
        wb->save_as(dir.filePath("copy.xlsx"));
        // A save into a folder that does not exist throws, and it must not create that folder.
        EXPECT_THROW(wb->save_as(dir.filePath("no such folder/x.xlsx")), xlsx::Error);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("no such folder")));
    }
    json copy_entries = oracle({QStringLiteral("entries"), dir.filePath("copy.xlsx")});
    // The copy stores the untouched entries with the same bytes as the original file.
    EXPECT_EQ(copy_entries["xl/worksheets/sheet3.xml"], entries_before["xl/worksheets/sheet3.xml"]);
    EXPECT_EQ(copy_entries["xl/sharedStrings.xml"], entries_before["xl/sharedStrings.xml"]);
    EXPECT_EQ(oracle({QStringLiteral("dump"), dir.filePath("copy.xlsx")}), oracle({QStringLiteral("dump"), path}));
    json after = oracle({QStringLiteral("dump"), path});
    EXPECT_EQ(after["sheetnames"], json::parse(R"(["대기열", "빈칸추론_Normal", "손대지 않는 시트"])"));
    // the sheets we did not write come back cell for cell, merged ranges included
    EXPECT_EQ(after["sheets"]["손대지 않는 시트"], before["sheets"]["손대지 않는 시트"]);
    EXPECT_EQ(after["merged"]["손대지 않는 시트"], before["merged"]["손대지 않는 시트"]);
    // The renamed sheet holds exactly the cells it had under its old name.
    EXPECT_EQ(after["sheets"]["대기열"], before["sheets"]["Sheet1"]);
    const json& t = after["sheets"]["빈칸추론_Normal"];
    EXPECT_EQ(t[2][2], json::parse(R"(["str", "새 문제\r\n둘째 줄"])"));
    EXPECT_EQ(t[2][3], json::parse(R"(["none", ""])"));
    EXPECT_EQ(t[19][1], json::parse(R"(["str", " 앞 공백"])"));
    // Row 1 of the edited sheet was not written to, so it reads as before.
    EXPECT_EQ(t[0], before["sheets"]["빈칸추론_Normal"][0]);
    json st = oracle({QStringLiteral("styles"), path, QStringLiteral("빈칸추론_Normal")});
    EXPECT_TRUE(st["wrap"]["B20"].get<bool>());
    EXPECT_TRUE(st["wrap"]["C1"].get<bool>());  // the styles already there stay
    EXPECT_DOUBLE_EQ(st["widths"]["C"].get<double>(), 45.5);
    // Column B's width comes from the fixture and survives the rewrite of the sheet.
    EXPECT_DOUBLE_EQ(st["widths"]["B"].get<double>(), 60.0);

    // the entries we did not change are the same compressed bytes (the fixture is stored
    // at level 1, so a recompression would show)
    json entries_after = oracle({QStringLiteral("entries"), path});
    for (const char* name : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet3.xml", "xl/sharedStrings.xml",
                             "docProps/core.xml", "xl/theme/theme1.xml"})
        EXPECT_EQ(entries_after[name], entries_before[name]) << name;
    // sheet2.xml is the sheet that was edited, so its stored bytes must differ.
    EXPECT_NE(entries_after["xl/worksheets/sheet2.xml"], entries_before["xl/worksheets/sheet2.xml"]);
}

// openpyxl has no say in this test's order checks: the dump reflects only what the saved workbook
// part lists.
TEST_F(XlsxFixture, SheetStructureChangesReadBackInOrder) {
    // a sheet the teacher hid stays hidden when it is written anew
    ASSERT_EQ(testing_support::run_python(
                  "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                  "items = [(i.filename, z.read(i.filename)) for i in z.infolist()]\nz.close()\n"
                  "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as o:\n"
                  "    for n, d in items:\n"
                  "        o.writestr(n, d.replace(b'name=\"Sheet1\"', b'name=\"Sheet1\" state=\"hidden\"')"
                  " if n == 'xl/workbook.xml' else d)\n",
                  {path})
                  .exit_code,
              0);
    {
        auto wb = xlsx::Workbook::open(path);
        wb->append_sheet("동형문제 1회").set_text(1, 1, "끝에");
        // Trace of the sheet order. It starts as [Sheet1, 빈칸추론_Normal, 손대지 않는 시트]. The append adds
        // 동형문제 1회 at the end, the insert puts 요약문_Normal at index 1, and the remove drops
        // 빈칸추론_Normal. The move to 0 then gives [손대지 않는 시트, Sheet1, 요약문_Normal, 동형문제 1회].
        wb->insert_sheet("요약문_Normal", 1).set_text(2, 3, "둘째에");
        wb->remove_sheet("빈칸추론_Normal");
        wb->move_sheet("손대지 않는 시트", 0);
        // replace_sheet gives an empty sheet under the same name and place, and the hidden state
        // set above survives it.
        xlsx::Sheet& fresh = wb->replace_sheet("Sheet1");
        // An empty inner list leaves a whole row empty, and "" leaves a cell empty. Both read back
        // as "none".
        fresh.replace_rows({{"a", "b"}, {}, {"", "c"}});
        EXPECT_THROW(wb->append_sheet("sheet1"), xlsx::Error);  // names are unique ignoring case
        EXPECT_THROW(wb->rename_sheet("요약문_Normal", "a/b"), xlsx::Error);
        wb->save();
    }
    json after = oracle({QStringLiteral("dump_cached"), path});
    EXPECT_EQ(after["sheetnames"], json::parse(R"(["손대지 않는 시트", "Sheet1", "요약문_Normal", "동형문제 1회"])"));
    EXPECT_EQ(after["sheets"]["Sheet1"], json::parse(R"([[["str","a"],["str","b"]],[["none",""],["none",""]],[["none",""],["str","c"]]])"));
    EXPECT_EQ(after["sheets"]["요약문_Normal"][1][2], json::parse(R"(["str","둘째에"])"));
    EXPECT_EQ(after["sheets"]["동형문제 1회"], json::parse(R"([[["str","끝에"]]])"));
    EXPECT_EQ(after["sheets"]["손대지 않는 시트"][4][3], json::parse(R"(["float","6.5"])"));
    // verify_sheets parses every sheet at open, so all four written sheets must parse.
    auto wb = xlsx::Workbook::open(path, {.read_only = true, .verify_sheets = true});
    EXPECT_EQ(wb->sheet_count(), 4);
    const auto states = testing_support::run_python(
        "import sys, openpyxl\nprint(' '.join(ws.sheet_state for ws in openpyxl.load_workbook(sys.argv[1])))", {path});
    // Sheet1 is second after the move, so "hidden" is second.
    EXPECT_EQ(states.out.trimmed().toStdString(), "visible hidden visible visible");
}

TEST(XlsxCreate, NewWorkbookSavedAndSavedAsAnotherPath) {
    QTemporaryDir dir;
    const QString a = dir.filePath("새 파일.xlsx"), b = dir.filePath("copy.xlsx");
    {
        auto wb = xlsx::Workbook::create("대기열");
        // A created workbook has no path until its first save_as.
        EXPECT_TRUE(wb->path().isEmpty());
        xlsx::Sheet& s = wb->sheet("대기열");
        s.set_text(1, 1, "15-11~12");
        s.set_text(1, 2, "Line one\nline two");
        s.set_wrap_text(1, 2);
        s.set_column_width(2, 80);
        s.set_text(2, 1, QStringLiteral("bell\u0007"));  // written as the format escapes it
        wb->save_as(a);
        // save_as adopts the new path, so a later save would write there.
        EXPECT_EQ(wb->path(), a);
        wb->append_sheet("빈칸추론_Normal").set_text(1, 3, "문제");
        // File a was saved before the append, so it keeps its single sheet while b gets both.
        wb->save_as(b);
    }
    json da = oracle({QStringLiteral("dump"), a});
    EXPECT_EQ(da["sheetnames"], json::parse(R"(["대기열"])"));
    EXPECT_EQ(da["sheets"]["대기열"],
              json::parse(R"([[["str","15-11~12"],["str","Line one\nline two"]],[["str","bell_x0007_"],["none",""]]])"));
    EXPECT_EQ(xlsx::Workbook::open(a, {.read_only = true})->sheet("대기열").text(2, 1), QStringLiteral("bell\u0007"));
    json db = oracle({QStringLiteral("dump"), b});
    EXPECT_EQ(db["sheetnames"], json::parse(R"(["대기열", "빈칸추론_Normal"])"));
    EXPECT_EQ(db["sheets"]["대기열"], da["sheets"]["대기열"]);
    json st = oracle({QStringLiteral("styles"), b, QStringLiteral("대기열")});
    EXPECT_TRUE(st["wrap"]["B1"].get<bool>());
    EXPECT_DOUBLE_EQ(st["widths"]["B"].get<double>(), 80.0);
}

TEST(XlsxErrors, BrokenFilesGiveTheirKindAndStayUntouched) {
    QTemporaryDir dir;
    EXPECT_EQ(open_error(dir.filePath("missing.xlsx")), ErrorKind::FileMissing);

    const QString text = dir.filePath("text.xlsx");
    QFile f(text);
    f.open(QIODevice::WriteOnly);
    f.write("just text, no archive");
    f.close();
    EXPECT_EQ(open_error(text), ErrorKind::NotZip);

    const QString good = dir.filePath("good.xlsx");
    oracle({QStringLiteral("queue"), good, QStringLiteral("5")});
    const QString truncated = dir.filePath("truncated.xlsx");
    QByteArray bytes = file_bytes(good);
    QFile t(truncated);
    t.open(QIODevice::WriteOnly);
    // The first half of a valid archive also reads as NotZip, not as some other kind.
    t.write(bytes.left(bytes.size() / 2));
    t.close();
    EXPECT_EQ(open_error(truncated), ErrorKind::NotZip);

    const QString other = dir.filePath("other.zip");
    oracle({QStringLiteral("not_workbook"), other});
    EXPECT_EQ(open_error(other), ErrorKind::NotWorkbook);

    const QString broken = dir.filePath("broken.xlsx");
    oracle({QStringLiteral("broken_sheet"), broken});
    QByteArray broken_before = file_bytes(broken);
    // With verify_sheets, the sheet that does not parse fails the open itself.
    EXPECT_EQ(open_error(broken, {.read_only = false, .verify_sheets = true}), ErrorKind::BadPart);
    {
        // Without verify_sheets, sheets are parsed when first asked for. The good sheet reads, and
        // only the broken one throws.
        auto wb = xlsx::Workbook::open(broken);
        EXPECT_EQ(wb->sheet("대기열").text(1, 1), "id-1");
        try {
            wb->sheet("빈칸추론_Normal");
            ADD_FAILURE() << "a sheet that does not parse was read";
        } catch (const xlsx::Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::BadPart);
            EXPECT_TRUE(e.is_invalid_file());
        }
    }
    // Neither the failed open nor the lazy one writes to the file.
    EXPECT_EQ(file_bytes(broken), broken_before);

    // texts kept in a shared-strings part the archive lost: an error, not a sheet of empty cells
    const QString lost = dir.filePath("lost_strings.xlsx");
    oracle({QStringLiteral("lost_shared_strings"), lost});
    EXPECT_EQ(open_error(lost, {.read_only = false, .verify_sheets = true}), ErrorKind::BadPart);
    try {
        // Without verify_sheets, the error may come at open or at the first sheet read; the try
        // covers both.
        auto wb = xlsx::Workbook::open(lost, {.read_only = true});
        ADD_FAILURE() << "read as " << wb->sheet("대기열").text(1, 1).toStdString();
    } catch (const xlsx::Error& e) {
        EXPECT_TRUE(e.is_invalid_file()) << e.message().toStdString();
    }
}

TEST(XlsxErrors, RefusedPermissionAndFailedSaveLeaveTheFileWhole) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    QTemporaryDir dir;
    const QString sub = dir.filePath("locked");
    QDir().mkpath(sub);
    const QString path = QDir(sub).filePath("w.xlsx");
    oracle({QStringLiteral("queue"), path, QStringLiteral("3")});
    QByteArray before = file_bytes(path);

    // With only write permission, the open must fail as PermissionDenied rather than as a broken
    // file.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    EXPECT_EQ(open_error(path), ErrorKind::PermissionDenied);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    auto wb = xlsx::Workbook::open(path);
    wb->sheet_at(0).set_text(1, 1, "changed");
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);  // no new file beside it
    try {
        wb->save();
        ADD_FAILURE() << "saved into a folder without write permission";
    } catch (const xlsx::Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::PermissionDenied);
    }
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The failed save left the original bytes unchanged and no other file in the folder.
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_EQ(QDir(sub).entryList(QDir::Files), QStringList{"w.xlsx"});
    // the same workbook saves once the folder allows it
    wb->save();
    EXPECT_EQ(xlsx::Workbook::open(path)->sheet_at(0).text(1, 1), "changed");
}

// A rewrite copies the cells it read as stored (a plain text as its bytes); the sheet it
// writes must be the very XML the decoded values write, whatever the text holds: blanks
// at either end (Unicode ones too), characters beyond the BMP, markup characters, an
// escape, bytes that are not UTF-8; a character no cell may hold still refuses the write.
TEST(XlsxStoredCells, ACopyWritesWhatTheDecodedValuesWrite) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.xlsx"));
    // Rows follow this list from row 1 in column B. "INVALID" (row 11) and "FEFF" (row 12) are
    // markers replaced by raw bytes further down.
    const std::vector<QString> texts = {
        QStringLiteral("23-고2-5 지문"), QStringLiteral("  앞 공백"), QStringLiteral("뒤 공백\t"),
        QStringLiteral("\u3000전각 공백"), QStringLiteral("끝\u00A0"), QStringLiteral("😀 그림"), QStringLiteral("그림 😀"),
        QStringLiteral("<b> & \"q\" 'a' >"), QStringLiteral("줄\r\n바꿈"), QStringLiteral("a_x0041_b"),
        QStringLiteral("INVALID"), QStringLiteral("FEFF"),
    };
    {
        auto wb = xlsx::Workbook::create(QStringLiteral("s"));
        xlsx::Sheet& s = wb->sheet(QStringLiteral("s"));
        for (size_t i = 0; i < texts.size(); ++i) s.set_text(static_cast<int>(i) + 1, 2, texts[i]);
        s.set_number(1, 1, 18.5);
        s.set_boolean(2, 1, true);
        CellValue cached, date;
        cached.type = CellValue::Type::String;
        cached.text = QStringLiteral("v");
        s.set_formula(3, 1, QStringLiteral("B1&\"x\""), cached);
        date.type = CellValue::Type::Date;
        date.number = 45356.5;
        s.set_value(4, 1, date);
        wb->save_as(source);
    }
    {  // bytes no writer of ours makes: a broken UTF-8 sequence, a byte-order mark
        auto pkg = ooxml::Package::open(source);
        std::string xml = pkg->read("xl/worksheets/sheet1.xml");
        // A 0xC3 byte followed by '(' is no valid UTF-8 sequence. The second replacement puts the
        // bytes of U+FEFF before "bom".
        for (auto [from, to] : {std::pair<std::string, std::string>{"INVALID", "in\xC3(valid"}, {"FEFF", "\xEF\xBB\xBF" "bom"}}) {
            const size_t at = xml.find(from);
            ASSERT_NE(at, std::string::npos);
            xml.replace(at, from.size(), to);
        }
        pkg->set("xl/worksheets/sheet1.xml", xml);
        pkg->save();
    }
    auto in = xlsx::Workbook::open(source, {.read_only = true});
    const xlsx::Sheet& s = in->sheet(QStringLiteral("s"));
    auto out = xlsx::Workbook::create(QStringLiteral("copied"));
    xlsx::Sheet& copied = out->sheet(QStringLiteral("copied"));
    xlsx::Sheet& decoded = out->append_sheet(QStringLiteral("decoded"));
    for (int r : s.used_rows()) {
        // Both views list the same cells in the same order, so they are compared pairwise.
        const std::vector<xlsx::StoredCell> stored = s.stored_cells(r);
        const std::vector<xlsx::RowCell> values = s.row_cells(r);
        ASSERT_EQ(stored.size(), values.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            // copied as values: the formula cell as its stored result
            CellValue b = values[i].value;
            b.formula.clear();
            const CellValue a = stored[i].value.value();
            // The stored value, once decoded, must equal the decoded value field by field, and
            // also as display text.
            EXPECT_EQ(std::tuple(a.type, a.text, a.number, a.formula), std::tuple(b.type, b.text, b.number, b.formula)) << r;
            EXPECT_EQ(stored[i].value.to_text(), b.to_text());
            copied.set_stored(r, stored[i].column, stored[i].value);
            decoded.set_value(r, values[i].column, b);
        }
    }
    // The broken byte reads as U+FFFD.
    EXPECT_EQ(s.text(11, 2), QStringLiteral("in\uFFFD(valid"));
    const QString saved = dir.filePath(QStringLiteral("out.xlsx"));
    out->save_as(saved);
    auto pkg = ooxml::Package::open(saved);
    auto cells_of = [&](const char* part) {
        const std::string xml = pkg->read(part);
        // Only the cell data from <sheetData> onward is compared.
        return xml.substr(xml.find("<sheetData>"));
    };
    const std::string a = cells_of("xl/worksheets/sheet1.xml"), b = cells_of("xl/worksheets/sheet2.xml");
    EXPECT_EQ(a, b);
    // The leading U+3000 counts as a blank, so the text carries xml:space="preserve".
    EXPECT_NE(a.find("xml:space=\"preserve\">\xE3\x80\x80전각"), std::string::npos) << a;
    // A character beyond the BMP is written raw, and a text with no blank at either end gets no
    // xml:space.
    EXPECT_NE(a.find("<t>😀 그림</t>"), std::string::npos) << a;

    // a character no cell may hold, stored raw in the file: written as the format escapes
    // it, like the decoded text, so it reads back as it read
    {
        auto pkg2 = ooxml::Package::open(source);
        std::string xml = pkg2->read("xl/worksheets/sheet1.xml");
        const size_t at = xml.find("23-");
        ASSERT_NE(at, std::string::npos);
        // A raw 0x01 byte is put before the text of B1.
        xml.replace(at, 3, "\x01" "23-");
        pkg2->set("xl/worksheets/sheet1.xml", xml);
        pkg2->save();
    }
    auto bad = xlsx::Workbook::open(source, {.read_only = true});
    const std::vector<xlsx::StoredCell> row1 = bad->sheet(QStringLiteral("s")).stored_cells(1);
    ASSERT_EQ(row1.size(), 2u);
    // The stored value still decodes to a text that starts with U+0001.
    ASSERT_TRUE(row1[1].value.to_text().startsWith(QStringLiteral("\u0001" "23-")));
    copied.set_stored(1, 2, row1[1].value);
    out->save_as(saved);
    EXPECT_EQ(xlsx::Workbook::open(saved, {.read_only = true})->sheet(QStringLiteral("copied")).text(1, 2),
              row1[1].value.to_text());
    // The raw control character comes out as the format's escape.
    EXPECT_NE(ooxml::Package::open(saved)->read("xl/worksheets/sheet1.xml").find("_x0001_23-"), std::string::npos);
}

// Which texts a copy may take as their bytes: anything the decoded route would change or
// refuse must fail, wherever it lies (the scan takes eight ASCII bytes at a time).
TEST(XlsxStoredCells, PlainTextIsWellFormedAndHoldsNothingToDecode) {
    // This pad is 15 bytes, so a lead of 0 to 15 moves each case across two eight-byte steps.
    const std::string pad = "abcdefghijklmno";  // moves each case across the eight-byte steps
    // The cases cover several rules. U+FFFD, U+10FFFF and DEL are plain. Controls other than tab,
    // LF and CR are refused, and so is even a trailing "_x" that starts no escape. Overlong forms,
    // surrogates, U+FFFE and U+FFFF, code points past U+10FFFF, stray continuation bytes and
    // cut-off sequences are all refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true}, {"23-고2-5 passage text", true}, {"tab\tLF\nCR\r", true}, {"😀\xF4\x8F\xBF\xBF", true},
        {"\xEF\xBF\xBD", true}, {"snake_case x_y", true}, {"\xEF\xBB\xBF" "bom", false},
        {"a\x01" "b", false}, {"a\x1F", false}, {"\x7F", true}, {"_x0041_", false}, {"end_x", false},
        {"\xC3(", false}, {"\xC0\xAF", false}, {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false},
        {"\xEF\xBF\xBE", false}, {"\xEF\xBF\xBF", false}, {"\xF0\x80\x80\x80", false}, {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false}, {"\x80", false}, {"\xEA\xB0", false}, {"\xF0\x9F\x98", false},
    };
    for (const auto& [text, plain] : cases)
        for (size_t lead = 0; lead <= pad.size(); ++lead) {
            if (text.starts_with("\xEF\xBB\xBF") && lead > 0) continue;  // a mark only counts at the start
            // The tail is (lead × 7) mod 9 bytes. For example, a lead of 3 gives a tail of 3 and a
            // lead of 15 gives a tail of 6, so the case's end also lands at varying offsets.
            const std::string s = pad.substr(0, lead) + text + pad.substr(0, (lead * 7) % 9);
            EXPECT_EQ(xlsx::detail::is_plain_cell_text(s), plain) << lead << " " << text;
        }
}
