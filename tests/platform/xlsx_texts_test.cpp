// Cell texts as XML and the format hold them: read whole (CDATA, split pieces, a leading
// U+FEFF), written so that they read back unchanged (the format's _xHHHH_ escapes), and
// parts in another encoding than UTF-8 read as their text and written as UTF-8.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/xlsx_internal.h"
#include "support/test_support.h"

namespace {

constexpr const char* kNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook of one sheet "S" with that sheet part's cells and, when given, a shared-strings
// part (both as bytes).
QString workbook(const QTemporaryDir& dir, const QString& name, const std::string& sheet, const std::string& sst = {}) {
    auto p = ooxml::Package::create();
    p->set("[Content_Types].xml", R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)");
    p->set("_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    p->set("xl/workbook.xml", std::string(R"(<workbook xmlns=")") + kNs + R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    p->set("xl/_rels/workbook.xml.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)");
    p->set("xl/worksheets/sheet1.xml", sheet);
    if (!sst.empty()) p->set("xl/sharedStrings.xml", sst);
    const QString path = dir.filePath(name);
    p->save_as(path);
    return path;
}

std::string sheet_of(const std::string& rows) {
    return std::string("<worksheet xmlns=\"") + kNs + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// The text in another encoding, with its byte-order mark when asked.
std::string encoded(const std::string& utf8, QStringConverter::Encoding encoding, bool bom) {
    QStringEncoder e(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    const QByteArray b = e(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return b.toStdString();
}

QString fixture(const char* name) {
    return QDir(testing_support::fixtures_dir()).filePath(QStringLiteral("unusual_xlsx/%1.xlsx").arg(name));
}

}  // namespace

// Every text a cell may be given, written and read back, and copied as a tool copies it:
// the same text. What the format would read as an escape is escaped, and only that.
TEST(XlsxTexts, EveryTextReadsBackAsItWasWritten) {
    struct Case {
        QString text;
        const char* written;  // the text element's UTF-8
    };
    const Case cases[] = {
        {QStringLiteral("plain 지문"), "plain 지문"},
        {QStringLiteral("_x0041_"), "_x005F_x0041_"},
        {QStringLiteral("lit_x005F_end"), "lit_x005F_x005F_end"},
        {QStringLiteral("__x0041_ and _x004a_"), "__x005F_x0041_ and _x005F_x004a_"},
        {QStringLiteral("_x0041 _x12_ _X0041_ _xG041_ snake_x"), "_x0041 _x12_ _X0041_ _xG041_ snake_x"},
        {QStringLiteral("bell\u0007 nul") + QChar(0) + QStringLiteral(" esc\u001B"), "bell_x0007_ nul_x0000_ esc_x001B_"},
        {QStringLiteral("tab\tLF\nCR\r"), "tab\tLF\nCR\r"},
        {QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00), "_xD800_lone_xDC00_"},
        {QStringLiteral("😀 pair"), "😀 pair"},
        {QStringLiteral("\uFFFE\uFFFF"), "_xFFFE__xFFFF_"},
        {QStringLiteral("_x1234") + QChar(0x01), "_x005F_x1234_x0001_"},  // the escape that follows makes it one
        {QStringLiteral("\uFEFF"), "\xEF\xBB\xBF"},
        {QStringLiteral("\uFEFFstart\uFEFFmid"), "\xEF\xBB\xBFstart\xEF\xBB\xBFmid"},
        {QStringLiteral("a]]>b <&> \"'"), "a]]>b <&> \"'"},
    };
    QTemporaryDir dir;
    const QString written = dir.filePath("w.xlsx"), copied = dir.filePath("c.xlsx");
    {
        auto wb = xlsx::Workbook::create("S");
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
            EXPECT_EQ(xlsx::detail::escape_ooxml(cases[i].text), cases[i].written) << i;
            wb->sheet("S").set_text(i + 1, 2, cases[i].text);
        }
        wb->save_as(written);
    }
    {
        auto in = xlsx::Workbook::open(written, {.read_only = true});
        auto out = xlsx::Workbook::create("S");
        for (int r : in->sheet("S").used_rows())
            for (const xlsx::StoredCell& c : in->sheet("S").stored_cells(r)) out->sheet("S").set_stored(r, c.column, c.value);
        out->save_as(copied);
    }
    for (const QString& path : {written, copied}) {
        auto wb = xlsx::Workbook::open(path, {.read_only = true});
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
            EXPECT_EQ(wb->sheet("S").text(i + 1, 2), cases[i].text) << i << " in " << path.toStdString();
    }
}

// A text element, a cell value and a shared string read as XML reads them: every text and
// CDATA piece, whatever comments or processing instructions split them; a mark U+FEFF at
// the start kept, a cell of that mark alone too. A date stored as ISO text has its serial.
TEST(XlsxTexts, ElementsReadWhole) {
    QTemporaryDir dir;
    auto inline_cell = [](int row, const std::string& t) {
        return "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" t=\"inlineStr\"><is><t>" + t +
               "</t></is></c></row>";
    };
    const std::string rows = inline_cell(1, "abc<![CDATA[def]]>ghi") + inline_cell(2, "<![CDATA[a]]]]><![CDATA[>b]]>") +
                             inline_cell(3, "a<!-- note -->b<?pi x?>c") + inline_cell(4, "\xEF\xBB\xBF") +
                             inline_cell(5, "\xEF\xBB\xBF\xEF\xBB\xBFtwo") +
                             R"(<row r="6"><c r="A6"><v><![CDATA[]]>1<!-- split -->2</v></c><c r="B6" t="s"><v>0</v></c>)"
                             R"(<c r="C6" t="d"><v>2024-03-01T10:30:00</v></c><c r="D6" t="d"><v>1900-01-01</v></c></row>)";
    const std::string sst = std::string("<sst xmlns=\"") + kNs + "\"><si><t>x<![CDATA[<y>]]><!-- c -->z\xEF\xBB\xBF</t></si></sst>";
    auto wb = xlsx::Workbook::open(workbook(dir, "w.xlsx", sheet_of(rows), sst), {.read_only = true});
    const xlsx::Sheet& s = wb->sheet("S");
    EXPECT_EQ(s.text(1, 1), "abcdefghi");
    EXPECT_EQ(s.text(2, 1), "a]]>b");
    EXPECT_EQ(s.text(3, 1), "abc");
    EXPECT_EQ(s.text(4, 1), QStringLiteral("\uFEFF"));
    EXPECT_EQ(s.text(5, 1), QStringLiteral("\uFEFF\uFEFFtwo"));
    EXPECT_EQ(s.cell(6, 1).number, 12);
    EXPECT_EQ(s.text(6, 2), QStringLiteral("x<y>z\uFEFF"));
    EXPECT_EQ(s.text(6, 3), "2024-03-01 10:30:00");
    EXPECT_DOUBLE_EQ(s.cell(6, 3).number, 45352.4375);
    EXPECT_DOUBLE_EQ(s.cell(6, 4).number, 1);
}

// Parts in UTF-16 (with or without a byte-order mark) or declared ISO-8859-1 read as their
// text; a changed sheet is written as UTF-8 and says so, save after save; a shared-strings
// part in another encoding is read a slice at a time and checked by a verifying open.
TEST(XlsxTexts, PartsInOtherEncodingsReadAsTheirTextAndAreWrittenAsUtf8) {
    QTemporaryDir dir;
    for (const char* name : {"e01_sheet_utf16", "e02_sheet_latin1"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name) + ".xlsx");
        ASSERT_TRUE(QFile::copy(fixture(name), path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (int save = 1; save <= 2; ++save) {
            auto wb = xlsx::Workbook::open(path, {.verify_sheets = true});
            EXPECT_EQ(wb->sheet("대기열").text(2, 2), "café über");
            wb->sheet("대기열").set_text(3 + save, 1, QStringLiteral("행 %1").arg(save));
            wb->save();
        }
        const std::string part = ooxml::Package::open(path)->read("xl/worksheets/sheet1.xml");
        EXPECT_TRUE(part.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")) << part.substr(0, 60);
        EXPECT_NE(part.find("café über"), std::string::npos);
        const auto read = testing_support::run_python(
            "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1])['대기열']\nprint(ws['B2'].value, ws['A5'].value)", {path});
        EXPECT_EQ(read.out.trimmed().toStdString(), "café über 행 2") << read.err.toStdString();
    }

    const std::string sst_utf8 = std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<sst xmlns=\"") + kNs +
                                 "\"><si><t>첫째</t></si><si><t>café &amp; 둘째</t></si></sst>";
    const std::string sheet = sheet_of(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)");
    const std::string latin1 = std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<sst xmlns=\"") + kNs +
                               "\"><si><t>caf\xE9</t></si><si><t>\xFC" "ber</t></si></sst>";
    const struct {
        const char* name;
        std::string sst;
        QString a1, b1;
    } parts[] = {
        {"utf16le", encoded(sst_utf8, QStringConverter::Utf16LE, true), "첫째", "café & 둘째"},
        {"utf16be", encoded(sst_utf8, QStringConverter::Utf16BE, false), "첫째", "café & 둘째"},
        {"latin1", latin1, "café", "über"},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.name);
        const QString path = workbook(dir, QString::fromLatin1(p.name) + ".xlsx", sheet, p.sst);
        auto wb = xlsx::Workbook::open(path, {.read_only = true, .verify_sheets = true});
        EXPECT_EQ(wb->sheet("S").text(1, 1), p.a1);
        EXPECT_EQ(wb->sheet("S").text(1, 2), p.b1);
    }

    // an encoding no reader here knows is refused with its name, not read as UTF-8
    const std::string unknown = std::string("<?xml version=\"1.0\" encoding=\"x-no-such\"?>\n<sst xmlns=\"") + kNs + "\"/>";
    try {
        xlsx::Workbook::open(workbook(dir, "unknown.xlsx", sheet, unknown), {.read_only = true, .verify_sheets = true});
        ADD_FAILURE() << "opened";
    } catch (const xlsx::Error& e) {
        EXPECT_EQ(e.kind(), xlsx::ErrorKind::BadPart);
        EXPECT_TRUE(e.message().contains("x-no-such")) << e.message().toStdString();
    }
}
