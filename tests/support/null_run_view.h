// A run view that shows nothing and gives one answer to every question (runs driven by tests).
#pragma once

#include "generation/run_control.h"

namespace testing_support {

struct NullRunView : RunView {
    void set_stop_button(StopButtonState) override {}
    void show_progress(const ProgressDisplay&) override {}
    void update_run_button_state() override {}
    void reload_table_from_file() override {}
    bool save_shown_sheet() override { return true; }
    void show_error(const QString&, const QString&) override {}
    bool answer = true;  // to every yes/no question
    bool ask_yes_no_warning(const QString&, const QString&) override { return answer; }
    QString workbook;  // the open workbook's path
    QString workbook_path() const override { return workbook; }
};

}  // namespace testing_support
