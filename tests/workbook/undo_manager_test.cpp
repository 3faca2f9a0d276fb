// Whole-table undo and redo on temporary workbooks: three edits back and forth, exact
// texts, restores only into the snapshot's own sheet and workbook.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "workbook/table_editing.h"
#include "tableedit_fake_host.h"

using namespace tableedit_test;

namespace {

class UndoOnWorkbook : public ::testing::Test {
protected:
    testing_support::TempHome home;
    QTemporaryDir dir;
    QString path;
    FakeHost host;
    std::unique_ptr<UndoManager> undo;

    void SetUp() override {
        path = dir.filePath("a.xlsx");
        undo = std::make_unique<UndoManager>(host);
        host.undo = undo.get();
        make_workbook(path, QJsonArray{sheet_spec("대기열", QJsonArray{QJsonArray{"018", "p1"}, QJsonArray{"2", "p2"}}),
                                       sheet_spec("요약문_Normal", QJsonArray{QJsonValue(QJsonArray{"x", "s1", "c1"})})});
        host.open(path, {"대기열", "요약문_Normal"}, "요약문_Normal");
    }
    QStringList file_ids(const QString& sheet) { return column_of(read_workbook(path), sheet, 0); }
};

}  // namespace

TEST_F(UndoOnWorkbook, UndoAndRedoAcrossThreeEdits) {
    host.selected = {};
    table_editing::insert_row_below(host, *undo);  // x, ""
    host.selected = {1};
    host.sheet_table.set_cell(1, 0, "y");  // as the review window would, before its save
    table_editing::move_row_up(host, *undo);  // y, x
    host.selected = {0};
    table_editing::delete_row(host, *undo);  // x
    ASSERT_EQ(undo->undo_stack().size(), 3u);
    EXPECT_EQ(file_ids("요약문_Normal"), (QStringList{"x", ""}));  // the sheet keeps its emptied row

    undo->undo();
    EXPECT_EQ(host.column(0), (QStringList{"y", "x"}));
    EXPECT_EQ(file_ids("요약문_Normal"), (QStringList{"y", "x"}));
    undo->undo();
    EXPECT_EQ(host.column(0), (QStringList{"x", "y"}));
    undo->undo();
    EXPECT_EQ(host.column(0), QStringList{"x"});
    EXPECT_EQ(file_ids("요약문_Normal").first(), "x");
    undo->undo();  // empty stack: nothing, silently
    EXPECT_EQ(host.column(0), QStringList{"x"});
    EXPECT_TRUE(host.messages.empty());

    undo->redo();
    undo->redo();
    EXPECT_EQ(host.column(0), (QStringList{"y", "x"}));
    undo->redo();
    EXPECT_EQ(host.column(0), QStringList{"x"});
    EXPECT_EQ(file_ids("요약문_Normal").first(), "x");
    EXPECT_EQ(host.get_sheetname(), "요약문_Normal");
    EXPECT_EQ(undo->기억할시트이름(), "요약문_Normal");

    // a new snapshot empties the redo stack
    undo->undo();
    EXPECT_EQ(undo->redo_stack().size(), 1u);
    host.selected = {};
    table_editing::insert_row_above(host, *undo);
    EXPECT_TRUE(undo->redo_stack().empty());
}

TEST_F(UndoOnWorkbook, TextsComeBackExactly) {
    host.selector = "대기열";
    host.load_excel_into_treeview(path, "대기열");
    ASSERT_EQ(host.sheet_table.cell(0, 0), "018");
    host.selected = {0};
    table_editing::delete_row(host, *undo);
    undo->undo();
    EXPECT_EQ(host.sheet_table.cell(0, 0), "018");
    EXPECT_EQ(file_ids("대기열").first(), "018");
    undo->redo();
    undo->undo();
    EXPECT_EQ(host.sheet_table.cell(0, 0), "018");
}

TEST_F(UndoOnWorkbook, UndoShowsTheSnapshotSheetBeforeRestoring) {
    host.selected = {0};
    table_editing::delete_row(host, *undo);  // on 요약문_Normal
    host.selector = "대기열";
    host.load_excel_into_treeview(path, "대기열");
    undo->undo();
    EXPECT_EQ(host.get_sheetname(), "요약문_Normal");
    EXPECT_EQ(host.sheet_table.loaded_sheet(), "요약문_Normal");
    EXPECT_EQ(host.column(0), QStringList{"x"});
    EXPECT_EQ(file_ids("요약문_Normal"), QStringList{"x"});
    EXPECT_EQ(file_ids("대기열"), (QStringList{"018", "2"}));  // never written into 대기열
}

TEST_F(UndoOnWorkbook, UndoAfterSwitchingWorkbooksChangesNothing) {
    host.selected = {0};
    table_editing::delete_row(host, *undo);
    const QString other = dir.filePath("b.xlsx");
    make_workbook(other, QJsonArray{sheet_spec("대기열", QJsonArray{QJsonValue(QJsonArray{"b1", "q"})}),
                                    sheet_spec("요약문_Normal", QJsonArray{QJsonValue(QJsonArray{"b2", "r"})})});
    host.open(other, {"대기열", "요약문_Normal"}, "요약문_Normal");
    const QByteArray before_a = file_bytes(path);
    const QByteArray before_b = file_bytes(other);
    const TableRows rows = host.sheet_table.rows();
    undo->undo();
    undo->redo();
    EXPECT_EQ(host.sheet_table.rows(), rows);
    EXPECT_EQ(file_bytes(path), before_a);
    EXPECT_EQ(file_bytes(other), before_b);
    EXPECT_TRUE(undo->undo_stack().empty());

    // also when the main frame did not report the fill: the snapshot's own path decides
    host.undo = nullptr;
    host.workbook = path;
    host.load_excel_into_treeview(path, "요약문_Normal");
    undo->on_table_filled(path);
    host.selected = {0};
    table_editing::delete_row(host, *undo);
    host.workbook = other;
    host.load_excel_into_treeview(other, "요약문_Normal");
    const QByteArray other_before = file_bytes(other);
    undo->undo();
    EXPECT_EQ(file_bytes(other), other_before);
    EXPECT_EQ(host.column(0), QStringList{"b2"});
}

// A step taken on a table a failed load left of no sheet is never restored: after the
// teacher goes to 대기열, as the refusal's box advises, an undo changes neither the selector,
// the table nor the file.
TEST_F(UndoOnWorkbook, AStepTakenOnATableOfNoSheetIsNotRestored) {
    host.choose_sheet("없는 시트");
    ASSERT_EQ(host.sheet_table.loaded_sheet(), QString());
    host.selected = {};
    table_editing::insert_row_below(host, *undo);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].text.startsWith("표가 시트를 불러오지 못한 채로 있어 '없는 시트' 시트에 저장하지 않았습니다."))
        << host.messages[0].text.toStdString();
    host.choose_sheet("대기열");
    const QByteArray before = file_bytes(path);
    const TableRows rows = host.sheet_table.rows();
    undo->undo();
    EXPECT_EQ(host.get_sheetname(), "대기열");
    EXPECT_EQ(host.sheet_table.loaded_sheet(), "대기열");
    EXPECT_EQ(host.sheet_table.rows(), rows);
    EXPECT_EQ(file_bytes(path), before);
}

TEST_F(UndoOnWorkbook, UndoIsRefusedWhileARunIsBusy) {
    host.selected = {0};
    table_editing::delete_row(host, *undo);
    {
        ProcessingScope busy;
        undo->undo();
    }
    EXPECT_EQ(host.column(0), QStringList{""});
    EXPECT_EQ(undo->undo_stack().size(), 1u);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text, "출제중엔 내용을 수정할 수 없습니다.");
}
