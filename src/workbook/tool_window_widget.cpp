/*
 * Builds two parts for small tool windows: a titled box of radio buttons whose ids follow the
 * label order, and a styled bottom bar holding one right-aligned run button, which is returned to
 * the caller.
 */
#include "workbook/tool_window_widget.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tool_window {

QGroupBox* radio_group(QWidget* parent, const QString& title, const QStringList& labels, QButtonGroup*& group,
                       bool stretch) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    // The group is parented to the box, so it is deleted with it; the reference hands it back so
    // the caller can read checkedId().
    group = new QButtonGroup(box);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QRadioButton(labels[i], box);
        // The id is the label's index: the third label gives checkedId() 2.
        group->addButton(b, i);
        layout->addWidget(b);
        // Checking the first button keeps checkedId() from being -1, except when labels is empty.
        if (i == 0) b->setChecked(true);
    }
    if (stretch) layout->addStretch(1);
    return box;
}

QPushButton* add_run_bar(QWidget* parent, QVBoxLayout* outer) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("bottomBar"));
    // Without this attribute a plain QWidget would not paint the #bottomBar background from its
    // style sheet.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral(
        "#bottomBar { background: #2B3D2D; }"
        "QPushButton { background: #FEF9E0; color: black; font-weight: bold; border: none; padding: 4px 14px; }"
        "QPushButton:hover { background: #DDA15C; }"));
    auto* bar_row = new QHBoxLayout(bar);
    // The stretch before the button pushes it to the right edge.
    bar_row->addStretch(1);
    auto* run = new QPushButton(QStringLiteral("실행"), bar);
    bar_row->addWidget(run);
    outer->addWidget(bar);
    return run;
}

}  // namespace tool_window
