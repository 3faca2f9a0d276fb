#include "library/import_common_widget.h"

#include <algorithm>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace library::look {

QString button_style() {
    return QStringLiteral(
        "QPushButton { background-color: #FEF9E0; color: black; border: none; border-radius: 6px; padding: 4px 10px; }"
        "QPushButton:hover { background-color: #DDA15C; }"
        "QPushButton:disabled { color: #9A9A9A; }");
}

QString menu_style() {
    return QStringLiteral(
        "QComboBox { background-color: white; color: black; border: 1px solid #C8C8C8; border-radius: 3px;"
        " padding: 2px 6px; }"
        "QComboBox:disabled { color: #9A9A9A; background-color: #F2F2F2; }"
        "QComboBox::drop-down { background-color: #DDA15C; width: 18px; border: none; }"
        "QComboBox::drop-down:hover { background-color: #BB6C25; }"
        "QComboBox QAbstractItemView { background-color: white; color: black;"
        " selection-background-color: #DDA15C; selection-color: black; }");
}

QString check_style() {
    return QStringLiteral(
        "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: #CA7900;"
        " border: 1px solid #CA7900; }"
        "QCheckBox::indicator:hover, QRadioButton::indicator:hover { border: 1px solid #DDA15C; }"
        "QRadioButton::indicator { border-radius: 7px; width: 12px; height: 12px; border: 1px solid #8A8A8A;"
        " background-color: white; }"
        "QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid #8A8A8A; background-color: white; }");
}

QWidget* dark_strip(QWidget* parent, const std::vector<QPushButton*>& buttons) {
    auto* strip = new QWidget(parent);
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("background-color: #2B3D2D;"));
    auto* lay = new QHBoxLayout(strip);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(6);
    for (QPushButton* b : buttons) {
        b->setParent(strip);
        lay->addWidget(b);
    }
    return strip;
}

QWidget* strips_bar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("background-color: #2B3D2D;"));
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return bar;
}

void show_start_whole(QLineEdit* line, const QString& prefix, const QString& name) {
    QString shown = name;
    if (line->isVisible()) {
        // the room for text inside the line: its contents less its text margins and its own margin of
        // 2 beside the text
        QStyleOptionFrame frame;
        frame.initFrom(line);
        frame.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, line) : 0;
        const QMargins margins = line->textMargins();
        const int room = line->style()->subElementRect(QStyle::SE_LineEditContents, &frame, line).width() -
                         margins.left() - margins.right() - 2 * 2;
        const QFontMetrics fm(line->font());
        shown = fm.elidedText(name, Qt::ElideMiddle, std::max(0, room - fm.horizontalAdvance(prefix)));
    }
    line->setText(prefix + shown);
    line->setCursorPosition(0);
}

}  // namespace library::look
