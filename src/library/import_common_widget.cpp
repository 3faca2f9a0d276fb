/*
 * Supplies the style sheets and layout helpers that the library import dialogs build their columns
 * from. The three style functions return fixed Qt style sheets, and dark_strip gathers buttons
 * into a dark row. hold_columns lays three columns into a grid inside a scroll area, over a bar
 * into which window_placement moves the columns' button strips when space is short.
 * show_start_whole fits a name into a line edit so that its start stays readable.
 */
#include "library/import_common_widget.h"

#include <algorithm>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include "widgets/window_placement_widget.h"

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
    // A plain QWidget paints a style-sheet background only with WA_StyledBackground set; without
    // it the strip would stay transparent.
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("background-color: #2B3D2D;"));
    auto* lay = new QHBoxLayout(strip);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(6);
    for (QPushButton* b : buttons) {
        // Reparenting moves each button into the strip, taking it out of any layout it sat in
        // before.
        b->setParent(strip);
        lay->addWidget(b);
    }
    return strip;
}

void hold_columns(QBoxLayout* outer, QWidget* body, QGridLayout* grid, int row, const std::array<QWidget*, 3>& columns,
                  const std::vector<QWidget*>& strips) {
    for (int c = 0; c < 3; ++c) grid->addWidget(columns[static_cast<size_t>(c)], row, c);
    // Column 0 keeps stretch 0, so it stays at its least width while columns 1 and 2 split the
    // rest equally.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
    // The window is the widget that owns outer, so outer must already be installed on a widget.
    QWidget* window = outer->parentWidget();
    QScrollArea* area = window_placement::scroll_when_short(body, window, window_placement::Sideways::WhenNarrow);
    outer->addWidget(area);
    QWidget* bar = dark_strip(window, {});  // the strips side by side in it, each with its own margins
    // Zero margins and spacing let the strips, each with its own margins, sit flush side by side.
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    outer->addWidget(bar);
    window_placement::lift_when_small(area, bar, strips);
}

void show_start_whole(QLineEdit* line, const QString& prefix, const QString& name) {
    QString shown = name;
    // A hidden line has no settled geometry, so the full name is shown until the line is laid out
    // and this is called again.
    if (line->isVisible()) {
        // the room for text inside the line: its contents less its text margins and its own margin of
        // 2 beside the text
        QStyleOptionFrame frame;
        frame.initFrom(line);
        // The frame width affects the contents rectangle the style returns, so it is set as the
        // line edit itself would set it.
        frame.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, line) : 0;
        const QMargins margins = line->textMargins();
        const int room = line->style()->subElementRect(QStyle::SE_LineEditContents, &frame, line).width() -
                         margins.left() - margins.right() - 2 * 2;
        const QFontMetrics fm(line->font());
        // Example: a room of 200 and a prefix 60 wide leave 140 pixels for the name, cut in the
        // middle; a negative width is clamped to 0.
        shown = fm.elidedText(name, Qt::ElideMiddle, std::max(0, room - fm.horizontalAdvance(prefix)));
    }
    line->setText(prefix + shown);
    // setText leaves the cursor at the end; moving it to 0 keeps the prefix in view when the text
    // is still too wide.
    line->setCursorPosition(0);
}

}  // namespace library::look
