#include "widgets/window_placement_widget.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QWidget>

namespace window_placement {

void place_over_owner(QWidget* window) {
    if (!window || !window->parentWidget()) return;
    const QWidget* owner = window->parentWidget()->window();
    const QRect over = owner->frameGeometry();
    QSize size = window->frameGeometry().size();
    if (!window->testAttribute(Qt::WA_WState_Created) || size.isEmpty()) size = window->size();
    QPoint top_left(over.center().x() - size.width() / 2, over.center().y() - size.height() / 2);
    if (const QScreen* screen = owner->screen()) {
        const QRect free = screen->availableGeometry();
        top_left.setX(qBound(free.left(), top_left.x(), std::max(free.left(), free.right() - size.width() + 1)));
        top_left.setY(qBound(free.top(), top_left.y(), std::max(free.top(), free.bottom() - size.height() + 1)));
    }
    window->move(top_left);
}

void show_over_owner(QWidget* window) {
    place_over_owner(window);
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {
QRect& free_area_for_tests() {
    static QRect area;
    return area;
}
}  // namespace

void set_free_area_for_tests(const QRect& area) { free_area_for_tests() = area; }

void fit_to_screen(QWidget* window) {
    if (!window) return;
    QRect free = free_area_for_tests();
    if (free.isEmpty()) {
        const QScreen* screen = window->screen();
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        free = screen->availableGeometry();
    }
    // the window frame's title bar and borders take their share of the free area too
    const QSize frame_extra(16, 48);
    const QSize room = free.size() - frame_extra;
    if (room.isEmpty()) return;
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    // a fixed size (maximum = minimum) shrinks with the minimum; an open maximum stays open
    if (window->maximumSize().width() > room.width() && window->maximumSize().width() < QWIDGETSIZE_MAX)
        window->setMaximumWidth(room.width());
    if (window->maximumSize().height() > room.height() && window->maximumSize().height() < QWIDGETSIZE_MAX)
        window->setMaximumHeight(room.height());
    window->resize(window->size().boundedTo(room));
}

}  // namespace window_placement
