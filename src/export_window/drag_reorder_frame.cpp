/*
 * Runs a drag of the export window's type rows on top of RowDragReorder, which owns handle
 * binding, autoscroll and the drop bar. The owner registers each row's coloured strip under its
 * grid row, which is the row's index plus one. On start, the group of adjacent rows from
 * find_consecutive_교재_group is painted in the drag colour with the old colours saved. Each motion
 * maps the pointer to a row half, a drop index and a bar. On release the colours are restored and
 * the state cleared before the rows are reordered, redrawn and stored.
 */
#include "export_window/drag_reorder_frame.h"

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>

namespace {
// The property remembers each strip's current colour so a highlight can put it back.
const char* kColorProperty = "strip_color";
const QString kDefaultStrip = QStringLiteral("#B6C2B7");
const QString kDragColor = QStringLiteral("#DDA15C");
const QString kBarColor = QStringLiteral("#BB6C25");
}  // namespace

// the list's own autoscroll constants are the shared mechanics' ones
static_assert(export_window::kAutoscrollMargin == RowDragReorder::kAutoscrollEdgePx);
static_assert(export_window::kAutoscrollUnits == RowDragReorder::kAutoscrollUnits);
static_assert(export_window::kAutoscrollIntervalMs == RowDragReorder::kAutoscrollIntervalMs);

DragReorderManager::DragReorderManager(QScrollArea* container, QWidget* inner, Access access, QObject* parent)
    : RowDragReorder(container, parent), inner_(inner), access_(std::move(access)) {}

DragReorderManager::~DragReorderManager() = default;

// The style rule names "typeStrip", so it only takes effect on strips with that object name.
void DragReorderManager::paint(QFrame* strip, const QString& color) {
    if (!strip) return;
    strip->setProperty(kColorProperty, color);
    strip->setStyleSheet(QStringLiteral("QFrame#typeStrip { background: %1; border-radius: 5px; }").arg(color));
}

QFrame* DragReorderManager::strip(int grid_row) const {
    auto it = rowframe_by_gridrow_.find(grid_row);
    return it == rowframe_by_gridrow_.end() ? nullptr : it->second.data();
}

void DragReorderManager::bind_handle(QWidget* handle, int index) { bind_row_handle(handle, index); }

// A null strip, or one with no colour yet, is recorded with the default strip colour.
void DragReorderManager::register_rowframe(int grid_row, QFrame* s) {
    rowframe_by_gridrow_[grid_row] = s;
    const QString color = s ? s->property(kColorProperty).toString() : QString();
    orig_fg_by_gridrow_[grid_row] = color.isEmpty() ? kDefaultStrip : color;
}

// Colours are restored before the maps are cleared, because _unhighlight_frames finds the strips
// through rowframe_by_gridrow_.
void DragReorderManager::reset_registry() {
    _unhighlight_frames();
    clear_highlight();
    _clear_drop_indicator();
    rowframe_by_gridrow_.clear();
    orig_fg_by_gridrow_.clear();
    drag_group_indices.clear();
}

void DragReorderManager::clear_highlight() { highlight_index.reset(); }

// Indices are row indices, so each is looked up at grid row i + 1. Unregistered rows are skipped.
void DragReorderManager::_highlight_frames(const std::vector<int>& indices) {
    for (int i : indices) {
        QFrame* s = strip(i + 1);
        if (!s) continue;
        drag_group_original_colors_[i + 1] = s->property(kColorProperty).toString();
        paint(s, kDragColor);
    }
}

// An empty saved colour falls back to the one recorded at registration.
void DragReorderManager::_unhighlight_frames() {
    for (const auto& [grid_row, color] : drag_group_original_colors_)
        paint(strip(grid_row), color.isEmpty() ? orig_fg_by_gridrow_[grid_row] : color);
    drag_group_original_colors_.clear();
}

// Example: a strip with top 40 and height 30 has bottom 69. Before it, the 3-pixel bar starts at y
// 40. After it, the bar starts at y = 70 - 1 = 69.
void DragReorderManager::_show_drop_indicator(QFrame* s, bool before) {
    if (!inner_ || !s) return;
    make_drop_bar(inner_, QStringLiteral("dropIndicator"),
                  QStringLiteral("QFrame#dropIndicator { background: %1; border-radius: 2px; }").arg(kBarColor));
    int width = s->width();
    if (width <= 0) width = s->sizeHint().width();
    if (width <= 0) width = 50;
    const QRect g = s->geometry();
    const int y = before ? std::max(0, g.top()) : g.bottom() + 1;
    show_drop_bar(QRect(g.left(), before ? y : std::max(0, y - 1), width, 3));
}

void DragReorderManager::_clear_drop_indicator() { hide_drop_bar(); }

// drop_index starts at the start row, so a release with no motion drops the rows where they were.
void DragReorderManager::_on_start(int index, QPoint global) {
    start_index = index;
    drop_index = index;
    drag_group_indices = export_window::find_consecutive_교재_group(access_.rows(), index);
    _highlight_frames(drag_group_indices);
    highlight_index = index;
    update_autoscroll(global.y());
    _clear_drop_indicator();
}

// Example: for grid row 3 (index 2) with top 60 and height 30, a pointer at y 70 is 10 < 15 into
// the row, the upper half, so the drop index is 2, before it. At y 80 it is 3, after it. The map
// is walked in grid-row order, so the first strip holding the pointer wins.
void DragReorderManager::_on_motion(QPoint global) {
    update_autoscroll(global.y());
    if (!inner_) return;
    const QPoint p = inner_->mapFromGlobal(global);
    // over the bar itself: nothing changes, so a release drops where it stood
    if (drop_indicator_visible() && drop_bar()->geometry().adjusted(0, -1, 0, 1).contains(p)) return;
    const int n = int(access_.rows().size());
    if (n == 0 || rowframe_by_gridrow_.empty()) {
        _clear_drop_indicator();
        drop_index.reset();
        return;
    }
    // the row whose line holds the pointer (its check boxes stand on the same line)
    for (const auto& [grid_row, s] : rowframe_by_gridrow_) {
        if (!s) continue;
        const QRect g = s->geometry();
        if (p.y() < g.top() || p.y() > g.bottom()) continue;
        const int height = g.height() > 0 ? g.height() : 1;
        const bool upper = p.y() - g.top() < height / 2.0;
        drop_index = std::clamp(upper ? grid_row - 1 : grid_row, 0, n);
        _show_drop_indicator(s, upper);
        highlight_index = grid_row - 1;
        return;
    }
    // Above the first strip the drop index is 0, below the last it is n. A pointer in a gap
    // between strips leaves no target.
    QFrame* first = strip(1);
    QFrame* last = strip(n);
    if (first && p.y() < first->geometry().top()) {
        drop_index = 0;
        _show_drop_indicator(first, true);
        highlight_index = 0;
    } else if (last && p.y() > last->geometry().bottom()) {
        drop_index = n;
        _show_drop_indicator(last, false);
        highlight_index = n - 1;
    } else {
        _clear_drop_indicator();
        drop_index.reset();
    }
}

// The target is the drop index, else the highlighted row, else the start row. The ticks are read
// before any state is cleared or the rows change. A start outside the list changes nothing.
void DragReorderManager::_on_drop() {
    stop_autoscroll();
    if (!start_index) {
        clear_highlight();
        return;
    }
    const int target_or = drop_index ? *drop_index : highlight_index ? *highlight_index : *start_index;
    const export_window::ExportCheckboxState ticks = access_.ticks ? access_.ticks() : export_window::ExportCheckboxState();
    QStringList& rows = access_.rows();
    const int start = *start_index;
    // the colours and the drag state go before the redraw replaces the strips
    _unhighlight_frames();
    start_index.reset();
    drop_index.reset();
    drag_group_indices.clear();
    clear_highlight();
    _clear_drop_indicator();
    if (!rows.isEmpty() && start >= 0 && start < rows.size()) {
        rows = export_window::drop_row(rows, start, target_or);
        if (redraw_fn) redraw_fn();
        if (access_.store) access_.store(rows, ticks);
    }
}

// Turns the scroll bar into the visible fraction of the content. Example: minimum 0, maximum 400,
// page 100 and value 200 give content 500, top 0.4 and bottom 0.6. With no scroll area, the
// direction is 0.
int DragReorderManager::edge_direction(int y, int height) const {
    QScrollArea* area = scroll_area();
    if (!area) return 0;
    const QScrollBar* bar = area->verticalScrollBar();
    const double content = double(bar->maximum() - bar->minimum() + bar->pageStep());
    const double top = content > 0 ? (bar->value() - bar->minimum()) / content : 0.0;
    const double bottom = content > 0 ? (bar->value() - bar->minimum() + bar->pageStep()) / content : 1.0;
    return export_window::autoscroll_direction(y, height, top, bottom);
}
