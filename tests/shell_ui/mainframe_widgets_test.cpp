// The log pane (colours, follow rule, menu, copy key, records from other threads) and the
// two tooltip kinds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QThread>

#include "platform/log.h"
#include "platform/ui_poster.h"
#include "shell/log_pane_widget.h"
#include "support/test_support.h"
#include "support_ui/desktop_screen.h"
#include "widgets/tooltip_widget.h"

namespace {

QColor line_colour(LogPaneWidget& pane, int line) {
    QTextBlock b = pane.document()->findBlockByNumber(line);
    return b.begin().fragment().charFormat().foreground().color();
}

}  // namespace

TEST(MainframeLogPane, ErrorAndAboveRedOthersPlain) {
    LogPaneWidget pane;
    pane.update_text_widget("info line", logging::Level::Info);
    pane.update_text_widget("warning line", logging::Level::Warning);
    pane.update_text_widget("error line", logging::Level::Error);
    pane.update_text_widget("critical line", logging::Level::Critical);
    EXPECT_EQ(pane.toPlainText(), "info line\nwarning line\nerror line\ncritical line\n");
    EXPECT_NE(line_colour(pane, 0), QColor(Qt::red));
    EXPECT_NE(line_colour(pane, 1), QColor(Qt::red));
    EXPECT_EQ(line_colour(pane, 2), QColor(Qt::red));
    EXPECT_EQ(line_colour(pane, 3), QColor(Qt::red));
    EXPECT_TRUE(pane.isReadOnly());
}

TEST(MainframeLogPane, FollowsOnlyWhenScrolledToTheEnd) {
    LogPaneWidget pane;
    pane.resize(200, 120);
    pane.show();
    for (int i = 0; i < 60; ++i) pane.update_text_widget(QStringLiteral("line %1").arg(i), logging::Level::Info);
    QScrollBar* sb = pane.verticalScrollBar();
    ASSERT_GT(sb->maximum(), 0);
    EXPECT_EQ(sb->value(), sb->maximum());  // followed while at the end

    sb->setValue(3);  // the user scrolls up
    pane.update_text_widget("new while scrolled up", logging::Level::Error);
    EXPECT_EQ(sb->value(), 3);

    sb->setValue(sb->maximum());
    pane.update_text_widget("new at the end", logging::Level::Info);
    EXPECT_EQ(sb->value(), sb->maximum());
}

TEST(MainframeLogPane, FreshPaneFollowsAcrossTheFirstScrollbar) {
    // lines that wrap at the pane's width: the scrollbar's first appearance narrows the view
    // and re-wraps them after the append
    for (const int width : {180, 230, 300}) {
        LogPaneWidget pane;
        pane.resize(width, 120);
        pane.show();
        QScrollBar* sb = pane.verticalScrollBar();
        for (int i = 0; i < 40; ++i) {
            pane.update_text_widget(QStringLiteral("%1 문제 출제 중... the passage %1 was sent to the server").arg(i),
                                    logging::Level::Info);
            QCoreApplication::processEvents();
            ASSERT_EQ(sb->value(), sb->maximum()) << "width " << width << ", line " << i;
        }
        pane.update_text_widget(QStringLiteral("★★★작업 완료!★★★"), logging::Level::Info);
        QCoreApplication::processEvents();
        EXPECT_TRUE(pane.view_at_end());

        sb->setValue(0);  // scrolled up by the teacher: stays there
        pane.update_text_widget("later", logging::Level::Info);
        QCoreApplication::processEvents();
        EXPECT_EQ(sb->value(), 0);
    }
}

TEST(MainframeLogPane, MenuClearsAndCopies) {
    LogPaneWidget pane;
    QStringList entries;
    for (QAction* a : pane.context_menu()->actions()) entries << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(entries, (QStringList{"복사", "모두 복사", "-", "지우기"}));

    pane.update_text_widget("first", logging::Level::Info);
    pane.update_text_widget("second", logging::Level::Info);
    pane.copy_all();
    EXPECT_EQ(QApplication::clipboard()->text(), "first\nsecond\n");

    pane.selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("first\nsecond"));

    pane.context_menu()->actions().last()->trigger();  // 지우기
    EXPECT_TRUE(pane.toPlainText().isEmpty());
    pane.update_text_widget("after clear", logging::Level::Info);
    EXPECT_EQ(pane.toPlainText(), "after clear\n");
    EXPECT_EQ(pane.document()->blockCount(), 2);  // the text and the empty last line
}

TEST(MainframeLogPane, RecordsFromAWorkerArriveThroughThePoster) {
    set_ui_poster(std::make_shared<QtUiPoster>());
    auto pane = std::make_unique<LogPaneWidget>();
    auto& logger = logging::get("mainframe_test_logger");
    logger.set_level(logging::Level::Info);
    auto handler = std::make_unique<TextHandler>(pane.get());
    handler->attach(logger);

    QThread* worker = QThread::create([&] {
        logger.info("from the worker");
        logger.error("worker failed");
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(pane->toPlainText().isEmpty());  // nothing touched the widget off the UI thread
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->toPlainText(), "from the worker\nworker failed\n");
    EXPECT_EQ(line_colour(*pane, 1), QColor(Qt::red));

    // a record posted after the pane went away does nothing
    logger.info("late");
    pane.reset();
    QCoreApplication::processEvents();
    handler.reset();
    logger.info("after detach");  // no sink left
    QCoreApplication::processEvents();
}

TEST(MainframeTooltip, CellTipOpensOffsetAndClosesItself) {
    ToolTip tip;
    tip.show_tip("", 10, 10);
    EXPECT_FALSE(tip.is_shown());  // empty text: nothing
    tip.show_tip("a passage", 100, 200);
    ASSERT_TRUE(tip.is_shown());
    EXPECT_EQ(tip.window()->pos(), QPoint(120, 220));
    tip.show_tip("another", 0, 0);  // one at a time
    EXPECT_EQ(tip.window()->text(), "a passage");
    tip.hide_tip();
    EXPECT_FALSE(tip.is_shown());
    tip.hide_tip();  // twice is harmless

    // a long passage wraps at 650 pixels
    tip.show_tip(QString("word ").repeated(400), 0, 0);
    ASSERT_TRUE(tip.is_shown());
    EXPECT_TRUE(tip.window()->wordWrap());
    EXPECT_LE(tip.window()->width(), 700);
}

// Every tip stands within the free area of the screen the pointer is on: left of the pointer or
// above it where there is no room right of it or below it (as a standard tooltip), wrapped at the
// area's width when it is wider, its text cut to the area's height ("…") when it is taller.
TEST(MainframeTooltip, TipsStandWithinTheScreenNearItsEdges) {
    const QString passage = QString("word ").repeated(400);  // wrapped at 650 pixels, 400 high or more
    struct Case {
        const char* what;
        QRect area;
        QPoint pointer;
        QString text;
        bool hover;
        bool pointer_clear;  // the tip leaves the pointer uncovered
    };
    const Case cases[] = {
        {"short, bottom-right corner", {0, 0, 683, 472}, {670, 460}, "a passage", false, true},
        {"long, bottom-right corner", {0, 0, 683, 472}, {670, 460}, passage, false, true},
        {"long, right edge, top", {0, 0, 683, 472}, {675, 5}, passage, false, true},
        {"hover, bottom-right corner", {0, 0, 683, 472}, {675, 465}, "유형 설명 " + QString("설명 ").repeated(60), true, true},
        {"a screen away from the origin", {300, 200, 683, 472}, {975, 660}, passage, false, true},
        {"wider and taller than the screen", {0, 0, 400, 300}, {390, 290}, passage, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::DesktopScreen screen(c.area);
        QWidget owner;
        ToolTip cell;
        ToolTip유형설명 hover(&owner, c.text, "Arial", 10);
        if (c.hover) {
            hover.schedule(c.pointer);
            hover.enter();
        } else {
            cell.show_tip(c.text, c.pointer.x(), c.pointer.y());
        }
        const QLabel* tip = c.hover ? hover.window() : cell.window();
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(c.area.contains(tip->geometry())) << tip->x() << "," << tip->y() << " " << tip->width() << "x"
                                                      << tip->height();
        if (c.pointer_clear) {
            EXPECT_FALSE(tip->geometry().contains(c.pointer));
        }
        if (tip->text().size() < c.text.size()) {
            EXPECT_TRUE(tip->text().endsWith(QStringLiteral("…")));
        }
        if (tip->wordWrap()) {
            EXPECT_GE(tip->height(), tip->heightForWidth(tip->width())) << "its text cut by its edge";
        }
    }
    // a short tip with room to its right and below stands 20 pixels from the pointer, as ever
    testing_support::DesktopScreen screen({0, 0, 683, 472});
    ToolTip tip;
    tip.show_tip("a passage", 100, 200);
    ASSERT_TRUE(tip.is_shown());
    EXPECT_EQ(tip.window()->pos(), QPoint(120, 220));
}

TEST(MainframeTooltip, HoverTipAfterDelayOnlyWhileBound) {
    QPushButton button("New File");
    button.setGeometry(600, 600, 135, 25);  // away from the pointer, so only our events reach it
    QCursor::setPos(0, 0);
    button.show();
    ToolTip유형설명 tip(&button, "설명", "Arial", 100);
    auto enter = [&] {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(300, 400));
        QCoreApplication::sendEvent(&button, &e);
    };
    auto leave = [&] {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &e);
    };
    enter();
    EXPECT_TRUE(tip.is_pending());
    leave();  // left before the delay: no tooltip
    QTest::qWait(150);
    EXPECT_FALSE(tip.is_shown());

    enter();
    QTRY_VERIFY_WITH_TIMEOUT(tip.is_shown(), testing_support::kPatienceMs);
    EXPECT_EQ(tip.window()->pos(), QPoint(320, 420));  // 20 right and down of the entry point
    leave();
    EXPECT_FALSE(tip.is_shown());

    tip.cleanup();  // unbound while another window is open
    enter();
    EXPECT_FALSE(tip.is_pending());
    tip.rebind();
    enter();
    EXPECT_TRUE(tip.is_pending());
    tip.cancel();

    ToolTip유형설명 empty(&button, "", "Arial", 10);
    empty.show_tip("", 0, 0);
    EXPECT_FALSE(empty.is_shown());
}

TEST(MainframeTooltip, ATipShowingClosesWhenAWindowOpensOverItNotForAMenuOrAnotherTip) {
    QWidget owner;
    owner.setGeometry(600, 600, 200, 100);
    owner.show();
    ToolTip cell;
    ToolTip유형설명 hover(&owner, "시트 설명", "Arial", 10);
    auto show_both = [&] {
        cell.show_tip("지문", 10, 10);
        hover.show_tip("시트 설명", 300, 300);
        ASSERT_TRUE(cell.is_shown());
        ASSERT_TRUE(hover.is_shown());
    };
    show_both();
    // a menu, a drop-down list and another tip open beside the tips
    QMenu menu(&owner);
    menu.addAction("복사");
    menu.popup(QPoint(50, 50));
    ToolTip other;
    other.show_tip("또 다른 설명", 400, 400);
    EXPECT_TRUE(cell.is_shown());
    EXPECT_TRUE(hover.is_shown());
    menu.close();
    other.hide_tip();

    // a window opened over them (a dialog here; a box, a file dialog likewise) closes both
    QDialog dialog(&owner);
    dialog.show();
    EXPECT_FALSE(cell.is_shown());
    EXPECT_FALSE(hover.is_shown());
    dialog.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cell.window(), nullptr);

    // they show again when asked, and go on closing over the next window
    show_both();
    QWidget window;
    window.show();
    EXPECT_FALSE(cell.is_shown());
    EXPECT_FALSE(hover.is_shown());
}
