// Dragging the export window's type rows by their "≡" handles: the moving group (a block of
// adjacent textbook rows moves as one), the highlight, the drop bar, autoscroll near the
// list's edges, and on release the new order, the window's redraw and the stores.
#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "export_window/export_selection.h"

class QFrame;
class QScrollArea;
class QWidget;

class DragReorderManager : public QObject {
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

    std::function<void()> redraw_fn;

    void bind_handle(QWidget* handle, int index);
    void register_rowframe(int grid_row, QFrame* strip);
    void reset_registry();

    // the steps of a drag (the handle's events call them; tests too); global positions
    void _on_start(int index, QPoint global);
    void _on_motion(QPoint global);
    void _on_drop();

    void _start_autoscroll(int direction);
    void _stop_autoscroll();
    void _do_autoscroll();
    void _update_autoscroll_from_pointer(int global_y);

    std::optional<int> start_index, highlight_index, drop_index;
    std::vector<int> drag_group_indices;
    int autoscroll_direction() const { return autoscroll_direction_; }
    bool drop_indicator_visible() const;
    QFrame* drop_indicator() const { return drop_indicator_; }
    QFrame* strip(int grid_row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clear_highlight();
    void _highlight_frames(const std::vector<int>& indices);
    void _unhighlight_frames();
    void _show_drop_indicator(QFrame* strip, bool before);
    void _clear_drop_indicator();
    static void paint(QFrame* strip, const QString& color);

    QPointer<QScrollArea> container_;
    QPointer<QWidget> inner_;
    Access access_;
    std::map<int, QPointer<QFrame>> rowframe_by_gridrow_;
    std::map<int, QString> orig_fg_by_gridrow_;
    std::map<int, QString> drag_group_original_colors_;
    std::map<QObject*, int> handle_index_;
    QPointer<QFrame> drop_indicator_;
    QTimer autoscroll_timer_;
    int autoscroll_direction_ = 0;
};
