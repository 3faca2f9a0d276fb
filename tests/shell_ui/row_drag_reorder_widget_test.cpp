// The row-drag mechanics the windows' reorder managers share: handle events reaching the drag
// steps, the autoscroll's edge rule with its room test and its tick, and the drop bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "support/test_support.h"
#include "widgets/row_drag_reorder_widget.h"

namespace {

// Probe makes the protected helpers callable through using-declarations and records what the drag
// steps receive: started holds the pressed row index, or -1 while idle.
class Probe : public RowDragReorder {
public:
    using RowDragReorder::RowDragReorder;
    using RowDragReorder::bind_row_handle;
    using RowDragReorder::hide_drop_bar;
    using RowDragReorder::make_drop_bar;
    using RowDragReorder::set_first_step_on_tick;
    using RowDragReorder::show_drop_bar;
    using RowDragReorder::unbind_row_handles;
    void _on_start(int index, QPoint) override { started = index; }
    void _on_motion(QPoint) override { ++motions; }
    // Resetting started here ends the drag, so after a release further moves count no motion until
    // the next left press.
    void _on_drop() override {
        ++drops;
        started = -1;
    }
    // Active only between a start and a drop; the move sent before any press counts no motion
    // because started is still -1 then.
    bool drag_active() const override { return started >= 0; }
    int started = -1, motions = 0, drops = 0;
};

// Twenty 30-pixel handles in a 200 by 200 scroll area make the content taller than the viewport,
// so the vertical scroll bar has a positive maximum for the autoscroll tests.
struct List {
    QScrollArea area;
    // The layout and the labels are parented to inner, and setWidget hands inner to the area, so
    // the whole list goes with the area.
    QWidget* inner = new QWidget;
    std::vector<QLabel*> handles;
    List() {
        auto* v = new QVBoxLayout(inner);
        for (int i = 0; i < 20; ++i) {
            auto* h = new QLabel(QStringLiteral("≡"), inner);
            h->setFixedHeight(30);
            v->addWidget(h);
            handles.push_back(h);
        }
        area.setWidget(inner);
        area.resize(200, 200);
        area.show();
        // Waiting for exposure lets mapToGlobal and the viewport height give real screen geometry.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area, testing_support::kPatienceMs));
    }
    // Global y of the viewport's top edge; the autoscroll positions in the tests are global y
    // values measured from here.
    int view_top() const { return area.viewport()->mapToGlobal(QPoint(0, 0)).y(); }
    QScrollBar* bar() const { return area.verticalScrollBar(); }
};

// Builds a mouse event at local point (3, 3) with its matching global position; a release reports
// no held buttons, while a press or move reports the given button as held.
bool send(QWidget* target, QEvent::Type type, Qt::MouseButton button) {
    const QPointF local(3, 3);
    QMouseEvent e(type, local, target->mapToGlobal(local), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
    return e.isAccepted();
}

}  // namespace

TEST(RowDragReorder, HandleEventsReachTheStepsOnlyWithTheLeftButtonAndDuringADrag) {
    List list;
    Probe probe(&list.area);
    probe.bind_row_handle(list.handles[2], 2);
    probe.bind_row_handle(list.handles[2], 2);  // a second bind does not double the events
    EXPECT_EQ(list.handles[2]->cursor().shape(), Qt::SizeVerCursor);

    // No press has happened yet, so the probe is idle and this move must not count.
    send(list.handles[2], QEvent::MouseMove, Qt::LeftButton);  // no drag yet
    send(list.handles[2], QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(probe.motions, 0);
    EXPECT_EQ(probe.started, -1);
    send(list.handles[2], QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(probe.started, 2);
    send(list.handles[2], QEvent::MouseMove, Qt::LeftButton);
    EXPECT_EQ(probe.motions, 1);
    send(list.handles[2], QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(probe.drops, 1);

    // Handle 3 was never bound, so its press must not start a drag.
    send(list.handles[3], QEvent::MouseButtonPress, Qt::LeftButton);  // never bound
    EXPECT_EQ(probe.started, -1);
    probe.unbind_row_handles();
    send(list.handles[2], QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(probe.started, -1);
    // a destroyed handle is forgotten: unbinding later does not reach the freed handle
    probe.bind_row_handle(list.handles[4], 4);
    delete list.handles[4];
    probe.unbind_row_handles();
}

TEST(RowDragReorder, AutoscrollNearTheEdgesOnlyWhereThereIsRoomAndOnTheTick) {
    List list;
    ASSERT_GT(list.bar()->maximum(), 0);
    // The scroll expected from a single autoscroll step, in scroll-bar units.
    const int step = RowDragReorder::kAutoscrollUnits * list.bar()->singleStep();
    const int height = list.area.viewport()->height();
    Probe probe(&list.area);

    probe.update_autoscroll(list.view_top() + 5);  // at the top already: no room upwards
    EXPECT_EQ(probe.autoscroll_direction(), 0);
    // The middle of the viewport is away from both edges, so no direction is set.
    probe.update_autoscroll(list.view_top() + height / 2);
    EXPECT_EQ(probe.autoscroll_direction(), 0);

    probe.update_autoscroll(list.view_top() + height - 5);  // near the bottom: one step at once
    EXPECT_EQ(probe.autoscroll_direction(), 1);
    EXPECT_EQ(list.bar()->value(), step);
    probe.update_autoscroll(list.view_top() + height - 5);  // the same direction: no extra step
    EXPECT_EQ(list.bar()->value(), step);
    EXPECT_TRUE(testing_support::wait_until([&] { return list.bar()->value() > step; }));  // then the tick goes on
    probe.update_autoscroll(list.view_top() + 5);  // now there is room upwards
    EXPECT_EQ(probe.autoscroll_direction(), -1);
    // After stopping, five intervals pass with the value unchanged, so no tick keeps firing.
    probe.stop_autoscroll();
    const int stopped = list.bar()->value();
    QTest::qWait(5 * RowDragReorder::kAutoscrollIntervalMs);
    EXPECT_EQ(list.bar()->value(), stopped);
    EXPECT_EQ(probe.autoscroll_direction(), 0);

    list.bar()->setValue(list.bar()->maximum());  // at the end: no room downwards
    probe.update_autoscroll(list.view_top() + height - 5);
    EXPECT_EQ(probe.autoscroll_direction(), 0);

    // the first step on the tick: nothing moves under the pointer until then
    list.bar()->setValue(0);
    // A fresh probe with the bar back at 0 checks the delayed first step from the top again.
    Probe on_tick(&list.area);
    on_tick.set_first_step_on_tick(true);
    on_tick.update_autoscroll(list.view_top() + height - 5);
    EXPECT_EQ(on_tick.autoscroll_direction(), 1);
    // With the first step on the tick, the value stays 0 right after the call even though the
    // direction is already 1.
    EXPECT_EQ(list.bar()->value(), 0);
    EXPECT_TRUE(testing_support::wait_until([&] { return list.bar()->value() > 0; }));
}

TEST(RowDragReorder, TheDropBarIsMadeOnceThenPlacedAndHidden) {
    List list;
    Probe probe(&list.area);
    EXPECT_EQ(probe.drop_bar(), nullptr);
    probe.show_drop_bar(QRect(0, 10, 50, 3));  // nothing made yet: nothing to show
    EXPECT_FALSE(probe.drop_bar_visible());
    QFrame* bar = probe.make_drop_bar(list.inner, QStringLiteral("bar"), QStringLiteral("background: #BB6C25;"));
    ASSERT_NE(bar, nullptr);
    // A second make returns the same frame; its new name and empty style are not applied, as the
    // objectName check below confirms.
    EXPECT_EQ(probe.make_drop_bar(list.inner, QStringLiteral("other"), QString()), bar);
    EXPECT_EQ(bar->objectName(), "bar");
    EXPECT_EQ(bar->parentWidget(), list.inner);
    EXPECT_FALSE(probe.drop_bar_visible());
    // The rect is in the parent's coordinates: the frame's geometry comes out equal to it.
    probe.show_drop_bar(QRect(4, 62, 120, 3));
    EXPECT_TRUE(probe.drop_bar_visible());
    EXPECT_EQ(bar->geometry(), QRect(4, 62, 120, 3));
    probe.hide_drop_bar();
    EXPECT_FALSE(probe.drop_bar_visible());
    // Hiding keeps the frame, so a later show needs no new make.
    EXPECT_EQ(probe.drop_bar(), bar);
}
