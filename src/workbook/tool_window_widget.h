// Parts shared by the small tool windows of the main table ("찾아 바꾸기",
// "지문번호 일괄수정 툴"): a titled group of radio buttons and the dark bottom bar with
// its "실행" button.
#pragma once

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tool_window {

// A group box of radio buttons numbered from 0, the first checked; `stretch` adds room
// below the last button.
QGroupBox* radio_group(QWidget* parent, const QString& title, const QStringList& labels, QButtonGroup*& group,
                       bool stretch = false);

// Appends the bottom bar to `outer` and returns its "실행" button.
QPushButton* add_run_bar(QWidget* parent, QVBoxLayout* outer);

}  // namespace tool_window
