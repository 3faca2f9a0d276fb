// The make-questions window "문제 유형 선택": four tabs (문제출제, 자료제작, 교재제작,
// 실전모의) where the teacher picks types, levels, passages and the mock-exam plan. All
// choices live in the main frame's MakeQuestionsSelection; the window only shows them.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "make_questions/make_questions_host.h"
#include "make_questions/option_button_colors.h"
#include "make_questions/make_questions_selection.h"
#include "make_questions/remembered_selections.h"

namespace testing_support {
struct MakeQuestionsWindowParts;
}

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace make_questions {

class PassageCheckboxList;

class MakeQuestionsWindow : public QWidget {
    Q_OBJECT
public:
    // `column_a`: column A of every sheet of the host's workbook as the checks before the
    // window just read it; without it the window reads it once itself. Its four lists are
    // filled from that one read.
    MakeQuestionsWindow(MakeQuestionsSelection& sel, MakeQuestionsHost& host, QWidget* parent = nullptr,
                        std::optional<WorkbookColumnA> column_a = std::nullopt);
    ~MakeQuestionsWindow() override;

    // ---- controls ---------------------------------------------------------------------
    void untoggle_all_checkboxes();                   // 문제출제 select-all toggle
    void toggle_all_checkboxes(const QString& level);  // "Normal" / "Hard"
    void toggle_all_material(const QString& tab);      // "전체선택" of 자료제작 / 교재제작
    void check_현재선택_checkboxes();
    void toggle_passage_selection(const QString& tab);
    void on_tab_clicked(int index);
    void cancel_select();
    void submit();
    // Closes the window without saving its state (a hand-composed run's end closes it so).
    void close_window();
    void open_type_options(const QString& tab, const QString& type);
    // 실전모의
    QDialog* random_select_function();  // the small window, shown modal (not awaited)
    void random_select_clear();
    void toggle_all_hard();
    void open_question_count_popup();
    // presets
    void save_preset(const QString& tab);
    void load_preset(const QString& tab, const QString& name);
    void delete_preset(const QString& tab);
    void save_preset실모();
    void load_preset실모(const QString& name);
    void delete_preset실모();

    // ---- views for the main frame and tests ------------------------------------------
    QTabWidget* tabs() const { return tabs_; }
    QCheckBox* type_box(const QString& key) const { return boxes_.value(key); }
    QCheckBox* hard_box(const QString& key) const { return hard_boxes_.value(key); }
    QLineEdit* count_field(const QString& type) const { return count_fields_.value(type); }
    QLineEdit* total_field() const { return total_field_; }
    QLineEdit* passage_count_field() const { return passage_count_; }
    PassageCheckboxList* list(const QString& tab) const { return tab_ui_.value(tab).list; }
    QPushButton* list_select_all_button(const QString& tab) const { return tab_ui_.value(tab).select_all; }
    QCheckBox* remember_box(const QString& tab) const { return tab_ui_.value(tab).remember; }
    QCheckBox* sync_box(const QString& tab) const { return tab_ui_.value(tab).sync; }
    QLineEdit* preset_name_entry(const QString& tab) const { return tab_ui_.value(tab).preset_name; }
    QComboBox* preset_combobox(const QString& tab) const { return tab_ui_.value(tab).preset_combo; }
    QCheckBox* category_box(const QString& tab, const QString& category) const;
    QPushButton* toggle_button() const { return toggle_button_; }
    QString counter_text(const QString& which) const;  // "normal", "hard", "total", "자료", "교재"
    QString counter_color(const QString& which) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct testing_support::MakeQuestionsWindowParts;  // window tests look at the option buttons

    // Error boxes go through here.
    std::function<void(const QString& title, const QString& text)> show_error;
    // the "옵션" buttons by type: 문제출제's, 교재제작's, 실전모의's, and every tab's but 자료제작's
    QHash<QString, QPushButton*> option_buttons, 문제option_buttons, 교재option_buttons, 실모option_buttons;

    struct TabUi {
        PassageCheckboxList* list = nullptr;
        QPushButton* select_all = nullptr;
        QCheckBox* remember = nullptr;
        QCheckBox* sync = nullptr;
        QLineEdit* preset_name = nullptr;
        QComboBox* preset_combo = nullptr;
        QHash<QString, QCheckBox*> categories;
    };
    // The builders make each part in the parent it stays in (see the constructor); the lists
    // are filled through `read`, the opening's one read of column A.
    void build_type_tab(const QString& tab, QWidget* page, const WorkbookColumnReader& read);
    void build_mock_tab(QWidget* page, const WorkbookColumnReader& read);
    QWidget* build_mock_passage_column(const QString& tab, QWidget* parent, const WorkbookColumnReader& read);
    QWidget* build_mock_type_column(QWidget* parent);
    QWidget* build_passage_column(const QString& tab, QWidget* parent, const WorkbookColumnReader& read);
    QPushButton* make_select_all_button(const QString& tab, QWidget* parent);
    PassageCheckboxList* make_passage_list(const QString& tab, int font_size, int height, QWidget* parent,
                                           const WorkbookColumnReader& read);
    QCheckBox* make_remember_box(const QString& tab, const QString& text, QWidget* parent);
    QWidget* build_bottom_bar(const QString& tab, QWidget* parent);
    QWidget* build_counter_strip(const QString& tab, QWidget* parent);
    void build_waiting_lists_later();
    void fill_passage_list(const QString& tab, const WorkbookColumnReader& read);
    void refresh_counters();
    void refresh_type_boxes();
    void refresh_category_boxes();
    void refresh_flag_boxes();
    void refresh_mock_fields();
    void refresh_passage_count();
    void refresh_preset_combos(const QString& shown);
    void refresh_mock_preset_combo(const QString& shown);
    void color_option_buttons();
    void paint_option_buttons(const QString& type, const OptionButtonStyle& style);
    void forget_option_button(QObject* button);

    MakeQuestionsSelection& sel_;
    MakeQuestionsHost& host_;
    RememberedSelections store_;
    QString font_family_;
    QTabWidget* tabs_ = nullptr;
    QHash<QString, TabUi> tab_ui_;
    QHash<QString, QCheckBox*> boxes_;
    QHash<QString, QCheckBox*> hard_boxes_;
    QHash<QString, QLineEdit*> count_fields_;
    QHash<QString, QLabel*> counters_;
    QPushButton* toggle_button_ = nullptr;
    QPushButton* current_selection_button_ = nullptr;
    QLineEdit* total_field_ = nullptr;
    QLineEdit* passage_count_ = nullptr;
    int painter_handle_ = 0;  // in the host's OptionButtonColors
    bool closing_ = false;
    bool painted_ = false;  // the first paint is done: the hidden tabs' lists get their rows
    bool updating_ = false;
};

// Opens the window, or raises the open one (`popup`). Without a workbook or a signed-in
// user it shows the "오류" box and opens nothing (none returned). `column_a`: as the
// window's constructor takes it.
MakeQuestionsWindow* open_question_checkbox(MakeQuestionsSelection& sel, MakeQuestionsHost& host,
                                            QWidget* parent = nullptr,
                                            std::optional<WorkbookColumnA> column_a = std::nullopt);

}  // namespace make_questions
