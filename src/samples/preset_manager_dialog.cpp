/*
 * Shows and edits the copy-question preset library in a window of two cards: categories on the
 * left, the chosen category's presets on the right, and import, export and close below. All data
 * goes through a PresetProvider, either the caller's or one the dialog owns. Each change is saved
 * through the provider and the lists are then redrawn from library(). current_ names the chosen
 * category and drives the preset list, the tick state in ticks_ and the card title. Row widgets
 * pass mouse presses, motion and releases to the dialog, which runs preset drags (reorder, or move
 * to another category) and category drags (reorder) with a floating ghost label and an indicator
 * bar.
 */
#include "samples/preset_manager_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QResizeEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "samples/edit_preset_dialog.h"
#include "samples/import_choice_dialog.h"
#include "samples/preset_look_widget.h"
#include "samples/preset_tooltip_widget.h"
#include "samples/styled_input_dialog.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/window_placement_widget.h"

namespace samples {

namespace {


// A category row: press, motion with the button held and release go to the manager.
class CategoryRowFrame : public QFrame {
public:
    // The row keeps a raw pointer back to the manager. Rows live under the manager's list content,
    // so they never outlast it.
    CategoryRowFrame(PresetManagerDialog* m, QString name, QWidget* parent) : QFrame(parent), m_(m), name_(std::move(name)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Global positions are passed because the manager maps them into whichever list the
        // pointer is over, not into the row's own coordinates.
        if (e->button() == Qt::LeftButton) m_->category_press(name_, e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // During motion, button() is NoButton, so buttons() is checked instead; motion is
        // forwarded only while the left button is held.
        if (e->buttons() & Qt::LeftButton) m_->category_motion(e->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) m_->category_release(e->globalPosition().toPoint());
    }

private:
    PresetManagerDialog* m_;
    QString name_;
};

// A preset's label: the handle of a preset drag.
class PresetDragLabel : public QLabel {
public:
    PresetDragLabel(PresetManagerDialog* m, QString name, const QString& text, QWidget* parent)
        : QLabel(text, parent), m_(m), name_(std::move(name)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Pressing the label starts a preset drag at once. The manager decides from the ticks which
    // names are carried along.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) m_->preset_press(name_, e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) m_->preset_motion(e->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) m_->preset_release(e->globalPosition().toPoint());
    }

private:
    PresetManagerDialog* m_;
    QString name_;
};

// The text is cut only when it is longer than n. With n = 20, a 25-character name shows its first
// 20 characters plus "..."; a name of 20 or fewer stays whole.
QString cut(const QString& text, int n) { return text.size() > n ? text.left(n) + QStringLiteral("...") : text; }

QPushButton* small_icon_button(const QString& text, const QString& hover, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(30, 24);
    b->setCursor(Qt::PointingHandCursor);
    // Turning off autoDefault keeps Enter in the dialog from pressing these row buttons.
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #666666; border: none; }"
                                    "QPushButton:hover { background: %1; border-radius: 4px; }")
                         .arg(hover));
    return b;
}

// A white card with a thin border, named for its style sheet.
QFrame* make_card(QWidget* parent, const QString& object_name) {
    const PresetColors& c = preset_colors();
    auto* card = new QFrame(parent);
    card->setObjectName(object_name);
    // The ID selector limits the background and border to the card itself, so its child widgets do
    // not inherit them.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; }").arg(object_name, c.bg_card, c.border_light));
    return card;
}

// A card's scrolling list: rows go into `layout`, above its closing stretch.
void make_list(QFrame* card, QScrollArea*& scroll, QWidget*& content, QVBoxLayout*& layout) {
    const PresetColors& c = preset_colors();
    scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // 300 high where the window has the room; in a short one (a 1024x768 screen at 150 %) at least
    // a few rows of its font
    scroll->setMinimumHeight(std::min(300, 6 * QFontMetrics(card->font()).height()));
    // content starts without a parent; setWidget makes the scroll area its owner.
    content = new QWidget;
    content->setObjectName(QStringLiteral("listContent"));
    content->setStyleSheet(QStringLiteral("#listContent { background: %1; }").arg(c.bg_card));
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    // The stretch stays last. Rows are inserted at indexes before it, so the list packs against
    // the top.
    layout->addStretch(1);
    scroll->setWidget(content);
}

}  // namespace


// When transient_parent is given, it becomes the Qt parent in place of parent. The constructor
// first builds the three layout parts, then draws the category list and selects a category.
PresetManagerDialog::PresetManagerDialog(QWidget* parent, const CopyQuestionPresets* presets_data,
                                         const QString& default_font, std::function<void()> on_close_callback,
                                         PresetProvider* provider, QWidget* transient_parent)
    : QDialog(transient_parent ? transient_parent : parent), on_close_(std::move(on_close_callback)),
      family_(font_family_or_default(default_font)) {
    const PresetColors& c = preset_colors();
    // Together with the deleteLater in close_dialog, this means the dialog does not outlive a
    // close, so any pointer a caller holds goes stale then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("동형문제 프리셋 관리"));
    resize(850, 600);
    setMinimumSize(850, 600);
    window_placement::fit_to_screen(this);
    fill_window(this, c.bg_window);

    // the library file, and the library: the provider's, or the built-in one's
    path_ = copyquestion_presets_path();
    // The library file's folder is created up front so that later saves and exports of path_ have
    // a folder to use.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (provider) {
        provider_ = provider;
    } else {
        // The owned provider shows its messages through this dialog's box, so they appear over the
        // manager.
        own_provider_ = std::make_unique<FilePresetProvider>(
            path_, [this](const QString& k, const QString& t, const QString& x) { return box(k, t, x); });
        // Data passed in becomes the starting library instead of the file's contents; without it,
        // the provider loads the library itself.
        if (presets_data)
            own_provider_->set_library(presets_data->root);
        else
            own_provider_->load_presets();
        provider_ = own_provider_.get();
    }

    // ---- layout ----
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(0, 1);
    // The columns split 1:2, so the preset card gets twice the spare width that the category card
    // gets.
    grid->setColumnStretch(1, 2);

    auto* header = new QLabel(QStringLiteral("동형문제 프리셋 카테고리 관리"), this);
    header->setFont(preset_font(family_, 16, true));
    header->setStyleSheet(QStringLiteral("color: %1;").arg(c.text_primary));
    grid->addWidget(header, 0, 0, 1, 2);
    grid->setRowMinimumHeight(1, 20);
    grid->addWidget(build_category_card(), 2, 0);
    grid->addWidget(build_preset_card(), 2, 1);
    grid->setRowStretch(2, 1);
    grid->setRowMinimumHeight(3, 20);
    grid->addLayout(build_bottom_bar(), 4, 0, 1, 2);

    // This is recorded once all three parts are in place. The grid's minimum width decides when
    // the count label needs its own row.
    wide_least_width_ = grid->minimumSize().width();
    place_count_label();

    // ---- the first drawing ----
    refresh_category_list();
    // A stored last category that no longer exists is skipped. If the unclassified category is
    // missing too, nothing is selected and the preset card keeps its prompt.
    const QString last = library().last_selected_category();
    if (library().has_category(last))
        select_category(last);
    else if (library().has_category(unclassified()))
        select_category(unclassified());
}

PresetManagerDialog::~PresetManagerDialog() = default;

void PresetManagerDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    place_count_label();
}

void PresetManagerDialog::place_count_label() {
    // This is called from the constructor and on every resize, and does nothing until
    // build_preset_card has set all three pointers.
    if (!count_label_ || !preset_bar_ || !count_row_) return;
    // Below the width the wide layout needs, the count label moves from the preset button bar to
    // count_row_ underneath it; at or above that width, it moves back.
    const bool below = width() < wide_least_width_;
    QHBoxLayout* from = below ? preset_bar_ : count_row_;
    QHBoxLayout* to = below ? count_row_ : preset_bar_;
    // If the label is already in the target row there is nothing to move, so repeated resizes
    // leave it alone.
    if (from->indexOf(count_label_) < 0) return;
    from->removeWidget(count_label_);
    to->addWidget(count_label_);
}

QFrame* PresetManagerDialog::build_category_card() {
    const PresetColors& c = preset_colors();
    QFrame* left = make_card(this, QStringLiteral("categoryCard"));
    auto* left_box = new QVBoxLayout(left);
    left_box->setContentsMargins(10, 10, 10, 10);
    auto* left_title = new QLabel(QStringLiteral("카테고리"), left);
    left_title->setFont(preset_font(family_, 12, true));
    left_title->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(c.text_primary));
    left_box->addWidget(left_title);
    make_list(left, category_scroll_, category_content_, category_layout_);
    left_box->addWidget(category_scroll_, 1);
    auto* cat_bar = new QHBoxLayout;
    cat_bar->setSpacing(4);
    QPushButton* add_c = accent_button(QStringLiteral("추가"), 50, 28, left);
    rename_ = accent_button(QStringLiteral("이름변경"), 70, 28, left);
    delete_ = accent_button(QStringLiteral("삭제"), 50, 28, left);
    QPushButton* up_c = accent_button(QStringLiteral("정렬▲"), 55, 28, left);
    QPushButton* down_c = accent_button(QStringLiteral("정렬▼"), 55, 28, left);
    // rename_ and delete_ start disabled, and only select_category enables them, for categories
    // other than the unclassified one.
    for (QPushButton* b : {add_c, rename_, delete_, up_c, down_c}) {
        b->setFont(preset_font(family_, 11));
        b->setAutoDefault(false);
        cat_bar->addWidget(b);
    }
    cat_bar->addStretch(1);
    rename_->setEnabled(false);
    delete_->setEnabled(false);
    left_box->addLayout(cat_bar);

    connect(add_c, &QPushButton::clicked, this, [this] { add_category(); });
    connect(rename_, &QPushButton::clicked, this, [this] { rename_category(); });
    connect(delete_, &QPushButton::clicked, this, [this] { delete_category(); });
    // ▲ sorts ascending (descending = false) and ▼ sorts descending (true).
    connect(up_c, &QPushButton::clicked, this, [this] { sort_categories_by_name(false); });
    connect(down_c, &QPushButton::clicked, this, [this] { sort_categories_by_name(true); });
    return left;
}

QFrame* PresetManagerDialog::build_preset_card() {
    const PresetColors& c = preset_colors();
    QFrame* right = make_card(this, QStringLiteral("presetCard"));
    auto* right_box = new QVBoxLayout(right);
    right_box->setContentsMargins(10, 10, 10, 10);
    preset_title_ = new QLabel(QStringLiteral("프리셋 (카테고리를 선택하세요)"), right);
    preset_title_->setFont(preset_font(family_, 12, true));
    preset_title_->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(c.text_primary));
    right_box->addWidget(preset_title_);
    auto* p_bar = new QHBoxLayout;
    p_bar->setSpacing(4);
    QPushButton* add_p = accent_button(QStringLiteral("추가"), 50, 24, right);
    toggle_ = accent_button(QStringLiteral("전체 선택"), 80, 24, right);
    QPushButton* up_p = accent_button(QStringLiteral("정렬 ▲"), 60, 24, right);
    QPushButton* down_p = accent_button(QStringLiteral("정렬 ▼"), 60, 24, right);
    for (QPushButton* b : {add_p, toggle_, up_p, down_p}) {
        b->setFont(preset_font(family_, 10));
        b->setAutoDefault(false);
        p_bar->addWidget(b);
    }
    p_bar->addStretch(1);
    // In a wide window the label sits in the button row; place_count_label may move it to
    // count_row_.
    count_label_ = new QLabel(QStringLiteral("선택: 0개"), right);
    count_label_->setFont(preset_font(family_, 10));
    count_label_->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(c.text_primary));
    p_bar->addWidget(count_label_);
    right_box->addLayout(p_bar);
    preset_bar_ = p_bar;
    // count_row_ holds only a stretch, so the label, once moved here, sits at the right edge.
    count_row_ = new QHBoxLayout;
    count_row_->addStretch(1);
    right_box->addLayout(count_row_);
    make_list(right, preset_scroll_, preset_content_, preset_layout_);
    right_box->addWidget(preset_scroll_, 1);

    connect(add_p, &QPushButton::clicked, this, [this] { add_preset(); });
    connect(toggle_, &QPushButton::clicked, this, [this] { toggle_all(); });
    connect(up_p, &QPushButton::clicked, this, [this] { sort_presets_by_name(false); });
    connect(down_p, &QPushButton::clicked, this, [this] { sort_presets_by_name(true); });
    return right;
}

QHBoxLayout* PresetManagerDialog::build_bottom_bar() {
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    bottom->addStretch(1);
    QPushButton* import_b = accent_button(QStringLiteral("Import"), 80, 32, this, true);
    QPushButton* export_b = accent_button(QStringLiteral("Export"), 80, 32, this, true);
    QPushButton* close_b = accent_button(QStringLiteral("닫기"), 100, 32, this, true);
    for (QPushButton* b : {import_b, export_b, close_b}) {
        b->setFont(preset_font(family_, 12, true));
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    bottom->addStretch(1);

    connect(import_b, &QPushButton::clicked, this, [this] { import_presets(); });
    connect(export_b, &QPushButton::clicked, this, [this] { export_presets(); });
    connect(close_b, &QPushButton::clicked, this, [this] { close_dialog(); });
    return bottom;
}

void PresetManagerDialog::open_modeless_wait() {
    // The window is application-modal, yet show() returns at once, so the caller is not blocked
    // while other windows are. raise and activateWindow bring it to the front.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

bool PresetManagerDialog::box(const QString& kind, const QString& title, const QString& text) {
    return prompts::show_box(this, kind, title, text);
}

QString PresetManagerDialog::backup_dir() const { return state::backup_data_dir(); }

// ---- categories --------------------------------------------------------------------------------

namespace {
// A row or label a redrawing replaces: gone from sight and from its list's layout at once (a
// window drawn before the event loop deletes it shows the new one alone), deleted later (the
// press that redraws may come from it).
void retire(QWidget* w) {
    w->hide();
    if (QWidget* list = w->parentWidget(); list && list->layout()) list->layout()->removeWidget(w);
    w->deleteLater();
}
}  // namespace

void PresetManagerDialog::refresh_category_list() {
    // Any category drag ends first, because the rows it refers to are about to be replaced.
    end_category_drag();
    remove_indicator(category_indicator_);
    for (QWidget* w : std::as_const(category_rows_)) retire(w);
    category_rows_.clear();
    bool stored = false;
    // manager_category_order gives the display order and sets stored when it changed the library.
    // Such a change is saved through the provider right away.
    category_order_ = manager_category_order(library(), &stored);
    if (stored) provider_->save_presets_to_file();
    const PresetColors& c = preset_colors();
    int at = 0;
    for (const QString& name : std::as_const(category_order_)) {
        auto* row = new CategoryRowFrame(this, name, category_content_);
        row->setObjectName(QStringLiteral("categoryRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 5, 8, 5);
        // The label ignores the mouse so that presses reach the CategoryRowFrame underneath and
        // start a selection or a drag.
        auto* label = new QLabel(QStringLiteral("📁 %1 (%2)").arg(name).arg(library().preset_count(name)), row);
        label->setFont(preset_font(family_, 12));
        label->setStyleSheet(QStringLiteral("color: black; background: transparent; border: none;"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(label, 1);
        // Rows are inserted at rising indexes before the stretch, so they appear in
        // category_order_ order.
        category_layout_->insertWidget(at++, row);
        category_rows_.insert(name, row);
    }
    Q_UNUSED(c);
    paint_category_rows();
    // When the unclassified category is the only one left, it is selected automatically.
    if (category_order_ == QStringList{unclassified()}) select_category(unclassified());
}

void PresetManagerDialog::paint_category_rows(const std::optional<QString>& drag_target) {
    const PresetColors& c = preset_colors();
    for (auto it = category_rows_.begin(); it != category_rows_.end(); ++it) {
        QString fill = c.bg_transparent;
        // The drag-target colour is applied after the selection colour and wins over it, so the
        // row under a dragged item stands out even when it is selected.
        if (current_ && it.key() == *current_) fill = c.selected;
        if (drag_target && it.key() == *drag_target) fill = c.hover_category;
        it.value()->setStyleSheet(QStringLiteral("#categoryRow { background: %1; border: none; border-radius: 3px; }").arg(fill));
    }
}

void PresetManagerDialog::select_category(const QString& name) {
    current_ = name;
    // Every selection is saved as the last selected category, and the constructor reads it back
    // the next time the dialog opens.
    library().set_last_selected_category(name);
    provider_->save_presets_to_file();
    // The unclassified category cannot be renamed or deleted, so both buttons follow this flag.
    const bool editable = name != unclassified();
    rename_->setEnabled(editable);
    delete_->setEnabled(editable);
    paint_category_rows();
    preset_title_->setText(QStringLiteral("프리셋 - %1").arg(name));
    refresh_preset_list();
}

void PresetManagerDialog::add_category() {
    StyledInputDialog d(this, QStringLiteral("카테고리 추가"), QStringLiteral("새 카테고리 이름을 입력하세요:"), preset_colors(),
                        QString(), family_);
    const std::optional<QString> name = d.get_input();
    // Cancel and empty input both stop here; otherwise the provider decides whether the name is
    // accepted.
    if (!name || name->isEmpty()) return;
    if (provider_->create_category(*name)) {
        refresh_category_list();
        paint_category_rows();
    }
}

void PresetManagerDialog::rename_category() {
    if (!current_ || *current_ == unclassified()) return;
    const QString old_name = *current_;
    StyledInputDialog d(this, QStringLiteral("카테고리 이름 변경"),
                        QStringLiteral("'%1' 카테고리의 새 이름을 입력하세요:").arg(old_name), preset_colors(), old_name, family_);
    const std::optional<QString> name = d.get_input();
    if (!name || name->isEmpty()) return;
    if (provider_->rename_category(old_name, *name)) {
        // current_ takes the trimmed name before the rebuild, so select_category looks up the row
        // under that form of the name.
        current_ = name->trimmed();
        refresh_category_list();
        select_category(*current_);
    }
}

void PresetManagerDialog::delete_category() {
    if (!current_ || *current_ == unclassified()) return;
    if (!provider_->delete_category(*current_)) return;
    // current_ is cleared before the rebuild. If only the unclassified category remains,
    // refresh_category_list selects it again; otherwise current_ stays empty and the preset list
    // is cleared below.
    current_.reset();
    rename_->setEnabled(false);
    delete_->setEnabled(false);
    preset_title_->setText(QStringLiteral("프리셋 (카테고리를 선택하세요)"));
    refresh_category_list();
    if (!current_) refresh_preset_list();
}

void PresetManagerDialog::sort_categories_by_name(bool descending) {
    // A false result from sort_categories means the order did not change, so nothing is saved or
    // redrawn.
    if (!sort_categories(library(), descending)) return;
    provider_->save_presets_to_file();
    refresh_category_list();
    // The chosen category stays chosen after sorting. One that has vanished falls back to the
    // first name in the new order.
    if (current_) {
        if (library().has_category(*current_))
            select_category(*current_);
        else if (!category_order_.isEmpty())
            select_category(category_order_.first());
    }
}

// ---- presets ---------------------------------------------------------------------------------------

void PresetManagerDialog::refresh_preset_list() {
    // Everything from the last drawing goes first, including the empty-list label, so the new
    // category shows no stale rows.
    remove_indicator(preset_indicator_);
    for (QWidget* w : std::as_const(preset_rows_)) retire(w);
    preset_rows_.clear();
    preset_labels_.clear();
    tick_boxes_.clear();
    if (empty_label_) {
        retire(empty_label_);
        empty_label_ = nullptr;
    }
    // ticks_ is reset to no names before the early returns, so the count label and toggle text
    // read zero for an empty or unselected category.
    ticks_.reset({});
    update_ticks_view();
    if (!current_) return;
    if (library().preset_count(*current_) == 0) {
        empty_label_ = new QLabel(QStringLiteral("(프리셋이 없습니다)"), preset_content_);
        empty_label_->setFont(preset_font(family_, 12));
        empty_label_->setStyleSheet(QStringLiteral("color: #999999;"));
        empty_label_->setAlignment(Qt::AlignCenter);
        preset_layout_->insertWidget(0, empty_label_);
        preset_scroll_->verticalScrollBar()->setValue(0);
        return;
    }
    bool stored = false;
    // As with categories, a preset order that manager_preset_order changed is saved at once.
    const QStringList order = manager_preset_order(library(), *current_, &stored);
    if (stored) provider_->save_presets_to_file();
    int at = 0;
    for (const QString& name : order) preset_layout_->insertWidget(at++, make_preset_row(name));
    // ticks_ learns the shown order only after the rows exist; update_ticks_view then sets each
    // box from it.
    ticks_.reset(order);
    update_ticks_view();
    preset_scroll_->verticalScrollBar()->setValue(0);
}

QWidget* PresetManagerDialog::make_preset_row(const QString& name) {
    const PresetColors& c = preset_colors();
    auto* row = new QFrame(preset_content_);
    row->setObjectName(QStringLiteral("presetRow"));
    row->setStyleSheet(QStringLiteral("#presetRow { background: #F5F5F5; border-radius: 4px; }"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(6, 3, 6, 3);
    h->setSpacing(4);
    auto* tick = new QCheckBox(row);
    tick->setCursor(Qt::PointingHandCursor);
    tick->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid %1; "
                                       "background: white; border-radius: 2px; }"
                                       "QCheckBox::indicator:checked { background: %1; }"
                                       "QCheckBox::indicator:hover { border-color: %2; }")
                            .arg(c.accent, c.accent_hover));
    // QCheckBox::clicked carries only the checked flag, so the Shift state is read from the
    // application at click time and passed to ticks_.press with the name.
    connect(tick, &QCheckBox::clicked, this, [this, name] {
        press_tick(name, QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    h->addWidget(tick);
    auto* label = new PresetDragLabel(this, name, QStringLiteral("📄 ") + cut(name, 20), row);
    label->setFont(preset_font(family_, 12));
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    h->addWidget(label, 1);
    QPushButton* preview = small_icon_button(QStringLiteral("👁️"), c.accent, row);
    QPushButton* edit = small_icon_button(QStringLiteral("✏️"), c.accent, row);
    QPushButton* del = small_icon_button(QStringLiteral("🗑️"), QStringLiteral("#DC3545"), row);
    h->addWidget(preview);
    h->addWidget(edit);
    h->addWidget(del);
    // The preview tooltip shows the preset's question cut to 200 characters. A preset with an
    // empty question gets no tooltip.
    const ojson* p = library().preset(*current_, name);
    const QString question = p ? CopyQuestionPreset::from_json(*p).문제.trimmed() : QString();
    if (!question.isEmpty()) new PresetTooltip(preview, cut(question, 200), family_, 12);
    connect(edit, &QPushButton::clicked, this, [this, name] { edit_preset(name); });
    connect(del, &QPushButton::clicked, this, [this, name] { delete_preset(name); });
    preset_rows_.insert(name, row);
    preset_labels_.insert(name, label);
    tick_boxes_.insert(name, tick);
    return row;
}

void PresetManagerDialog::update_ticks_view() {
    for (auto it = tick_boxes_.begin(); it != tick_boxes_.end(); ++it) {
        const QSignalBlocker block(it.value());
        // The box's signals are blocked while its state is copied from ticks_, so the update does
        // not feed back into the tick handling.
        it.value()->setChecked(ticks_.is_ticked(it.key()));
    }
    count_label_->setText(ticks_.count_label());
    toggle_->setText(ticks_.toggle_label());
}

void PresetManagerDialog::press_tick(const QString& name, bool shift) {
    ticks_.press(name, shift);
    update_ticks_view();
}

void PresetManagerDialog::toggle_all() {
    ticks_.toggle_all();
    update_ticks_view();
}

void PresetManagerDialog::sort_presets_by_name(bool descending) {
    // Sorting needs a chosen category, and a false result from sort_presets means nothing changed.
    if (!current_ || !sort_presets(library(), *current_, descending)) return;
    provider_->save_presets_to_file();
    refresh_preset_list();
}

void PresetManagerDialog::add_preset() {
    if (!current_) {
        box(QStringLiteral("warning"), QStringLiteral("경고"), QStringLiteral("카테고리를 먼저 선택하세요."));
        return;
    }
    ojson empty = ojson::object();
    // A new preset starts with all four text keys empty, and QString() is passed as its old name.
    for (const char* k : {"지문", "문제", "정답", "해설"}) empty[k] = "";
    // The editor is modeless and shown without waiting. on_preset_edited is handed to it as the
    // callback for refreshing the lists.
    auto* d = new EditPresetDialog(this, *provider_, *current_, QString(), empty, family_, 12, [this] { on_preset_edited(); });
    d->show();
}

void PresetManagerDialog::edit_preset(const QString& name) {
    const ojson* p = current_ ? library().preset(*current_, name) : nullptr;
    // A missing or empty preset object is reported instead of opening an editor on it.
    if (!p || p->empty()) {
        box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("프리셋 '%1'을(를) 찾을 수 없습니다.").arg(name));
        return;
    }
    auto* d = new EditPresetDialog(this, *provider_, *current_, name, *p, family_, 12, [this] { on_preset_edited(); });
    d->show();
}

void PresetManagerDialog::delete_preset(const QString& name) {
    if (!box(QStringLiteral("question"), QStringLiteral("Confirm Delete"),
             QStringLiteral("프리셋 '%1'을(를) 삭제하시겠습니까?").arg(name)))
        return;
    // The call goes to the library function samples::delete_preset, not to this method.
    if (!current_ || !samples::delete_preset(library(), *current_, name)) return;
    provider_->save_presets_to_file();  // the preset and its place in _order in one write
    // The name leaves the tick state before the redraw so that it is no longer counted.
    ticks_.remove(name);
    const QString cat = *current_;
    // Both lists are redrawn because the category row shows the preset count, which has just
    // dropped.
    refresh_category_list();
    select_category(cat);
    box(QStringLiteral("info"), QStringLiteral("Deleted"), QStringLiteral("프리셋 '%1'이(가) 삭제되었습니다.").arg(name));
}

void PresetManagerDialog::on_preset_edited() {
    // The library is reloaded through the provider before the lists are redrawn. A chosen category
    // that vanished stops being current.
    provider_->load_presets();
    refresh_category_list();
    if (current_) {
        if (library().has_category(*current_))
            select_category(*current_);
        else
            current_.reset();
    }
}

void PresetManagerDialog::close_dialog() {
    // closed_ makes the body run only once, even though both the close button and closeEvent lead
    // here.
    if (closed_) return;
    closed_ = true;
    // The callback runs before hiding and deletion, while the dialog is still intact.
    if (on_close_) on_close_();
    hide();
    deleteLater();
}

void PresetManagerDialog::closeEvent(QCloseEvent* event) {
    close_dialog();
    event->accept();
}

// ---- drag and drop -------------------------------------------------------------------------------

std::vector<RowSpan> PresetManagerDialog::preset_spans() const {
    std::vector<RowSpan> rows;
    // Only names that ticks_ shows and that still have a row widget become spans, with y measured
    // in the list content.
    for (const QString& n : ticks_.shown())
        if (QWidget* w = preset_rows_.value(n)) {
            // Before the first layout pass a row may still have zero height. Its size hint, at
            // least 1, stands in so that drop spots still cover the row.
            const int h = w->height() > 0 ? w->height() : std::max(1, w->sizeHint().height());
            rows.push_back({n, w->y(), h});
        }
    return rows;
}

std::vector<RowSpan> PresetManagerDialog::category_spans() const {
    std::vector<RowSpan> rows;
    for (const QString& n : category_order_)
        if (QWidget* w = category_rows_.value(n)) rows.push_back({n, w->y(), std::max(1, w->height())});
    return rows;
}

void PresetManagerDialog::make_ghost(const QString& text, QPoint global) {
    // Any earlier ghost is dropped, so only one floats at a time.
    drop_ghost();
    const PresetColors& c = preset_colors();
    ghost_ = new QLabel(text, this);
    ghost_->setFont(preset_font(family_, 11, true));
    ghost_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border: 2px solid %2; border-radius: 4px; "
                                         "padding: 5px 10px; }")
                              .arg(c.accent, c.accent_hover));
    // The ghost is transparent to the mouse, so it never takes the pointer away from the rows
    // underneath.
    ghost_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost_->adjustSize();
    move_ghost(global);
    ghost_->show();
    ghost_->raise();
}

void PresetManagerDialog::move_ghost(QPoint global) {
    if (ghost_) {
        // The ghost is a child of the dialog, so the global point is mapped into dialog
        // coordinates and its top-left corner follows the pointer.
        ghost_->move(mapFromGlobal(global));
        ghost_->raise();
    }
}

void PresetManagerDialog::drop_ghost() {
    if (ghost_) ghost_->deleteLater();
    ghost_ = nullptr;
}

void PresetManagerDialog::show_indicator(QFrame*& bar, QWidget* content, QWidget* row, bool after) {
    if (!bar) {
        bar = new QFrame(content);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(preset_colors().accent_hover));
    }
    // A row not yet laid out has width 0, so 200 is used then.
    const int width = row->width() > 0 ? row->width() : 200;
    // The bar sits at the row's bottom edge for "after" and at its top otherwise, shifted up by 1
    // and clamped at 0. E.g. a row at y 40 with height 30 and after = true puts the 3-pixel bar at
    // 69.
    const int y = after ? row->y() + row->height() : std::max(0, row->y());
    bar->setGeometry(row->x(), std::max(0, y - 1), width, 3);
    bar->show();
    bar->raise();
}

void PresetManagerDialog::remove_indicator(QFrame*& bar) {
    if (bar) bar->deleteLater();
    bar = nullptr;
}

void PresetManagerDialog::preset_press(const QString& name, QPoint global) {
    // The source category is kept so that a drop on another category knows where to move the
    // presets from.
    drag_source_ = current_;
    // dragged_presets decides, from ticks_, which names travel with the pressed one.
    dragged_ = dragged_presets(ticks_, name);
    make_ghost(preset_ghost_text(dragged_), global);
}

void PresetManagerDialog::preset_motion(QPoint global) {
    if (dragged_.isEmpty() || !ghost_) return;
    move_ghost(global);
    const QPoint vp = preset_scroll_->viewport()->mapFromGlobal(global);
    const QPoint in = preset_content_->mapFromGlobal(global);
    std::optional<DropSpot> spot;
    // Drop spots are worked out only while the pointer is inside the preset viewport; outside it,
    // the indicator is removed.
    if (inside(vp.x(), vp.y(), preset_scroll_->viewport()->width(), preset_scroll_->viewport()->height()))
        spot = preset_indicator_spot(preset_spans(), in.y());
    if (spot)
        show_indicator(preset_indicator_, preset_content_, preset_rows_.value(spot->name), spot->after);
    else
        remove_indicator(preset_indicator_);
    // Over the category list, the row under the pointer is highlighted as the move target. After
    // the pointer leaves the list, that painting stays until the release repaints.
    const QPoint cv = category_scroll_->viewport()->mapFromGlobal(global);
    if (inside(cv.x(), cv.y(), category_scroll_->viewport()->width(), category_scroll_->viewport()->height())) {
        const auto hit = spanning_row(category_spans(), category_content_->mapFromGlobal(global).y());
        paint_category_rows(hit ? std::optional<QString>(hit->name) : std::nullopt);
    }
}

void PresetManagerDialog::preset_release(QPoint global) {
    if (dragged_.isEmpty()) return;
    drop_ghost();
    remove_indicator(preset_indicator_);
    // Copies are taken and the drag state is cleared first, because the save and redraw below
    // rebuild the rows, including the one that sent this release.
    const QStringList dragged = dragged_;
    const std::optional<QString> source = drag_source_;
    dragged_.clear();
    drag_source_.reset();
    bool done = false;
    const QPoint vp = preset_scroll_->viewport()->mapFromGlobal(global);
    if (inside(vp.x(), vp.y(), preset_scroll_->viewport()->width(), preset_scroll_->viewport()->height())) {
        const std::optional<DropSpot> spot = preset_release_spot(preset_spans(), preset_content_->mapFromGlobal(global).y());
        if (spot) {
            // A spot in the preset list counts as handled even when the reorder changes nothing,
            // so the drop never falls through to a category move.
            done = true;
            // A drop onto one of the dragged rows is ignored.
            if (!dragged.contains(spot->name) && current_ &&
                reorder_presets(library(), *current_, dragged, spot->name, spot->after)) {
                provider_->save_presets_to_file();
                refresh_preset_list();
            }
        }
    }
    if (!done) {
        const QPoint cv = category_scroll_->viewport()->mapFromGlobal(global);
        if (source && inside(cv.x(), cv.y(), category_scroll_->viewport()->width(), category_scroll_->viewport()->height())) {
            const auto hit = spanning_row(category_spans(), category_content_->mapFromGlobal(global).y());
            // A drop onto the source category itself moves nothing.
            if (hit && hit->name != *source) {
                int moved = 0;
                for (const QString& n : dragged)
                    if (provider_->move_preset_to_category(n, *source, hit->name)) ++moved;
                if (moved > 0) {
                    refresh_category_list();
                    // current_ is still the source category, so its preset list is redrawn without
                    // the moved names.
                    if (current_) select_category(*current_);
                }
            }
        }
    }
    // This clears any drag-target highlight that preset_motion left on a category row.
    paint_category_rows();
}

void PresetManagerDialog::category_press(const QString& name, QPoint global) {
    // A press selects the category at once; a drag starts only after motion beyond the threshold.
    select_category(name);
    category_candidate_ = name;
    // The press point anchors the movement threshold that category_motion measures against.
    category_press_at_ = global;
    category_dragging_.reset();
}

void PresetManagerDialog::category_motion(QPoint global) {
    if (!category_candidate_) return;
    if (category_dragging_) {
        move_ghost(global);
        const QPoint cv = category_scroll_->viewport()->mapFromGlobal(global);
        category_drop_.reset();
        // While dragging, the drop target is the category row under the pointer, with its
        // before-or-after side, and only inside the list's viewport.
        if (inside(cv.x(), cv.y(), category_scroll_->viewport()->width(), category_scroll_->viewport()->height()))
            category_drop_ = spanning_row(category_spans(), category_content_->mapFromGlobal(global).y());
        if (category_drop_)
            show_indicator(category_indicator_, category_content_, category_rows_.value(category_drop_->name), category_drop_->after);
        else
            remove_indicator(category_indicator_);
        return;
    }
    const QPoint d = global - category_press_at_;
    // The drag starts once the pointer moves more than 5 pixels on either axis; the unclassified
    // category never starts one. E.g. a move of (4, 6) starts a drag, (5, 5) does not.
    if ((std::abs(d.x()) > 5 || std::abs(d.y()) > 5) && *category_candidate_ != unclassified()) {
        category_dragging_ = category_candidate_;
        make_ghost(QStringLiteral("📁 ") + *category_candidate_, global);
    }
}

void PresetManagerDialog::category_release(QPoint) {
    if (category_dragging_) {
        drop_ghost();
        remove_indicator(category_indicator_);
        const QString dragged = *category_dragging_;
        const std::optional<DropSpot> drop = category_drop_;
        category_dragging_.reset();
        category_drop_.reset();
        // With no drop spot, e.g. a release outside the list, nothing is reordered or saved.
        if (drop && reorder_categories(library(), dragged, drop->name, drop->after)) {
            provider_->save_presets_to_file();
            refresh_category_list();
        }
    }
    // The candidate is reset whether or not a drag started, so a plain click leaves no drag state
    // behind.
    category_candidate_.reset();
    category_press_at_ = {};
}

void PresetManagerDialog::end_category_drag() {
    // refresh_category_list calls this because the rows a drag refers to are about to be replaced.
    if (category_dragging_) drop_ghost();
    category_dragging_.reset();
    category_drop_.reset();
    category_candidate_.reset();
}

// ---- import and export ------------------------------------------------------------------------------

void PresetManagerDialog::export_presets() {
    const QString title = QStringLiteral("프리셋 파일을 내보낼 폴더 선택");
    const QString folder = prompts::ask_folder(this, title, QString());
    if (folder.isEmpty()) return;
    // The export always writes copyquestion_presets.json in the chosen folder. An existing file
    // there is replaced only after the user confirms.
    const QString dest = QDir(folder).filePath(QStringLiteral("copyquestion_presets.json"));
    if (QFileInfo::exists(dest) &&
        !box(QStringLiteral("question"), QStringLiteral("확인"),
             QStringLiteral("'%1'에 이미 파일이 존재합니다.\n덮어쓰시겠습니까?").arg(QDir::toNativeSeparators(dest))))
        return;
    QString why;
    // This copies the saved library file at path_, not the library held in memory.
    if (!copy_file_keeping_time(path_, dest, &why)) {
        box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("내보내기 중 오류가 발생했습니다:\n") + why);
        return;
    }
    box(QStringLiteral("info"), QStringLiteral("완료"),
        QStringLiteral("프리셋 파일이 내보내기되었습니다:\n%1\n\n다른 컴퓨터에서 Import를 클릭 후 이 파일을 선택하면 프리셋을 "
                       "불러올 수 있습니다.")
            .arg(QDir::toNativeSeparators(dest)));
}

void PresetManagerDialog::import_presets() {
    const QString title = QStringLiteral("가져올 프리셋 파일 선택 (copyquestion_presets.json)");
    const QString file =
        prompts::ask_open_path(this, title, QString(), QStringLiteral("JSON 파일 (*.json);;모든 파일 (*)"));
    if (file.isEmpty()) return;
    auto error = [this](const QString& text) { box(QStringLiteral("error"), QStringLiteral("오류"), text); };
    // A file that cannot be read as a library stops here with its error, before the user is asked
    // anything.
    const ImportRead read = read_import_file(file);
    if (!read.library) {
        error(read.error);
        return;
    }
    ImportChoiceDialog choice(this, preset_colors(), family_);
    const std::optional<QString> mode = choice.get_choice();
    if (!mode) return;

    QString why;
    // The current file is backed up before either mode changes anything; if the backup fails, the
    // library is left untouched.
    const std::optional<QString> backup = make_import_backup(path_, backup_dir(), QDateTime::currentDateTime(), &why);
    if (!backup) {
        error(QStringLiteral("백업 생성 중 오류가 발생했습니다:\n") + why);
        return;
    }
    // Old backups beyond kBackupRetentionDays are removed only after the new backup exists.
    cleanup_old_backups(backup_dir(), kBackupRetentionDays, QDateTime::currentDateTime());

    // Any choice other than "overwrite" merges the imported presets into the library.
    const bool overwrite = *mode == QStringLiteral("overwrite");
    if (overwrite)
        library().root = *read.library;  // the provider's own object, replaced in place
    else
        merge_presets(library(), *read.library);
    // The changed library is written straight to path_.
    if (!write_presets_file(path_, library().root, &why)) {
        console_line(QStringLiteral("Error saving presets: ") + why);
        error(QStringLiteral("가져오기 중 오류가 발생했습니다:\n") + why);
        return;
    }
    refresh_category_list();
    // If the chosen category is gone after the import, the unclassified category is chosen
    // instead, or else the first category name; with no categories at all, the preset card goes
    // back to its prompt.
    if (!current_ || !library().has_category(*current_)) {
        current_.reset();
        const QStringList keys = library().category_names();
        if (library().has_category(unclassified()))
            select_category(unclassified());
        else if (!keys.isEmpty())
            select_category(keys.first());
        else {
            rename_->setEnabled(false);
            delete_->setEnabled(false);
            preset_title_->setText(QStringLiteral("프리셋 (카테고리를 선택하세요)"));
            paint_category_rows();
            refresh_preset_list();
        }
    } else {
        refresh_preset_list();
    }
    box(QStringLiteral("info"), QStringLiteral("완료"),
        QStringLiteral("프리셋 가져오기가 완료되었습니다. (%1)\n백업 파일: %2")
            .arg(overwrite ? QStringLiteral("덮어쓰기") : QStringLiteral("합치기"), *backup));
}

PresetManagerDialog* open_preset_manager(QWidget* parent, const QString& font_family) {
    const QString family = font_family;
    // the one stand-alone manager: raised when it is open already
    if (parent)
        for (auto* open : parent->findChildren<PresetManagerDialog*>(Qt::FindDirectChildrenOnly))
            if (open->isVisible()) {
                open->raise();
                open->activateWindow();
                return open;
            }
    // With no data, callback or provider given, the manager builds its own file provider and loads
    // the file.
    auto* m = new PresetManagerDialog(parent, nullptr, family, {}, nullptr);
    m->open_modeless_wait();
    return m;
}

}  // namespace samples

namespace samples {

void install_frame_openers(FrameHost& frame) {
    // The frame is captured by pointer, so each time the opener runs it reads the frame's current
    // window and font family.
    FrameHost* f = &frame;
    frame.openers().preset_manager = [f] { open_preset_manager(f->window(), f->font_family()); };
}

}  // namespace samples
