// Outside text (a passage id, a file or sheet name) on a button, check box, radio button
// or menu entry. Those widgets read "&" as the mark of a shortcut letter: "A&B" would show
// as "AB" and give the box the shortcut Alt+B. Doubling every "&" shows the text as it is.
#pragma once

#include <QString>

inline QString literal_label(QString text) { return text.replace(u'&', QStringLiteral("&&")); }
