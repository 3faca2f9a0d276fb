/*
 * Shows cover thumbnails as buttons in a fixed grid inside a scroll area, one per image path, each
 * tied to the document with the same base name in docx_folder. A click marks the thumbnail with
 * the selected frame and passes its document to the command and click callbacks; a right click
 * offers deletion through the delete callback. In manage mode the frame filters the thumbnails'
 * mouse events to drag one to a new place. A floating preview follows the pointer and a marker
 * shows the drop slot. On release the list is reordered, the files are renamed in the new order
 * through book_covers::save_order, and the owner's selection is brought up to date.
 */
#include "export_window/scrollable_image_frame.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "export_window/layout_options_owner.h"

namespace {

const QString kSelected = QStringLiteral("#BB6C25");
const QString kDragged = QStringLiteral("#8D9397");
const QString kPlain = QStringLiteral("transparent");
const QColor kHover(QStringLiteral("#DDA15C"));
constexpr int kFrameWidth = 4;
constexpr int kGridLeft = 10;  // the gap left of every thumbnail
constexpr int kGridTop = 0;

book_covers::RenameFn& rename_seam() {
    // The function lives in a heap object that is never freed; while it is empty, the real
    // book_covers::file_rename is used.
    static auto& fn = *new book_covers::RenameFn();
    return fn;
}

}  // namespace

// ---- CoverThumbnail ---------------------------------------------------------------------

CoverThumbnail::CoverThumbnail(const QString& png_path, const QString& docx, QWidget* parent)
    : QAbstractButton(parent), docx_path_(docx), stem_(QFileInfo(docx).completeBaseName()) {
    setFixedSize(book_covers::kThumbWidth, book_covers::kThumbHeight);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // The image is stretched to the thumbnail size without keeping its aspect ratio. An image that
    // cannot be read leaves the thumbnail as a placeholder.
    QImage img(png_path);
    if (img.isNull()) {
        placeholder_ = true;
    } else {
        image_ = QPixmap::fromImage(img.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

void CoverThumbnail::set_fg_color(const QString& color) {
    fg_ = color;
    update();
}

void CoverThumbnail::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void CoverThumbnail::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void CoverThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath clip;
    // Clipping to a rectangle rounded at radius 10 gives the image or placeholder the same corners
    // as the frame, which is drawn after the clip is lifted.
    clip.addRoundedRect(r, 10, 10);
    p.setClipPath(clip);
    if (placeholder_) {
        // the image could not be read: the cover's name stands in for it
        p.fillRect(r, Qt::white);
        p.setPen(Qt::black);
        QFont f = font();
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(r.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWrapAnywhere, stem_);
    } else {
        p.drawPixmap(0, 0, image_);
    }
    p.setClipping(false);
    QColor frame;
    // An explicit colour wins over hover, and hover wins over the placeholder grey. A plain
    // thumbnail that is neither hovered nor a placeholder gets no frame.
    if (fg_ != kPlain) frame = QColor(fg_);
    else if (hover_) frame = kHover;
    else if (placeholder_) frame = QColor(QStringLiteral("#999999"));
    if (frame.isValid()) {
        // Only the grey placeholder frame is 1 pixel wide. Insetting by half the width keeps the
        // stroke inside the widget instead of cut at its edges.
        const int w = fg_ == kPlain && !hover_ ? 1 : kFrameWidth;
        QPen pen(frame, w);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0), 10, 10);
    }
}

// ---- ScrollableImageFrame -----------------------------------------------------------------

void ScrollableImageFrame::set_rename_for_tests(book_covers::RenameFn fn) { rename_seam() = std::move(fn); }

ScrollableImageFrame::ScrollableImageFrame(LayoutOptionsOwner* owner, QStringList paths, QString folder, PathFn command,
                                           ThumbFn button_click_callback, ThumbFn first_button_callback,
                                           DeleteFn delete_callback, QWidget* parent)
    : QScrollArea(parent), image_paths(std::move(paths)), docx_folder(std::move(folder)), owner_(owner),
      command_(std::move(command)), button_click_callback_(std::move(button_click_callback)),
      first_button_callback_(std::move(first_button_callback)), delete_callback_(std::move(delete_callback)) {
    setObjectName(QStringLiteral("cover_gallery"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Off because place_thumbnails sizes inner_ itself to fit the grid.
    setWidgetResizable(false);
    setStyleSheet(QStringLiteral("QScrollArea#cover_gallery { background: #B6C2B7; border-radius: 10px; }"
                                 "QWidget#cover_gallery_inner { background: #B6C2B7; }"));
    viewport()->setAutoFillBackground(false);
    inner_ = new QWidget;
    inner_->setObjectName(QStringLiteral("cover_gallery_inner"));
    setWidget(inner_);
    load_images();
}

// preview_ is a top-level window with no parent, so no parent deletes it and the destructor has
// to.
ScrollableImageFrame::~ScrollableImageFrame() { _destroy_drag_preview(); }

book_covers::GridGeometry ScrollableImageFrame::geometry() const {
    book_covers::GridGeometry g;
    if (!button_list.empty()) {
        const CoverThumbnail* first = button_list.front();
        // The pitch is the first thumbnail's size plus the cell padding; with no thumbnails, the
        // pitch keeps GridGeometry's defaults.
        g.pitch_w = first->width() + book_covers::kCellPadX;
        g.pitch_h = first->height() + book_covers::kCellPadY;
    }
    g.x0 = kGridLeft;
    g.y0 = kGridTop;
    return g;
}

void ScrollableImageFrame::place_thumbnails() {
    const auto g = geometry();
    for (int i = 0; i < int(button_list.size()); ++i)
        button_list[i]->move(g.x0 + (i % book_covers::kColumns) * g.pitch_w, g.y0 + (i / book_covers::kColumns) * g.pitch_h);
    // The row count rounds up, so a part-filled last row still gets its height. inner_ is also
    // kept at least as wide as the viewport and at least 1 pixel high.
    const int rows = (int(button_list.size()) + book_covers::kColumns - 1) / book_covers::kColumns;
    // each column at least 150 pixels wide
    inner_->resize(std::max(g.x0 + book_covers::kColumns * std::max(g.pitch_w, 150), viewport()->width()),
                   std::max(g.y0 + rows * g.pitch_h, 1));
}

void ScrollableImageFrame::load_images() {
    // The paths are put in book_covers::sorted_thumbnails order first. For "x.png" the document is
    // "x.docx" in docx_folder.
    image_paths = book_covers::sorted_thumbnails(image_paths);
    for (const QString& png : image_paths) {
        const QString docx =
            QDir(docx_folder).filePath(QFileInfo(png).completeBaseName() + QStringLiteral(".docx"));
        auto* thumb = new CoverThumbnail(png, docx, inner_);
        // Only the first thumbnail starts with the selected frame, matching the
        // first_button_callback call made after placing.
        thumb->set_fg_color(button_list.empty() ? kSelected : kPlain);
        thumb->setContextMenuPolicy(Qt::CustomContextMenu);
        // both read the thumbnail's current document when they fire
        connect(thumb, &QAbstractButton::clicked, this, [this, thumb] { button_command(thumb->docx_path(), thumb); });
        connect(thumb, &QWidget::customContextMenuRequested, this,
                [this, thumb](const QPoint& pos) { on_right_click(thumb->mapToGlobal(pos), thumb); });
        thumb->show();
        button_list.push_back(thumb);
    }
    place_thumbnails();
    if (!button_list.empty() && first_button_callback_)
        first_button_callback_(button_list.front()->docx_path(), button_list.front());
}

void ScrollableImageFrame::button_command(const QString& path, CoverThumbnail* thumb) {
    // The callbacks run before the frames change. Every frame is then cleared and only thumb gets
    // the selected colour, so one thumbnail stays marked whenever thumb is given.
    if (command_) command_(path);
    if (button_click_callback_) button_click_callback_(path, thumb);
    for (CoverThumbnail* b : button_list) b->set_fg_color(kPlain);
    if (thumb) thumb->set_fg_color(kSelected);
}

void ScrollableImageFrame::on_right_click(const QPoint& global_pos, CoverThumbnail* thumb) {
    // An earlier menu is deleted later, and the new menu deletes itself when it closes. The
    // QPointer makes the action do nothing if the thumbnail was destroyed while the menu was open.
    if (menu_) menu_->deleteLater();
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CoverThumbnail> guard(thumb);
    menu_->addAction(QStringLiteral("Delete Cover"), this, [this, guard] {
        if (guard) delete_book_cover_from_menu(guard->docx_path(), guard->thumbnail_path());
    });
    menu_->popup(global_pos);
}

void ScrollableImageFrame::delete_book_cover_from_menu(const QString& docx_path, const QString& png_path) {
    if (delete_callback_) delete_callback_(docx_path, png_path);
}

// ---- manage mode --------------------------------------------------------------------------

void ScrollableImageFrame::enable_drag_mode() {
    // A second call does nothing. Otherwise each thumbnail gets the move cursor and this frame as
    // its event filter.
    if (drag_enabled) return;
    drag_enabled = true;
    for (CoverThumbnail* b : button_list) {
        b->setCursor(Qt::SizeAllCursor);
        b->installEventFilter(this);
    }
}

void ScrollableImageFrame::disable_drag_mode() {
    if (!drag_enabled) return;
    drag_enabled = false;
    for (CoverThumbnail* b : button_list) {
        b->unsetCursor();
        b->removeEventFilter(this);
    }
    // Leaving manage mode mid-drag removes the marker and the preview and clears the drag state.
    _clear_drop_indicator();
    _destroy_drag_preview();
    reset_drag();
}

bool ScrollableImageFrame::eventFilter(QObject* watched, QEvent* event) {
    auto* thumb = qobject_cast<CoverThumbnail*>(watched);
    // Events from other objects, and every event while manage mode is off, go to the base class
    // unchanged.
    if (!thumb || !drag_enabled) return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return false;
        button_command(thumb->docx_path(), thumb);  // a click selects in manage mode too
        _on_drag_start(thumb, me->globalPosition().toPoint());
        // Returning true keeps the press from the button, so its clicked signal does not fire in
        // manage mode. That is why button_command is called directly above.
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->buttons() & Qt::LeftButton) _on_drag_motion(me->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return false;
        _on_drag_release(me->globalPosition().toPoint());
        return true;
    }
    // Double clicks are swallowed. Other events, such as the context-menu request, pass on, so a
    // right click still opens the menu.
    case QEvent::MouseButtonDblClick: return true;
    default: return false;
    }
}

// ---- a drag ----------------------------------------------------------------------------------

void ScrollableImageFrame::reset_drag() {
    drag_thumb_ = nullptr;
    drag_source_ = -1;
    drag_offset_ = QPoint(10, 10);
    drag_color_before_ = kPlain;
    hover_index_.reset();
}

void ScrollableImageFrame::_on_drag_start(CoverThumbnail* thumb, const QPoint& global_pos) {
    if (!drag_enabled) return;
    const auto it = std::find(button_list.begin(), button_list.end(), thumb);
    if (it == button_list.end()) return;
    drag_thumb_ = thumb;
    drag_source_ = int(it - button_list.begin());
    // The grab point inside the thumbnail is kept, so the preview stays under the pointer at the
    // same spot as it moves.
    drag_offset_ = global_pos - thumb->mapToGlobal(QPoint(0, 0));
    // eventFilter selects the thumbnail just before this call, so the colour saved here is the
    // selected colour, which release puts back.
    drag_color_before_ = thumb->fg_color().isEmpty() ? kPlain : thumb->fg_color();
    thumb->set_fg_color(kDragged);
    _clear_drop_indicator();
    hover_index_.reset();
    _create_drag_preview(thumb, global_pos);
}

void ScrollableImageFrame::_on_drag_motion(const QPoint& global_pos) {
    if (!drag_enabled || !drag_thumb_) return;
    _update_drag_preview(global_pos);
    const auto slot = _calculate_drop_index(global_pos);
    if (!slot) {
        _clear_drop_indicator();
        return;
    }
    // The marker is rebuilt only when the slot differs from the one last shown.
    if (slot != hover_index_) {
        hover_index_ = slot;
        _show_drop_indicator(*slot);
    }
}

void ScrollableImageFrame::_on_drag_release(const QPoint& global_pos) {
    if (!drag_enabled || !drag_thumb_) return;
    // The last slot the marker showed wins over the release point, so the drop goes where the
    // marker was seen.
    const auto slot = hover_index_ ? hover_index_ : _calculate_drop_index(global_pos);
    CoverThumbnail* thumb = drag_thumb_;
    const int source = drag_source_;
    // Colour, marker, preview and drag state are all reset before any reorder, so _reorder_buttons
    // runs with no drag in progress.
    thumb->set_fg_color(drag_color_before_.isEmpty() ? kPlain : drag_color_before_);
    _clear_drop_indicator();
    _destroy_drag_preview();
    reset_drag();
    if (slot)
        if (const auto target = book_covers::drop_target(source, *slot, int(button_list.size())))
            _reorder_buttons(source, *target);
}

CoverThumbnail* ScrollableImageFrame::_get_button_at_position(const QPoint& global_pos) const {
    for (CoverThumbnail* b : button_list) {
        const QPoint tl = b->mapToGlobal(QPoint(0, 0));
        // edges included
        if (global_pos.x() >= tl.x() && global_pos.x() <= tl.x() + b->width() && global_pos.y() >= tl.y() &&
            global_pos.y() <= tl.y() + b->height())
            return b;
    }
    return nullptr;
}

std::optional<int> ScrollableImageFrame::_calculate_drop_index(const QPoint& global_pos) const {
    const int n = int(button_list.size());
    if (n == 0) return 0;
    if (CoverThumbnail* b = _get_button_at_position(global_pos)) {
        const int i = int(std::find(button_list.begin(), button_list.end(), b) - button_list.begin());
        // Over a thumbnail, the slot is decided by that thumbnail's index and by where the
        // pointer's x falls within its width.
        return book_covers::slot_over_thumbnail(i, global_pos.x(), b->mapToGlobal(QPoint(0, 0)).x(), b->width());
    }
    if (!inner_) return std::nullopt;
    auto g = geometry();
    // Between thumbnails, the grid is measured from the first thumbnail's actual position, in
    // inner_'s coordinates.
    const QPoint first = button_list.front()->pos();
    g.x0 = first.x();
    g.y0 = first.y();
    return book_covers::slot_in_grid(inner_->mapFromGlobal(global_pos), g, n);
}

void ScrollableImageFrame::_show_drop_indicator(int slot) {
    // The marker is made once and then reused. It ignores the mouse, so it never takes the pointer
    // from the thumbnails beneath it.
    if (!indicator_) {
        indicator_ = new QWidget(inner_);
        indicator_->setObjectName(QStringLiteral("drop_indicator"));
        indicator_->setAttribute(Qt::WA_StyledBackground);
        indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
        indicator_->setStyleSheet(QStringLiteral("QWidget#drop_indicator { background: #BB6C25; border-radius: 2px; }"));
    }
    auto g = geometry();
    if (!button_list.empty()) {
        g.x0 = button_list.front()->x();
        g.y0 = button_list.front()->y();
    }
    indicator_->resize(book_covers::kMarkerWidth, button_list.empty() ? book_covers::kThumbHeight : button_list.front()->height());
    indicator_->move(book_covers::drop_marker_position(slot, g));
    indicator_->show();
    indicator_->raise();
}

void ScrollableImageFrame::_clear_drop_indicator() {
    delete indicator_;
    indicator_ = nullptr;
}

void ScrollableImageFrame::_create_drag_preview(CoverThumbnail* thumb, const QPoint& global_pos) {
    _destroy_drag_preview();
    // The preview is a frameless top-level window that stays on top. It never takes focus or mouse
    // input, and it shows a grab of the thumbnail at 85 percent opacity.
    preview_ = new QLabel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                       Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview_->setAttribute(Qt::WA_ShowWithoutActivating);
    preview_->setWindowOpacity(0.85);
    preview_->setPixmap(thumb->grab());
    preview_->setFixedSize(thumb->size());
    preview_->move(global_pos - drag_offset_);
    preview_->show();
}

void ScrollableImageFrame::_update_drag_preview(const QPoint& global_pos) {
    if (preview_) preview_->move(global_pos - drag_offset_);
}

void ScrollableImageFrame::_destroy_drag_preview() {
    delete preview_;
    preview_ = nullptr;
}

void ScrollableImageFrame::_reorder_buttons(int source, int target) {
    const int n = int(button_list.size());
    if (source < 0 || source >= n || target < 0 || target >= n || source == target) return;
    CoverThumbnail* moved = button_list[source];
    // After the move, the thumbnails are placed again, the files are saved in the new order, and
    // image_paths is rebuilt from the thumbnails so that it follows the same order.
    book_covers::move_item(button_list, source, target);
    place_thumbnails();
    _save_order();
    image_paths.clear();
    for (CoverThumbnail* b : button_list) image_paths.append(b->thumbnail_path());
    // The moved cover's document path is read after _save_order, so the owner receives the name
    // after any rename.
    if (owner_) book_covers::select_moved_cover(*owner_, moved->docx_path());
    emit order_changed();
}

void ScrollableImageFrame::_save_order() {
    QStringList docs;
    for (CoverThumbnail* b : button_list) docs.append(b->docx_path());
    // A function set through set_rename_for_tests replaces book_covers::file_rename. Each
    // thumbnail then takes its document path from result.docx_paths at its own index, which is why
    // the click lambdas read docx_path() only when they fire.
    const auto result = book_covers::save_order(docs, rename_seam() ? rename_seam() : book_covers::file_rename());
    for (int i = 0; i < int(button_list.size()); ++i) button_list[i]->set_docx_path(result.docx_paths[i]);
    _sync_selection_state();
}

void ScrollableImageFrame::_sync_selection_state() {
    if (!owner_) return;
    QStringList docs;
    for (CoverThumbnail* b : button_list) docs.append(b->docx_path());
    book_covers::sync_selection_state(*owner_, docs);
}
