/*
 * A preview tip that exists while tip_ points at a live label; showtip builds and places one, and
 * hidetip closes it.
 */
#include "library/import_tooltip_widget.h"

#include <QLabel>

#include "widgets/tooltip_widget.h"

namespace library {

ToolTip::ToolTip(QWidget* widget, QString font_name) : widget_(widget), font_(std::move(font_name)) {}

ToolTip::~ToolTip() { hidetip(); }

void ToolTip::showtip(const QString& text, int x, int y) {
    // text_ is recorded even when an existing tip or an empty text means nothing new is shown.
    text_ = text;
    if (tip_ || text.isEmpty()) return;
    QLabel* win = tooltip_look::make_tip_window(text, font_, 0);
#ifdef __APPLE__
    QFont f = win->font();
    f.setPointSize(18);
    win->setFont(f);
    win->adjustSize();
#endif
    tooltip_look::place_tip(win, QPoint(x, y), QPoint(20, 20));
    win->show();
    tip_ = win;
}

void ToolTip::hidetip() {
    if (tip_) {
        tip_->close();
        tip_ = nullptr;
    }
}

}  // namespace library
