// What the window tests look at and do inside a MainFrame: its widgets, menus, tooltips and
// the values the frame keeps for itself, and the teacher's doings the frame keeps private
// (a panel button pressed, a menu entry chosen, a sheet chosen, a file dropped, the row
// menu, the table's row operations). The frame keeps them private; tests reach them here.
//
//   EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItemCount(), 30);
//   testing_support::press(testing_support::parts(frame).editor_button);
//   testing_support::parts(frame).choose("엑셀파일 합치기");
//   testing_support::parts(frame).table().move_row_up();
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "shell/log_pane_widget.h"
#include "shell/main_frame.h"
#include "review/review_state.h"
#include "shell/main_table_host_frame.h"
#include "widgets/tooltip_widget.h"

namespace testing_support {

struct FrameParts {
    explicit FrameParts(MainFrame& f)
        : frame(f),
          treeview(f.treeview),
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
          default_font(f.default_font),
          base_path(f.base_path_) {}

    // ---- what the teacher does ---------------------------------------------------------------
    // The frame's menu bar, built (on a hidden bar of the frame's own) when the test gave the
    // frame none.
    QMenuBar* menus() const {
        if (!frame.menu_bar_) {
            auto* bar = new QMenuBar(&frame);
            bar->hide();
            frame.build_menu_bar(bar);
        }
        return frame.menu_bar_;
    }
    // The entry of the frame's menu bar with this text chosen.
    void choose(const QString& entry) const {
        for (QAction* a : menus()->findChildren<QAction*>())
            if (a->text() == entry && !a->menu()) return a->trigger();
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
    }
    // The entry of the table's row menu (as it stands for the shown sheet) chosen.
    void choose_row_entry(const QString& entry) const {
        MainTableHost::of(frame).prepare_context_menu(frame.context_menu);
        for (QAction* a : frame.context_menu->actions())
            if (a->text() == entry) return a->trigger();
        ADD_FAILURE() << "no row menu entry " << entry.toStdString();
    }
    void choose_sheet(const QString& name) const { frame.on_sheet_select(name); }  // the sheet selector's choice
    // A double click on a table row, well after any earlier click (the click guard reset):
    // false when the table has no such row.
    bool double_click_row(int row) const {
        frame.review().last_click_time = 0;
        frame.select_rows({row}, row);
        QTreeWidgetItem* it = frame.treeview->topLevelItem(row);
        if (!it) return false;
        emit frame.treeview->itemDoubleClicked(it, 0);
        QApplication::processEvents();
        return true;
    }
    void drop(const QString& dropped_text) const { frame.on_excel_drop(dropped_text); }  // as the drop hands it over
    void right_click(const QPoint& viewport_pos) const { frame.on_right_click(viewport_pos); }
    void save_settings() const { frame.save_settings(); }  // as at exit
    // The table's row operations, clipboard, undo and sheet steps (the keys and menus call these).
    MainTableHost& table() const { return MainTableHost::of(frame); }
    ToolTip유형설명* menubutton_tooltip(int index) const { return frame.menubutton_tooltip(index); }  // 0..5

    MainFrame& frame;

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
    QString& base_path;  // the program's folder (assets, hwp templates)
};

// A left-panel button pressed: its clicked signal, so a disabled one still runs its road
// (the frame's own refusals are what the tests look at).
inline void press(QPushButton* button) { emit button->clicked(); }

inline FrameParts parts(MainFrame* frame) { return FrameParts(*frame); }
inline FrameParts parts(MainFrame& frame) { return FrameParts(frame); }

}  // namespace testing_support
