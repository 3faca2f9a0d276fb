#include "widgets/window_placement_widget.h"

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

}  // namespace window_placement
