// "모의고사 원본문제 불러오기" (`DragDropDialogTK`): the published past-exam questions from
// the yearly banks into a set sheet "기출문제세트{n}". The teacher lists a whole exam (grade,
// year, month) or one type across a year, moves questions into the ordered import list,
// sorts it and imports it as a new set or into an existing one.
//
// The year list, the banks and the import's downloads are waited for on a worker thread;
// the controls are disabled meanwhile and the window stays responsive.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "library/exam_library.h"
#include "library/past_exam_import.h"
#include "platform/owned_thread.h"

class FrameHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
namespace testing_support {
struct DragDropDialogTKParts;
}

namespace library {

class MultiDragDropTreeview;
class ToolTip;

class DragDropDialogTK : public QWidget {
    Q_OBJECT

public:
    DragDropDialogTK(FrameHost& frame, QString workbook_path, QString base_url);
    ~DragDropDialogTK() override;

    // Total time-out of /list_excel_files (seconds); tests make it short.
    static void set_years_timeout_for_tests(double seconds);

    bool busy() const { return busy_ > 0; }
    QString workbook_path() const { return workbook_path_; }
    bool has_preview(const QString& id) const { return item_data_map.contains(id); }
    QString preview_for(const QString& id) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    // what the controls call
    void on_fetch_button_click();
    void copy_selected_left_items_to_right();
    void copy_all_left_items_to_right();
    // Sorts a list by its id (column 문제번호) or rate (정답률) column.
    void reorder_tree(QTreeWidget* tree, bool by_rate, bool ascending);
    void delete_selected_items();
    void clear_right_tree();
    void on_generate_set_button_click();
    void set_mode_whole_exam(bool whole);
    void set_new_set(bool is_new);
    QStringList get_existing_sets() const;

    void build();
    // the three columns, in `body`, the scrolled part of the window
    QWidget* build_mode_column(QWidget* body);
    QWidget* build_listing_column(QWidget* body);
    QWidget* build_import_column(QWidget* body);
    void connect_controls();
    void update_count();
    // "3. 선택된 문제 (총 N개)", broken before the count where the view shows the columns in part
    void show_count_heading();
    // A list's column needs are measured when its texts change and shared out again whenever
    // its width changes.
    void measure_columns(QTreeWidget* list);
    void fit_columns(QTreeWidget* list);
    void update_month_options(bool then_fetch);
    void fill_set_menu();
    void set_busy(bool on);
    bool box(const QString& kind, const QString& title, const QString& text);
    void show_preview(QTreeWidget* list, ToolTip& tip, const QPoint& viewport_pos, const QPoint& global_pos);
    void finish_import(const std::vector<QString>& ids, const std::map<QString, std::pair<int, BankRead>>& banks);

    template <class Work, class Done>
    void run_off_ui(Work work, Done done);

    friend struct testing_support::DragDropDialogTKParts;  // window tests look at the widgets

    // widgets
    QRadioButton* whole_radio = nullptr;
    QRadioButton* type_radio = nullptr;
    QComboBox* left_grade = nullptr;
    QComboBox* left_year = nullptr;
    QComboBox* month_menu = nullptr;
    QComboBox* right_grade = nullptr;
    QComboBox* right_year = nullptr;
    QComboBox* type_menu = nullptr;
    QPushButton* fetch_button = nullptr;
    QTreeWidget* left_tree = nullptr;
    MultiDragDropTreeview* right_tree = nullptr;
    QPushButton* left_rate_up = nullptr;
    QPushButton* left_rate_down = nullptr;
    QPushButton* right_id_down = nullptr;
    QPushButton* right_id_up = nullptr;
    QPushButton* right_rate_up = nullptr;
    QPushButton* right_rate_down = nullptr;
    QPushButton* clear_button = nullptr;
    QCheckBox* preview_check = nullptr;
    QPushButton* copy_selected_button = nullptr;
    QPushButton* copy_all_button = nullptr;
    QLabel* count_label = nullptr;
    QWidget* columns_view_ = nullptr;  // the view the three columns scroll in
    QRadioButton* new_set_radio = nullptr;
    QRadioButton* existing_set_radio = nullptr;
    QComboBox* set_menu = nullptr;
    QPushButton* generate_button = nullptr;
    std::unique_ptr<ToolTip> left_tip, right_tip;
    // what the id, type and rate columns of each list need for their texts and headings
    std::array<int, 3> left_needs_{};
    std::array<int, 3> right_needs_{};

    // question id -> its bank row, for the current listing
    QHash<QString, BankRow> item_data_map;

    QPointer<FrameHost> frame_;
    QString workbook_path_;
    QString base_url_;
    QString font_;
    bool whole_mode_ = true;
    bool new_set_ = true;
    bool filling_ = false;
    int busy_ = 0;
    OwnedThreads workers_;  // the downloads off the UI thread; joined first as the dialog goes
};

}  // namespace library
