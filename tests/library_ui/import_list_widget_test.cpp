// The right list's handle drag with real mouse events: the gap by row halves, the block
// landing at g - k, a press on an unselected handle, a press in the id column, the line and
// the autoscroll; and the duplicate report's window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "library/import_duplicate_dialog.h"
#include "support/test_support.h"
#include "library/import_list_widget.h"

using namespace library;

namespace {

class DragTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(300, 400);
        std::vector<ImportRow> rows;
        for (int i = 0; i < 6; ++i) rows.push_back({QStringLiteral("id-%1").arg(i), "f.xlsx"});
        list.append_rows(rows);
        list.show();
        QCoreApplication::processEvents();
    }
    QPoint cell(int row, int column, bool lower = false) const {
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        const int x = list.header()->sectionViewportPosition(column) + 5;
        return {x, lower ? r.bottom() - 2 : r.top() + 2};
    }
    QStringList ids() const {
        QStringList out;
        for (const auto& r : list.rows()) out << r.id;
        return out;
    }
    void drag(QPoint from, QPoint to) {
        QWidget* vp = list.viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    }
    MultiDragDropTreeview list;
};

}  // namespace

TEST_F(DragTest, OneRowOntoTheLowerHalfOfTheLastGoesLast) {
    drag(cell(1, 0), cell(5, 1, true));
    EXPECT_EQ(ids(), (QStringList{"id-0", "id-2", "id-3", "id-4", "id-5", "id-1"}));
    EXPECT_FALSE(list.drop_line()->isVisible());
    EXPECT_FALSE(list.dragging());
    drag(cell(3, 0), cell(0, 1));  // the upper half of the first row: first
    EXPECT_EQ(ids().first(), "id-4");
}

TEST_F(DragTest, ASelectionOfThreeMovesAsABlockInItsOrder) {
    list.select_indices({0, 2, 3});
    drag(cell(2, 0), cell(4, 1, true));  // gap 5, two... three selected above it: lands at 5 - 3
    EXPECT_EQ(ids(), (QStringList{"id-1", "id-4", "id-0", "id-2", "id-3", "id-5"}));
    EXPECT_EQ(list.selected_indices(), (std::vector<int>{2, 3, 4}));
}

TEST_F(DragTest, AnUnselectedHandleDragsItsRowAloneAndTheIdColumnNeverDrags) {
    list.select_indices({0, 1});
    drag(cell(4, 0), cell(0, 1));
    EXPECT_EQ(ids(), (QStringList{"id-4", "id-0", "id-1", "id-2", "id-3", "id-5"}));
    EXPECT_EQ(list.selected_indices(), (std::vector<int>{0}));
    // a press in the id column selects as usual and moves nothing
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell(3, 1));
    EXPECT_FALSE(list.dragging());
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell(5, 1));
    EXPECT_EQ(ids(), (QStringList{"id-4", "id-0", "id-1", "id-2", "id-3", "id-5"}));
    EXPECT_EQ(list.selected_indices(), (std::vector<int>{3}));
}

TEST_F(DragTest, TheLineAndTheAutoscrollFollowThePointer) {
    std::vector<ImportRow> more;
    for (int i = 6; i < 80; ++i) more.push_back({QStringLiteral("id-%1").arg(i), "f.xlsx"});
    list.append_rows(more);
    QCoreApplication::processEvents();
    QWidget* vp = list.viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, cell(2, 0));
    const QPoint lower(20, cell(3, 1, true).y());
    QMouseEvent m1(QEvent::MouseMove, lower, vp->mapToGlobal(lower), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &m1);
    ASSERT_TRUE(list.drop_line());
    EXPECT_TRUE(list.drop_line()->isVisible());
    EXPECT_EQ(list.drop_line()->height(), 3);
    EXPECT_EQ(*list.drop_gap(), 4);
    EXPECT_EQ(list.autoscroll_direction(), 0);
    // in the bottom margin the list scrolls by 2 every 20 ms until the pointer leaves it
    const QPoint bottom(20, vp->height() - 5);
    QMouseEvent m2(QEvent::MouseMove, bottom, vp->mapToGlobal(bottom), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &m2);
    EXPECT_EQ(list.autoscroll_direction(), 1);
    EXPECT_EQ(list.verticalScrollBar()->value(), 2);  // one step at once
    // two steps more on the timer's ticks, however late a busy machine runs them
    EXPECT_TRUE(testing_support::wait_until([&] { return list.verticalScrollBar()->value() >= 6; }))
        << list.verticalScrollBar()->value();
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, bottom);
    EXPECT_EQ(list.autoscroll_direction(), 0);
    const int stopped = list.verticalScrollBar()->value();
    QTest::qWait(80);
    EXPECT_EQ(list.verticalScrollBar()->value(), stopped);
}

TEST(DuplicateDialog, ListsEverySheetWithItsIdsSortedOnce) {
    DuplicateReport r;
    add_duplicate(r, "대기열", "b");
    add_duplicate(r, "빈칸추론", "z");
    add_duplicate(r, "대기열", "a");
    add_duplicate(r, "대기열", "b");
    std::unique_ptr<QDialog> d(build_duplicate_dialog(nullptr, r, "Arial"));
    EXPECT_EQ(d->windowTitle(), "중복 알림");
    EXPECT_EQ(d->size(), QSize(500, 500));
    EXPECT_EQ(d->findChild<QPlainTextEdit*>()->toPlainText(), "\n• 대기열:\n  a, b\n\n• 빈칸추론:\n  z\n");
}
