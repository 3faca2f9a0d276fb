// The list in which the teacher picks passages: one row per id, a check box labelled with
// the id and, where dragging is on, a "≡" handle. It draws a PassageListModel and turns
// the pointer into the model's click rule, Shift ranges and row drags.
#pragma once

#include <QFont>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "make_questions/passage_list_model.h"

class QCheckBox;
class QFrame;
class QLabel;
class QVBoxLayout;

namespace make_questions {

class PassageCheckboxList : public QScrollArea {
    Q_OBJECT
public:
    struct Settings {
        QFont default_font;
        bool enable_drag = true;
        std::function<void()> on_checkbox_clicked;  // after every release
        QString background = QStringLiteral("white");
        QString text_color = QStringLiteral("black");
        int height = 200;
        // The rows are made when the list is first shown, or when its owner asks (build_rows()),
        // rather than at once: a window with several lists makes those of its hidden tabs after
        // it is painted, and no row is styled again when the list is put in its place.
        bool rows_later = false;
    };

    // The model outlives the widget (the main frame keeps it); the widget follows it.
    PassageListModel* model() { return model_; }
    // Stops following the model (its owner is about to drop it); the rows stay as drawn.
    void detach();
    PassageCheckboxList(PassageListModel& model, Settings settings, QWidget* parent = nullptr);
    ~PassageCheckboxList() override;

    // Owners may put their own handler after the click rule (the 실전모의 tab does).
    std::function<void(int index)> after_click;

    void set_dimmed(bool dimmed = true);
    // Makes the rows now when they wait (Settings::rows_later); nothing otherwise.
    void build_rows();
    // Whether the rows wait to be made (Settings::rows_later, until build_rows or a show).
    bool rows_waiting() const { return rows_waiting_; }
    QSize sizeHint() const override;
    // The rows made so far: none while they wait. Nothing here makes them.
    int row_count() const { return static_cast<int>(rows_.size()); }
    QCheckBox* checkbox_at(int row) const;
    bool drop_indicator_visible() const;

    // Drives a press/motion/release sequence on a row (the event handlers call these; tests
    // call them too). Positions are global (screen) coordinates.
    void press_row(int row, QPoint global, bool from_handle);
    void move_pointer(QPoint global);
    void release_pointer(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QFrame* frame = nullptr;
        QLabel* handle = nullptr;
        QCheckBox* box = nullptr;
    };
    void rebuild();
    void refresh_states();
    void apply_styles();
    void mark_dragged(Row& row, bool dragged);
    void begin_drag(int row, QPoint global);
    void drag_motion(QPoint global);
    void drop();
    void update_autoscroll(QPoint global);
    void autoscroll_step();
    void show_indicator(int row, bool bottom);
    void remove_indicator();
    int row_of(QObject* o) const;

    PassageListModel* model_;
    Settings settings_;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    std::vector<Row> rows_;
    bool rows_waiting_ = false;  // Settings::rows_later: no row made yet
    mutable std::optional<QSize> content_hint_;  // Settings::rows_later: see sizeHint
    bool dimmed_ = false;

    struct Press {
        int row = -1;
        QPoint global;
        bool state_before = false;
        QString id;
    };
    std::optional<Press> press_;
    bool dragging_ = false;
    std::vector<int> drag_group_;
    int drag_position_ = 0;
    QFrame* indicator_ = nullptr;
    QTimer autoscroll_timer_;
    int autoscroll_dir_ = 0;
};

}  // namespace make_questions
