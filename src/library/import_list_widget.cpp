/*
 * A flat QTreeWidget whose handle column runs a custom row drag instead of Qt's drag and drop. The
 * press fixes the dragged selection. Each move sets gap_, places the drop line and drives
 * autoscroll. The release passes gap_ to reorder_block and applies the result with
 * apply_row_order. Autoscroll is a chain of single-shot timer ticks that keeps going while
 * scroll_dir_ is nonzero. Removing and moving rows use the same index functions from
 * import_list.h, so the widget only snapshots items, reorders them and restores their selection.
 */
#include "library/import_list_widget.h"

#include <QFrame>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace library {

MultiDragDropTreeview::MultiDragDropTreeview(QWidget* parent, int id_column_width, const QStringList& data_headers)
    : QTreeWidget(parent) {
    // With no data headers the list has the id and source-file columns; rows() and append_rows
    // read and write columns 1 and 2, and column 2 is hidden.
    const bool two_list = data_headers.isEmpty();
    const QStringList headers = two_list ? QStringList{QStringLiteral("문항"), QStringLiteral("sourceFile")} : data_headers;
    setColumnCount(static_cast<int>(headers.size()) + 1);
    setHeaderLabels(QStringList{QStringLiteral("≡")} + headers);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setUniformRowHeights(true);
    // Qt's own item drag stays off; the handle drag in the mouse handlers moves rows.
    setDragEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    header()->setMinimumSectionSize(24);
    setColumnWidth(0, 24);
    setColumnWidth(1, id_column_width);
    headerItem()->setTextAlignment(0, Qt::AlignCenter);
    if (two_list) {
        header()->setSectionResizeMode(1, QHeaderView::Stretch);
        setColumnHidden(2, true);
    }
    scroll_timer_ = new QTimer(this);
    scroll_timer_->setSingleShot(true);
    // The timer is single-shot, and autoscroll_step restarts it, so scrolling stops as soon as a
    // step sees direction 0.
    connect(scroll_timer_, &QTimer::timeout, this, [this] { autoscroll_step(); });
}

MultiDragDropTreeview::~MultiDragDropTreeview() = default;

std::vector<ImportRow> MultiDragDropTreeview::rows() const {
    std::vector<ImportRow> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        out.push_back({topLevelItem(i)->text(1), topLevelItem(i)->text(2)});
    return out;
}

void MultiDragDropTreeview::append_rows(const std::vector<ImportRow>& rows) {
    for (const auto& r : rows) {
        auto* item = new QTreeWidgetItem({QStringLiteral("≡"), r.id, r.file});
        item->setTextAlignment(0, Qt::AlignCenter);
        addTopLevelItem(item);
    }
}

void MultiDragDropTreeview::append_texts(const QStringList& texts) {
    auto* item = new QTreeWidgetItem(QStringList{QStringLiteral("≡")} + texts);
    item->setTextAlignment(0, Qt::AlignCenter);
    addTopLevelItem(item);
}

std::vector<int> MultiDragDropTreeview::selected_indices() const {
    std::vector<int> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected()) out.push_back(i);
    return out;
}

void MultiDragDropTreeview::select_indices(const std::vector<int>& indices) {
    clearSelection();
    for (int i : indices)
        if (QTreeWidgetItem* it = topLevelItem(i)) it->setSelected(true);
}

void MultiDragDropTreeview::apply_row_order(const std::vector<int>& order) {
    // Pointers and selection flags are saved before the items come out, because items taken out of
    // the tree no longer report their selection; each entry of order indexes this snapshot.
    std::vector<QTreeWidgetItem*> items;
    std::vector<bool> selected;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        items.push_back(topLevelItem(i));
        selected.push_back(topLevelItem(i)->isSelected());
    }
    QTreeWidgetItem* current = currentItem();
    while (topLevelItemCount()) takeTopLevelItem(0);
    for (int i : order) addTopLevelItem(items[static_cast<size_t>(i)]);
    for (int i : order) items[static_cast<size_t>(i)]->setSelected(selected[static_cast<size_t>(i)]);
    // NoUpdate moves the current item back without disturbing the selection restored just above.
    if (current) setCurrentItem(current, 1, QItemSelectionModel::NoUpdate);
}

void MultiDragDropTreeview::remove_selected() {
    const std::vector<int> sel = selected_indices();
    if (sel.empty()) return;
    // The next row is computed from the counts before anything is deleted.
    const int next = selection_after_removal(topLevelItemCount(), sel);
    // Deleting from the highest index down keeps the lower indices in sel pointing at the right
    // rows.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) delete takeTopLevelItem(*it);
    clearSelection();
    if (next >= 0) {
        QTreeWidgetItem* item = topLevelItem(next);
        setCurrentItem(item, 1, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        item->setSelected(true);
        setFocus();
    }
}

void MultiDragDropTreeview::move_selection_up() {
    apply_row_order(move_selected_up(topLevelItemCount(), selected_indices()));
}

void MultiDragDropTreeview::move_selection_down() {
    apply_row_order(move_selected_down(topLevelItemCount(), selected_indices()));
}

// ---- the handle drag -----------------------------------------------------------------

void MultiDragDropTreeview::clear_drag() {
    dragging_ = false;
    dragged_ = nullptr;
    gap_.reset();
}

void MultiDragDropTreeview::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(e);
        return;
    }
    clear_drag();
    const QPoint p = e->position().toPoint();
    QTreeWidgetItem* item = itemAt(p);
    const int column = header()->logicalIndexAt(p.x());
    // Only a press in the handle column starts a drag, and only while that column is still shown
    // first.
    if (item && column == 0 && header()->visualIndex(0) == 0) {
        dragging_ = true;
        dragged_ = item;
        // Pressing the handle of an unselected row makes that row the whole dragged block.
        if (!item->isSelected()) {
            clearSelection();
            item->setSelected(true);
            setCurrentItem(item, 1, QItemSelectionModel::NoUpdate);
        }
        viewport()->setCursor(Qt::SizeVerCursor);
        e->accept();
        return;  // the selection of several rows stays whole
    }
    QTreeWidget::mousePressEvent(e);
}

void MultiDragDropTreeview::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) {
        QTreeWidget::mouseMoveEvent(e);
        return;
    }
    const int y = e->position().toPoint().y();
    update_autoscroll(y);
    const int n = topLevelItemCount();
    // x = 1 finds the row at height y, whichever column the pointer is over.
    QTreeWidgetItem* item = itemAt(QPoint(1, y));
    const QRect vp = viewport()->rect();
    if (item) {
        const QRect r = visualItemRect(item);
        const int index = indexOfTopLevelItem(item);
        const int middle = r.top() + r.height() / 2;
        // The upper half of a row puts the gap before it, the lower half after it. Example: rows
        // 20 px high and row 3 with its top at 60: y = 65 gives gap 3 with the line at 60, y = 75
        // gives gap 4 with the line at 80.
        if (y < middle) {
            gap_ = index;
            show_line(r.top());
        } else {
            gap_ = index + 1;
            show_line(r.top() + r.height());
        }
    } else if (n > 0) {
        const QRect first = visualItemRect(topLevelItem(0));
        const QRect last = visualItemRect(topLevelItem(n - 1));
        if (first.isValid() && vp.intersects(first) && y < first.top()) {
            gap_ = 0;
            show_line(first.top());
        } else if (last.isValid() && vp.intersects(last) && y > last.bottom()) {
            gap_ = n;
            show_line(last.top() + last.height());
        } else {
            hide_line();
        }
    }
    e->accept();
}

void MultiDragDropTreeview::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(e);
        return;
    }
    // Autoscroll stops first, so no timer tick scrolls the list after the drop.
    stop_autoscroll();
    const bool was_dragging = dragging_;
    // Rows are reordered only for a handle drag that has set a gap and still has a selection.
    if (dragging_ && dragged_ && !selected_indices().empty() && gap_) reorder();
    hide_line();
    clear_drag();
    viewport()->unsetCursor();
    // A drag release is consumed here, so the base class cannot change the selection on release.
    if (was_dragging)
        e->accept();
    else
        QTreeWidget::mouseReleaseEvent(e);
}

void MultiDragDropTreeview::reorder() {
    apply_row_order(reorder_block(topLevelItemCount(), selected_indices(), *gap_));
}

void MultiDragDropTreeview::show_line(int y) {
    if (!line_) {
        line_ = new QFrame(viewport());
        line_->setObjectName(QStringLiteral("drop_line"));
        line_->setStyleSheet(QStringLiteral("background-color: #BB6C25; border: none;"));
    }
    // A 3-pixel band from y - 1 to y + 1 across the viewport, raised so it is drawn over the rows.
    line_->setGeometry(0, y - 1, viewport()->width(), 3);
    line_->show();
    line_->raise();
}

void MultiDragDropTreeview::hide_line() {
    if (line_) line_->hide();
}

// ---- autoscroll ------------------------------------------------------------------------

void MultiDragDropTreeview::update_autoscroll(int y) {
    // Within 24 px of the top the list scrolls up (-1), within 24 px of the bottom it scrolls down
    // (+1), and anywhere between it stops; an unchanged direction does not restart anything.
    if (y < AUTOSCROLL_MARGIN) {
        if (scroll_dir_ != -1) start_autoscroll(-1);
    } else if (y > viewport()->height() - AUTOSCROLL_MARGIN) {
        if (scroll_dir_ != 1) start_autoscroll(1);
    } else if (scroll_dir_ != 0) {
        stop_autoscroll();
    }
}

void MultiDragDropTreeview::start_autoscroll(int dir) {
    scroll_dir_ = dir;
    // While a tick is already pending, the new direction is only recorded and used by that tick;
    // otherwise the first step runs at once.
    if (!scroll_timer_->isActive()) autoscroll_step();
}

void MultiDragDropTreeview::stop_autoscroll() {
    scroll_dir_ = 0;
    scroll_timer_->stop();
}

void MultiDragDropTreeview::autoscroll_step() {
    if (scroll_dir_ == 0) return;
    QScrollBar* bar = verticalScrollBar();
    // With ScrollPerItem the bar counts rows, so each tick moves 2 rows, every 20 ms; QScrollBar
    // clamps the value at either end.
    bar->setValue(bar->value() + scroll_dir_ * AUTOSCROLL_SPEED);
    scroll_timer_->start(AUTOSCROLL_INTERVAL);
}

}  // namespace library
