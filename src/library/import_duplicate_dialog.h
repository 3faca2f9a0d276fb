// "중복 알림": the report of the ids an import skipped because a sheet held them already.
#pragma once

#include <QString>

#include "library/exam_library_merge.h"

class QDialog;
class QWidget;

namespace library {

// Builds the window (500 × 500, the heading, the report's text, "확인") without showing it.
QDialog* build_duplicate_dialog(QWidget* parent, const DuplicateReport& report, const QString& font_name);
// Shows it modal over the parent and returns when it has been closed ("확인", Escape or the
// close box). Under a test's prompts answerer it shows nothing: the answerer records an
// information box "중복 알림" with the report's text (duplicate_report_text).
void show_duplicate_dialog(QWidget* parent, const DuplicateReport& report, const QString& font_name);

}  // namespace library
