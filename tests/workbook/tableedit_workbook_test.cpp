// Table operations on temporary workbooks, read back with openpyxl: the row operations'
// saves, the file-level sort, find and replace, the passage-id tool, the 대기열 delete
// warning preference and the refusals while a run is busy.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "workbook/table_editing.h"
#include "tableedit_fake_host.h"

using namespace table_editing;
using namespace tableedit_test;

namespace {

// Fixture for the workbook tests. Members are built in declaration order, so home and dir exist
// before host and undo. dir is a fresh temporary directory, so each test starts from a new
// project.xlsx.
class TableEditWorkbook : public ::testing::Test {
protected:
    testing_support::TempHome home;
    QTemporaryDir dir;
    QString path;
    FakeHost host;
    std::unique_ptr<UndoManager> undo;

    // The manager is given the host, and the host is given the manager back. With that link, every
    // load_excel_into_treeview the host performs reports the filled table through on_table_filled.
    void SetUp() override {
        path = dir.filePath("project.xlsx");
        undo = std::make_unique<UndoManager>(host);
        host.undo = undo.get();
    }
    // Writes the workbook through openpyxl rather than our xlsx layer, so each test starts from a
    // file our save code did not produce.
    void make(const QJsonArray& sheets) { make_workbook(path, sheets); }
    // The selector values come from the file's own sheet order. This keeps stepping and all-types
    // edits in step with the workbook. Opening is then done as the main frame does, on 대기열 unless
    // told otherwise.
    void open(const QString& sheet = "대기열") {
        QStringList names;
        for (const auto& s : read_workbook(path).value("__order__").toArray()) names << s.toString();
        host.open(path, names, sheet);
    }
};

// 대기열 has three rows filling only columns A and B. 빈칸추론_Normal has two full five-column rows.
// Tests that touch only the result sheet check that 대기열's column B stays p1, p2, p3.
QJsonArray queue_and_type() {
    return QJsonArray{sheet_spec("대기열", QJsonArray{QJsonArray{"1", "p1"}, QJsonArray{"2", "p2"}, QJsonArray{"3", "p3"}}),
                      sheet_spec("빈칸추론_Normal", QJsonArray{QJsonArray{"1", "p1", "q1", "a1", "e1"},
                                                               QJsonArray{"2", "p2", "q2", "a2", "e2"}})};
}

}  // namespace

TEST_F(TableEditWorkbook, DeleteEveryRowLeavesOneEmptySelectedRowAndNoDataInTheSheet) {
    make(queue_and_type());
    open("빈칸추론_Normal");
    // Assigned directly rather than through select_rows, so the list must already be ascending.
    host.selected = {0, 1};
    delete_row(host, *undo);
    ASSERT_EQ(host.sheet_table.row_count(), 1);
    EXPECT_EQ(host.sheet_table.row(0), TableRow{});
    EXPECT_EQ(host.selected, std::vector<int>{0});
    EXPECT_EQ(host.focus, 0);
    EXPECT_EQ(undo->undo_stack().size(), 1u);
    const QJsonObject book = read_workbook(path);
    // The check is that every column-A value read back is empty, not how many rows the sheet
    // keeps.
    for (const QString& v : column_of(book, "빈칸추론_Normal", 0)) EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(column_of(book, "대기열", 1), (QStringList{"p1", "p2", "p3"}));  // other sheet untouched
}

TEST_F(TableEditWorkbook, MoveInsertAndLastRowDownStillSnapshotAndSave) {
    make(queue_and_type());
    open("빈칸추론_Normal");
    host.selected = {1};
    // Moving the bottom row down changes no order, yet it still adds a snapshot, as the stack size
    // of one shows.
    move_row_down(host, *undo);  // the last row: nothing moves, a snapshot and a save anyway
    EXPECT_EQ(undo->undo_stack().size(), 1u);
    host.selected = {0, 1};
    // Row 0 cannot rise, so row 1 passes it: the order becomes 2, 1 and the selection stays {0,
    // 1}. This matches the first MoveRule case.
    move_row_up(host, *undo);
    EXPECT_EQ(host.column(0), (QStringList{"2", "1"}));
    EXPECT_EQ(host.selected, (std::vector<int>{0, 1}));
    host.selected = {1};
    host.focus = 1;
    // A new empty row lands at index 1, so the selected row shifts from 1 to 2.
    insert_row_above(host, *undo);
    EXPECT_EQ(host.column(0), (QStringList{"2", "", "1"}));
    EXPECT_EQ(host.selected, std::vector<int>{2});  // the selection stays on its row
    host.selected = {};
    insert_row_below(host, *undo);  // without a selection: at the end
    EXPECT_EQ(host.column(0), (QStringList{"2", "", "1", ""}));
    // The file reads back three rows while the table holds four. The empty row between data rows
    // is read back, but the trailing one added below is not.
    EXPECT_EQ(column_of(read_workbook(path), "빈칸추론_Normal", 0), (QStringList{"2", "", "1"}));
    // Four operations make four snapshots, counting the move that changed nothing.
    EXPECT_EQ(undo->undo_stack().size(), 4u);
}

// Text ids compare as strings. "1-10" comes before "1-2" because at the third character '1' < '2'.
// A row with no id goes last in both directions.
TEST_F(TableEditWorkbook, SortByPassageIdTextsNumbersAndEmptyIds) {
    make(QJsonArray{sheet_spec("대기열", QJsonArray{QJsonArray{"1-10", "a"}, QJsonArray{"1-2", "b"},
                                                    QJsonArray{QJsonValue(), "empty id"}, QJsonArray{"1-9", "c"}}),
                    sheet_spec("nums", QJsonArray{QJsonArray{10, "x"}, QJsonArray{QJsonValue(), "e"},
                                                  QJsonArray{2, "y"}, QJsonArray{1, "z"}}),
                    sheet_spec("nums2", QJsonArray{QJsonArray{10, "x"}, QJsonArray{QJsonValue(), "e"},
                                                   QJsonArray{2, "y"}, QJsonArray{1, "z"}})});
    // open() defaults to 대기열, so both sorts act on that sheet.
    open();
    EXPECT_EQ(sort_ascend(host, *undo), SortOutcome::Sorted);
    QJsonObject book = read_workbook(path);
    EXPECT_EQ(column_of(book, "대기열", 0), (QStringList{"1-10", "1-2", "1-9", ""}));
    EXPECT_EQ(column_of(book, "대기열", 1), (QStringList{"a", "b", "c", "empty id"}));  // rows move whole
    const QJsonObject widths = book.value("대기열").toObject().value("widths").toObject();
    // The sorted sheet is saved with these fixed widths. The wrap check below requires every
    // written cell to wrap.
    EXPECT_EQ(widths.value("A").toDouble(), 10);
    EXPECT_EQ(widths.value("B").toDouble(), 80);
    EXPECT_EQ(widths.value("C").toDouble(), 80);
    EXPECT_EQ(widths.value("D").toDouble(), 20);
    EXPECT_EQ(widths.value("E").toDouble(), 60);
    EXPECT_TRUE(book.value("대기열").toObject().value("wrap").toBool());
    EXPECT_EQ(book.value("__order__").toArray().at(0).toString(), "대기열");  // same place
    // The table is refilled from the sorted file, so its first four rows show the new order.
    EXPECT_EQ(host.column(0).mid(0, 4), (QStringList{"1-10", "1-2", "1-9", ""}));  // table refilled
    EXPECT_EQ(undo->undo_stack().size(), 1u);
    EXPECT_EQ(state::sheet_name.get(), "대기열");

    EXPECT_EQ(sort_descend(host, *undo), SortOutcome::Sorted);
    // Descending reverses only the ids, giving 1-9, 1-2, 1-10; the empty id still ends last.
    EXPECT_EQ(column_of(read_workbook(path), "대기열", 0), (QStringList{"1-9", "1-2", "1-10", ""}));

    // numbers by value, the empty id last in both directions
    host.selector = "nums";
    // The selector is set before loading so get_sheetname names the sheet the sort will act on.
    // The load also reports the fill to undo.
    host.load_excel_into_treeview(path, "nums");
    EXPECT_EQ(sort_ascend(host, *undo), SortOutcome::Sorted);
    // Numeric ids sort by value, so 1, 2, 10 rather than text order 1, 10, 2. column_of prints
    // 10.0 as "10".
    EXPECT_EQ(column_of(read_workbook(path), "nums", 0), (QStringList{"1", "2", "10", ""}));
    // nums2 repeats nums, so the descending sort starts from an unsorted column.
    host.selector = "nums2";
    host.load_excel_into_treeview(path, "nums2");
    EXPECT_EQ(sort_descend(host, *undo), SortOutcome::Sorted);
    EXPECT_EQ(column_of(read_workbook(path), "nums2", 0), (QStringList{"10", "2", "1", ""}));
}

TEST_F(TableEditWorkbook, SortOfMixedNumbersAndTextsWritesNothing) {
    // Column A holds the number 5 and the text "a", which do not order together.
    make(QJsonArray{sheet_spec("대기열", QJsonArray{QJsonArray{5, "x"}, QJsonArray{"a", "y"}})});
    open();
    const QByteArray before = file_bytes(path);
    EXPECT_EQ(sort_ascend(host, *undo), SortOutcome::MixedTypes);
    EXPECT_EQ(file_bytes(path), before);
    // The snapshot is taken before the mixed types are found, and it is kept.
    EXPECT_EQ(undo->undo_stack().size(), 1u);  // the snapshot stays
}

TEST_F(TableEditWorkbook, FindReplaceCurrentAndAllTypes) {
    // A one-row sheet is wrapped in QJsonValue, as make_workbook asks. QJsonValue() leaves column
    // C empty.
    make(QJsonArray{sheet_spec("대기열", QJsonArray{QJsonValue(QJsonArray{"1", "ABCx abc. ABC.", QJsonValue(), "abc."})}),
                    sheet_spec("빈칸추론_Normal", QJsonArray{QJsonArray{"1", "abc.", "q", "ABC.", "e"},
                                                             QJsonArray{"2", "p", "q", "none", "e"}})});
    open();
    FindReplaceRequest r;
    r.find = "abc.";
    r.replace = "Z";
    r.section = "지문";
    r.case_sensitive = false;
    // Case-insensitive "abc." matches "abc." and "ABC." but not "ABCx", because the dot is
    // literal. Only column B (지문) changes, and the return value counts cells: one here. Column D's
    // "abc." survives to the next step.
    EXPECT_EQ(on_find_replace_confirm(host, r), 1);
    EXPECT_EQ(host.sheet_table.cell(0, 1), "ABCx Z Z");
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().title, "완료");
    EXPECT_EQ(host.messages.back().text, "총 1개의 항목이 교체되었습니다.");
    EXPECT_EQ(column_of(read_workbook(path), "대기열", 1), QStringList{"ABCx Z Z"});

    // 전체유형, section 정답: column D of every sheet, 대기열 included
    r.section = "정답";
    r.all_types = true;
    r.replace = "\\1";
    EXPECT_EQ(on_find_replace_confirm(host, r), 2);
    EXPECT_EQ(host.messages.back().text, "총 2개의 항목이 교체되었습니다.");
    const QJsonObject book = read_workbook(path);
    EXPECT_EQ(column_of(book, "대기열", 3), QStringList{"\\1"});
    EXPECT_EQ(column_of(book, "빈칸추론_Normal", 3), (QStringList{"\\1", "none"}));
    EXPECT_EQ(column_of(book, "빈칸추론_Normal", 1), (QStringList{"abc.", "p"}));  // not in section
    // After the all-types pass the host is back on 대기열 in both the selector and the loaded table.
    EXPECT_EQ(host.get_sheetname(), "대기열");
    EXPECT_EQ(host.sheet_table.loaded_sheet(), "대기열");

    r.find.clear();
    EXPECT_EQ(on_find_replace_confirm(host, r), std::nullopt);
    EXPECT_EQ(host.messages.back().title, "경고");
    EXPECT_EQ(host.messages.back().text, "찾을 텍스트를 입력하세요.");
}

// A replace that would make a cell longer than a workbook cell holds changes nothing and
// says so in a box: in the table (현재유형) and in the whole workbook (전체유형).
TEST_F(TableEditWorkbook, ReplaceThatWouldOverfillACellIsRefused) {
    // long_text is 20,001 characters. Swapping its one '#' for 13,000 b's gives 33,000, which is
    // past Excel's 32,767-character cell limit.
    const QString long_text = QString(20000, 'a') + "#";
    make(QJsonArray{sheet_spec("대기열", QJsonArray{QJsonValue(QJsonArray{"1", "short"})}),
                    sheet_spec("빈칸추론_Normal", QJsonArray{QJsonValue(QJsonArray{"1", long_text})})});
    open("빈칸추론_Normal");
    const QByteArray before = file_bytes(path);
    FindReplaceRequest r;
    r.find = "#";
    r.replace = QString(13000, 'b');  // 20,000 + 13,000 characters
    r.section = "지문";
    // The current-type path shows a warning naming row and column, and it leaves the table cell as
    // it was.
    EXPECT_EQ(on_find_replace_confirm(host, r), std::nullopt);
    EXPECT_EQ(host.messages.back().title, "경고");
    EXPECT_TRUE(host.messages.back().text.contains("1행 B열의 내용이 33000자")) << host.messages.back().text.toStdString();
    EXPECT_EQ(host.sheet_table.cell(0, 1), long_text);

    r.all_types = true;
    // The all-types path shows an error naming the sheet and cell B1. The file bytes prove nothing
    // was written.
    EXPECT_EQ(on_find_replace_confirm(host, r), std::nullopt);
    EXPECT_EQ(host.messages.back().title, "Error");
    EXPECT_TRUE(host.messages.back().text.contains("'빈칸추론_Normal' 시트 B1, 33000자")) << host.messages.back().text.toStdString();
    EXPECT_EQ(file_bytes(path), before);
}

TEST_F(TableEditWorkbook, PassageIdToolFrontCurrentSheetAndBehindAllSheets) {
    make(QJsonArray{sheet_spec("대기열", QJsonArray{QJsonArray{"03-18", "p"}, QJsonArray{QJsonValue(), "no id"}}),
                    sheet_spec("빈칸추론_Normal", QJsonArray{QJsonArray{"03-18", "p", "q"}, QJsonArray{18, "p"}})});
    open();
    NumberEditRequest r;
    r.text = "2024-";
    r.all_types = false;
    // On the current sheet only: the prefix goes on "03-18", the row with no id is skipped, and
    // the count is 1.
    EXPECT_EQ(on_number_edit_confirm(host, r), 1);
    QJsonObject book = read_workbook(path);
    EXPECT_EQ(column_of(book, "대기열", 0), (QStringList{"2024-03-18", ""}));
    // The number 18 reads back as "18", and this sheet is untouched by the current-sheet pass.
    EXPECT_EQ(column_of(book, "빈칸추론_Normal", 0), (QStringList{"03-18", "18"}));
    EXPECT_EQ(host.sheet_table.cell(0, 0), "2024-03-18");
    EXPECT_EQ(host.messages.back().text, "총 1개의 항목이 수정되었습니다.");

    r.text = " (b)";
    r.in_front = false;
    r.all_types = true;
    // The suffix goes on every id in every sheet: 대기열's one id plus both result rows make 3, and
    // the empty id is still skipped.
    EXPECT_EQ(on_number_edit_confirm(host, r), 3);
    book = read_workbook(path);
    EXPECT_EQ(column_of(book, "빈칸추론_Normal", 0), (QStringList{"03-18 (b)", "18 (b)"}));
    // Neither passage-id edit leaves a snapshot.
    EXPECT_TRUE(undo->undo_stack().empty());  // no snapshot

    r.text.clear();
    EXPECT_EQ(on_number_edit_confirm(host, r), std::nullopt);
    EXPECT_EQ(host.messages.back().text, "추가할 문자열을 입력하세요.");
}

TEST_F(TableEditWorkbook, BackspaceOnQueueAsksUnlessRememberedAndClearsTheClickedColumn) {
    make(queue_and_type());
    open();
    int asked = 0;
    bool answer = false;
    auto confirm = [&] {
        ++asked;
        return answer;
    };
    host.selected = {0, 1};
    // An empty column name means no column was clicked. With rows selected on 대기열, confirm is
    // asked, and false cancels the delete.
    on_backspace_key(host, *undo, QString(), confirm);  // 취소
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(host.column(0).mid(0, 3), (QStringList{"1", "2", "3"}));
    answer = true;
    // Once the preference is stored, the delete goes ahead without calling confirm.
    set_dont_show_queue_delete_warning(true);  // as 삭제 with the box ticked stores it
    on_backspace_key(host, *undo, QString(), confirm);
    EXPECT_EQ(asked, 1);  // deleted without asking
    // Rows "1" and "2" are gone, so "3" leads.
    EXPECT_EQ(host.column(0).first(), "3");
    EXPECT_TRUE(load_warning_data().value(kDontShowQueueDeleteKey, false));

    // result sheets delete at once
    host.selector = "빈칸추론_Normal";
    host.load_excel_into_treeview(path, "빈칸추론_Normal");
    set_dont_show_queue_delete_warning(false);
    host.selected = {0};
    on_backspace_key(host, *undo, QString(), confirm);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(host.column(0), QStringList{"2"});

    // no selection: the clicked column after the question; nothing before any click
    host.selected = {};
    const size_t before = host.messages.size();
    // With no selection and no clicked column, nothing happens and no message is shown.
    on_backspace_key(host, *undo, QString(), confirm);
    EXPECT_EQ(host.messages.size(), before);
    // The question goes through ask_yes_no, and yes_answer defaults to true. Column E (해설) is then
    // cleared in both the table and the file.
    on_backspace_key(host, *undo, "해설", confirm);
    EXPECT_EQ(host.messages.back().title, "Clear Column");
    EXPECT_EQ(host.messages.back().text, "Are you sure you want to clear the '해설' column?");
    EXPECT_EQ(host.column(4), QStringList{""});
    for (const QString& v : column_of(read_workbook(path), "빈칸추론_Normal", 4)) EXPECT_TRUE(v.isEmpty());
}

TEST_F(TableEditWorkbook, EveryEditIsRefusedWhileARunIsBusy) {
    make(queue_and_type());
    open("빈칸추론_Normal");
    const QByteArray before = file_bytes(path);
    const TableRows rows = host.sheet_table.rows();
    host.selected = {0};
    host.focus = 0;
    {
        // Sets state::processing_flag for the block, and the destructor resets it. Every edit
        // below should be refused.
        ProcessingScope busy;
        delete_row(host, *undo);
        move_row_up(host, *undo);
        insert_row_above(host, *undo);
        EXPECT_EQ(sort_ascend(host, *undo), SortOutcome::Refused);
        clear_column(host, *undo, "해설");
        FindReplaceRequest fr;
        fr.find = "q";
        EXPECT_EQ(on_find_replace_confirm(host, fr), std::nullopt);
        NumberEditRequest ne;
        ne.text = "x";
        EXPECT_EQ(on_number_edit_confirm(host, ne), std::nullopt);
        // viewing another sheet stays allowed
        host.values = {"대기열", "빈칸추론_Normal"};
        // Stepping sheets is not an edit, so it still loads 대기열.
        select_sheet(host, SheetStep::First);
        EXPECT_EQ(host.sheet_table.loaded_sheet(), "대기열");
    }
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_TRUE(undo->undo_stack().empty());
    int refusals = 0;
    for (const auto& m : host.messages)
        if (m.title == "Error" && m.text == "출제중엔 내용을 수정할 수 없습니다.") ++refusals;
    // One refusal box each for delete, move, insert, sort, clear, find/replace and number edit.
    // The sheet step adds none.
    EXPECT_EQ(refusals, 7);
    (void)rows;
}

TEST_F(TableEditWorkbook, SheetStepsFillTheTable) {
    make(queue_and_type());
    open();
    select_sheet(host, SheetStep::Next);
    EXPECT_EQ(host.get_sheetname(), "빈칸추론_Normal");
    EXPECT_EQ(host.sheet_table.loaded_sheet(), "빈칸추론_Normal");
    // Next from the last sheet wraps to the first.
    select_sheet(host, SheetStep::Next);  // wraps
    EXPECT_EQ(host.sheet_table.loaded_sheet(), "대기열");
    select_sheet(host, SheetStep::Last);
    EXPECT_EQ(host.sheet_table.loaded_sheet(), "빈칸추론_Normal");
}
