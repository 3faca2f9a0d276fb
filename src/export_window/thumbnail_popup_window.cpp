/*
 * Drives a modal, self-deleting window for choosing a book cover and the layout options of an
 * export: the constructor builds the widgets, fills them with defaults, and then lays the last
 * saved state and cover over them. entries() and show_entries() carry values between the widgets
 * and a LayoutEntries record, and make_record_or_tell() turns that record into JSON that is
 * checked before it is submitted, saved as a named preset or saved as the last state. Cover
 * operations (import, delete, reset) change files on disk and then call refresh_book_covers(),
 * which rebuilds the gallery and restores the highlight. last_clicked_button_ is the state they
 * all share: the path of the chosen cover's document, or empty or the "no button" marker.
 */
#include "export_window/thumbnail_popup_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "core/font_handler.h"
#include "core/support_links.h"
#include "export_window/book_cover_folder.h"
#include "export_window/cover_files.h"
#include "export_window/export_layout_state.h"
#include "core/prompts_dialog.h"
#include "export_window/scrollable_image_frame.h"
#include "export_window/searchable_font_combo_box_widget.h"
#include "platform/log.h"
#include "platform/pdf_pages.h"
#include "widgets/window_placement_widget.h"

namespace {


// Placeholder texts for the preset combo box; kNoPresets is also compared against in
// delete_current_edit_preset(), since an unselected box reports its placeholder as its text.
const char* const kNoPresets = "저장된 서식 없음";
const char* const kChoosePreset = "불러올 설정 선택";
const char* const kDecodeError = "Failed to decode presets file. Please check the file format.";

// canonicalFilePath() is empty for a path that does not exist, so such a path falls back to the
// plain absolute form. Comparisons therefore work for both existing and vanished files.
QString absolute(const QString& p) {
    const QFileInfo fi(p);
    const QString canon = fi.canonicalFilePath();
    return canon.isEmpty() ? fi.absoluteFilePath() : canon;
}

// Sets the size in pixels rather than points, so the labels keep the same pixel height whatever
// the screen's DPI.
QLabel* label(const QString& text, QWidget* parent, int px, bool bold = false) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// The object name picks up the window's "layout_button" stylesheet rule. autoDefault is off so
// Return in a field never presses the button; a width of 0 leaves the width free.
QPushButton* green_button(const QString& text, QWidget* parent, int width = 0) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("layout_button"));
    b->setAutoDefault(false);
    if (width) b->setFixedWidth(width);
    return b;
}

}  // namespace

// Takes every family from the font database and runs it through layout_owner::fonts_from_families;
// build_font_blocks() hands the result to each font picker.
QStringList ThumbnailPopupWindow::list_system_fonts() {
    return layout_owner::fonts_from_families(QFontDatabase::families());
}

// Qt::Window makes this a separate top-level window owned by master. The vars_ and font_vars_
// defaults are set before build(), because the pickers bind to font_vars_ as they are built.
ThumbnailPopupWindow::ThumbnailPopupWindow(Args args) : QWidget(args.master, Qt::Window), args_(std::move(args)) {
    setWindowTitle(QStringLiteral("편집 옵션"));
    setObjectName(QStringLiteral("layout_window"));
    // With WA_DeleteOnClose, every close() path (Cancel, Escape, submit) destroys the window, so
    // any pointer held by the opener goes stale after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setWindowModality(Qt::ApplicationModal);
    resize(1000, 680);

    // docx_folder only feeds the first gallery and cover lookups; covers_dir() under
    // resource_root_ is used for import, refresh and reset.
    covers_folder_ = absolute(args_.docx_folder);
    resource_root_ = args_.resource_root.isEmpty() ? state::base_path() : args_.resource_root;
    const QString data = args_.data_dir.isEmpty() ? QDir::home().filePath(QStringLiteral(".my_application_data"))
                                                   : args_.data_dir;
    presets_file_ = QDir(data).filePath(QStringLiteral("edit_presets.json"));
    last_state_file_ = QDir(data).filePath(QStringLiteral("export_options_presets_last_state.json"));

    // default_font() is read only after set_default_font(), so an empty default is possible only
    // if the handler finds none; the code below then keeps Qt's font.
    font_handler().set_default_font();
    default_font_ = font_handler().default_font();
    vars_ = LayoutOptionVars(default_font_);
    for (auto& v : font_vars_) v = default_font_;
    // One colour per font block, in order: heading, number, text, explanation (see entries()).
    colors_ = {QStringLiteral("#335581"), QStringLiteral("#4B76B0"), QStringLiteral("#000000"),
               QStringLiteral("#000000")};
    if (!default_font_.isEmpty()) {
        QFont f = font();
        f.setFamily(default_font_);
        setFont(f);
    }
    setStyleSheet(QStringLiteral(
        "QWidget#layout_window { background: #EFF3F0; }"
        "QFrame#layout_box { background: #B6C2B7; border-radius: 8px; }"
        "QFrame#layout_box QLabel { background: transparent; }"
        "QPushButton#layout_button { background: #5F6C37; color: white; border-radius: 6px; padding: 5px 8px; }"
        "QPushButton#layout_button:hover { background: #2B3D2D; }"
        "QPushButton#delete_x { background: #8D9397; color: white; border-radius: 4px; font-weight: bold; padding: 0; }"
        "QPushButton#delete_x:hover { background: #BB6C25; }"
        "QPushButton#color_button { background: white; border: 1px solid #888888; border-radius: 4px; padding: 3px 6px; }"
        "QLineEdit { background: white; border: 1px solid #AAAAAA; border-radius: 4px; padding: 2px 4px; }"
        "QCheckBox { background: transparent; }"
        "QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid grey; border-radius: 3px; background: white; }"
        "QCheckBox::indicator:checked { background: #DDA15C; border-color: #DDA15C; }"));

    // Order matters: widgets first, then defaults for a new window, then the preset list, and last
    // the saved state. Saved values then override the defaults, and the cover saved last overrides
    // the first-cover choice.
    build();
    window_placement::fit_to_screen(this);
    show_entries(layout_record::LayoutEntries::new_window(default_font_));
    update_presets_combobox();
    apply_last_state_to_ui();

    // Ctrl+Return and Ctrl+Enter (keypad) both submit; a plain Return is left to whichever field
    // has focus.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* sc = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, &ThumbnailPopupWindow::submit_edit);
    }
    // Escape closes without saving. Like Cancel, it skips on_window_close(), so the last state is
    // not written.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &ThumbnailPopupWindow::on_popup_close_edit);
}

ThumbnailPopupWindow::~ThumbnailPopupWindow() {
    // the pickers and dialogs watch this window's variables: they go first
    std::vector<QPointer<QObject>> children;
    // Children are gathered as QPointers first. If deleting one child also deletes another, that
    // pointer turns null and delete on null does nothing, so nothing is freed twice.
    for (QObject* c : findChildren<QObject*>(Qt::FindDirectChildrenOnly)) children.emplace_back(c);
    for (auto& c : children) delete c.data();  // one child may take another with it
}

void ThumbnailPopupWindow::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 8, 0, 10);
    root->setSpacing(6);
    // everything above the action bar scrolls in a window shorter or narrower than it (a small or
    // scaled screen); the action bar stays in sight under it
    auto* body = new QWidget(this);
    auto* lay = new QVBoxLayout(body);
    lay->setContentsMargins(20, 0, 20, 0);
    lay->setSpacing(6);
    // The layout order from top to bottom is: cover buttons, gallery, cover texts, format buttons,
    // font blocks, then a stretch that keeps them all at the top.
    lay->addWidget(build_cover_bar());

    // the gallery, after the missing thumbnails are made (the opener checked the folder)
    gallery_holder_ = new QWidget(this);
    gallery_holder_->setFixedSize(880, 210);
    auto* holder_layout = new QVBoxLayout(gallery_holder_);
    holder_layout->setContentsMargins(0, 0, 0, 0);
    QStringList thumbs;
    try {
        // If thumbnail generation throws, the error is only logged and the gallery is built from
        // an empty list, so the window still opens.
        thumbs = generate_thumbnails_for_docx(covers_folder_, placeholder_font_path());
    } catch (const std::exception& e) {
        logging::get("app").error(QString::fromUtf8(e.what()));
    }
    build_gallery(thumbs, covers_folder_);
    lay->addWidget(gallery_holder_, 0, Qt::AlignHCenter);
    lay->addWidget(build_cover_texts());
    lay->addWidget(build_format_row(), 0, Qt::AlignHCenter);
    lay->addWidget(build_font_blocks());
    lay->addStretch();
    // as wide as the body needs where the screen has the room (the area asks it)
    root->addWidget(window_placement::scroll_when_short(body, this, window_placement::Sideways::WhenNarrow), 1);
    QWidget* actions = build_action_bar();
    actions->setContentsMargins(20, 0, 20, 0);
    root->addWidget(actions);
}

QWidget* ThumbnailPopupWindow::build_cover_bar() {
    auto* bar = new QWidget(this);
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(40, 0, 40, 0);
    const QString texts[] = {QStringLiteral("표지 추가"), QStringLiteral("폴더 열기"), QStringLiteral("초기값"),
                             QStringLiteral("관리 모드")};
    // Member-function pointers in the same order as texts: index i's text goes with action i.
    // Index 3 is the manage toggle that toggle_manage_mode() relabels.
    void (ThumbnailPopupWindow::*actions[])() = {
        &ThumbnailPopupWindow::import_book_cover, &ThumbnailPopupWindow::open_covers_folder,
        &ThumbnailPopupWindow::reset_covers, &ThumbnailPopupWindow::toggle_manage_mode};
    for (int i = 0; i < 4; ++i) {
        cover_bar_buttons[i] = green_button(texts[i], bar, 80);
        connect(cover_bar_buttons[i], &QPushButton::clicked, this, actions[i]);
    }
    // Buttons 0 and 1 sit left of the title, which takes all spare width through stretch 1;
    // buttons 2 and 3 sit to its right.
    lay->addWidget(cover_bar_buttons[0]);
    lay->addWidget(cover_bar_buttons[1]);
    auto* title = label(QStringLiteral("표지 선택"), bar, 18, true);
    title->setAlignment(Qt::AlignCenter);
    lay->addWidget(title, 1);
    lay->addWidget(cover_bar_buttons[2]);
    lay->addWidget(cover_bar_buttons[3]);
    return bar;
}

QWidget* ThumbnailPopupWindow::build_cover_texts() {
    auto* w = new QWidget(this);
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    lay->addWidget(label(QStringLiteral("표지 문구"), w, 18, true));
    auto* box = new QFrame(w);
    box->setObjectName(QStringLiteral("layout_box"));
    auto* bl = new QHBoxLayout(box);
    bl->setContentsMargins(12, 8, 12, 8);
    const QString names[] = {QStringLiteral("학교학년:"), QStringLiteral("시험종류:"), QStringLiteral("주차:")};
    // Pointers to the member pointers, so one loop can create all three fields and store each in
    // its own member.
    QLineEdit** edits[] = {&school_grade_entry, &exam_type_entry, &week_entry};
    for (int i = 0; i < 3; ++i) {
        bl->addWidget(label(names[i], box, 13));
        *edits[i] = new QLineEdit(box);
        (*edits[i])->setMinimumWidth(200);
        bl->addWidget(*edits[i], 1);
        // Spacing only between pairs: after the first two fields, not after the last.
        if (i < 2) bl->addSpacing(10);
    }
    lay->addWidget(box);
    return w;
}

QWidget* ThumbnailPopupWindow::build_format_row() {
    auto* w = new QWidget(this);
    auto* lay = new QHBoxLayout(w);
    lay->setContentsMargins(0, 4, 0, 0);
    lay->addWidget(label(QStringLiteral("내지 서식"), w, 18, true));
    lay->addSpacing(10);
    const QString texts[] = {QStringLiteral("내지 서식 옵션"), QStringLiteral("'교재' 옵션"),
                             QStringLiteral("'문제' 옵션"), QStringLiteral("여백설정")};
    // Each opener returns the dialog it made; the lambda drops that value, so the click only opens
    // it.
    QDialog* (ThumbnailPopupWindow::*fns[])() = {
        &ThumbnailPopupWindow::open_naeji_seosik_options_dialog, &ThumbnailPopupWindow::open_gyojae_options_dialog,
        &ThumbnailPopupWindow::open_munje_options_dialog, &ThumbnailPopupWindow::open_margin_options_dialog};
    for (int i = 0; i < 4; ++i) {
        dialog_buttons[i] = green_button(texts[i], w, i == 0 ? 110 : 90);
        auto fn = fns[i];
        // fn is copied into the lambda, because the array holding it ends with this function.
        connect(dialog_buttons[i], &QPushButton::clicked, this, [this, fn] { (this->*fn)(); });
        lay->addWidget(dialog_buttons[i]);
    }
    return w;
}

QWidget* ThumbnailPopupWindow::build_font_blocks() {
    // The list is read once here and shared by all four pickers; fonts installed later do not
    // appear until the window is rebuilt.
    fonts_ = list_system_fonts();
    auto* w = new QWidget(this);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    const QString heads[] = {QStringLiteral("유형 제목"), QStringLiteral("지문 번호"), QStringLiteral("지문"),
                             QStringLiteral("해설지")};
    for (int b = 0; b < 4; ++b) {
        grid->setColumnStretch(b, 1);
        auto* head = label(heads[b], w, 14, true);
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, b);
        auto* box = new QFrame(w);
        box->setObjectName(QStringLiteral("layout_box"));
        box->setFixedSize(230, 150);
        auto* g = new QGridLayout(box);
        g->setContentsMargins(8, 8, 8, 8);
        g->setVerticalSpacing(6);
        g->setColumnMinimumWidth(0, 70);
        g->setHorizontalSpacing(4);
        g->addWidget(label(QStringLiteral("폰트 선택:"), box, 12), 0, 0);
        SearchableFontComboBox::Options o;
        // Block b's picker writes straight into font_vars_[b], which entries() reads; block order
        // is title, number, text, explanation.
        o.variable = &font_vars_[b];
        o.values = fonts_;
        o.font_family = default_font_.isEmpty() ? QStringLiteral("Arial") : default_font_;
        o.font_size = 12;
        o.width = 136;  // what the 230-wide block leaves beside its label column
        font_pickers[b] = new SearchableFontComboBox(box, o);
        g->addWidget(font_pickers[b], 0, 1, Qt::AlignLeft);
        g->addWidget(label(QStringLiteral("폰트 크기:"), box, 12), 1, 0);
        size_entries[b] = new QLineEdit(box);
        // Only the first block's size field is narrower, at 40 px against 50.
        size_entries[b]->setFixedWidth(b == 0 ? 40 : 50);
        size_entries[b]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(size_entries[b], 1, 1, Qt::AlignLeft);
        g->addWidget(label(QStringLiteral("폰트 색상:"), box, 12), 2, 0);
        color_buttons[b] = new QPushButton(QStringLiteral("Select Color"), box);
        color_buttons[b]->setObjectName(QStringLiteral("color_button"));
        color_buttons[b]->setAutoDefault(false);
        connect(color_buttons[b], &QPushButton::clicked, this, [this, b] { open_color_dialog(b); });
        g->addWidget(color_buttons[b], 2, 1, Qt::AlignLeft);
        // Must come after color_buttons[b] exists, since paint_color() styles that button.
        paint_color(b, colors_[b]);
        // Only blocks 2 and 3 have line spacing, stored at line_entries[b - 2]. Block 0 gets the
        // tag-removal check instead, and block 1 has no fourth row.
        if (b >= 2) {
            g->addWidget(label(QStringLiteral("줄간격:"), box, 12), 3, 0);
            line_entries[b - 2] = new QLineEdit(box);
            line_entries[b - 2]->setFixedWidth(50);
            line_entries[b - 2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->addWidget(line_entries[b - 2], 3, 1, Qt::AlignLeft);
        } else if (b == 0) {
            // the longer label spans both columns, so the label column stays narrow
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(label(QStringLiteral("난이도 태그 제거:"), box, 12));
            tagremoval_check = new QCheckBox(box);
            row->addWidget(tagremoval_check);
            row->addStretch();
            g->addLayout(row, 3, 0, 1, 2);
        }
        // The empty row 4 takes the spare height of the fixed 150 px box, so the rows stay packed
        // at the top.
        g->setRowStretch(4, 1);
        grid->addWidget(box, 1, b, Qt::AlignHCenter);
    }
    return w;
}

// "취소" at the left edge and "선택" at the right one; the named formats and "서식 초기화" in the
// middle, which scrolls sideways in a window narrower than the bar (a 1024x768 screen at 150 %)
QWidget* ThumbnailPopupWindow::build_action_bar() {
    auto* bar = new QWidget(this);
    auto* outer = new QHBoxLayout(bar);
    // Cancel and Select sit outside the scrolling middle, so both stay visible however narrow the
    // window gets.
    outer->setContentsMargins(0, 0, 0, 0);
    cancel_button = green_button(QStringLiteral("취소"), bar, 80);
    connect(cancel_button, &QPushButton::clicked, this, &ThumbnailPopupWindow::on_popup_close_edit);
    outer->addWidget(cancel_button);
    auto* middle = new QWidget;
    auto* lay = new QHBoxLayout(middle);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addStretch(1);
    lay->addWidget(label(QStringLiteral("저장할 서식:"), middle, 13));
    preset_name_entry = new QLineEdit(middle);
    preset_name_entry->setPlaceholderText(QStringLiteral("저장할 서식 이름을 입력"));
    preset_name_entry->setFixedWidth(190);
    lay->addWidget(preset_name_entry);
    save_button = green_button(QStringLiteral("저장"), middle, 50);
    connect(save_button, &QPushButton::clicked, this, &ThumbnailPopupWindow::save_current_ui_as_preset);
    lay->addWidget(save_button);
    lay->addSpacing(12);
    lay->addWidget(label(QStringLiteral("불러올 서식:"), middle, 13));
    presets_combobox = new QComboBox(middle);
    presets_combobox->setFixedWidth(160);
    // activated fires only on a user choice, not on the setCurrentIndex() calls made by
    // update_presets_combobox(), so refilling the list never loads a preset.
    connect(presets_combobox, &QComboBox::activated, this, [this](int) { load_ui_from_preset(); });
    lay->addWidget(presets_combobox);
    delete_button = green_button(QStringLiteral("삭제"), middle, 50);
    connect(delete_button, &QPushButton::clicked, this, &ThumbnailPopupWindow::delete_current_edit_preset);
    lay->addWidget(delete_button);
    lay->addSpacing(12);
    reset_button = green_button(QStringLiteral("서식 초기화"), middle, 90);
    connect(reset_button, &QPushButton::clicked, this, &ThumbnailPopupWindow::default_edit);
    lay->addWidget(reset_button);
    lay->addStretch(1);
    outer->addWidget(window_placement::scroll_when_narrow(middle, bar), 1, Qt::AlignVCenter);
    select_button = green_button(QStringLiteral("선택"), bar, 80);
    connect(select_button, &QPushButton::clicked, this, &ThumbnailPopupWindow::submit_edit);
    outer->addWidget(select_button);
    return bar;
}

// Records the colour in colors_, which entries() reads, and shows it as the button's text colour.
// The whole button rule is restated because this per-button sheet replaces the window's rule for
// it.
void ThumbnailPopupWindow::paint_color(int block, const QString& color) {
    colors_[block] = color;
    color_buttons[block]->setStyleSheet(
        QStringLiteral("QPushButton#color_button { background: white; color: %1; border: 1px solid #888888; "
                       "border-radius: 4px; padding: 3px 6px; }")
            .arg(color));
}

// ---- values ------------------------------------------------------------------------------

layout_record::LayoutEntries ThumbnailPopupWindow::entries() const {
    // Takes each field as its raw text; numbers are checked later by layout_record::make_record,
    // not here.
    layout_record::LayoutEntries e;
    e.font_title = font_vars_[0].get();
    e.font_num = font_vars_[1].get();
    e.font_text = font_vars_[2].get();
    e.font_exp = font_vars_[3].get();
    e.color_heading = colors_[0];
    e.color_num = colors_[1];
    e.color_text = colors_[2];
    e.color_exp = colors_[3];
    e.size_heading = size_entries[0]->text();
    e.size_num = size_entries[1]->text();
    e.size_text = size_entries[2]->text();
    e.size_exp = size_entries[3]->text();
    e.line_text = line_entries[0]->text();
    e.line_exp = line_entries[1]->text();
    e.tagremoval_flag = tagremoval_check->isChecked() ? 1 : 0;
    e.school_grade = school_grade_entry->text();
    e.exam_type = exam_type_entry->text();
    e.week = week_entry->text();
    // The cover choice is part of the record, so presets and the last state also remember which
    // cover was chosen.
    e.last_clicked_button = last_clicked_button_;
    return e;
}

// The reverse of entries(), except that last_clicked_button is left alone; callers set and
// highlight the cover themselves.
void ThumbnailPopupWindow::show_entries(const layout_record::LayoutEntries& e) {
    font_pickers[0]->set(e.font_title);
    font_pickers[1]->set(e.font_num);
    font_pickers[2]->set(e.font_text);
    font_pickers[3]->set(e.font_exp);
    paint_color(0, e.color_heading);
    paint_color(1, e.color_num);
    paint_color(2, e.color_text);
    paint_color(3, e.color_exp);
    size_entries[0]->setText(e.size_heading);
    size_entries[1]->setText(e.size_num);
    size_entries[2]->setText(e.size_text);
    size_entries[3]->setText(e.size_exp);
    line_entries[0]->setText(e.line_text);
    line_entries[1]->setText(e.line_exp);
    tagremoval_check->setChecked(e.tagremoval_flag != 0);
    school_grade_entry->setText(e.school_grade);
    exam_type_entry->setText(e.exam_type);
    week_entry->setText(e.week);
}

layout_record::RecordResult ThumbnailPopupWindow::make_record_or_tell() {
    // vars_ and the margins shared through args_ go into the record together with the widget
    // values.
    auto r = layout_record::make_record(entries(), vars_, *args_.margins);
    if (r.ok()) return r;
    prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("입력 오류"),
                      QStringLiteral("폰트 크기와 줄간격에는 0보다 큰 숫자를 입력하세요."));
    // Maps the rejected key to its field: indexes 0–3 are size_entries, and 4 and 5 are
    // line_entries. For example, "line_exp" gives 5 and so line_entries[1], which gets focus with
    // its text selected.
    const QStringList order = {"size_heading", "size_num", "size_text", "size_exp", "line_text", "line_exp"};
    const int i = int(order.indexOf(r.bad_key));
    QLineEdit* e = i < 4 ? size_entries[i] : line_entries[i - 4];
    if (e) {
        e->setFocus();
        e->selectAll();
    }
    return r;
}

// ---- "선택", "취소", "서식 초기화" ------------------------------------------------------

void ThumbnailPopupWindow::submit_edit() {
    // An invalid record has already been reported by make_record_or_tell(), so the window stays
    // open for correction.
    const auto r = make_record_or_tell();
    if (!r.ok()) return;
    ojson handed = ojson::object();
    // A cover counts only when a real path is set; an empty value or the "no button" marker sends
    // null.
    const bool has_cover = !last_clicked_button_.isEmpty() &&
                           last_clicked_button_ != QLatin1String(book_covers::kNoButtonClicked);
    // The record is copied key by key. When the loop reaches "last_clicked_button",
    // "book_cover_path" is added beside it, so it appears only if the record carries that key.
    for (auto it = r.record.begin(); it != r.record.end(); ++it) {
        handed[it.key()] = it.value();
        if (it.key() == "last_clicked_button")
            handed["book_cover_path"] = has_cover ? ojson(last_clicked_button_.toStdString()) : ojson(nullptr);
    }
    if (args_.on_submit_callback) args_.on_submit_callback(handed);
    if (args_.set_applyoption) args_.set_applyoption(QStringLiteral("1"));
    // Closes by saving the last state, which builds and checks the record a second time.
    on_window_close();
}

void ThumbnailPopupWindow::on_window_close() {
    // A record that fails its checks is not saved; the warning is shown and the window closes all
    // the same.
    const auto r = make_record_or_tell();
    if (r.ok()) save_preset_last_state_to_file(r.record);
    close();
}

void ThumbnailPopupWindow::on_popup_close_edit() { close(); }

// Starts from the current entries so that reset_values sees them, then shows the defaults. The
// cover goes back to first_button_, and nothing is highlighted if that is empty.
void ThumbnailPopupWindow::default_edit() {
    auto e = entries();
    layout_record::reset_values(e, vars_, *args_.margins, default_font_);
    show_entries(e);
    last_clicked_button_ = first_button_;
    if (!first_button_.isEmpty()) highlight_last_clicked_button(first_button_);
}

void ThumbnailPopupWindow::open_color_dialog(int block) {
    // Focus moves to the owner before the dialog opens, then comes back here with activateWindow()
    // once a colour is picked.
    if (args_.master) args_.master->setFocus();
    const auto chosen = prompts::ask_color(this, QStringLiteral("Choose a color"), QString());
    // A cancelled dialog returns nothing, and the block keeps its colour.
    if (!chosen) return;
    paint_color(block, *chosen);
    activateWindow();
    setFocus();
}

// ---- covers --------------------------------------------------------------------------------

bool ThumbnailPopupWindow::_select_first_cover() {
    // Returns false when there is no gallery or no thumbnails, leaving last_clicked_button_ as it
    // was.
    if (!gallery_ || gallery_->thumbnails().empty()) return false;
    CoverThumbnail* first = gallery_->thumbnails().front();
    last_clicked_button_ = first->docx_path();
    // The first thumbnail goes through the gallery's own button_command, the same path a click
    // takes.
    gallery_->button_command(first->docx_path(), first);
    return true;
}

void ThumbnailPopupWindow::highlight_last_clicked_button(const QString& path) {
    // Paths are compared in absolute form, so a relative or symlinked stored path still matches
    // its thumbnail. Every other thumbnail is cleared to transparent.
    if (path.isEmpty() || path == QLatin1String(book_covers::kNoButtonClicked) || !gallery_) return;
    const QString want = absolute(path);
    for (CoverThumbnail* b : gallery_->thumbnails())
        b->set_fg_color(absolute(b->docx_path()) == want ? QStringLiteral("#BB6C25") : QStringLiteral("transparent"));
}

namespace {
std::function<bool(const QString&, const QString&, QString*)>& reset_copy_seam() {
    // The heap object is never destroyed, so the seam stays valid until the program ends; it
    // starts empty, and reset_covers() then uses the normal copy.
    static auto& fn = *new std::function<bool(const QString&, const QString&, QString*)>;
    return fn;
}
}  // namespace

void ThumbnailPopupWindow::set_reset_copy_for_tests(std::function<bool(const QString&, const QString&, QString*)> fn) {
    reset_copy_seam() = std::move(fn);
}

QString ThumbnailPopupWindow::covers_dir() const {
    return QDir(resource_root_).filePath(QStringLiteral("assets/bookcovers"));
}
QString ThumbnailPopupWindow::factory_covers_dir() const {
    return QDir(resource_root_).filePath(QStringLiteral("assets/bookcovers_default"));
}
QString ThumbnailPopupWindow::placeholder_font_path() const {
    return QDir(resource_root_).filePath(QStringLiteral("assets/fonts/NanumGothic.ttf"));
}

QStringList ThumbnailPopupWindow::generate_thumbnails_for_docx(const QString& folder, const QString& font_path) {
    // The callback runs only for the documents that book_covers hands back, rendering each at 200
    // dpi.
    return book_covers::generate_thumbnails_for_docx(folder, [&](const QString& docx, const QString& png) {
        docx_first_page_to_image(docx, png, 200, font_path);
    });
}

void ThumbnailPopupWindow::docx_first_page_to_image(const QString& docx_path, const QString& png_path, int dpi,
                                                    const QString& font_path) {
    // A document that cannot be converted, or whose page cannot be rendered, still gets a
    // placeholder PNG, so only a failed write leaves no thumbnail.
    if (book_covers::convert_to_pdf(docx_path) != book_covers::ConvertOutcome::Converted) {
        create_placeholder_image(docx_path, png_path, book_covers::kPlaceholderSize, font_path);
        return;
    }
    QString why;
    if (!pdf_pages::first_page_to_png(book_covers::pdf_for_docx(docx_path), png_path, dpi, &why)) {
        // Only a rendering failure is logged with its reason; a failed conversion falls back
        // quietly.
        logging::get(QString()).warning(QStringLiteral("cover thumbnail of %1: %2").arg(docx_path, why));
        create_placeholder_image(docx_path, png_path, book_covers::kPlaceholderSize, font_path);
    }
}

void ThumbnailPopupWindow::create_placeholder_image(const QString& docx_path, const QString& png_path, QSize size,
                                                    const QString& font_path) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font;
    // Caches font file to family across calls, so each file is registered only once. A file that
    // failed to load is stored as an empty family and is not tried again; Qt's default font is
    // used for it.
    static auto& loaded = *new QHash<QString, QString>;  // font file -> family
    if (!font_path.isEmpty() && QFileInfo::exists(font_path)) {
        auto it = loaded.find(font_path);
        if (it == loaded.end()) {
            const int id = QFontDatabase::addApplicationFont(font_path);
            const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            it = loaded.insert(font_path, families.isEmpty() ? QString() : families.first());
        }
        if (!it->isEmpty()) font = QFont(*it);
    }
    font.setPixelSize(book_covers::kPlaceholderFontSize);
    const QString text = book_covers::placeholder_text(docx_path);
    const QFontMetrics fm(font);
    const QSize text_size(fm.horizontalAdvance(text), fm.height());
    // The origin is the top-left of the text box; drawText takes a baseline point, so the ascent
    // is added to y.
    const QPoint origin = book_covers::placeholder_origin(size, text_size);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(origin.x(), origin.y() + fm.ascent()), text);
    }
    image.save(png_path, "PNG");
}

void ThumbnailPopupWindow::build_gallery(const QStringList& thumbs, const QString& folder) {
    // The first callback does nothing. Clicks set the chosen cover, the gallery's first-button
    // report fills first_button_, and delete requests go to delete_book_cover().
    gallery_ = new ScrollableImageFrame(
        this, thumbs, folder, [](const QString&) {},
        [this](const QString& path, CoverThumbnail*) { button_clicked_callback(path); },
        [this](const QString& path, CoverThumbnail*) { first_button_callbacked(path); },
        [this](const QString& docx, const QString& png) { delete_book_cover(docx, png); }, gallery_holder_);
    gallery_->setFixedSize(880, 210);
    gallery_holder_->layout()->addWidget(gallery_);
    gallery_->show();
    // a reorder moves the thumbnails: their "X" buttons follow
    connect(gallery_, &ScrollableImageFrame::order_changed, this, [this] {
        // The X buttons are placed by thumbnail position, so after a reorder they are rebuilt, but
        // only while manage mode shows them.
        if (manage_mode_) place_delete_buttons();
    });
}

void ThumbnailPopupWindow::clear_delete_buttons() {
    // a button may be the one whose press is being handled: it goes once that is over
    for (QPushButton* b : delete_buttons_) {
        // Hidden at once, so a stale X cannot be clicked again before deleteLater removes it.
        b->hide();
        b->deleteLater();
    }
    delete_buttons_.clear();
}

void ThumbnailPopupWindow::place_delete_buttons() {
    clear_delete_buttons();
    if (!gallery_) return;
    for (CoverThumbnail* t : gallery_->thumbnails()) {
        // Parented to the thumbnail's parent, not the thumbnail, so the coordinates below are in
        // the same space as t->x() and t->y().
        auto* x = new QPushButton(QStringLiteral("X"), t->parentWidget());
        x->setObjectName(QStringLiteral("delete_x"));
        x->setFixedSize(25, 25);
        x->setAutoDefault(false);
        x->setFocusPolicy(Qt::NoFocus);
        // its top-right corner at 90 % of the thumbnail's width and 10 % of its height
        x->move(t->x() + int(t->width() * 0.9) - 25, t->y() + int(t->height() * 0.1));
        // The guard is checked on click, because the thumbnail can be deleted by a refresh while
        // its X button is still waiting to be destroyed.
        QPointer<CoverThumbnail> guard(t);
        connect(x, &QPushButton::clicked, this, [this, guard] {
            if (guard) delete_book_cover(guard->docx_path(), guard->thumbnail_path());
        });
        x->show();
        x->raise();
        delete_buttons_.push_back(x);
    }
}

void ThumbnailPopupWindow::toggle_manage_mode() {
    manage_mode_ = !manage_mode_;
    // Button 3 of the cover bar is the manage toggle; its label and colour show the current mode.
    QPushButton* button = cover_bar_buttons[3];
    if (manage_mode_) {
        button->setText(QStringLiteral("관리 완료"));
        button->setStyleSheet(QStringLiteral("QPushButton { background: #BB6C25; }"));
        if (gallery_) gallery_->enable_drag_mode();
        place_delete_buttons();
        return;
    }
    button->setText(QStringLiteral("관리 모드"));
    button->setStyleSheet(QStringLiteral("QPushButton { background: #8D9397; }"));
    if (gallery_) gallery_->disable_drag_mode();
    clear_delete_buttons();
}

void ThumbnailPopupWindow::refresh_book_covers() {
    QStringList thumbs;
    try {
        // Uses covers_dir() under the resource root, which may not be the folder the first gallery
        // showed.
        thumbs = generate_thumbnails_for_docx(covers_dir(), placeholder_font_path());
    } catch (const std::exception& e) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("오류"), QString::fromUtf8(e.what()));
        // On failure the old gallery and its X buttons stay untouched.
        return;
    }
    clear_delete_buttons();
    if (gallery_) {
        // the old gallery may be handling the press that led here: it goes afterwards
        gallery_->hide();
        gallery_holder_->layout()->removeWidget(gallery_);
        gallery_->deleteLater();
        gallery_ = nullptr;
    }
    build_gallery(thumbs, covers_dir());
    const QString sel = last_clicked_button_;
    // A choice that is unset, is the marker, or points to a file deleted since then falls back to
    // the first cover.
    if (sel.isEmpty() || sel == QLatin1String(book_covers::kNoButtonClicked) || !QFileInfo::exists(sel))
        _select_first_cover();
    else
        highlight_last_clicked_button(sel);
    // A new gallery starts out of drag mode, so manage mode is applied to it again.
    if (manage_mode_) {
        gallery_->enable_drag_mode();
        place_delete_buttons();
    }
}

void ThumbnailPopupWindow::import_book_cover() {
    const QString chosen = prompts::ask_open_path(this, QStringLiteral("Select Book Cover Document (.docx only)"), QString(),
                                                   QStringLiteral("Word Documents (*.docx)"));
    if (chosen.isEmpty()) return;
    // The name is checked before any file is touched; only Ok goes on to the copy.
    switch (book_covers::check_import_name(chosen)) {
    case book_covers::ImportNameCheck::NotDocx:
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Invalid File Type"),
                          QStringLiteral("Only .docx files are allowed. Please select a Word document."));
        return;
    case book_covers::ImportNameCheck::InvalidCharacters:
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Invalid Filename"),
                          QStringLiteral("Filename contains invalid characters: %1")
                                   .arg(QString::fromLatin1(book_covers::kInvalidFilenameChars)));
        return;
    case book_covers::ImportNameCheck::Ok: break;
    }
    const QString filename = QFileInfo(chosen).fileName();
    const QString target = QDir(covers_dir()).filePath(filename);
    // Cancelling the replace prompt stops here, before any file is touched.
    if (QFileInfo::exists(target) &&
        !prompts::show_box(this, QStringLiteral("question"), QStringLiteral("File Exists"),
                           QStringLiteral("'%1' already exists. Do you want to replace it?").arg(filename)))
        return;
    QString error;
    // The folder is created if missing; an error from mkpath is reported with an empty reason.
    if (!QDir().mkpath(covers_dir()) || !book_covers::copy_file_with_times(chosen, target, &error)) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("Failed to import book cover: ") + error);
        return;
    }
    // the thumbnail is always made anew, so a replaced document never keeps an old picture
    const QString png = book_covers::thumbnail_for_docx(target);
    // Removed first, so the isFile() check below proves the new render produced it and not an
    // older file.
    QFile::remove(png);
    docx_first_page_to_image(target, png, 200, placeholder_font_path());
    if (!QFileInfo(png).isFile()) {
        // Without a thumbnail the copied document is removed, so the gallery never lists a cover
        // it cannot show.
        QFile::remove(target);
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("Failed to generate thumbnail. The file may be corrupted or incompatible."));
        return;
    }
    refresh_book_covers();
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Success"),
                      QStringLiteral("Book cover '%1' has been added.").arg(filename));
}

void ThumbnailPopupWindow::delete_book_cover(const QString& docx_path, const QString& png_path) {
    const QString filename = QFileInfo(docx_path).fileName();
    if (!prompts::show_box(this, QStringLiteral("question"), QStringLiteral("Confirm Delete"),
                           QStringLiteral("Are you sure you want to delete '%1'?").arg(filename)))
        return;
    QString error;
    // book_covers deletes both the document and its thumbnail; on failure the gallery is not
    // refreshed.
    if (!book_covers::delete_cover_files(docx_path, png_path, &error)) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("Failed to delete book cover: ") + error);
        return;
    }
    refresh_book_covers();
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Success"),
                      QStringLiteral("Book cover '%1' has been deleted.").arg(filename));
}

void ThumbnailPopupWindow::reset_covers() {
    if (!prompts::show_box(this, QStringLiteral("question"), QStringLiteral("초기화 확인"),
                           QStringLiteral("모든 표지를 초기값으로 되돌립니다 (사용자가 추가하거나 수정한 모든 표지가 "
                                               "삭제됩니다.)\n실행하시겠습니까?")))
        return;
    // A copy function set through set_reset_copy_for_tests() replaces the default file copy.
    const auto result = reset_copy_seam()
                            ? book_covers::reset_covers_folder(covers_dir(), factory_covers_dir(), reset_copy_seam())
                            : book_covers::reset_covers_folder(covers_dir(), factory_covers_dir());
    if (!result.ok) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("오류"), result.error);
        return;
    }
    refresh_book_covers();
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("완료"), QStringLiteral("표지가 초기값으로 복원되었습니다."));
}

void ThumbnailPopupWindow::open_covers_folder() {
    QString error;
    if (!support_links::open_directory(covers_dir(), &error))
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("폴더를 열 수 없습니다:\n") + error);
}

// ---- files ---------------------------------------------------------------------------------

namespace {
ojson read_object(const QString& path, QWidget* parent) {
    // Status starts as Ok, so a store that leaves it unchanged counts as a success.
    JsonStore::ReadStatus status = JsonStore::ReadStatus::Ok;
    const ojson v = JsonStore(path).read(ojson(), &status);
    // A missing file gives an empty object with no message. A file that is unreadable or not a
    // JSON object shows kDecodeError and also gives an empty object, so callers never get a
    // non-object.
    if (status == JsonStore::ReadStatus::Missing) return ojson::object();
    if (status == JsonStore::ReadStatus::Unreadable || !v.is_object()) {
        prompts::show_box(parent, QStringLiteral("error"), QStringLiteral("Error"), QString::fromUtf8(kDecodeError));
        return ojson::object();
    }
    return v;
}
}  // namespace

ojson ThumbnailPopupWindow::load_presets_from_file() { return read_object(presets_file_, this); }
ojson ThumbnailPopupWindow::load_preset_last_state_from_file() { return read_object(last_state_file_, this); }

bool ThumbnailPopupWindow::save_presets_to_file(const ojson& presets) {
    QString error;
    // Written with an indent of 4; on failure the reason is shown and false is returned.
    if (JsonStore(presets_file_).write(presets, JsonWriteOptions{4, false}, &error)) return true;
    prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("Failed to save presets: ") + error);
    return false;
}

bool ThumbnailPopupWindow::save_preset_last_state_to_file(const ojson& state) {
    QString error;
    // Unlike presets, the last state is written through layout_owner::write_last_state; a failure
    // shows the same "save presets" message.
    if (layout_owner::write_last_state(last_state_file_, state, &error)) return true;
    prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("Failed to save presets: ") + error);
    return false;
}

// With nothing selected the box reports its placeholder, so callers see kNoPresets or
// kChoosePreset, never an empty name.
QString ThumbnailPopupWindow::presets_combobox_text() const {
    return presets_combobox->currentIndex() >= 0 ? presets_combobox->currentText()
                                                 : presets_combobox->placeholderText();
}

void ThumbnailPopupWindow::update_presets_combobox() {
    const ojson presets = load_presets_from_file();
    presets_combobox->clear();
    // One item per top-level key, in the order the file's object yields them.
    for (auto it = presets.begin(); it != presets.end(); ++it)
        presets_combobox->addItem(QString::fromStdString(it.key()));
    presets_combobox->setPlaceholderText(QString::fromUtf8(presets.empty() ? kNoPresets : kChoosePreset));
    // Index −1 leaves the box unselected, so the placeholder shows until the user picks a name.
    presets_combobox->setCurrentIndex(-1);
}

void ThumbnailPopupWindow::save_current_ui_as_preset() {
    const QString name = preset_name_entry->text().trimmed();
    // A name of only spaces is empty after trimming and is refused.
    if (name.isEmpty()) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("Please enter a name for the preset."));
        return;
    }
    ojson presets = load_presets_from_file();
    // The file is read before the record is checked, so a bad record returns without writing
    // anything.
    const auto r = make_record_or_tell();
    if (!r.ok()) return;
    // Saving under an existing name replaces that preset's contents.
    presets[name.toStdString()] = r.record;  // an existing name keeps its place
    if (save_presets_to_file(presets))
        prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Success"),
                          QStringLiteral("Preset '%1' has been saved.").arg(name));
    // The combo box is refilled and set to the saved name whether or not the write succeeded. If
    // it failed, findText gives −1 and the box stays unselected.
    preset_name_entry->clear();
    select_button->setFocus();
    update_presets_combobox();
    presets_combobox->setCurrentIndex(presets_combobox->findText(name));
}

void ThumbnailPopupWindow::load_ui_from_preset() {
    const QString name = presets_combobox_text();
    // In practice the name is never empty here: with nothing chosen it is a placeholder text that
    // is not a key, so the find below fails and nothing loads.
    if (name.isEmpty()) return;
    const ojson presets = load_presets_from_file();
    auto it = presets.find(name.toStdString());
    if (it == presets.end() || !it->is_object()) return;
    auto e = entries();
    // apply_record lays the preset over the current entries, so the fields a preset does not carry
    // keep their values.
    layout_record::apply_record(*it, e, vars_, *args_.margins, default_font_);
    show_entries(e);
    auto c = it->find("last_clicked_button");
    QString sel = c != it->end() ? layout_record::value_to_entry(*c) : QString();
    // A stored path that no longer exists is looked up in covers_folder_; if it is not found, the
    // stale path is kept as the choice.
    if (!sel.isEmpty() && sel != QLatin1String(book_covers::kNoButtonClicked) && !QFileInfo::exists(sel))
        if (auto found = layout_record::resolve_cover(sel, covers_folder_)) sel = *found;
    last_clicked_button_ = sel;
    // An empty or marker choice stops here, and the highlight from before the load stays.
    if (sel.isEmpty() || sel == QLatin1String(book_covers::kNoButtonClicked)) return;
    if (gallery_) {
        const QString want = absolute(sel);
        for (CoverThumbnail* b : gallery_->thumbnails())
            b->set_fg_color(absolute(b->docx_path()) == want ? QStringLiteral("#BB6C25") : QStringLiteral("transparent"));
    }
}

void ThumbnailPopupWindow::delete_current_edit_preset() {
    const QString name = presets_combobox_text();
    // kNoPresets is caught by name. The kChoosePreset placeholder is not, so deleting with an
    // unselected box reports "Preset not found."
    if (name.isEmpty() || name == QString::fromUtf8(kNoPresets)) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("No preset selected to delete."));
        return;
    }
    ojson presets = load_presets_from_file();
    if (presets.contains(name.toStdString())) {
        presets.erase(name.toStdString());
        if (save_presets_to_file(presets))
            prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Success"),
                              QStringLiteral("Preset '%1' has been deleted.").arg(name));
    } else {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("Preset not found."));
    }
    // Refilled in every case, which also clears the selection.
    update_presets_combobox();
}

void ThumbnailPopupWindow::apply_last_state_to_ui() {
    last_state_ = load_preset_last_state_from_file();
    // No saved state, or one that could not be read, leaves the defaults from the constructor in
    // place and picks the first cover.
    if (last_state_.empty()) {
        _select_first_cover();
        return;
    }
    auto e = entries();
    layout_record::apply_record(last_state_, e, vars_, *args_.margins, default_font_);
    show_entries(e);
    auto c = last_state_.find("last_clicked_button");
    const QString stored = c != last_state_.end() ? layout_record::value_to_entry(*c) : QString();
    if (stored.isEmpty() || stored == QLatin1String(book_covers::kNoButtonClicked)) {
        _select_first_cover();
        return;
    }
    // A stored path is used as is only if it still names a file.
    if (QFileInfo(stored).isFile()) {
        last_clicked_button_ = stored;
        highlight_last_clicked_button(stored);
        return;
    }
    // A stored path that moved is resolved against covers_folder_, and the found path is written
    // back to the last-state file, so the next open finds it directly.
    if (auto found = layout_record::resolve_cover(stored, covers_folder_)) {
        last_clicked_button_ = *found;
        highlight_last_clicked_button(*found);
        last_state_["last_clicked_button"] = found->toStdString();
        save_preset_last_state_to_file(last_state_);
        return;
    }
    // No usable stored cover, so the first thumbnail is chosen, as with no saved state.
    _select_first_cover();
}

// ---- the opener ----------------------------------------------------------------------------

namespace layout_window {

ThumbnailPopupWindow* open_layout_window(ThumbnailPopupWindow::Args args) {
    // The folder is checked before the window is built; a missing one gives an error box and
    // nullptr, and no window is created.
    const QString folder = absolute(args.docx_folder);
    if (!QFileInfo(folder).isDir()) {
        prompts::show_box(args.master, QStringLiteral("error"), QStringLiteral("오류"),
                          QStringLiteral("Bookcovers folder not found: %1").arg(folder));
        return nullptr;
    }
    auto* w = new ThumbnailPopupWindow(std::move(args));
    // Positioned over the owner before it is shown; the window deletes itself when closed.
    window_placement::show_over_owner(w);
    return w;
}

}  // namespace layout_window
