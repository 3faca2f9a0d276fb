// What the window tests look at inside a MainFrame: its widgets, menus, tooltips and the
// values the frame keeps for itself. The frame keeps them private; tests reach them here.
//
//   EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItemCount(), 30);
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "shell/log_pane_widget.h"
#include "shell/main_frame.h"
#include "widgets/tooltip_widget.h"

namespace testing_support {

struct FrameParts {
    explicit FrameParts(MainFrame& f)
        : treeview(f.treeview),
          sheet_selector(f.sheet_selector),
          filepath_label(f.filepath_label),
          log_pane(f.log_pane),
          progressbar(f.progressbar),
          progress_status_label(f.progress_status_label),
          abort_button(f.abort_button),
          newfile_button(f.newfile_button),
          openfile_button(f.openfile_button),
          loadfrom_button(f.loadfrom_button),
          editor_button(f.editor_button),
          출제유형_button(f.출제유형_button),
          추출유형_button(f.추출유형_button),
          edit_mode_label(f.edit_mode_label),
          edit_menu(f.edit_menu),
          context_menu(f.context_menu),
          empty_area_menu(f.empty_area_menu),
          tooltip(f.tooltip),
          tooltip_enabled_var(f.tooltip_enabled_var),
          default_font(f.default_font) {}

    QTreeWidget* const treeview;
    QComboBox* const sheet_selector;
    QLabel* const filepath_label;
    LogPaneWidget* const log_pane;
    QProgressBar* const progressbar;
    QLabel* const progress_status_label;
    QPushButton* const abort_button;
    QPushButton* const newfile_button;
    QPushButton* const openfile_button;
    QPushButton* const loadfrom_button;
    QPushButton* const editor_button;
    QPushButton* const 출제유형_button;
    QPushButton* const 추출유형_button;
    QLabel* const edit_mode_label;
    QMenu* const edit_menu;
    QMenu* const context_menu;
    QMenu* const empty_area_menu;
    const std::unique_ptr<ToolTip>& tooltip;
    const bool& tooltip_enabled_var;
    const QString& default_font;
};

inline FrameParts parts(MainFrame* frame) { return FrameParts(*frame); }
inline FrameParts parts(MainFrame& frame) { return FrameParts(frame); }

}  // namespace testing_support
