// The review window "문제 검토창": one row of the shown sheet in six boxes, the type field,
// the mock-exam type and level menus, the guidance line, help, word count, font size,
// focus cycling, bracket colouring and the button rules. Modal; at most one exists, kept
// in the review state's review_popup. The logic that works on it (saving, steps, server
// actions, rich copy, macros) reaches it through review::ReviewView and plugs its
// operations into ReviewState::actions.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <array>
#include <memory>

#include "review/review_view.h"
#include "workbook/sheet_table.h"

class FrameHost;
struct ReviewState;
namespace make_questions {
class MakeQuestionsState;
}
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace review {

// Fills the main frame's review_window opener: opens the window on the table's first
// selected row, or raises the open one.
void install_frame_openers(FrameHost& frame);

// Opens the window on the frame's first selected row (steps 6 to 14 of the opening; the
// frame has done its own checks). An open window is raised and keeps its row. Returns the
// window, or none when no row is selected.
QDialog* open_review_window(FrameHost& frame);

class ReviewWindow : public QDialog, public ReviewView {
    // no Q_OBJECT (moc does not take the Korean names): no signals or slots of its own;
    // connections use lambdas, casts use dynamic_cast
public:
    ReviewWindow(FrameHost& frame, const TableRow& row);
    ~ReviewWindow() override;

    // ---- ReviewView
    QString text(Box box) const override;
    void set_text(Box box, const QString& text) override;
    TextCursor cursor(Box box) const override;
    void set_cursor(Box box, const TextCursor& cursor) override;
    void edit_text(Box box, const QString& text) override;
    int scroll_position(Box box) const override;
    void set_scroll_position(Box box, int value) override;
    QString type_field() const override;
    void set_type_field(const QString& sheet) override;
    QString mock_type() const override;
    QString mock_level() const override;
    QString 난이도_part() const override { return 난이도_part_; }
    void set_button_enabled(Button button, bool enabled) override;
    bool button_enabled(Button button) const override;
    void set_review_buttons_enabled(bool enabled) override;
    void set_boxes_busy(bool busy) override;
    void set_text_alert(Box box, bool red) override;
    void focus_box(Box box) override;
    void apply_bracket_highlighting() override;
    void setup_silm_option_menus() override;
    void set_guidance(const QString& sheet) override;
    void 재해설버튼_refresh() override;
    void 컨트롤러버튼활성화여부() override;
    void 재출제버튼_refresh() override;
    void 옵션버튼활성화여부() override;
    void update_word_count() override;
    QString content_before_saving() const override { return content_before_saving_; }
    void take_snapshot() override;
    int window_width() const override { return width(); }
    int window_height() const override { return height(); }
    void close_window() override;

    // ---- the window's own operations
    void 검토창help();
    void 검토창option_popup();
    void change_font_size(int delta);  // "Aa+" / "Aa-"
    int default_font_size() const { return default_font_size_; }

    // ---- widgets, for tests and screenshots
    QLineEdit* type_field_widget() const { return type_field_; }
    QLineEdit* id_field() const { return id_field_; }
    QPlainTextEdit* box(Box box) const;  // boxes [1] to [5]
    QComboBox* type_menu() const { return type_menu_; }
    QComboBox* level_menu() const { return level_menu_; }
    QPushButton* button(Button button) const;
    QLabel* word_count_label() const { return word_count_; }
    QLabel* guidance_label() const { return guidance_; }
    QWidget* button_bar() const { return button_bar_; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void build();
    QWidget* build_top_bar();
    QWidget* build_text_area();
    QWidget* build_button_bar();
    QPushButton* make_button(Button id, const QString& text, bool step_kind);
    void wire_buttons();
    void load_row(const TableRow& row);
    void build_mock_menus(const QString& type, const QString& level);
    void apply_level_rule();
    void 실모유형변경();
    void apply_server_rule(const QString& sheet);
    void set_boxes_greyed(bool greyed);
    QString box_style(bool greyed, bool busy, bool alert) const;
    void apply_box_fonts();
    void highlight_box(Box box);
    bool handle_key(QObject* target, QKeyEvent* e);
    void run_action(const std::function<void(ReviewView&)>& action, const QString& name);
    void run_step(Step step);
    void finish_close();

    FrameHost& frame_;
    // The owners outlive the window even when the application window takes the frame
    // down first.
    std::shared_ptr<ReviewState> review_owner_;
    std::shared_ptr<make_questions::MakeQuestionsState> questions_owner_;
    ReviewState& state_;
    QLineEdit* type_field_ = nullptr;
    QLineEdit* id_field_ = nullptr;
    std::array<QPlainTextEdit*, kBoxCount> boxes_{};
    QPointer<QComboBox> type_menu_;
    QPointer<QComboBox> level_menu_;
    QHBoxLayout* menus_layout_ = nullptr;
    QLabel* word_count_ = nullptr;
    QString word_count_colour_;  // the colour its style sheet sets
    QLabel* guidance_ = nullptr;
    QWidget* button_bar_ = nullptr;
    QHash<int, QPushButton*> buttons_;
    QString 난이도_part_;
    QString content_before_saving_;
    int default_font_size_ = 12;
    bool dark_ = false;
    bool explanation_alert_ = false;  // the explanation shown red (set_text_alert)
    bool closing_ = false;
    bool in_close_request_ = false;  // closeEvent is asking close_request
};

}  // namespace review
