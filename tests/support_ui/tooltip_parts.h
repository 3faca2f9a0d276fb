// What the tests look at inside a type description tooltip (ToolTip유형설명): the widget it is
// bound to and its text. The tooltip keeps them private; tests reach them here.
//
//   EXPECT_EQ(parts(*tip).tip_text, "…");
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "widgets/tooltip_widget.h"

namespace testing_support {

struct ToolTip유형설명Parts {
    explicit ToolTip유형설명Parts(ToolTip유형설명& t) : tip(t), widget(t.widget), tip_text(t.tip_text) {}

    ToolTip유형설명& tip;

    const QPointer<QWidget>& widget;  // the widget whose hover shows it
    const QString& tip_text;
};

inline ToolTip유형설명Parts parts(ToolTip유형설명& tip) { return ToolTip유형설명Parts(tip); }

}  // namespace testing_support
