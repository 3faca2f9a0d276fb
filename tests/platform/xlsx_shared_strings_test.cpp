// Shared strings found by position and decoded on first use read as a full parse would.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"

namespace {

// A workbook whose one sheet's A1..A<n> point at the shared string items, in order.
QString workbook_with_strings(const QTemporaryDir& dir, const std::string& prefix, const std::vector<std::string>& items,
                              const std::string& between = "") {
    // Builds a minimal package by hand and returns its path. Sheet rows point in order at the
    // shared string items, so each reader sees exactly the given XML.
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    auto p = ooxml::Package::create();
    p->set("[Content_Types].xml", R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)");
    p->set("_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    p->set("xl/workbook.xml", R"(<workbook xmlns=")" + ns + R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    p->set("xl/_rels/workbook.xml.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)");
    std::string sheet = "<worksheet xmlns=\"" + ns + "\"><sheetData>";
    // With a prefix such as "x:", the namespace is declared as xmlns:x (the colon dropped by
    // substr), so every element must carry the prefix. An empty prefix uses the default namespace.
    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + prefix + "sst xmlns" + (prefix.empty() ? "" : ":" + prefix.substr(0, prefix.size() - 1)) + "=\"" + ns + "\">";
    for (size_t i = 0; i < items.size(); ++i) {
        // Row i+1 has cell A(i+1) of type "s" holding the zero-based index i, so text(i+1, 1)
        // reads item i.
        sheet += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
        // `between` follows every item, the last one too, so the filler also sits just before
        // </sst>.
        sst += items[i] + between;
    }
    p->set("xl/worksheets/sheet1.xml", sheet + "</sheetData></worksheet>");
    p->set("xl/sharedStrings.xml", sst + "</" + prefix + "sst>");
    // The file name takes only the prefix's first character ("sst.xlsx" or "sstx.xlsx"), so a
    // later call with the same prefix overwrites the earlier file.
    const QString path = dir.filePath(QString::fromStdString("sst" + prefix.substr(0, prefix.size() ? 1 : 0) + ".xlsx"));
    p->save_as(path);
    return path;
}

}  // namespace

TEST(XlsxSharedStrings, ItemsOfEveryShapeReadAsTheirText) {
    QTemporaryDir dir;
    // Every shape is checked both in the default namespace and with an "x:" prefix.
    for (const std::string prefix : {"", "x:"}) {
        auto t = [&](const std::string& inner) { return "<" + prefix + "si>" + inner + "</" + prefix + "si>"; };
        auto tt = [&](const std::string& text) { return "<" + prefix + "t>" + text + "</" + prefix + "t>"; };
        const std::vector<std::string> items = {
            t(tt("지문 plain text")),
            t(tt("a &amp; b &lt;c&gt; &#54620;")),
            t("<" + prefix + "t xml:space=\"preserve\">  spaced  </" + prefix + "t>"),
            t("<" + prefix + "r><" + prefix + "rPr><" + prefix + "b/></" + prefix + "rPr>" + tt("bold ") + "</" + prefix + "r><" + prefix + "r>" + tt("plain") + "</" + prefix + "r>"),
            t(tt("漢字") + "<" + prefix + "rPh sb=\"0\" eb=\"1\">" + tt("かんじ") + "</" + prefix + "rPh>"),
            t(tt("line_x000D_break_x0041_")),
            t(tt("crlf\r\nend")),
            "<" + prefix + "si/>",
            t("<" + prefix + "t/>"),
            // an item ends where XML ends it: not at an end tag inside CDATA, a comment, a
            // processing instruction or an attribute value
            t(tt("<![CDATA[x</" + prefix + "si>y]]>")),
            t("<!-- </" + prefix + "si> -->" + tt("after comment")),
            t("<?pi </" + prefix + "si>?>" + tt("after pi")),
            "<" + prefix + "si a=\"1>2\"><" + prefix + "t b='/>'>quoted</" + prefix + "t></" + prefix + "si >",
            t(tt("abc<![CDATA[def]]>ghi")),
            t(tt("last")),
        };
        // The rPh phonetic run is dropped and the rich text runs are joined. _x000D_ and _x0041_
        // decode to \r and 'A', a literal \r\n reads as \n, and CDATA contents are kept as
        // written, even an end tag.
        const QStringList expected = {"지문 plain text", "a & b <c> 한", "  spaced  ", "bold plain", "漢字",
                                      "line\rbreakA", "crlf\nend", "", "", "x</" + QString::fromStdString(prefix) + "si>y",
                                      "after comment", "after pi", "quoted", "abcdefghi", "last"};
        // Runs once with items packed together and once with whitespace and a comment between
        // every pair.
        for (const std::string between : {"", "\n  <!-- a comment -->\n"}) {
            auto wb = xlsx::Workbook::open(workbook_with_strings(dir, prefix, items, between), {.read_only = true});
            xlsx::Sheet& s = wb->sheet_at(0);
            for (int i = 0; i < expected.size(); ++i)
                EXPECT_EQ(s.text(i + 1, 1), expected[i]) << "prefix '" << prefix << "' item " << i;
            // read twice and out of order: the cache serves the same text
            EXPECT_EQ(s.text(15, 1), "last");
            EXPECT_EQ(s.text(1, 1), expected[0]);
        }
    }
}

// Opening succeeds, because the table is only examined at the first lookup. Even the well-formed
// item 0 then fails, since the second item never closes.
TEST(XlsxSharedStrings, ABrokenTableIsABadPartOnFirstUse) {
    QTemporaryDir dir;
    auto wb = xlsx::Workbook::open(workbook_with_strings(dir, "", {"<si><t>ok</t></si>", "<si><t>never closed</t>"}),
                                   {.read_only = true});
    try {
        wb->sheet_at(0).text(1, 1);
        ADD_FAILURE() << "read from a broken table";
    } catch (const xlsx::Error& e) {
        EXPECT_EQ(e.kind(), xlsx::ErrorKind::BadPart);
        EXPECT_TRUE(e.message().contains("sharedStrings")) << e.message().toStdString();
    }
}

TEST(XlsxSharedStrings, ALargeTableReadInSlicesServesEverySheet) {
    // items across many slices, one larger than a slice, comments between; two sheets
    // pointing at items of their own, the second read after the first sheet's texts
    QTemporaryDir dir;
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // 60000 items, with the one at index 31234 being 700000 'h' characters plus "끝", larger than a
    // slice.
    const int count = 60000, huge = 31234;
    auto text_of = [&](int k) {
        // Other items get k % 50 trailing dots so their lengths vary: k=51 gives "항목 51.".
        return k == huge ? std::string(700000, 'h') + "끝" : "항목 " + std::to_string(k) + std::string(k % 50, '.');
    };
    std::string sst = "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<sst xmlns=\"" + ns + "\">";
    for (int k = 0; k < count; ++k) {
        // Every 997th item, starting at 0, is wrapped in a rich run with xml:space preserve.
        sst += k % 997 == 0 ? "<si><r><t xml:space=\"preserve\">" + text_of(k) + "</t></r></si>" : "<si><t>" + text_of(k) + "</t></si>";
        // After each item whose index is divisible by 1499 (0, 1499, 2998, …), a comment holding a
        // fake item follows. It must not be counted, or later indices would shift by one.
        if (k % 1499 == 0) sst += "\n<!-- <si><t>not an item</t></si> -->\n";
    }
    sst += "</sst>";
    auto sheet = [&](const std::vector<int>& refs) {
        std::string x = "<worksheet xmlns=\"" + ns + "\"><sheetData>";
        for (size_t i = 0; i < refs.size(); ++i)
            x += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" t=\"s\"><v>" +
                 std::to_string(refs[i]) + "</v></c></row>";
        return x + "</sheetData></worksheet>";
    };
    // count − 1 is the last real item. count is one past the end and, as expect_sheet below shows,
    // reads as an empty text. 1498 and 1499 sit on either side of the item followed by the first
    // nonzero-index comment.
    const std::vector<int> first = {0, 5, huge, 12345, count - 1, count, 1498, 1499};
    // huge + 1 is the item right after the oversized one.
    const std::vector<int> second = {1, 20000, huge + 1, 1499};
    auto p = ooxml::Package::create();
    p->set("[Content_Types].xml", R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)");
    p->set("_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    // Sheet B's relationship is rId3 while rId2 is the shared strings, so sheets are found by id,
    // not by position in the list.
    p->set("xl/workbook.xml", R"(<workbook xmlns=")" + ns + R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="A" sheetId="1" r:id="rId1"/><sheet name="B" sheetId="2" r:id="rId3"/></sheets></workbook>)");
    p->set("xl/_rels/workbook.xml.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)");
    p->set("xl/worksheets/sheet1.xml", sheet(first));
    p->set("xl/worksheets/sheet2.xml", sheet(second));
    p->set("xl/sharedStrings.xml", sst);
    const QString path = dir.filePath("large.xlsx");
    p->save_as(path);

    auto expect_sheet = [&](xlsx::Workbook& wb, int index, const std::vector<int>& refs) {
        xlsx::Sheet& s = wb.sheet_at(index);
        for (size_t i = 0; i < refs.size(); ++i)
            EXPECT_EQ(s.text(static_cast<int>(i) + 1, 1), refs[i] < count ? QString::fromStdString(text_of(refs[i])) : QString())
                << "sheet " << index << " item " << refs[i];
    };
    {
        auto wb = xlsx::Workbook::open(path, {.read_only = true});
        expect_sheet(*wb, 0, first);
        // Sheet B's items come from other slices than sheet A's, and sheet A is read again
        // afterwards.
        expect_sheet(*wb, 1, second);  // not kept by the first pass
        expect_sheet(*wb, 0, first);
    }
    {
        auto wb = xlsx::Workbook::open(path, {.read_only = true});
        // Loads sheet B before any shared string is looked up, so both sheets exist before the
        // table is first read.
        wb->sheet_at(1);  // both sheets read before the first text
        expect_sheet(*wb, 0, first);
        expect_sheet(*wb, 1, second);
    }
}

// Opening a workbook to work on it checks its shared strings in one pass a slice at a time,
// never the whole part in memory: two million empty items (10 MB of XML in a small file)
// cost a slice; an item that does not parse still fails the open.
TEST(XlsxSharedStrings, AVerifyingOpenChecksTheTableASliceAtATime) {
    QTemporaryDir dir;
    std::string empties;
    // 2,000,000 × 5 characters of "<si/>" is 10,000,000, reserved up front.
    empties.reserve(10'000'000);
    for (int i = 0; i < 2'000'000; ++i) empties += "<si/>";
    // The whole run of empties is passed as one "item", so the sheet refers only to indices 0 and
    // 1 while the table holds 2,000,001 items.
    const QString path = workbook_with_strings(dir, "", {"<si><t>first</t></si>", empties});
    // Measures only the open and the first read. With no measurement available, the rise is
    // nullopt and the bound below is skipped.
    const std::optional<double> rise = testing_support::peak_memory_rise_mb([&] {
        auto wb = xlsx::Workbook::open(path, {.verify_sheets = true});
        EXPECT_EQ(wb->sheet_at(0).text(1, 1), "first");
    });
    if (rise) {
        EXPECT_LT(*rise, 40.0);
    }

    // The second item closes x:t with </x:r>, so it is not well-formed.
    const QString broken = workbook_with_strings(dir, "x:", {"<x:si><x:t>ok</x:t></x:si>", "<x:si><x:t>cut</x:r></x:si>"});
    xlsx::Workbook::open(broken, {.read_only = true});  // a plain open reads nothing yet
    try {
        xlsx::Workbook::open(broken, {.read_only = true, .verify_sheets = true});
        ADD_FAILURE() << "a broken item passed";
    } catch (const xlsx::Error& e) {
        EXPECT_EQ(e.kind(), xlsx::ErrorKind::BadPart);
        // The item number is zero-based: item 1 is the second, broken one.
        EXPECT_TRUE(e.message().contains("sharedStrings.xml: item 1 does not parse")) << e.message().toStdString();
    }
}
