// The teacher reads failures of the file system in Korean: the text of a system error
// number, as the boxes and the log pane show it. A number without a text of ours keeps the
// system's own text beside its number.
#pragma once

#include <QString>

QString errno_text(int error_number);
