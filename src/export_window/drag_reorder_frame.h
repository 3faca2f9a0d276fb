// Dragging the export window's type rows by their "≡" handles: the moving group (a block of
// adjacent textbook rows moves as one), the highlight, the drop bar, autoscroll near the
// list's edges, and on release the new order, the window's redraw and the stores.
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "export_window/export_selection.h"
#include "widgets/row_drag_reorder_widget.h"

namespace testing_support {
struct DragReorderManagerParts;
}

class QFrame;
class QScrollArea;
class QWidget;

class DragReorderManager : public RowDragReorder {
    Q_OBJECT
public:
    struct Access {
        std::function<QStringList&()> rows;                    // the window's row list (changed in place)
        std::function<export_window::ExportCheckboxState()> ticks;            // the current ticks
        // the owner's stores after a drop: the order, then the ticks with the order
        std::function<void(const QStringList& rows, const export_window::ExportCheckboxState& ticks)> store;
    };

    DragReorderManager(QScrollArea* container, QWidget* inner, Access access, QObject* parent = nullptr);
    ~DragReorderManager() override;

    // what redraws the rows after a drop
    void set_redraw(std::function<void()> fn) { redraw_fn = std::move(fn); }

    void bind_handle(QWidget* handle, int index);
    void register_rowframe(int grid_row, QFrame* strip);
    void reset_registry();

    // the steps of a drag (the handle's events call them; tests too); global positions
    void _on_start(int index, QPoint global) override;
    void _on_motion(QPoint global) override;
    void _on_drop() override;

    void _stop_autoscroll() { stop_autoscroll(); }

    bool drop_indicator_visible() const { return drop_bar_visible(); }
    QFrame* drop_indicator() const { return drop_bar(); }
    QFrame* strip(int grid_row) const;

protected:
    bool drag_active() const override { return start_index.has_value(); }
    int edge_direction(int y, int height) const override;

private:
    friend struct testing_support::DragReorderManagerParts;  // window tests look at a drag's rows

    void clear_highlight();
    void _highlight_frames(const std::vector<int>& indices);
    void _unhighlight_frames();
    void _show_drop_indicator(QFrame* strip, bool before);
    void _clear_drop_indicator();
    static void paint(QFrame* strip, const QString& color);

    std::function<void()> redraw_fn;
    std::optional<int> start_index, highlight_index, drop_index;
    std::vector<int> drag_group_indices;
    QPointer<QWidget> inner_;
    Access access_;
    std::map<int, QPointer<QFrame>> rowframe_by_gridrow_;
    std::map<int, QString> orig_fg_by_gridrow_;
    std::map<int, QString> drag_group_original_colors_;
};
