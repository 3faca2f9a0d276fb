// The right list of the import dialogs, `MultiDragDropTreeview`: a flat list whose rows are
// reordered by dragging the handle column ("≡"). A press on a row's handle drags it, or the
// whole selection when the row belongs to it; a 3-pixel line shows where the block will
// land; near the top or bottom edge the list scrolls while the drag lasts. Columns: the
// handle, the id (`colA`, heading "문항") and the hidden source file (`sourceFile`).
#pragma once

#include <QTreeWidget>
#include <optional>
#include <vector>

#include "library/import_list.h"

class QFrame;
class QTimer;

namespace library {

class MultiDragDropTreeview : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int AUTOSCROLL_MARGIN = 24;    // pixels
    static constexpr int AUTOSCROLL_SPEED = 2;      // scroll units (rows)
    static constexpr int AUTOSCROLL_INTERVAL = 20;  // ms

    // The handle column, then `data_headers` (default: the id "문항" and the hidden
    // "sourceFile"; the past-exam import shows 문제번호, 유형 and 정답률).
    explicit MultiDragDropTreeview(QWidget* parent = nullptr, int id_column_width = 200,
                                   const QStringList& data_headers = {});
    ~MultiDragDropTreeview() override;

    std::vector<ImportRow> rows() const;
    void append_rows(const std::vector<ImportRow>& rows);
    // Appends one row of data texts (the handle cell is added).
    void append_texts(const QStringList& texts);
    // Selected rows' indices, ascending.
    std::vector<int> selected_indices() const;
    void select_indices(const std::vector<int>& indices);
    // Puts the rows in a new order (old indices), keeping the selection on the same rows.
    void apply_row_order(const std::vector<int>& order);
    // Removes the selected rows; the row now at the topmost removed place (or the last row)
    // becomes the only selected one and gets the focus.
    void remove_selected();
    void move_selection_up();
    void move_selection_down();

    // Drag state, for tests.
    bool dragging() const { return dragging_; }
    std::optional<int> drop_gap() const { return gap_; }
    QFrame* drop_line() const { return line_; }
    int autoscroll_direction() const { return scroll_dir_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void clear_drag();
    void update_autoscroll(int y);
    void start_autoscroll(int dir);
    void stop_autoscroll();
    void autoscroll_step();
    void show_line(int y);
    void hide_line();
    void reorder();

    bool dragging_ = false;
    QTreeWidgetItem* dragged_ = nullptr;
    std::optional<int> gap_;
    QFrame* line_ = nullptr;
    QTimer* scroll_timer_ = nullptr;
    int scroll_dir_ = 0;
};

}  // namespace library
