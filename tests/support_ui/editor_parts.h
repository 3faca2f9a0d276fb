// What the passage editor's tests look at inside an EditorApp, its two tool tabs and the tools'
// option popups: the edit box, the preview table and its state, the menus, the tooltip, the
// cell popup, the tabs' buttons, boxes and entries, and a popup's "확인". The window, the tabs
// and the popups keep them private; tests reach them here.
//
//   parts(e).edit_box->setPlainText(text);
//   parts(e).classify().run_button->click();
//   const auto a = parts(e).advanced();
//   a.check01->setChecked(true);
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <map>
#include <memory>
#include <vector>

#include "passage_editor/advanced_tab_widget.h"
#include "passage_editor/classify_tab_widget.h"
#include "passage_editor/edit_cell_popup.h"
#include "passage_editor/editor_window.h"
#include "passage_editor/placeholder_box_widget.h"
#include "passage_editor/tool_options_popup.h"
#include "widgets/tooltip_widget.h"

namespace testing_support {

// "출제용 편집기"
struct ClassifyTabWidgetParts {
    // Each widget pointer is copied from the tab once, here. A widget the tab replaces afterwards
    // is not seen through this object, so take a fresh ClassifyTabWidgetParts, for example through
    // EditorAppParts::classify, after anything that rebuilds the tab.
    explicit ClassifyTabWidgetParts(passage_editor::ClassifyTabWidget& w)
        : tab(w),
          run_button(w.run_button),
          save_button(w.save_button),
          mode_buttons(w.mode_buttons),
          manual_rule(w.manual_rule),
          지문번호규칙_entry(w.지문번호규칙_entry),
          checkbox_1(w.checkbox_1),
          지문번호수동지정_entry(w.지문번호수동지정_entry) {}

    // Holds the tab by reference, so this object must not outlive the tab: every other member
    // either points into it or refers to its fields.
    passage_editor::ClassifyTabWidget& tab;

    QPushButton* const run_button;
    QPushButton* const save_button;
    // Binds to the tab's own three-element array rather than copying it, so index 0 is mode 1 and
    // index 2 is mode 3, and a button the tab later stores in a slot is seen here too.
    QRadioButton* const (&mode_buttons)[3];  // the classification modes 1-3
    QRadioButton* const manual_rule;
    QLineEdit* const 지문번호규칙_entry;
    QCheckBox* const checkbox_1;
    QPlainTextEdit* const 지문번호수동지정_entry;
};

// "고급 편집기"
struct AdvancedTabWidgetParts {
    // As with the classify tab, the plain pointer fields are snapshots taken here. edit_checks and
    // option_buttons refer to the tab's containers instead, so they show entries the tab adds
    // after construction.
    explicit AdvancedTabWidgetParts(passage_editor::AdvancedTabWidget& w)
        : tab(w),
          delete_run_button(w.delete_run_button),
          edit_run_button(w.edit_run_button),
          check01(w.check01),
          check02(w.check02),
          check02_1(w.check02_1),
          check03(w.check03),
          check04(w.check04),
          check05(w.check05),
          check06(w.check06),
          check07(w.check07),
          check08(w.check08),
          check06_textbox(w.check06_textbox),
          delete_exception_textbox(w.delete_exception_textbox),
          편집기_radio_var(w.편집기_radio_var),
          edit_checks(w.edit_checks),
          find_textbox(w.find_textbox),
          replace_textbox(w.replace_textbox),
          option_buttons(w.option_buttons) {}

    passage_editor::AdvancedTabWidget& tab;

    QPushButton* const delete_run_button;
    QPushButton* const edit_run_button;
    QCheckBox* const check01;
    QCheckBox* const check02;
    QCheckBox* const check02_1;
    QCheckBox* const check03;
    QCheckBox* const check04;
    QCheckBox* const check05;
    QCheckBox* const check06;
    QCheckBox* const check07;
    QCheckBox* const check08;
    QPlainTextEdit* const check06_textbox;
    QPlainTextEdit* const delete_exception_textbox;
    QButtonGroup* const 편집기_radio_var;
    // This is a non-const reference, so a test that inserts or erases entries here changes the
    // tab's own map.
    std::map<int, QRadioButton*>& edit_checks;  // by value
    QPlainTextEdit* const find_textbox;
    QPlainTextEdit* const replace_textbox;
    const std::vector<QPushButton*>& option_buttons;
};

struct EditorAppParts {
    // Reads the window's widget pointers once. preview, undo_manager1, popup_settings, tooltip and
    // cell_popup are bound as references, so they follow the window's members as those change.
    explicit EditorAppParts(passage_editor::EditorApp& w)
        : window(w),
          edit_box(w.edit_box),
          edit_placeholder(w.edit_placeholder),
          tree_view(w.tree_view),
          tabs(w.tabs),
          classify_tab(w.classify_tab),
          advanced_tab(w.advanced_tab),
          edit_box_menu(w.edit_box_menu),
          table_menu(w.table_menu),
          menu_bar(w.menu_bar),
          window_edit_menu(w.window_edit_menu),
          preview(w.preview),
          undo_manager1(w.undo_manager1),
          popup_settings(w.popup_settings),
          tooltip(w.tooltip),
          cell_popup(w.cell_popup) {}

    passage_editor::EditorApp& window;

    QPlainTextEdit* const edit_box;
    passage_editor::PlaceholderBox* const edit_placeholder;
    QTreeWidget* const tree_view;
    QTabWidget* const tabs;
    // Both tab pointers are snapshots that classify() and advanced() dereference without a check,
    // so neither may be null when those are called.
    passage_editor::ClassifyTabWidget* const classify_tab;
    passage_editor::AdvancedTabWidget* const advanced_tab;
    QMenu* const edit_box_menu;
    QMenu* const table_menu;
    QMenuBar* const menu_bar;
    QMenu* const window_edit_menu;
    // A non-const reference, so a test can change the preview table's state directly, not only
    // inspect it.
    passage_editor::PreviewTable& preview;
    // Bound const, so tests can read the undo history through this member but cannot alter it.
    const passage_editor::UndoManager1& undo_manager1;
    const passage_editor::ToolPopupSettings& popup_settings;
    // Refers to the window's owning pointer rather than to a tooltip, so it reads null while the
    // window holds none and shows any replacement. Nothing here takes ownership.
    const std::unique_ptr<ToolTip>& tooltip;
    // A QPointer clears itself when its object is destroyed, so this reads null once the window's
    // cell popup has been deleted.
    const QPointer<passage_editor::EditCellPopup>& cell_popup;

    // Builds a new parts object on every call, so it reads the tab's widget pointers as they stand
    // at that moment rather than when EditorAppParts was made.
    ClassifyTabWidgetParts classify() const { return ClassifyTabWidgetParts(*classify_tab); }
    AdvancedTabWidgetParts advanced() const { return AdvancedTabWidgetParts(*advanced_tab); }
};

// the option popups of the "옵션" buttons
struct ToolOptionsPopupParts {
    // Only the confirm button is copied. The popup is held by reference and must outlive this
    // object.
    explicit ToolOptionsPopupParts(passage_editor::ToolOptionsPopup& w) : popup(w), ok_button(w.ok_button) {}

    passage_editor::ToolOptionsPopup& popup;

    QPushButton* const ok_button;  // "확인"
};

inline EditorAppParts parts(passage_editor::EditorApp& editor) { return EditorAppParts(editor); }
// The pointer overloads dereference their argument unchecked, so a null editor or popup is
// undefined behaviour.
inline EditorAppParts parts(passage_editor::EditorApp* editor) { return EditorAppParts(*editor); }
inline ToolOptionsPopupParts parts(passage_editor::ToolOptionsPopup* popup) { return ToolOptionsPopupParts(*popup); }

}  // namespace testing_support
