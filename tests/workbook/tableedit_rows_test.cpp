// Row rules of the main table without a workbook: delete, move, selection, sheet stepping,
// find and replace on rows.
#include <gtest/gtest.h>

#include "workbook/table_editing.h"
#include "tableedit_fake_host.h"

using namespace table_editing;
using tableedit_test::rows_of;

namespace {

TableRows numbered(int n) {
    TableRows rows;
    for (int i = 1; i <= n; ++i) {
        TableRow r{};
        r[0] = QStringLiteral("r%1").arg(i);
        rows.push_back(r);
    }
    return rows;
}

QStringList ids(const TableRows& rows) {
    QStringList out;
    for (const auto& r : rows) out << r[0];
    return out;
}

}  // namespace

TEST(TableEditRows, DeleteRule) {
    struct Case {
        int rows;
        std::vector<int> selected;
        QStringList left;
        int next;
    };
    const std::vector<Case> cases = {
        // rows 3 and 4 of ten: the next row is the one that was sixth
        {10, {2, 3}, {"r1", "r2", "r5", "r6", "r7", "r8", "r9", "r10"}, 3},
        // the last two rows: the next is the new last row
        {5, {3, 4}, {"r1", "r2", "r3"}, 2},
        // every row: one emptied row is left
        {3, {0, 1, 2}, {""}, 0},
        {1, {0}, {""}, 0},
        // nothing selected: nothing happens
        {3, {}, {"r1", "r2", "r3"}, -1},
    };
    for (const auto& c : cases) {
        TableRows rows = numbered(c.rows);
        const int next = delete_rows_by_rule(rows, c.selected);
        EXPECT_EQ(ids(rows), c.left) << c.rows;
        EXPECT_EQ(next, c.next) << c.rows;
    }
    TableRows all = rows_of({{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}});
    delete_rows_by_rule(all, {0, 1});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], TableRow{});  // five empty values, not the last row's texts
}

TEST(TableEditRows, MoveRule) {
    struct Case {
        int rows;
        std::vector<int> selected;
        bool up;
        QStringList order;
        std::vector<int> now;
    };
    const std::vector<Case> cases = {
        {3, {0, 1}, true, {"r2", "r1", "r3"}, {0, 1}},   // row 1 stays, row 2 passes it
        {5, {4}, false, {"r1", "r2", "r3", "r4", "r5"}, {4}},  // the last row stays
        {4, {1, 2}, true, {"r2", "r3", "r1", "r4"}, {0, 1}},
        {4, {1, 2}, false, {"r1", "r4", "r2", "r3"}, {2, 3}},
        {3, {1, 2}, false, {"r1", "r3", "r2"}, {1, 2}},  // moving down: the last stays, its neighbour passes
    };
    for (const auto& c : cases) {
        TableRows rows = numbered(c.rows);
        const std::vector<int> now = move_rows(rows, c.selected, c.up);
        EXPECT_EQ(ids(rows), c.order);
        EXPECT_EQ(now, c.now);
    }
}

TEST(TableEditRows, ShiftSelectAndSheetSteps) {
    EXPECT_EQ(shift_select_up({2, 3}), 1);
    EXPECT_EQ(shift_select_up({0, 1}), std::nullopt);
    EXPECT_EQ(shift_select_up({}), std::nullopt);
    EXPECT_EQ(shift_select_down({2, 3}, 5), 4);
    EXPECT_EQ(shift_select_down({4}, 5), std::nullopt);

    const QStringList v = {"대기열", "빈칸추론_Normal", "순서_Hard"};
    struct Case {
        QString current;
        SheetStep step;
        QString name;
        bool load;
    };
    const std::vector<Case> cases = {
        {"순서_Hard", SheetStep::Next, "대기열", true},           // wraps from last to first
        {"대기열", SheetStep::Previous, "순서_Hard", true},       // and from first to last
        {"대기열", SheetStep::Next, "빈칸추론_Normal", true},
        {"없는시트", SheetStep::Next, "대기열", false},           // unknown: the first, no load
        {"빈칸추론_Normal", SheetStep::First, "대기열", true},
        {"빈칸추론_Normal", SheetStep::Last, "순서_Hard", true},
    };
    for (const auto& c : cases) {
        const auto r = step_sheet(v, c.current, c.step);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->name, c.name);
        EXPECT_EQ(r->load, c.load);
    }
    EXPECT_FALSE(step_sheet({}, "대기열", SheetStep::Next));
}

TEST(TableEditRows, FindReplaceOnRows) {
    TableRows rows = rows_of({{"1", "ABCx abc. ABC.", "abc.", "", ""}, {"2", "nothing", "", "", ""}});
    EXPECT_EQ(find_replace_in_rows(rows, "abc.", "Z", section_columns("전체"), false), 2);
    EXPECT_EQ(rows[0][1], "ABCx Z Z");
    EXPECT_EQ(rows[0][2], "Z");

    // exact case: only the lower-case occurrence; the count is of cells, not occurrences
    rows = rows_of({{"abc", "ABC abc Abc abc", "", "", ""}});
    EXPECT_EQ(find_replace_in_rows(rows, "abc", "x", section_columns("지문"), true), 1);
    EXPECT_EQ(rows[0][1], "ABC x Abc x");
    EXPECT_EQ(rows[0][0], "abc");  // 지문 only

    // a replacement is inserted literally: no group references, backslashes stay
    rows = rows_of({{"a(b)", "", "", "", ""}});
    find_replace_in_rows(rows, "(b)", "\\1$1\\", section_columns("지문번호"), true);
    EXPECT_EQ(rows[0][0], "a\\1$1\\");

    // "\n" and "\t" typed in the boxes are a line feed and a tab
    EXPECT_EQ(unescape_find_text("a\\nb\\tc"), "a\nb\tc");
    rows = rows_of({{"", "line1\nline2\nline3", "", "", ""}});
    find_replace_in_rows(rows, unescape_find_text("\\n"), " ", section_columns("지문"), true);
    EXPECT_EQ(rows[0][1], "line1 line2 line3");
}

TEST(TableEditRows, QuestionTypeSortEntriesOnlyOnMockExamSheets) {
    EXPECT_TRUE(shows_question_type_sort_entries("실전모의고사 1회"));
    EXPECT_FALSE(shows_question_type_sort_entries("대기열"));
    EXPECT_FALSE(shows_question_type_sort_entries("동형문제 1회"));
}
