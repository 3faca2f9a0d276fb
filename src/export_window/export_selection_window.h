// The export selection window "추출 유형 선택": the passages on the left (ticks and order), the
// result kinds of the workbook on the right (one strip per row with its level boxes, dragged
// by a handle), the counts, named selection and order presets, "편집 옵션", "옵션 적용" and
// "편집본 추출". At most one exists; `export_popup` refers to it while it is open.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "export_window/export_selection.h"
#include "export_window/export_selection_store.h"
#include "export_window/ui_var.h"

class DragReorderManager;
class FrameHost;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
struct ExportState;
namespace make_questions {
class PassageCheckboxList;
}
namespace testing_support {
struct ExportSelectionWindowParts;
}

class ExportSelectionWindow : public QWidget {
    Q_OBJECT
public:
    ExportSelectionWindow(FrameHost& frame, const QStringList& sheet_names, QWidget* parent = nullptr);
    ~ExportSelectionWindow() override;

    // the result boxes' ticks as they stand
    export_window::ExportCheckboxState ticks() const;

    // ---- operations (each a control's handler) ----------------------------------------------
    void on_popup_close();
    // "편집본 추출" and modifier+Return; true when the export was launched
    bool 제출_selections_추출창();
    void reset_order();
    void redraw_checkboxes();
    void 추출창toggle_all_checkboxes();
    void toggle_all_checkboxes(const QString& level);
    void toggle_passage_selection_extract();
    void update_dashboard_추출();
    void EXPORT_QUESTIONS_load_preset_추출창(const QString& name);
    void save_preset();
    void delete_preset();
    void save_row_order_preset();
    void load_row_order_preset_추출창(const QString& name);
    void delete_row_order_preset();
    void create_edit_popup();

public slots:
    // The launch closes the window after a written document: nothing more is stored.
    void finalize_popup();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* build_left();
    QWidget* build_right();
    QWidget* build_bottom();
    void restore_passage_memory();
    void store_passage_memory() const;
    void store_ticks_with_order() const;
    void set_ticks(const export_window::ExportCheckboxState& ticks);
    void refresh_preset_combo(const QString& shown);
    void refresh_order_combo(const QString& shown);
    void show_error(const QString& title, const QString& text);
    void teardown();

    friend struct testing_support::ExportSelectionWindowParts;  // window tests look at the widgets

    // ---- state ---------------------------------------------------------------------------
    QStringList sheet_names;
    QStringList rows;
    std::map<QString, QStringList> levels;
    std::map<QString, QPointer<QCheckBox>> checkbox_vars;
    ojson row_order_presets = ojson::object();
    export_window::CountDenominators denominators;
    QString covers_folder;  // the layout window's cover folder (the program's bookcovers)

    // ---- controls ----------------------------------------------------------------------------
    make_questions::PassageCheckboxList* passage_list = nullptr;
    QPushButton *up_button = nullptr, *down_button = nullptr, *daegiyeol_sort_button = nullptr,
                *select_all_button = nullptr, *reset_order_button = nullptr, *all_button = nullptr,
                *all_n_button = nullptr, *all_h_button = nullptr, *preset_save_button = nullptr,
                *preset_delete_button = nullptr, *order_save_button = nullptr, *order_delete_button = nullptr,
                *cancel_button = nullptr, *edit_options_button = nullptr, *submit_button = nullptr;
    QCheckBox *remember_check = nullptr, *applyoption_check = nullptr;
    QLineEdit *preset_entry = nullptr, *order_entry = nullptr;
    QComboBox *preset_combo = nullptr, *order_combo = nullptr;
    QLabel *counts_label = nullptr, *note_label = nullptr;
    QScrollArea* rows_area = nullptr;
    QWidget* rows_inner = nullptr;
    std::map<QString, QPushButton*> handles;  // row name → its "≡"
    QPointer<QWidget> layout_popup;  // the layout window while it is open

    FrameHost& frame_;
    ExportState& export_state_;
    export_window::ExportSelectionStore store_;
    QString font_family_;
    QGridLayout* rows_grid_ = nullptr;
    DragReorderManager* drag_ = nullptr;
    export_window::ExportCheckboxState shown_state_;  // the ticks the boxes start from at a redraw
    WatchSet watches_;
    bool closing_ = false;
    bool updating_ = false;
};

namespace export_window {

// "Export Questions" after the frame's checks: builds and shows the window over the frame,
// or none when the workbook's sheets cannot be read.
ExportSelectionWindow* open_export_selection_window(FrameHost& frame);

// The strip colour of a row.
QString strip_color(const QString& row);

}  // namespace export_window
