// The cover gallery of the layout window: a scrolling grid of cover thumbnails (5 per row)
// to choose the export's cover from, a context menu "Delete Cover", and, in manage mode,
// dragging thumbnails into a new order, which is written into the covers' file names.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <functional>
#include <optional>
#include <vector>

#include "export_window/book_cover_folder.h"

class LayoutOptionsOwner;

// One thumbnail: the PNG scaled to 140 x 200, its state colour drawn as a rounded frame.
class CoverThumbnail : public QAbstractButton {
    Q_OBJECT
public:
    CoverThumbnail(const QString& png_path, const QString& docx_path, QWidget* parent);

    // the cover document's current path (a reorder renames it)
    QString docx_path() const { return docx_path_; }
    void set_docx_path(const QString& path) { docx_path_ = path; }
    QString thumbnail_path() const { return book_covers::thumbnail_for_docx(docx_path_); }

    void set_fg_color(const QString& color);  // "#BB6C25", "#8D9397" or "transparent"
    QString fg_color() const { return fg_; }
    bool is_placeholder() const { return placeholder_; }
    const QPixmap& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString docx_path_;
    QPixmap image_;
    QString stem_;
    QString fg_ = QStringLiteral("transparent");
    bool placeholder_ = false;
    bool hover_ = false;
};

class ScrollableImageFrame : public QScrollArea {
    Q_OBJECT
public:
    using PathFn = std::function<void(const QString&)>;
    using ThumbFn = std::function<void(const QString&, CoverThumbnail*)>;
    using DeleteFn = std::function<void(const QString& docx_path, const QString& png_path)>;

    ScrollableImageFrame(LayoutOptionsOwner* owner, QStringList image_paths, QString docx_folder, PathFn command,
                         ThumbFn button_click_callback, ThumbFn first_button_callback, DeleteFn delete_callback,
                         QWidget* parent = nullptr);
    ~ScrollableImageFrame() override;

    // the thumbnails in their cells' order
    const std::vector<CoverThumbnail*>& thumbnails() const { return button_list; }

    void load_images();
    void button_command(const QString& path, CoverThumbnail* thumb);

    // the context menu
    void on_right_click(const QPoint& global_pos, CoverThumbnail* thumb);
    void delete_book_cover_from_menu(const QString& docx_path, const QString& png_path);
    QMenu* context_menu() const { return menu_; }

    // manage mode
    void enable_drag_mode();
    void disable_drag_mode();
    bool drag_mode() const { return drag_enabled; }

    // a drag (screen coordinates)
    void _on_drag_start(CoverThumbnail* thumb, const QPoint& global_pos);
    void _on_drag_motion(const QPoint& global_pos);
    void _on_drag_release(const QPoint& global_pos);
    CoverThumbnail* _get_button_at_position(const QPoint& global_pos) const;
    std::optional<int> _calculate_drop_index(const QPoint& global_pos) const;
    void _show_drop_indicator(int slot);
    void _clear_drop_indicator();
    void _reorder_buttons(int source, int target);
    void _save_order();
    void _sync_selection_state();

    bool dragging() const { return drag_thumb_ != nullptr; }
    std::optional<int> drag_hover_index() const { return hover_index_; }
    QWidget* drop_indicator() const { return indicator_; }
    QWidget* drag_preview() const { return preview_; }
    QWidget* inner_frame() const { return inner_; }

    // Test seam: the renames of a reorder (an empty fn puts the file renames back).
    static void set_rename_for_tests(book_covers::RenameFn fn);

signals:
    // after a reorder: the thumbnails stand in new cells
    void order_changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    book_covers::GridGeometry geometry() const;
    void place_thumbnails();
    void _create_drag_preview(CoverThumbnail* thumb, const QPoint& global_pos);
    void _update_drag_preview(const QPoint& global_pos);
    void _destroy_drag_preview();
    void reset_drag();

    QStringList image_paths;
    QString docx_folder;
    std::vector<CoverThumbnail*> button_list;
    bool drag_enabled = false;
    LayoutOptionsOwner* owner_;
    PathFn command_;
    ThumbFn button_click_callback_;
    ThumbFn first_button_callback_;
    DeleteFn delete_callback_;
    QWidget* inner_ = nullptr;
    QPointer<QMenu> menu_;

    CoverThumbnail* drag_thumb_ = nullptr;
    int drag_source_ = -1;
    QPoint drag_offset_{10, 10};
    QString drag_color_before_ = QStringLiteral("transparent");
    std::optional<int> hover_index_;
    QWidget* indicator_ = nullptr;
    QLabel* preview_ = nullptr;
};
