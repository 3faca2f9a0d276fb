// "실전모의고사 수동출제": the composer of a hand-composed mock exam. One row per question
// (passage, type, level, status, "옵션", "-"), a "+" row, the bulk buttons of the header,
// the preset controls and "취소" / "출제시작" in the bottom bar. The rows themselves live
// in a ComposerModel; this window draws them, reorders them by dragging their handle and
// keeps the per-user files (presets, last state) through composer_files.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>

#include "mocktest/composer_model.h"
#include "mocktest/row_options.h"
#include "widgets/row_drag_reorder_widget.h"
#include "question_options/manual_mocktest_composer.h"
#include "samples/copy_question_composer.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QFrame;

namespace make_questions {
class OptionOpeners;
}

namespace mocktest {

class CustomDropdown;
class ToolTip;

// What the launcher hands the composer.
struct ComposerContext {
    QWidget* parent = nullptr;  // the main frame
    QString excel_file;
    int count = 0;
    QString default_font;
    ComposerTables tables = ComposerTables::defaults();
    make_questions::OptionOpeners* openers = nullptr;
    // process_excel_실모_wrapper: true when the run started (the composer then closes).
    std::function<bool(const HandOffRows& rows, const QString& options_file)> process_excel_callback;
    QStringList selected_passages;
    std::optional<ojson> restore_state_data;
    // The composer's options file; empty: manual_mocktest_options.json in the per-user folder.
    QString options_file_path;
    // Whether the saved sample file exists (the main frame's 저장된동형문제샘플).
    std::function<bool()> sample_file_exists;
};

class ManualMocktestPopup : public QWidget,
                            public question_options::ManualMocktestComposer,
                            public CopyQuestionComposer {
    // no Q_OBJECT: connections use lambdas
public:
    struct RowWidgets {
        QLabel* drag_handle = nullptr;
        QLabel* index_label = nullptr;
        CustomDropdown* waiting_menu = nullptr;
        QComboBox* problem_menu = nullptr;
        QComboBox* hardness_menu = nullptr;
        QLabel* current_status_label = nullptr;
        QPushButton* option_button = nullptr;
        QPushButton* delete_button = nullptr;
        ToolTip* tooltip = nullptr;
        ToolTip* problem_menu_tooltip = nullptr;
    };

    // Reorders the rows by dragging their "≡" handle (defined below).
    class DragReorderManager;

    explicit ManualMocktestPopup(ComposerContext ctx);
    ~ManualMocktestPopup() override;

    ComposerModel& model() { return model_; }
    const ComposerModel& model() const { return model_; }
    int row_count() const { return model_.row_count(); }
    RowWidgets& row_widgets(int number) { return *rows_.at(static_cast<size_t>(number - 1)); }

    // ---- operations ------------------------------------------------------------------------
    void add_row();
    void add_rows(int count);  // count new rows at the end, laid out once
    void delete_row(int number);
    void reorder_rows_and_regrid(int start, int target, bool after);
    void update_row_indices();
    void refresh_waiting_dropdowns();
    void on_waiting_type_change(int number, const QString& id);
    void on_problem_type_selected(int number, const QString& type);
    void on_problem_type_change(int number, const QString& type);
    void on_hardness_change(int number, const QString& level);
    void randomize_waiting_items();
    void randomize_problem_types();
    void apply_first_type_to_all();
    void set_all_hard();
    void cancel();
    // "출제시작": true when the run started and the window closed.
    bool start();

    // presets
    void save_preset();
    void delete_preset();
    void on_preset_selected(const QString& name);
    void save_last_state();
    QComboBox* preset_combo() const { return preset_combo_; }
    QLineEdit* preset_name_entry() const { return preset_name_; }
    const ojson& presets() const { return presets_; }

    // passage edits
    void _open_passage_editor(int number, const QString& id);
    void _on_passage_edited(int number, const QString& id, const QString& text);
    void _refresh_edited_passage_ui();

    // per-row options
    void _open_option(int number);
    // The context of a row dialog still open (none once it handed back).
    std::optional<RowOptionContext> option_context_of(QObject* dialog) const;
    void update_option_tooltip(int number, const std::optional<QString>& sample);
    void update_option_button_color_for_row(int number);
    // The preset names shown for a 동형문제 row ("동형문제-A/B").
    QStringList matched_presets(int number) const;
    QString problem_menu_text(int number) const;

    // CopyQuestionComposer (the sample editor)
    std::optional<QString> row_sample(int row) const override;
    void set_copy_question_content(int number, const std::optional<QString>& sample) override;
    QList<int> copy_question_rows() const override;

    DragReorderManager* drag_manager() const { return drag_.get(); }
    QScrollArea* row_area() const { return area_; }
    QWidget* row_inner() const { return inner_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* button(const QString& name) const;

    // ManualMocktestComposer
    QString mocktest_options_file_path() const override { return options_file_; }
    void _handle_option_popup_destroy(QObject* dialog) override;
    void update_all_option_button_colors() override;
    void update_current_status_label수동실모(std::optional<int> row, const QString& key) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class DragReorderManager;
    void build_header(QGridLayout* grid);
    void build_bottom_bar();
    void build_row_widgets(int number);
    void regrid();
    void sync_row(int number);  // widgets from the model
    void evaluate_status(int number);
    void configure_option_button_for_row(int number);
    int number_of(const RowWidgets* w) const;
    void load_presets();
    void refresh_preset_combo(const QString& shown);
    void show_message(const ComposerMessage& m);

    ComposerContext ctx_;
    ComposerModel model_;
    QString options_file_;
    QString family_;
    std::vector<std::unique_ptr<RowWidgets>> rows_;
    QScrollArea* area_ = nullptr;
    QWidget* inner_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QComboBox* preset_combo_ = nullptr;
    QLineEdit* preset_name_ = nullptr;
    ojson presets_ = ojson::object();
    bool presets_unreadable_ = false;
    std::unique_ptr<DragReorderManager> drag_;
    bool recolour_pending_ = false;
    QHash<QObject*, RowOptionContext> option_contexts_;
    std::map<const RowWidgets*, QStringList> matched_;
    bool closing_ = false;
    bool syncing_ = false;
};

// The composer's own hover tip: a borderless light-yellow label 25 pixels right of and
// below the widget, wrapped at a maximum width, kept on the screen.
class ToolTip : public QObject {
public:
    ToolTip(QWidget* widget, const QString& text, int max_width);
    ~ToolTip() override;
    void update_text(const QString& text) { text_ = text; }
    const QString& text() const { return text_; }
    void show_tip();
    void hide_tip();
    QWidget* tip_window() const { return tip_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    QString text_;
    int max_width_;
    QPointer<QWidget> tip_;
};

// Reorders the composer's rows by dragging their "≡" handle.
class ManualMocktestPopup::DragReorderManager : public RowDragReorder {
public:
    DragReorderManager(QScrollArea* container, ManualMocktestPopup* owner);
    ~DragReorderManager() override;

    void register_handle(QLabel* handle, int position);
    void reset_registry();
    void clear_highlight();

    // The handlers, also driven by the tests (global positions).
    void _on_start(int position, QPoint global) override;
    void _on_motion(QPoint global) override;
    void _on_drop() override;

    std::optional<int> highlight_index() const { return highlight_; }
    bool insert_after() const { return after_; }
    QFrame* indicator() const { return drop_bar(); }

protected:
    bool drag_active() const override { return start_.has_value(); }

private:
    struct Hit {
        int grid_row = 0;
        int y = 0;
    };
    std::optional<Hit> row_under(QPoint global) const;
    void highlight(int grid_row, std::optional<int> y);

    ManualMocktestPopup* owner_;
    struct Entry {
        QLabel* handle = nullptr;
        QString colour;
    };
    std::vector<Entry> registry_;
    std::optional<int> start_;
    std::optional<int> highlight_;
    bool after_ = false;
};

// Opens the launcher "출제 문항 수 설정" from the make-questions window's "수동출제" and
// builds the composers it asks for: fills the frame's opener. `start` is the hand-off.
using HandOffFn = std::function<bool(const HandOffRows& rows, const QString& options_file)>;

}  // namespace mocktest
