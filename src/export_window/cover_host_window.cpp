/*
 * Shows a window with the cover gallery of one folder and four buttons that open the layout option
 * dialogs, and answers those dialogs and the gallery as their owner. The constructor reads the
 * remembered state file, lays out the title row, the gallery's holder and the format row, then
 * builds the gallery and restores the selection, in that order. The gallery reports clicks through
 * callbacks that set last_clicked_button_ and first_button_. Manage mode lays an "X" button over
 * each thumbnail and turns on dragging. A deletion asked for is only recorded and logged.
 */
#include "export_window/cover_host_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "export_window/book_cover_folder.h"
#include "export_window/layout_boxes_dialog.h"
#include "export_window/scrollable_image_frame.h"
#include "platform/log.h"

namespace {

// The object name ties the button to the "host_button" rules of the window's style sheet. With
// auto-default off, Enter in the window does not press it.
QPushButton* grey_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("host_button"));
    b->setAutoDefault(false);
    b->setMinimumWidth(100);
    return b;
}

// Used so that a relative path and its absolute form compare equal.
QString absolute(const QString& p) { return QFileInfo(p).absoluteFilePath(); }

}  // namespace

// vars_ is built from default_font_ after that has been moved in, which holds only because
// default_font_ is declared before vars_.
CoverHostWindow::CoverHostWindow(QString cover_folder, QString state_file, ExportLayoutState& margins, QStringList fonts,
                                 QString default_font, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(std::move(cover_folder)), state_file_(std::move(state_file)),
      margins_(margins), fonts_(std::move(fonts)), default_font_(std::move(default_font)), vars_(default_font_) {
    setWindowTitle(QStringLiteral("표지 선택"));
    setObjectName(QStringLiteral("cover_host"));
    setAttribute(Qt::WA_StyledBackground);
    // With no default font, the window keeps the font it inherits.
    if (!default_font_.isEmpty()) {
        QFont f = font();
        f.setFamily(default_font_);
        setFont(f);
    }
    // Each rule is keyed by an object name: the window's own, the grey buttons' and the "X"
    // buttons'. WA_StyledBackground, set above, is what lets a plain QWidget paint the background
    // rule.
    setStyleSheet(QStringLiteral(
        "QWidget#cover_host { background: #EFF3F0; }"
        "QPushButton#host_button { background: #8D9397; color: white; border-radius: 6px; padding: 5px 10px; }"
        "QPushButton#host_button:hover { background: #DDA15C; }"
        "QPushButton#delete_x { background: #8D9397; color: white; border-radius: 4px; font-weight: bold; }"
        "QPushButton#delete_x:hover { background: #BB6C25; }"));

    // A file that fails to decode only shows the box; the window goes on with whatever
    // read_last_state returned.
    bool decode_error = false;
    last_state_ = layout_owner::read_last_state(state_file_, &decode_error);
    if (decode_error)
        layout_boxes::show_box(this, layout_boxes::BoxKind::Error, QStringLiteral("Error"),
                               QStringLiteral("Failed to decode presets file. Please check the file format."));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 15, 20, 15);
    auto* title_row = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("표지 선택"), this);
    QFont tf = title->font();
    tf.setPixelSize(16);
    tf.setBold(true);
    title->setFont(tf);
    manage_button_ = grey_button(QStringLiteral("관리 모드"), this);
    connect(manage_button_, &QPushButton::clicked, this, &CoverHostWindow::toggle_manage_mode);
    title_row->addWidget(title);
    title_row->addStretch();
    title_row->addWidget(manage_button_);
    root->addLayout(title_row);

    // The holder keeps a fixed slot with a zero-margin layout, so refresh_book_covers can delete
    // the gallery and put a new one in the same place.
    gallery_holder_ = new QWidget(this);
    gallery_holder_->setFixedSize(880, 210);
    new QVBoxLayout(gallery_holder_);
    gallery_holder_->layout()->setContentsMargins(0, 0, 0, 0);
    root->addWidget(gallery_holder_);

    auto* format_row = new QHBoxLayout;
    auto* format_label = new QLabel(QStringLiteral("내지 서식"), this);
    QFont ff = format_label->font();
    ff.setPixelSize(14);
    ff.setBold(true);
    format_label->setFont(ff);
    format_row->addWidget(format_label);
    format_row->addSpacing(10);
    // Each entry pairs a label with a member function. The lambda copies fn in an init-capture
    // because a structured binding cannot be captured directly.
    const std::pair<QString, QDialog* (CoverHostWindow::*)()> openers[] = {
        {QStringLiteral("내지 서식 옵션"), &CoverHostWindow::open_naeji_seosik_options_dialog},
        {QStringLiteral("'교재' 옵션"), &CoverHostWindow::open_gyojae_options_dialog},
        {QStringLiteral("'문제' 옵션"), &CoverHostWindow::open_munje_options_dialog},
        {QStringLiteral("여백설정"), &CoverHostWindow::open_margin_options_dialog},
    };
    for (const auto& [text, fn] : openers) {
        QPushButton* b = grey_button(text, this);
        connect(b, &QPushButton::clicked, this, [this, fn = fn] { (this->*fn)(); });
        format_row->addWidget(b);
    }
    format_row->addStretch();
    root->addSpacing(10);
    root->addLayout(format_row);
    root->addStretch();

    // build_gallery must come first: restore_selection reads gallery_->button_list.
    build_gallery();
    restore_selection();
}

// A missing folder is only logged and gives a gallery with no thumbnails rather than an exception.
// If the order changes while manage mode is on, toggling twice deletes the "X" buttons and makes
// them again at the thumbnails' new places, leaving the mode on.
void CoverHostWindow::build_gallery() {
    QStringList thumbs;
    if (!QDir(folder_).exists())
        logging::get("app").error(QStringLiteral("Bookcovers folder not found: ") + folder_);
    else
        thumbs = book_covers::existing_thumbnails(folder_);
    gallery_ = new ScrollableImageFrame(
        this, thumbs, folder_, [](const QString&) {},
        [this](const QString& path, CoverThumbnail*) { last_clicked_button_ = path; },
        [this](const QString& path, CoverThumbnail*) { first_button_ = path; },
        [this](const QString& docx, const QString& png) { delete_book_cover(docx, png); }, gallery_holder_);
    gallery_->setFixedSize(880, 210);
    gallery_holder_->layout()->addWidget(gallery_);
    connect(gallery_, &ScrollableImageFrame::order_changed, this, [this] {
        if (manage_mode_) {
            toggle_manage_mode();
            toggle_manage_mode();
        }
    });
}

// The remembered path comes from the "last_clicked_button" key, used only when it is a string.
// Empty or the no-click marker selects the first cover. A path that still exists is selected as
// is. Otherwise the cover with the same normalized name is selected and the state file is
// rewritten with its new path. If none matches, the first cover is selected.
void CoverHostWindow::restore_selection() {
    auto it = last_state_.find("last_clicked_button");
    const QString remembered =
        it != last_state_.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    if (remembered.isEmpty() || remembered == QLatin1String(book_covers::kNoButtonClicked)) {
        _select_first_cover();
        return;
    }
    if (QFileInfo::exists(remembered)) {
        last_clicked_button_ = remembered;
        highlight_last_clicked_button(remembered);
        return;
    }
    // the remembered cover was renamed: the cover of the same base name
    const auto wanted = book_covers::normalized_cover_name(remembered);
    for (CoverThumbnail* b : gallery_->button_list)
        if (book_covers::normalized_cover_name(b->docx_path) == wanted) {
            last_clicked_button_ = b->docx_path;
            highlight_last_clicked_button(b->docx_path);
            last_state_["last_clicked_button"] = b->docx_path.toStdString();
            save_preset_last_state_to_file(last_state_);
            return;
        }
    _select_first_cover();
}

// False when there is no gallery or it holds no thumbnails. Otherwise the first thumbnail is
// passed to the gallery's button_command.
bool CoverHostWindow::_select_first_cover() {
    if (!gallery_ || gallery_->button_list.empty()) return false;
    CoverThumbnail* first = gallery_->button_list.front();
    last_clicked_button_ = first->docx_path;
    gallery_->button_command(first->docx_path, first);
    return true;
}

// Paths are compared in absolute form. Every thumbnail gets a colour: the orange one where its
// document matches, transparent elsewhere, so an earlier highlight is cleared.
void CoverHostWindow::highlight_last_clicked_button(const QString& path) {
    if (path.isEmpty() || path == QLatin1String(book_covers::kNoButtonClicked) || !gallery_) return;
    const QString want = absolute(path);
    for (CoverThumbnail* b : gallery_->button_list)
        b->set_fg_color(absolute(b->docx_path) == want ? QStringLiteral("#BB6C25") : QStringLiteral("transparent"));
}

// True on success. On failure the writer's reason is shown in an error box and false is returned.
bool CoverHostWindow::save_preset_last_state_to_file(const ojson& state) {
    QString error;
    if (layout_owner::write_last_state(state_file_, state, &error)) return true;
    layout_boxes::show_box(this, layout_boxes::BoxKind::Error, QStringLiteral("Error"),
                           QStringLiteral("Failed to save presets: ") + error);
    return false;
}

// Only the pair is recorded (see delete_requests()) and the file name logged; no file on disk is
// touched.
void CoverHostWindow::delete_book_cover(const QString& docx_path, const QString& png_path) {
    delete_requests_.emplace_back(docx_path, png_path);
    logging::get("app").info(QStringLiteral("표지 삭제는 아직 사용할 수 없습니다: ") + QFileInfo(docx_path).fileName());
}

// Manage mode is left first, so the "X" buttons are deleted while the old gallery still exists,
// and it is entered again at the end. If the selected document no longer exists, the first cover
// is selected instead.
void CoverHostWindow::refresh_book_covers() {
    const bool manage = manage_mode_;
    if (manage) toggle_manage_mode();
    delete gallery_;
    gallery_ = nullptr;
    build_gallery();
    if (!QFileInfo::exists(last_clicked_button_)) _select_first_cover();
    else highlight_last_clicked_button(last_clicked_button_);
    if (manage) toggle_manage_mode();
}

// The "X" buttons are deleted on every toggle, both entering and leaving, so at most one set
// exists.
void CoverHostWindow::toggle_manage_mode() {
    for (QPushButton* b : delete_buttons_) delete b;
    delete_buttons_.clear();
    manage_mode_ = !manage_mode_;
    if (!manage_mode_) {
        manage_button_->setText(QStringLiteral("관리 모드"));
        manage_button_->setStyleSheet(QString());
        gallery_->disable_drag_mode();
        return;
    }
    manage_button_->setText(QStringLiteral("관리 완료"));
    manage_button_->setStyleSheet(QStringLiteral("QPushButton { background: #BB6C25; }"));
    gallery_->enable_drag_mode();
    for (CoverThumbnail* t : gallery_->button_list) {
        auto* x = new QPushButton(QStringLiteral("X"), t->parentWidget());
        x->setObjectName(QStringLiteral("delete_x"));
        x->setFixedSize(25, 25);
        // its upper right corner at 90 % of the thumbnail's width and 10 % of its height
        x->move(t->x() + int(t->width() * 0.9) - 25, t->y() + int(t->height() * 0.1));
        // If the thumbnail is destroyed before the click, the guard is null and the click does
        // nothing.
        QPointer<CoverThumbnail> guard(t);
        connect(x, &QPushButton::clicked, this, [this, guard] {
            if (guard) delete_book_cover(guard->docx_path, guard->thumbnail_path());
        });
        x->show();
        x->raise();
        delete_buttons_.push_back(x);
    }
}
