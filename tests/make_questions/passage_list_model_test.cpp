#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>

#include "make_questions/passage_list_model.h"
#include "platform/xlsx/workbook.h"

using namespace make_questions;

namespace {

PassageListModel list_of(const QStringList& ids, const QList<int>& checked = {}) {
    PassageListModel m;
    m.set_passage_list(ids);
    for (int i : checked) m.set_checked(i, true);
    m.edit_modified(false);
    return m;
}

}  // namespace

TEST(PassageListModel, SortsNumericallyOnlyWhenEveryIdIsANumber) {
    struct Case {
        QStringList ids;
        bool descending;
        QStringList expected;
    };
    const Case cases[] = {
        {{"2", "10", "1.5"}, false, {"1.5", "2", "10"}},
        {{"2", "10", "1.5"}, true, {"10", "2", "1.5"}},
        {{"2", "10", "A"}, false, {"10", "2", "A"}},
        {{"2", "10", "A"}, true, {"A", "2", "10"}},
        // "15-11" counts as a number but does not read as one: text order for all
        {{"9", "15-11", "100"}, false, {"100", "15-11", "9"}},
        // equal keys keep their relative order in both directions
        {{"3.0", "1", "3"}, false, {"1", "3.0", "3"}},
        {{"3.0", "1", "3"}, true, {"3.0", "3", "1"}},
    };
    for (const Case& c : cases) {
        PassageListModel m = list_of(c.ids, {0});
        const QString first_checked = c.ids[0];
        c.descending ? m.move_selected_down() : m.move_selected_up();
        EXPECT_EQ(m.passage_ids(), c.expected) << c.ids.join(',').toStdString();
        EXPECT_EQ(m.get_checked_passages(), QStringList{first_checked});
        EXPECT_TRUE(m.edit_modified());
    }
}

TEST(PassageListModel, DraggingACheckedRowCarriesItsRun) {
    PassageListModel m = list_of({"1", "2", "3", "4"}, {0, 1, 2});
    const auto group = m.drag_group(1);
    EXPECT_EQ(group, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(m.drop_group(group, 4));  // below row 4
    EXPECT_EQ(m.passage_ids(), (QStringList{"4", "1", "2", "3"}));
    EXPECT_EQ(m.get_checked_passages(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(m.edit_modified());
}

TEST(PassageListModel, DropsOntoTheGroupsOwnPlaceChangeNothing) {
    for (int position : {0, 1, 2, 3}) {  // rows 0-2 checked: positions 0..3 are its own span
        PassageListModel m = list_of({"1", "2", "3", "4"}, {0, 1, 2});
        EXPECT_FALSE(m.drop_group(m.drag_group(0), position));
        EXPECT_EQ(m.passage_ids(), (QStringList{"1", "2", "3", "4"}));
        EXPECT_FALSE(m.edit_modified());
    }
    // an unchecked row moves alone; a non-adjacent checked row stays
    PassageListModel m = list_of({"A", "B", "C", "D"}, {3});
    EXPECT_EQ(m.drag_group(0), std::vector<int>{0});
    EXPECT_TRUE(m.drop_group(m.drag_group(0), 4));
    EXPECT_EQ(m.passage_ids(), (QStringList{"B", "C", "D", "A"}));
    EXPECT_EQ(m.get_checked_passages(), QStringList{"D"});
    // a group moved upwards
    PassageListModel up = list_of({"A", "B", "C", "D"}, {2, 3});
    EXPECT_TRUE(up.drop_group(up.drag_group(3), 1));
    EXPECT_EQ(up.passage_ids(), (QStringList{"A", "C", "D", "B"}));
}

TEST(PassageListModel, DropTargetAndAutoscrollArithmetic) {
    const std::vector<RowSpan> rows = {{100, 25}, {127, 25}, {154, 25}};
    struct Case {
        int y;
        std::optional<int> position;
        bool bottom;
    };
    const Case cases[] = {
        {90, 0, false},            // above the first row
        {100, 0, false},           // upper half of row 0
        {113, 1, true},            // lower half of row 0 (offset 13 >= 12.5)
        {112, 0, false},           // offset 12 < 12.5
        {126, std::nullopt, false},  // the gap between rows 0 and 1
        {170, 3, true},            // lower half of the last row
        {300, 3, true},            // below the last row
    };
    for (const Case& c : cases) {
        auto t = PassageListModel::drop_target(rows, c.y);
        ASSERT_EQ(t.has_value(), c.position.has_value()) << c.y;
        if (t) {
            EXPECT_EQ(t->position, *c.position) << c.y;
            EXPECT_EQ(t->bottom_edge, c.bottom) << c.y;
        }
    }
    EXPECT_FALSE(PassageListModel::drop_target({}, 10));
    EXPECT_FALSE(PassageListModel::beyond_click_slop(3, -3));
    EXPECT_TRUE(PassageListModel::beyond_click_slop(0, -4));
    EXPECT_EQ(PassageListModel::autoscroll_direction(10, 200, 0.3, 0.8), -1);
    EXPECT_EQ(PassageListModel::autoscroll_direction(-50, 200, 0.3, 0.8), -1);
    EXPECT_EQ(PassageListModel::autoscroll_direction(10, 200, 0.0, 0.8), 0);  // already at the start
    EXPECT_EQ(PassageListModel::autoscroll_direction(190, 200, 0.3, 0.8), 1);
    EXPECT_EQ(PassageListModel::autoscroll_direction(190, 200, 0.3, 1.0), 0);  // already at the end
    EXPECT_EQ(PassageListModel::autoscroll_direction(100, 200, 0.3, 0.8), 0);
}

TEST(PassageListModel, TextBoxOperations) {
    PassageListModel m = list_of({"A", "B"}, {0});
    m.insert("B\nX");
    EXPECT_EQ(m.get(), "B");
    m.insert("  \n ");  // blank: selection kept
    EXPECT_EQ(m.get(), "B");
    m.set_checked_passages(QStringLiteral(" A \n\nB\n"));
    EXPECT_EQ(m.get(), "A\nB");
    EXPECT_TRUE(m.are_all_selected());
    m.edit_modified(false);
    m.delete_();
    EXPECT_EQ(m.get(), "");
    EXPECT_TRUE(m.edit_modified());
    m.edit_modified(true);  // only false clears
    EXPECT_TRUE(m.edit_modified());
    m.edit_modified(false);
    EXPECT_FALSE(m.edit_modified());

    PassageListModel empty;
    EXPECT_FALSE(empty.load_passages_from_excel(QString()));
    EXPECT_FALSE(empty.load_passages_from_excel("/no/such/file.xlsx"));
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(empty.get(), "");
    EXPECT_FALSE(empty.are_all_selected());
}

TEST(PassageListModel, ClickRuleAndShiftRanges) {
    PassageListModel m = list_of({"1", "2", "3", "4", "5"});
    // first Shift-click without an anchor toggles only the clicked row
    m.on_checkbox_click(2, true, false);
    EXPECT_EQ(m.get_checked_passages(), QStringList{"3"});
    // from a checked anchor over unchecked rows: the whole range is checked
    m.on_checkbox_click(4, true, false);
    EXPECT_EQ(m.get_checked_passages(), (QStringList{"3", "4", "5"}));
    // plain click toggles from the state before the press, and becomes the anchor
    m.on_checkbox_click(0, false, false);
    m.on_checkbox_click(0, false, true);
    EXPECT_FALSE(m.is_checked(0));
    // from an unchecked anchor (row 0) the range is unchecked, the clicked row included
    m.on_checkbox_click(3, true, true);
    EXPECT_EQ(m.get_checked_passages(), QStringList{"5"});
    EXPECT_TRUE(m.on_checkbox_click(9, false, false).empty());  // outside: nothing
    m.set_passage_list({"1", "2"});                              // a rebuild clears the anchor
    EXPECT_FALSE(m.last_clicked_index.has_value());
}

TEST(PassageListModel, ReadingIdsWithTheFilterModes) {
    const std::vector<SheetColumn> sheets = {
        {"대기열", {"3", "  ", "1 // 빈칸추론_Normal", "2", "", "3"}},
        {"빈칸추론_Normal", {"2", "9", "10"}},
        {"실전모의고사 1회", {"1 // 주제_Normal", "7"}},
        {"한글해석", {"8"}},
    };
    EXPECT_EQ(order_passage_ids(sheets, FilterMode::daegiyeol_only, {}), (QStringList{"3", "1", "2"}));
    // 1 stands only in 대기열 and a mock-exam sheet: left out; 10, 8, 9 follow in text order
    EXPECT_EQ(order_passage_ids(sheets, FilterMode::exclude_daegiyeol, {"실전모의고사"}),
              (QStringList{"2", "10", "8", "9"}));
    EXPECT_TRUE(order_passage_ids({{"빈칸추론_Normal", {"1"}}}, FilterMode::daegiyeol_only, {}).isEmpty());
    // 대기열 itself left out by a prefix: only its ids that another sheet read holds
    EXPECT_EQ(order_passage_ids(sheets, FilterMode::daegiyeol_only, {"대기", "실전모의고사"}), (QStringList{"2"}));

    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    PassageListModel m;
    EXPECT_TRUE(m.load_passages_from_excel(path, [&](const QString&) { return sheets; }));
    EXPECT_EQ(m.passage_ids(), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(m.excel_file, path);
    m.set_checked(1, true);
    // a failing read keeps the rows
    EXPECT_FALSE(m.load_passages_from_excel(path, [](const QString&) -> std::vector<SheetColumn> {
        throw std::runtime_error("broken");
    }));
    EXPECT_EQ(m.passage_ids(), (QStringList{"3", "1", "2"}));
    // 대기열 order: held ids in 대기열 order, then the others as they were
    m.set_passage_list({"x", "2", "1", "3"});
    m.set_checked(0, true);
    ASSERT_TRUE(m.sort_by_daegiyeol_order([&](const QString&) { return sheets; }));
    EXPECT_EQ(m.passage_ids(), (QStringList{"3", "1", "2", "x"}));
    EXPECT_EQ(m.get(), "x");
}

// The lists of one opening share one read: the reader is asked once per workbook, its
// failure is told again to each later caller, a read handed over counts as that read, and
// another workbook is read anew.
TEST(WorkbookColumnReader, ReadingOnceServesEveryLaterCall) {
    int reads = 0;
    bool fail = false;
    const std::vector<SheetColumn> sheets = {{"대기열", {"1", "2"}}, {"빈칸추론_Normal", {"2"}}};
    const WorkbookColumnReader counted = [&](const QString& path) -> std::vector<SheetColumn> {
        ++reads;
        if (fail) throw std::runtime_error(("cannot read " + path).toStdString());
        return sheets;
    };
    const WorkbookColumnReader once = reading_once(counted);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(once("a.xlsx")[1].cells, QStringList{"2"});
    EXPECT_EQ(reads, 1);
    fail = true;
    for (int i = 0; i < 2; ++i) {
        try {
            once("b.xlsx");
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "cannot read b.xlsx");
        }
    }
    EXPECT_EQ(reads, 2);
    const WorkbookColumnReader handed = reading_once(counted, WorkbookColumnA{"c.xlsx", {{"대기열", {"7"}}}});
    EXPECT_EQ(handed("c.xlsx")[0].cells, QStringList{"7"});
    EXPECT_EQ(reads, 2);
    EXPECT_THROW(handed("d.xlsx"), std::runtime_error);
    EXPECT_EQ(reads, 3);
}

// One cell on the last row the format allows: the reader gives the texts that exist, in
// row order, without a million empty ones.
TEST(WorkbookColumnReader, FarCellGivesOnlyTheTextsThatExist) {
    QTemporaryDir dir;
    const QString path = dir.filePath("far.xlsx");
    auto wb = xlsx::Workbook::create("대기열");
    wb->sheet("대기열").set_text(1, 1, "23-01");
    wb->sheet("대기열").set_text(3, 1, "23-03");
    wb->sheet("대기열").set_text(1048576, 1, "far");
    wb->save_as(path);
    const auto sheets = make_questions::read_workbook_column_a(path);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].cells, (QStringList{"23-01", "23-03", "far"}));
}
