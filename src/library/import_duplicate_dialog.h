// "중복 알림": the report of the ids an import skipped because a sheet held them already.
#pragma once

#include <QString>
#include <functional>

#include "library/exam_library_merge.h"

class QDialog;
class QWidget;

namespace library {

// Builds the window (500 × 500, the heading, the report's text, "확인") without showing it.
QDialog* build_duplicate_dialog(QWidget* parent, const DuplicateReport& report, const QString& font_name);
// Shows it modal over the parent and returns when it has been closed ("확인", Escape or the
// close box). Tests install a hook that receives the report instead.
void show_duplicate_dialog(QWidget* parent, const DuplicateReport& report, const QString& font_name);
void set_duplicate_dialog_hook_for_tests(std::function<void(const DuplicateReport&)> hook);

}  // namespace library
