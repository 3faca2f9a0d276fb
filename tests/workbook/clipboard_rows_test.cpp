// The table's clipboard: the two copy formats byte for byte, parsing pasted text, the
// paste placement rules, cut, and the cleaned text paste.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "workbook/table_clipboard.h"
#include "tableedit_fake_host.h"
#include "support/test_support.h"

using namespace tableedit_test;
using functions::ClipboardRows;

namespace {

class FakeClipboard : public ClipboardAccess {
public:
    std::optional<QString> content;
    int writes = 0;
    std::optional<QString> text() const override { return content; }
    void set_text(const QString& t) override {
        content = t;
        ++writes;
    }
};

}  // namespace

TEST(ClipboardFormats, CopyFormsByteForByte) {
    const ClipboardRows rows = {{"a", "b\"c", "", "", ""}, {"x\ty", "line1\nline2", "cr\r", "", "z"}};
    EXPECT_EQ(functions::rows_to_clipboard_windows({rows[0]}), QString("a\t\"b\"\"c\"\t\t\t\r\n"));
    EXPECT_EQ(functions::rows_to_clipboard_windows(rows),
              QString("a\t\"b\"\"c\"\t\t\t\r\n\"x\ty\"\t\"line1\nline2\"\t\"cr\r\"\t\tz\r\n"));
    EXPECT_EQ(functions::rows_to_clipboard_mac(rows),
              QString("\"a\"\t\"b\"\"c\"\t\"\"\t\"\"\t\"\"\n\"x\ty\"\t\"line1\nline2\"\t\"cr\r\"\t\"\"\t\"z\""));
    // each form reads back as the same rows
    EXPECT_EQ(functions::parse_clipboard_rows(functions::rows_to_clipboard_windows(rows)), rows);
    EXPECT_EQ(functions::parse_clipboard_rows(functions::rows_to_clipboard_mac(rows)), rows);
}

TEST(ClipboardFormats, ParsingTabSeparatedText) {
    struct Case {
        QString text;
        ClipboardRows rows;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"single", {{"single"}}},
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\nc", {{"a", "b"}, {"c"}}},
        // a quoted field from another program with a line break inside is one record
        {"1\t\"first line\nsecond line\"\tq\r\n2\tp2", {{"1", "first line\nsecond line", "q"}, {"2", "p2"}}},
        {"\"say \"\"hi\"\"\"\t\"tab\there\"", {{"say \"hi\"", "tab\there"}}},
        {"a\t\t", {{"a", "", ""}}},
        {"a\n\nb", {{"a"}, {}, {"b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(functions::parse_clipboard_rows(c.text), c.rows) << c.text.toStdString();
}

namespace {

class ClipboardOnTable : public ::testing::Test {
protected:
    testing_support::TempHome home;
    QTemporaryDir dir;
    QString path;
    FakeHost host;
    FakeClipboard clipboard;
    std::unique_ptr<UndoManager> undo;
    std::unique_ptr<functions::CopyManager> manager;

    void SetUp() override {
        path = dir.filePath("c.xlsx");
        undo = std::make_unique<UndoManager>(host);
        host.undo = undo.get();
        manager = std::make_unique<functions::CopyManager>(host, *undo, clipboard, [this] { return host.workbook; },
                                                           /*mac_form=*/false);
    }
    void open_with(const QString& sheet, const QJsonArray& rows) {
        make_workbook(path, QJsonArray{sheet_spec("대기열", QJsonArray{QJsonValue(QJsonArray{"q1", "qp"})}),
                                       sheet_spec("빈칸추론_Normal", rows)});
        host.open(path, {"대기열", "빈칸추론_Normal"}, sheet);
    }
};

QJsonArray ten_rows() {
    QJsonArray rows;
    for (int i = 1; i <= 10; ++i) rows.append(QJsonArray{QString("r%1").arg(i), "p", "q", "a", "e"});
    return rows;
}

}  // namespace

TEST_F(ClipboardOnTable, CopyThenPasteNearTheEndOverwritesAndAppends) {
    open_with("빈칸추론_Normal", QJsonArray{QJsonArray{"1", "p1", "q1"}, QJsonArray{"2", "p2", "q2"},
                                             QJsonArray{"3", "p3", "q3"}});
    host.selected = {0, 1, 2};
    manager->copy_treeview();
    EXPECT_EQ(clipboard.content, QString("1\tp1\tq1\t\t\r\n2\tp2\tq2\t\t\r\n3\tp3\tq3\t\t\r\n"));
    host.focus = 1;  // the second-last row
    manager->paste_treeview();
    EXPECT_EQ(host.column(0), (QStringList{"1", "1", "2", "3"}));
    EXPECT_EQ(host.column(2), (QStringList{"q1", "q1", "q2", "q3"}));
    EXPECT_EQ(column_of(read_workbook(path), "빈칸추론_Normal", 0), (QStringList{"1", "1", "2", "3"}));
    EXPECT_EQ(undo->undo_stack().size(), 1u);

    // undo right after the paste restores the rows and the sheet; a second undo does nothing
    undo->undo();
    EXPECT_EQ(host.column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column_of(read_workbook(path), "빈칸추론_Normal", 0), (QStringList{"1", "2", "3", ""}));
    EXPECT_EQ(host.get_sheetname(), "빈칸추론_Normal");
    undo->undo();
    undo->redo();
    EXPECT_EQ(host.column(0), (QStringList{"1", "1", "2", "3"}));
}

TEST_F(ClipboardOnTable, PastePlacementRules) {
    open_with("빈칸추론_Normal", QJsonArray{QJsonValue(QJsonArray{"1", "p1", "q1", "a1", "e1"})});
    // a single field replaces the whole row with that value in column A
    clipboard.content = "only";
    host.focus = 0;
    manager->paste_treeview();
    EXPECT_EQ(host.sheet_table.row(0), (TableRow{"only", "", "", "", ""}));

    // on 대기열 only the first two fields of each row are kept
    host.selector = "대기열";
    host.load_excel_into_treeview(path, "대기열");
    clipboard.content = "n1\tpassage\tq\ta\te";
    host.focus = 0;
    manager->paste_treeview();
    EXPECT_EQ(host.sheet_table.row(0), (TableRow{"n1", "passage", "", "", ""}));
    const QJsonObject book = read_workbook(path);
    EXPECT_EQ(column_of(book, "대기열", 1).first(), "passage");
    EXPECT_EQ(column_of(book, "대기열", 2).first(), "");
}

// Rows carry as many columns as their sheet or their paste has: columns past E survive a
// load and a save, a pasted row keeps every field and the save writes them into F onward.
TEST_F(ClipboardOnTable, RowsCarryEveryColumnOfTheirSheetAndOfAPaste) {
    open_with("빈칸추론_Normal", QJsonArray{QJsonArray{"1", "p1", "q1", "a1", "e1", "f1", "g1"}, QJsonArray{"2", "p2"},
                                            QJsonArray{"3", "p3", "", "", "", "", "", "", "i3"}});
    EXPECT_EQ(host.sheet_table.row(0), (TableRow{"1", "p1", "q1", "a1", "e1", "f1", "g1"}));
    EXPECT_EQ(host.sheet_table.row(2)[8], "i3");
    struct Case {
        const char* clipboard;
        int focus;
        int row;  // the table row to look at afterwards
        TableRow expected;
        QStringList f_to_i;  // columns F-I of the saved sheet, one text per sheet row
    };
    const Case cases[] = {
        // the untouched wide rows are written back as they were
        {"2b\tp2b", 1, 1, TableRow{"2b", "p2b"}, {"f1|g1||", "|||", "|||i3"}},
        // eight fields: F, G and H are written
        {"2c\tp\tq\ta\te\tf\tg\th", 1, 1, TableRow{"2c", "p", "q", "a", "e", "f", "g", "h"},
         {"f1|g1||", "f|g|h|", "|||i3"}},
        // a shorter paste replaces the whole value list of a wide row
        {"1b\tp1b\tq\ta\te", 0, 0, TableRow{"1b", "p1b", "q", "a", "e"}, {"|||", "f|g|h|", "|||i3"}},
        // a new row at the end keeps its fields too
        {"4\tp4\tq4\ta4\te4\tf4", 3, 3, TableRow{"4", "p4", "q4", "a4", "e4", "f4"},
         {"|||", "f|g|h|", "|||i3", "f4|||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        clipboard.content = QString::fromUtf8(c.clipboard);
        host.focus = c.focus;
        manager->paste_treeview();
        EXPECT_EQ(host.sheet_table.row(c.row), c.expected);
        const QJsonObject book = read_workbook(path);
        QStringList saved;
        for (int r = 0; r < c.f_to_i.size(); ++r) {
            QStringList cells;
            for (int col = 5; col <= 8; ++col) cells << column_of(book, "빈칸추론_Normal", col).value(r);
            saved << cells.join('|');
        }
        EXPECT_EQ(saved, c.f_to_i);
    }
    // undo brings the wide rows back, and writes them back
    while (!undo->undo_stack().empty()) undo->undo();
    EXPECT_EQ(host.sheet_table.row(0), (TableRow{"1", "p1", "q1", "a1", "e1", "f1", "g1"}));
    EXPECT_EQ(column_of(read_workbook(path), "빈칸추론_Normal", 6).value(0), "g1");
}

// A teacher's paste that would put more than a cell can hold into one is refused with a box.
TEST_F(ClipboardOnTable, PasteOfAnOverLongFieldIsRefusedWithABox) {
    open_with("빈칸추론_Normal", QJsonArray{QJsonValue(QJsonArray{"1", "p1"})});
    const QByteArray before = file_bytes(path);
    clipboard.content = "2\t" + QString(32768, 'x');
    host.focus = 0;
    manager->paste_treeview();
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().title, "경고");
    EXPECT_TRUE(host.messages.back().text.contains("1행 B열의 내용이 32768자")) << host.messages.back().text.toStdString();
    EXPECT_EQ(host.sheet_table.row(0), (TableRow{"1", "p1"}));
    EXPECT_TRUE(undo->undo_stack().empty());
    EXPECT_EQ(file_bytes(path), before);
    clipboard.content = "2\t" + QString(32767, 'x');  // exactly the limit fits
    manager->paste_treeview();
    EXPECT_EQ(host.sheet_table.row(0)[1].size(), 32767);
}

TEST_F(ClipboardOnTable, RowsCopiedHereKeepTheirExactFields) {
    open_with("빈칸추론_Normal", QJsonArray{QJsonArray{" 018 ", "p\tq"}, QJsonArray{"2", "x"}});
    host.selected = {0};
    manager->copy_treeview();
    const int writes = clipboard.writes;
    host.focus = 1;
    manager->paste_treeview();  // the clipboard still holds what we wrote: the buffer is used
    EXPECT_EQ(clipboard.writes, writes);
    EXPECT_EQ(host.sheet_table.row(1)[1], "p\tq");
}

TEST_F(ClipboardOnTable, CutRules) {
    open_with("빈칸추론_Normal", ten_rows());
    host.selected = {2, 3};
    manager->cut_treeview();
    EXPECT_EQ(host.sheet_table.row_count(), 8);
    EXPECT_EQ(host.selected, std::vector<int>{3});  // the row now at the last cut position
    EXPECT_EQ(host.focus, 3);
    EXPECT_EQ(clipboard.content, QString("r3\tp\tq\ta\te\r\nr4\tp\tq\ta\te\r\n"));

    host.selected = {0, 1, 2, 3, 4, 5, 6, 7};
    manager->cut_treeview();
    ASSERT_EQ(host.sheet_table.row_count(), 1);
    EXPECT_EQ(host.sheet_table.row(0), TableRow{});
    EXPECT_EQ(host.selected, std::vector<int>{0});
    EXPECT_EQ(undo->undo_stack().size(), 2u);
}

TEST_F(ClipboardOnTable, CutOfRowsThreeAndFourOfTenSelectsTheFormerSixth) {
    open_with("빈칸추론_Normal", ten_rows());
    host.selected = {2, 3};  // rows 3 and 4
    manager->cut_treeview();
    ASSERT_EQ(host.selected.size(), 1u);
    EXPECT_EQ(host.sheet_table.cell(host.selected[0], 0), "r6");
}

TEST_F(ClipboardOnTable, WarningsEndWithoutASnapshot) {
    open_with("빈칸추론_Normal", QJsonArray{QJsonValue(QJsonArray{"1", "p"})});
    host.selected = {};
    manager->copy_treeview();
    manager->cut_treeview();
    clipboard.content.reset();
    host.focus = 0;
    manager->paste_treeview();
    clipboard.content = "x";
    host.focus = -1;
    manager->paste_treeview();
    QStringList texts;
    for (const auto& m : host.messages) {
        EXPECT_EQ(m.title, "Warning");
        texts << m.text;
    }
    EXPECT_EQ(texts, (QStringList{"No rows selected.", "No rows selected.", "No data to paste.",
                                  "No row selected for pasting."}));
    EXPECT_TRUE(undo->undo_stack().empty());

    // while a run is busy, paste and cut are refused
    host.focus = 0;
    host.selected = {0};
    {
        ProcessingScope busy;
        manager->paste_treeview();
        manager->cut_treeview();
    }
    EXPECT_EQ(host.messages.back().text, "출제중엔 내용을 수정할 수 없습니다.");
    EXPECT_EQ(host.column(0), QStringList{"1"});
    EXPECT_TRUE(undo->undo_stack().empty());
}

TEST(ClipboardCleanedPaste, MappingTable) {
    struct Case {
        QString in;
        QString out;
    };
    const std::vector<Case> cases = {
        {QString::fromUtf16(u"a\u2028b\u2029c"), "a\nb\nc"},
        {QString::fromUtf16(u"x\u000Cy"), "xy"},
        {QString::fromUtf16(u"1\u20132"), "1-2"},
        {QString::fromUtf16(u"z\u200Bw\u200Cv\u200Du\uFEFFt"), "zwvut"},
        // unchanged: em dash, no-break space, tab
        {QString::fromUtf16(u"a\u2014b\u00A0c\td"), QString::fromUtf16(u"a\u2014b\u00A0c\td")},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_pasted_text(c.in), c.out);
}

TEST(ClipboardCleanedPaste, PastesCleanedTextOnceWithinFiftyMilliseconds) {
    FakeClipboard clipboard;
    clipboard.content = QString::fromUtf16(u"2020\u20132021");
    copymanager::CopyManager manager(clipboard);
    int pastes = 0;
    EXPECT_TRUE(manager.cleaned_paste([&] { ++pastes; }));
    EXPECT_FALSE(manager.cleaned_paste([&] { ++pastes; }));  // second press within 50 ms
    EXPECT_EQ(clipboard.content, QString("2020-2021"));      // the clipboard keeps the cleaned text
    EXPECT_EQ(pastes, 0);
    QTRY_COMPARE_WITH_TIMEOUT(pastes, 1, testing_support::kPatienceMs);
    EXPECT_FALSE(manager.is_pasting());
    QTest::qWait(80);
    EXPECT_EQ(pastes, 1);

    clipboard.content.reset();  // no text: nothing happens
    EXPECT_FALSE(manager.cleaned_paste([&] { ++pastes; }));
    EXPECT_FALSE(manager.is_pasting());

    // a failing paste still ends the pending state
    clipboard.content = "x";
    EXPECT_TRUE(manager.cleaned_paste([] { throw std::runtime_error("paste failed"); }));
    QTRY_VERIFY_WITH_TIMEOUT(!manager.is_pasting(), testing_support::kPatienceMs);
}
