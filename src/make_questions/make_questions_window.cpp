/*
 * The make-questions window: a fixed-width, application-modal top-level widget with four tabs,
 * built over a MakeQuestionsSelection that outlives it. The constructor resets the selection and
 * restores the remembered tab, type boxes and mock plan through the store. It then builds each tab
 * and pushes the selection into the widgets with the refresh_* methods. Widget signals write back
 * into the selection, and the updating_ flag mutes those handlers while refresh_* sets the
 * widgets. Cancel saves everything, and close_window then detaches the lists and clears
 * sel_.popup; submit and the manual mock-exam button hand control to the host.
 */
#include "make_questions/make_questions_window.h"

#include <algorithm>

#include "widgets/appearance_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "generation/option_payload.h"
#include "make_questions/option_button_colors.h"
#include "make_questions/passage_checkbox_list_widget.h"
#include "make_questions/selection_presets.h"
#include "core/type_tables.h"
#include "widgets/window_placement_widget.h"
#include "core/prompts_dialog.h"

namespace make_questions {

namespace {

const QString kAccent = QStringLiteral("#CA7900");
const QString kHover = QStringLiteral("#DDA15C");
const QString kBar = QStringLiteral("#2B3D2D");
const QString kCream = QStringLiteral("#FEF9E0");
const QString kArea = QStringLiteral("#eff3f0");
// Short names of the "함께 출제" boxes in bottom-bar order; category_tab maps each to its tab, and any
// other text to 문제출제.
const QStringList kCategories = {QStringLiteral("문제"), QStringLiteral("자료"), QStringLiteral("교재"),
                                 QStringLiteral("실모")};

QString category_tab(const QString& category) {
    if (category == QStringLiteral("자료")) return kTab자료제작;
    if (category == QStringLiteral("교재")) return kTab교재제작;
    if (category == QStringLiteral("실모")) return kTab실전모의;
    return kTab문제출제;
}

struct TextColors {
    QString fg_color;
    QString text_color;
};
// Text boxes: dark grey with white text in a dark appearance, else white with black.
TextColors text_widget_colors() {
    // The palette is read at call time; a window colour with lightness under 128 of 255 counts as
    // dark.
    const bool dark = qApp->palette().color(QPalette::Window).lightness() < 128;
    return dark ? TextColors{QStringLiteral("#2b2b2b"), QStringLiteral("white")}
                : TextColors{QStringLiteral("white"), QStringLiteral("black")};
}

QString button_style(const QString& bg, const QString& hover, const QString& fg) {
    // The placeholders fill in order from arg(bg, hover, fg): %1 is the fill, %2 the hover fill
    // and %3 the text colour.
    return QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 6px;"
                          " padding: 2px 6px; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:focus { border: 1px solid #2B3D2D; }")
        .arg(bg, hover, fg);
}

QString box_style(int box_w, int box_h, int border) {
    // Sizes in pixels: indicator width, height, then border thickness; the colours are fixed.
    return QStringLiteral("QCheckBox { spacing: 4px; background: transparent; }"
                          "QCheckBox::indicator { width: %1px; height: %2px; border: %3px solid #CA7900;"
                          " border-radius: 4px; background: white; }"
                          "QCheckBox::indicator:hover { border-color: #DDA15C; }"
                          "QCheckBox::indicator:checked { background: #CA7900; }"
                          "QCheckBox::indicator:disabled { border-color: #DDA15C; }")
        .arg(box_w)
        .arg(box_h)
        .arg(border);
}

}  // namespace

MakeQuestionsWindow::MakeQuestionsWindow(MakeQuestionsSelection& sel, MakeQuestionsHost& host, QWidget* parent,
                                         std::optional<WorkbookColumnA> column_a)
    : QWidget(parent, Qt::Window),
      sel_(sel),
      host_(host),
      store_(sel),
      font_family_(appearance::ui_font_family()) {
    // Deleted by Qt once closed. Application-modal, so the other windows take no input while it is
    // open.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("문제 유형 선택"));
    setWindowModality(Qt::ApplicationModal);
#ifdef Q_OS_MACOS
    const int w = 600;
#else
    const int w = 640;
#endif
    setFixedWidth(w);
    setMinimumHeight(600);
    resize(w, 600);
    window_placement::fit_to_screen(this);
    QFont base(font_family_, 10);
    setFont(base);
    setObjectName(QStringLiteral("makeQuestionsWindow"));
    setStyleSheet(QStringLiteral("#makeQuestionsWindow { background: white; }"));
    // Held in a member, so the random spread and the count check report through whatever is
    // installed here; by default it shows the error dialog over this window.
    show_error = [this](const QString& title, const QString& text) { prompts::error(this, title, text); };

    // Steps 3-4 of the opening: the remembered tab, flags, boxes and plan. A window still
    // open on this selection lets go of its lists first.
    if (auto* other = qobject_cast<MakeQuestionsWindow*>(sel_.popup.data()); other && other != this)
        other->close_window();
    // The reset comes after the other window detaches, because it replaces the list models that
    // window's lists still point to.
    sel_.reset_for_opening();
    // From here, open_question_checkbox raises this window instead of making another.
    sel_.popup = this;
    const QString last_tab = store_.load_last_tab();
    sel_.current_tab = sel_._previous_tab = last_tab;
    const ojson remembered = store_.load_last_state();
    // Only boolean values whose key is already in a map are applied; other keys and value types
    // are ignored.
    for (KeyFlags* flags : {&sel_.문제checkbox_vars, &sel_.자료checkbox_vars, &sel_.교재checkbox_vars})
        for (const QString& key : flags->keys()) {
            auto it = remembered.find(key.toStdString());
            if (it != remembered.end() && it->is_boolean()) flags->set(key, it->get<bool>());
        }
    {
        // Only the two sections are copied. apply_record recomputes the total, so a stored 총문항수 is
        // never used.
        const ojson m = store_.load_last_state실모();
        ojson rec = ojson::object();
        if (m.contains("checkbox_vars")) rec["checkbox_vars"] = m["checkbox_vars"];
        if (m.contains("entry_vars")) rec["entry_vars"] = m["entry_vars"];
        sel_.mocktest.apply_record(rec);
    }
    store_.load_checkbox_states();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    tabs_ = new QTabWidget(this);
    QFont tabfont(font_family_, 11);
    tabfont.setBold(true);
    tabs_->tabBar()->setFont(tabfont);
    tabs_->setStyleSheet(QStringLiteral(
        "QTabWidget::pane { border: none; background: #2B3D2D; border-radius: 10px; }"
        "QTabBar::tab { background: #B4B4B4; color: white; padding: 5px 14px; margin: 0 2px;"
        " border-top-left-radius: 6px; border-top-right-radius: 6px; }"
        "QTabBar::tab:hover { background: #E3E3E3; }"
        "QTabBar::tab:selected { background: #CA7900; }"
        "QTabBar::tab:selected:hover { background: #DDA15C; }"
        "QTabWidget::tab-bar { alignment: center; }"));
    outer->addWidget(tabs_);

    // Step 5: the tabs in order. Every part is made in its place (a page in its tab before
    // it is filled, a box in its grid): a styled widget put into a new parent is styled again
    // with everything under it, which made building the window cost several times its widgets.
    // The four passage lists are filled from one read of column A: the one handed over, else
    // the window's own; it goes with the building.
    {
        const WorkbookColumnReader opening_read = reading_once(host.column_reader(), std::move(column_a));
        for (const QString& tab : tab_names()) {
            auto* page = new QWidget;
            tabs_->addTab(page, tab);
            if (tab == kTab실전모의)
                build_mock_tab(page, opening_read);
            else
                build_type_tab(tab, page, opening_read);
        }
    }
    // A remembered tab that is not one of the four gives indexOf -1, clamped to the first tab.
    tabs_->setCurrentIndex(std::max<int>(0, tab_names().indexOf(last_tab)));

    // Step 6: the sync flag.
    store_.load_지문번호동기화_state();
    // The sync flag is loaded before these refreshes so its boxes show it. Each refresh sets its
    // widgets under updating_, and nothing is written back to the selection.
    refresh_flag_boxes();
    refresh_category_boxes();
    refresh_type_boxes();
    refresh_mock_fields();
    refresh_preset_combos(kPresetRestingText);
    refresh_mock_preset_combo(kPresetRestingText);

    // Connected after setCurrentIndex, so restoring the tab does not run on_tab_clicked, which
    // would sync lists and reset the category flags.
    connect(tabs_, &QTabWidget::currentChanged, this, &MakeQuestionsWindow::on_tab_clicked);
    // Step 7: keys.
    auto* submit_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(submit_key, &QShortcut::activated, this, &MakeQuestionsWindow::submit);
    auto* submit_key2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(submit_key2, &QShortcut::activated, this, &MakeQuestionsWindow::submit);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &MakeQuestionsWindow::cancel_select);

    // The "옵션" buttons in the colours of the options file; from now on the main frame's
    // update_option_button_color repaints them.
    color_option_buttons();

    // The shown tab's passage list gets its rows now; the hidden tabs' lists get theirs once
    // the window is painted, one list a turn (or sooner, when one is shown or looked at).
    if (PassageCheckboxList* shown = list(tab_names().value(tabs_->currentIndex()))) shown->build_rows();
}

// Only the first paint starts the lazy building; later paints return at once.
void MakeQuestionsWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (painted_) return;
    painted_ = true;
    build_waiting_lists_later();
}

void MakeQuestionsWindow::build_waiting_lists_later() {
    // A zero-delay timer builds one waiting list per event-loop turn and schedules itself again,
    // stopping when no list waits. The timer is tied to this window, so it is dropped if the
    // window is deleted first.
    QTimer::singleShot(0, this, [this] {
        for (const QString& tab : tab_names())
            if (PassageCheckboxList* l = list(tab); l && l->rows_waiting()) {
                l->build_rows();
                build_waiting_lists_later();
                return;
            }
    });
}

void MakeQuestionsWindow::color_option_buttons() {
    QStringList types;
    // Each type is painted once even when several maps hold a button for it; the options file is
    // read a single time for all of them.
    for (const auto* map : {&문제option_buttons, &실모option_buttons, &교재option_buttons, &option_buttons})
        for (auto it = map->begin(); it != map->end(); ++it)
            if (!types.contains(it.key())) types << it.key();
    const ojson data = JsonStore(options::options_file_path()).read(ojson::object());
    for (const QString& type : types)
        paint_option_buttons(type, option_button_style(has_modified_options_in(type, data)));
    // The handle is kept so the destructor can remove this painter; without a host painter store
    // the buttons keep this first colouring.
    if (OptionButtonColors* colors = host_.option_button_colors()) {
        painter_handle_ = colors->add_painter(
            [this](const QString& type, const OptionButtonStyle& style) { paint_option_buttons(type, style); });
    }
}

void MakeQuestionsWindow::paint_option_buttons(const QString& type, const OptionButtonStyle& style) {
    QList<QPushButton*> buttons;
    // The three tab maps come first; option_buttons is read only when none of them has the type.
    // 자료제작 buttons are in no map, so they keep the style they were built with.
    for (const auto* map : {&문제option_buttons, &실모option_buttons, &교재option_buttons})
        if (QPushButton* b = map->value(type)) buttons << b;
    if (buttons.isEmpty())
        if (QPushButton* b = option_buttons.value(type)) buttons << b;
    for (QPushButton* b : buttons) b->setStyleSheet(button_style(style.fill, style.hover, style.text));
}

void MakeQuestionsWindow::forget_option_button(QObject* button) {
    // Erases every entry that points at the destroyed button, in all four maps.
    for (auto* map : {&문제option_buttons, &실모option_buttons, &교재option_buttons, &option_buttons})
        for (auto it = map->begin(); it != map->end();)
            it = it.value() == button ? map->erase(it) : std::next(it);
}

MakeQuestionsWindow::~MakeQuestionsWindow() {
    // the buttons go after the maps: they must not call back
    for (const auto* map : {&문제option_buttons, &실모option_buttons, &교재option_buttons, &option_buttons})
        for (QPushButton* b : *map) disconnect(b, &QObject::destroyed, this, nullptr);
    // Removing the painter stops the host from calling into this window after it is gone.
    if (painter_handle_)
        if (OptionButtonColors* colors = host_.option_button_colors()) colors->remove_painter(painter_handle_);
    for (TabUi& ui : tab_ui_)
        if (ui.list) ui.list->detach();
    // Cleared only if it still names this window; a newer window may already own it.
    if (sel_.popup == this) sel_.popup = nullptr;
}

// ---- building ---------------------------------------------------------------------------

// The passage columns' parts: "전체선택", the passage list (filled from the tab's list) and
// the "remember" box of the tab.
QPushButton* MakeQuestionsWindow::make_select_all_button(const QString& tab, QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("전체선택"), parent);
    b->setFont(QFont(font_family_, 11));
    b->setStyleSheet(button_style(kAccent, kHover, QStringLiteral("white")));
    // The button's text is switched between 전체선택 and 전체해제 by toggle_passage_selection and
    // fill_passage_list.
    connect(b, &QPushButton::clicked, this, [this, tab] { toggle_passage_selection(tab); });
    return b;
}

PassageCheckboxList* MakeQuestionsWindow::make_passage_list(const QString& tab, int font_size, int height,
                                                            QWidget* parent, const WorkbookColumnReader& read) {
    const TextColors colors = text_widget_colors();
    PassageCheckboxList::Settings s;
    s.default_font = QFont(font_family_, font_size);
    s.enable_drag = false;
    s.background = colors.fg_color;
    s.text_color = colors.text_color;
    s.height = height;
    // Drag is off. rows_later leaves the rows unbuilt until build_rows, which the constructor and
    // build_waiting_lists_later call.
    s.rows_later = true;
    // The model is filled before the widget is made over it; list_for gives a model for each of
    // the four tab names.
    fill_passage_list(tab, read);
    return new PassageCheckboxList(*sel_.list_for(tab), s, parent);
}

QCheckBox* MakeQuestionsWindow::make_remember_box(const QString& tab, const QString& text, QWidget* parent) {
    QFont bold(font_family_, 11);
    bold.setBold(true);
    auto* box = new QCheckBox(text, parent);
    box->setFont(bold);
    box->setStyleSheet(box_style(20, 20, 3));
    // Saves the tab's remember flag at once, then refreshes every tab's remember and sync boxes.
    connect(box, &QCheckBox::toggled, this, [this, tab](bool on) {
        if (updating_) return;
        sel_.remember_flag(tab) = on;
        store_.save_remember_flag(tab);
        refresh_flag_boxes();
    });
    return box;
}

QWidget* MakeQuestionsWindow::build_passage_column(const QString& tab, QWidget* parent,
                                                   const WorkbookColumnReader& read) {
    // operator[] creates the tab's TabUi entry on first use; the later build steps fill in its
    // other pointers.
    TabUi& ui = tab_ui_[tab];
    auto* col = new QWidget(parent);
    col->setMinimumWidth(120);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("출제할 지문번호 선택:"), col);
    title->setFont(QFont(font_family_, 12));
    v->addWidget(title);
    ui.select_all = make_select_all_button(tab, col);
    v->addWidget(ui.select_all);
    // The 문제출제 list is 200 px high; the other type tabs get 250.
    ui.list = make_passage_list(tab, 11, tab == kTab문제출제 ? 200 : 250, col, read);
    ui.list->setStyleSheet(
        QStringLiteral("QScrollArea { background: %1; border-radius: 6px; }").arg(text_widget_colors().fg_color));
    v->addWidget(ui.list, 1);
    QFont bold(font_family_, 11);
    bold.setBold(true);
    // the remember and sync boxes stand under both columns (build_type_tab)
    ui.remember = make_remember_box(tab, QStringLiteral("선택한 지문번호 기억 (%1)").arg(tab), parent);
    ui.sync = new QCheckBox(QStringLiteral("선택 동기화(문제+자료+교재)"), parent);
    ui.sync->setFont(bold);
    ui.sync->setStyleSheet(box_style(20, 20, 3));
    // One sync flag serves the three type tabs; after a toggle, refresh_flag_boxes sets the sync
    // box of every tab to match.
    connect(ui.sync, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_) return;
        sel_.지문번호동기화_var = on;
        store_.on_sync_checkbox_changed(sel_.current_tab);
        refresh_flag_boxes();
    });
    return col;
}

void MakeQuestionsWindow::fill_passage_list(const QString& tab, const WorkbookColumnReader& read) {
    PassageListModel* model = sel_.list_for(tab);
    // The remember flag is loaded first because it decides below whether every passage is selected
    // or the saved ids are restored.
    store_.load_remember_flag(tab);
    model->load_passages_from_excel(host_.current_workbook(), read);
    // The load is marked as not an edit, so the model starts out unmodified.
    model->edit_modified(false);
    TabUi& ui = tab_ui_[tab];
    if (!sel_.remember_flag(tab)) {
        // Without remembering, every passage starts selected, and the button offers 전체해제 because
        // the next click clears them.
        model->select_all();
        if (ui.select_all) ui.select_all->setText(QStringLiteral("전체해제"));
    } else {
        // With remembering, the saved ids are restored; the button reads 전체해제 only when they cover
        // every passage.
        store_.load_passage_ids(tab);
        if (ui.select_all)
            ui.select_all->setText(model->are_all_selected() ? QStringLiteral("전체해제") : QStringLiteral("전체선택"));
    }
}

QWidget* MakeQuestionsWindow::build_counter_strip(const QString& tab, QWidget* parent) {
    auto* strip = new QFrame(parent);
    strip->setObjectName(QStringLiteral("counterStrip"));
    strip->setStyleSheet(QStringLiteral("#counterStrip { background: #FEF9E0; border: 1px solid #CA7900;"
                                        " border-radius: 5px; } QLabel { background: transparent; }"));
    strip->setMinimumHeight(28);
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(8, 2, 8, 2);
    h->setSpacing(3);
    QFont lbl(font_family_, 10);
    lbl.setBold(true);
    // Any tab other than the two named gets the 교재 title; only the three type tabs build this
    // strip.
    const QString title = tab == kTab문제출제   ? QStringLiteral("선택된 문제 유형 수:")
                          : tab == kTab자료제작 ? QStringLiteral("선택된 자료 유형 수:")
                                                : QStringLiteral("선택된 교재 유형 수:");
    auto* t = new QLabel(title, strip);
    t->setFont(lbl);
    t->setStyleSheet(QStringLiteral("color: #2B3D2D;"));
    h->addWidget(t);
    h->addStretch(1);
    auto fixed = [&](const QString& text) {
        auto* l = new QLabel(text, strip);
        l->setFont(QFont(font_family_, 10));
        l->setStyleSheet(QStringLiteral("color: #666666;"));
        h->addWidget(l);
    };
    // Counter labels go into one counters_ map shared by all tabs, under "normal", "hard",
    // "total", "자료" and "교재"; refresh_counters and counter_text look them up there.
    auto count = [&](const QString& key, int size) {
        auto* l = new QLabel(QStringLiteral("0"), strip);
        QFont f(font_family_, size);
        f.setBold(true);
        l->setFont(f);
        counters_.insert(key, l);
        h->addWidget(l);
    };
    // The denominators are the 문제 row count, the count of rows with a Hard level, and their sum.
    // That sum is the most boxes the 문제 tab can show at once, since each row has one
    // Normal-or-bare box and at most one Hard box.
    if (tab == kTab문제출제) {
        const int n = static_cast<int>(tables::문제rows.size());
        const int hd = static_cast<int>(tables::문제rows_with_hard_level.size());
        fixed(QStringLiteral("Normal"));
        count(QStringLiteral("normal"), 14);
        fixed(QStringLiteral("/%1").arg(n));
        fixed(QStringLiteral("· Hard"));
        count(QStringLiteral("hard"), 14);
        fixed(QStringLiteral("/%1").arg(hd));
        fixed(QStringLiteral("· 전체"));
        count(QStringLiteral("total"), 14);
        fixed(QStringLiteral("/%1").arg(n + hd));
    } else {
        const bool material = tab == kTab자료제작;
        fixed(QStringLiteral("전체"));
        count(material ? QStringLiteral("자료") : QStringLiteral("교재"), 11);
        fixed(QStringLiteral("/%1").arg(material ? tables::자료rows.size() : tables::교재rows.size()));
    }
    return strip;
}

void MakeQuestionsWindow::build_type_tab(const QString& tab, QWidget* page, const WorkbookColumnReader& read) {
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);
    auto* area = new QFrame(page);
    area->setObjectName(QStringLiteral("mainArea"));
    area->setStyleSheet(QStringLiteral("#mainArea { background: %1; border-radius: 10px; }").arg(kArea));
    v->addWidget(area, 1);
    auto* area_v = new QVBoxLayout(area);
    area_v->setContentsMargins(2, 2, 2, 4);
    area_v->setSpacing(2);
    auto* h = new QHBoxLayout;
    area_v->addLayout(h, 1);
    // The passage column is built first, so the tab's remember and sync boxes exist before they
    // are put in flags_row below.
    h->addWidget(build_passage_column(tab, area, read));
    // The remember and sync boxes run under both columns, so their texts are never cut.
    auto* flags_row = new QHBoxLayout;
    flags_row->setContentsMargins(6, 0, 6, 0);
    flags_row->addWidget(tab_ui_[tab].remember);
    flags_row->addWidget(tab_ui_[tab].sync);
    flags_row->addStretch(1);
    area_v->addLayout(flags_row);

    auto* typecol = new QWidget(area);
    h->addWidget(typecol, 1);
    auto* tv = new QVBoxLayout(typecol);
    tv->setContentsMargins(4, 6, 6, 6);
    tv->setSpacing(4);
    QFont btnfont(font_family_, 11);
    const QString white_btn = button_style(QStringLiteral("white"), kHover, QStringLiteral("black"));
    auto* header = new QHBoxLayout;
    tv->addLayout(header);
    // Only the 문제출제 tab sets toggle_button_ and current_selection_button_; elsewhere they stay
    // null, and refresh_counters checks before use.
    if (tab == kTab문제출제) {
        toggle_button_ = new QPushButton(QStringLiteral("전체선택"), typecol);
        auto* n = new QPushButton(QStringLiteral("N전체"), typecol);
        auto* hd = new QPushButton(QStringLiteral("H전체"), typecol);
        current_selection_button_ = new QPushButton(QStringLiteral("현재선택"), typecol);
        for (QPushButton* b : {toggle_button_, n, hd, current_selection_button_}) {
            b->setFont(btnfont);
            b->setStyleSheet(white_btn);
            header->addWidget(b, 1);
        }
        connect(toggle_button_, &QPushButton::clicked, this, &MakeQuestionsWindow::untoggle_all_checkboxes);
        connect(n, &QPushButton::clicked, this, [this] { toggle_all_checkboxes(QStringLiteral("Normal")); });
        connect(hd, &QPushButton::clicked, this, [this] { toggle_all_checkboxes(QStringLiteral("Hard")); });
        connect(current_selection_button_, &QPushButton::clicked, this,
                &MakeQuestionsWindow::check_현재선택_checkboxes);
        // The filter shows this button's own tooltip on Enter and hides it on Leave (eventFilter).
        current_selection_button_->installEventFilter(this);
    } else {
        auto* all = new QPushButton(QStringLiteral("전체선택"), typecol);
        all->setFont(btnfont);
        all->setStyleSheet(white_btn);
        all->setMinimumWidth(60);
        connect(all, &QPushButton::clicked, this, [this, tab] { toggle_all_material(tab); });
        header->addWidget(all);
        header->addStretch(1);
    }

    auto* scroll = new QScrollArea(typecol);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    tv->addWidget(scroll, 1);
    auto* grid_host = new QWidget;
    grid_host->setObjectName(QStringLiteral("typeGrid"));
    grid_host->setStyleSheet(QStringLiteral("#typeGrid { background: #EFF3F0; }"));
    scroll->setWidget(grid_host);  // empty yet: its rows are made in it
    auto* grid = new QGridLayout(grid_host);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    const QStringList& rows = tab == kTab문제출제 ? tables::문제rows
                              : tab == kTab자료제작 ? tables::자료rows
                                                    : tables::교재rows;
    const QString label_bg = tab == kTab문제출제   ? QStringLiteral("#B6C2B7")
                             : tab == kTab자료제작 ? QStringLiteral("#CBCBCB")
                                                   : QStringLiteral("#D4C5B9");
    // Not null for the three type tabs. Each box's handler captures this pointer into sel_, which
    // outlives the window.
    KeyFlags* flags = sel_.type_boxes(tab);
    QFont labelfont(font_family_, 10);
    labelfont.setBold(true);
    const QString level_box = box_style(16, 14, 2);
    int r = 0;
    for (const QString& type : rows) {
        auto* label = new QLabel(type, grid_host);
        label->setFont(labelfont);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumSize(tab == kTab문제출제 ? 78 : 75, 18);
        label->setStyleSheet(QStringLiteral("background: %1; color: black; border-radius: 5px; padding: 0 4px;")
                                 .arg(label_bg));
        // The host's tooltip is tried first; when it declines, the toolkit's tooltip gets the same
        // text.
        if (!host_.attach_tooltip(label, tooltip_description(type))) label->setToolTip(tooltip_description(type));
        grid->addWidget(label, r, 0);
        // Key naming: type_Normal, type_Hard, type_선택, or the bare type for 동형문제. A key that is
        // not in the tab's KeyFlags reads false and ignores set, so the box could never change the
        // selection.
        auto add_box = [&](const QString& key, const QString& text, int col) {
            auto* b = new QCheckBox(text, grid_host);
            b->setFont(QFont(font_family_, 10));
            b->setStyleSheet(level_box);
            // The box is checked before its toggled handler is connected, so the initial state is
            // not written back into the flags.
            b->setChecked(flags->get(key));
            connect(b, &QCheckBox::toggled, this, [this, flags, key](bool on) {
                if (updating_) return;
                flags->set(key, on);
                refresh_counters();
            });
            // boxes_ is keyed by the flag key across all three tabs; refresh_type_boxes finds each
            // box there.
            boxes_.insert(key, b);
            grid->addWidget(b, r, col);
        };
        if (tab == kTab문제출제) {
            // 동형문제 has a single box keyed by its bare name; refresh_counters counts it as Normal.
            if (type == QStringLiteral("동형문제")) {
                add_box(type, QString(), 1);
            } else {
                add_box(type + QStringLiteral("_Normal"), QStringLiteral("Normal"), 1);
                if (tables::문제rows_with_hard_level.contains(type))
                    add_box(type + QStringLiteral("_Hard"), QStringLiteral("Hard"), 2);
            }
        } else if (tab == kTab자료제작) {
            add_box(type + QStringLiteral("_Normal"), QStringLiteral("Normal"), 1);
        } else {
            add_box(type + QStringLiteral("_선택"), QStringLiteral("선택"), 1);
        }
        const bool has_option = tab == kTab문제출제   ? tables::문제rows_with_options.contains(type)
                                : tab == kTab자료제작 ? (type == QStringLiteral("커스텀") || type == QStringLiteral("음성파일"))
                                                      : tables::교재rows_with_options.contains(type);
        if (has_option) {
            auto* opt = new QPushButton(QStringLiteral("옵션"), grid_host);
            opt->setFont(btnfont);
            opt->setStyleSheet(button_style(QStringLiteral("white"), QStringLiteral("#DDA15E"), QStringLiteral("black")));
            opt->setMinimumWidth(40);
            connect(opt, &QPushButton::clicked, this, [this, tab, type] { open_type_options(tab, type); });
            // On 문제출제 the button sits after the Hard column, in column 3; on the other tabs it is
            // in column 2.
            grid->addWidget(opt, r, tab == kTab문제출제 ? 3 : 2);
            if (tab == kTab문제출제) 문제option_buttons.insert(type, opt);
            if (tab == kTab교재제작) 교재option_buttons.insert(type, opt);
            // 자료제작 buttons are kept in no map, so nothing recolours or forgets them; they open the
            // host's custom or voice window.
            if (tab != kTab자료제작) {
                // insert replaces an existing key, so a type with a button on both 문제출제 and 교재제작
                // keeps only the later one here.
                option_buttons.insert(type, opt);
                connect(opt, &QObject::destroyed, this, [this](QObject* b) { forget_option_button(b); });
            }
        }
        ++r;
    }
    // Column 4 is empty and takes the spare width, keeping the rows packed to the left.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(r, 1);
    // a few rows high at least: the window's least height leaves it more, and on a low screen (a
    // 1024x768 screen at 150 %) the list gives up height before the buttons under it
    const int row_height = std::max(18, QFontMetrics(labelfont).height()) + grid->verticalSpacing();
    scroll->setMinimumHeight(5 * row_height + grid->contentsMargins().top() + grid->contentsMargins().bottom());
    tv->addWidget(build_counter_strip(tab, typecol));
    v->addWidget(build_bottom_bar(tab, page));
}

QWidget* MakeQuestionsWindow::build_bottom_bar(const QString& tab, QWidget* parent) {
    TabUi& ui = tab_ui_[tab];
    const bool mock = tab == kTab실전모의;
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setStyleSheet(QStringLiteral("#bottomBar { background: %1; border-radius: 6px; }"
                                      "#bottomBar QLabel { color: #FEF9E0; background: transparent; }")
                           .arg(kBar));
    auto* v = new QVBoxLayout(bar);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);
    QFont f12(font_family_, 12);
    const TextColors colors = text_widget_colors();
    const QString small_btn = button_style(QStringLiteral("white"), kHover, QStringLiteral("black"));

    auto* save_row = new QHBoxLayout;
    auto* save_label = new QLabel(mock ? QStringLiteral("실모 선택조합 저장:") : QStringLiteral("문제+자료+교재 선택조합 저장:"), bar);
    save_label->setFont(f12);
    save_row->addWidget(save_label);
    ui.preset_name = new QLineEdit(bar);
    ui.preset_name->setFont(f12);
    ui.preset_name->setFixedWidth(150);
    ui.preset_name->setPlaceholderText(QStringLiteral("저장할 이름 입력"));
    ui.preset_name->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid #2B3D2D; border-radius: 5px; }")
            .arg(colors.fg_color, colors.text_color));
    save_row->addWidget(ui.preset_name);
    save_row->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("저장"), bar);
    save->setFont(f12);
    save->setStyleSheet(small_btn);
    // The mock tab saves into 실모presets; the three type tabs share MAKE_QUESTIONS presets, so
    // saving from any of them stores the same combined preset.
    connect(save, &QPushButton::clicked, this, [this, tab, mock] { mock ? save_preset실모() : save_preset(tab); });
    save_row->addWidget(save);
    v->addLayout(save_row);

    auto* load_row = new QHBoxLayout;
    auto* load_label = new QLabel(mock ? QStringLiteral("실모 조합 불러오기:") : QStringLiteral("문제+자료+교재 조합 불러오기:"), bar);
    load_label->setFont(f12);
    load_row->addWidget(load_label);
    ui.preset_combo = new QComboBox(bar);
    ui.preset_combo->setFont(f12);
    ui.preset_combo->setFixedWidth(150);
    ui.preset_combo->setStyleSheet(QStringLiteral(
        "QComboBox { background: white; color: black; border: 1px solid #FEF9E0; border-radius: 5px; padding: 1px 4px; }"
        "QComboBox:hover { border-color: #CA7900; }"
        "QComboBox::drop-down { background: #FEF9E0; width: 18px; }"
        "QComboBox QAbstractItemView { background: white; color: black; }"));
    // textActivated fires only on a user's choice, not when refresh_preset_combos sets the index.
    connect(ui.preset_combo, &QComboBox::textActivated, this, [this, tab, mock](const QString& name) {
        mock ? load_preset실모(name) : load_preset(tab, name);
    });
    load_row->addWidget(ui.preset_combo);
    load_row->addStretch(1);
    auto* del = new QPushButton(QStringLiteral("삭제"), bar);
    del->setFont(f12);
    del->setStyleSheet(small_btn);
    connect(del, &QPushButton::clicked, this, [this, tab, mock] { mock ? delete_preset실모() : delete_preset(tab); });
    load_row->addWidget(del);
    v->addLayout(load_row);

    auto* action = new QHBoxLayout;
    auto* together = new QLabel(QStringLiteral("함께 출제:"), bar);
    together->setFont(f12);
    action->addWidget(together);
    for (const QString& cat : kCategories) {
        auto* b = new QCheckBox(cat, bar);
        // The tab's own category box is disabled and tinted; its flag is set by on_tab_clicked
        // through set_only_category.
        const bool own = category_tab(cat) == tab;
        b->setFont(QFont(font_family_, own ? 11 : 10));
        b->setEnabled(!own);
        b->setStyleSheet(box_style(16, 16, 2) +
                         QStringLiteral("QCheckBox { color: %1; }").arg(own ? QStringLiteral("#DDA15C") : kCream));
        connect(b, &QCheckBox::toggled, this, [this, cat](bool on) {
            if (updating_) return;
            // After the flag is written, every tab's bar is refreshed, so the same category box
            // shows the same state on all four tabs.
            sel_.category_flag(category_tab(cat)) = on;
            refresh_category_boxes();
        });
        ui.categories.insert(cat, b);
        action->addWidget(b);
    }
    action->addStretch(1);
    QFont big(font_family_, 13);
    big.setBold(true);
    const QString action_btn = button_style(kCream, kHover, QStringLiteral("black"));
    if (mock) {
        // Only the mock tab offers the hand-composed exam, which runs the count check before
        // handing over to the host.
        auto* manual = new QPushButton(QStringLiteral("수동출제"), bar);
        manual->setFont(big);
        manual->setStyleSheet(button_style(QStringLiteral("#FFD166"), QStringLiteral("#EAB308"), QStringLiteral("black")));
        manual->setMinimumWidth(70);
        connect(manual, &QPushButton::clicked, this, &MakeQuestionsWindow::open_question_count_popup);
        action->addWidget(manual);
    }
    auto* cancel = new QPushButton(QStringLiteral("취소"), bar);
    auto* start = new QPushButton(QStringLiteral("출제 시작"), bar);
    for (QPushButton* b : {cancel, start}) {
        b->setFont(big);
        b->setStyleSheet(action_btn);
        b->setMinimumWidth(70);
        action->addWidget(b);
    }
    connect(cancel, &QPushButton::clicked, this, &MakeQuestionsWindow::cancel_select);
    connect(start, &QPushButton::clicked, this, &MakeQuestionsWindow::submit);
    v->addLayout(action);
    return bar;
}

void MakeQuestionsWindow::build_mock_tab(QWidget* page, const WorkbookColumnReader& read) {
    const QString tab = kTab실전모의;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);
    auto* area = new QFrame(page);
    area->setObjectName(QStringLiteral("mainArea"));
    area->setStyleSheet(QStringLiteral("#mainArea { background: %1; border-radius: 10px; }").arg(kArea));
    v->addWidget(area, 1);
    auto* h = new QHBoxLayout(area);
    h->setContentsMargins(6, 6, 6, 6);

    h->addWidget(build_mock_passage_column(tab, area, read), 1);
    h->addWidget(build_mock_type_column(area), 1);

    v->addWidget(build_bottom_bar(tab, page));
    // The passage list was filled while the column was built, so the count is correct from the
    // start.
    refresh_passage_count();
}

// The mock tab's left column: the passage count, "전체선택", the passage list and the
// remember switch.
QWidget* MakeQuestionsWindow::build_mock_passage_column(const QString& tab, QWidget* parent,
                                                        const WorkbookColumnReader& read) {
    TabUi& ui = tab_ui_[tab];
    auto* left = new QWidget(parent);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(4);
    auto* count_row = new QHBoxLayout;
    auto* total_label = new QLabel(QStringLiteral("선택된 총 지문수:"), left);
    total_label->setFont(QFont(font_family_, 12));
    count_row->addWidget(total_label);
    passage_count_ = new QLineEdit(left);
    passage_count_->setReadOnly(true);
    passage_count_->setFocusPolicy(Qt::NoFocus);
    passage_count_->setAlignment(Qt::AlignCenter);
    passage_count_->setFont(QFont(font_family_, 13));
    passage_count_->setFixedWidth(44);
    passage_count_->setStyleSheet(QStringLiteral("QLineEdit { background: #E3E3E3; color: grey; border: none; }"));
    count_row->addWidget(passage_count_);
    auto* unit = new QLabel(QStringLiteral("지문"), left);
    unit->setFont(QFont(font_family_, 12));
    count_row->addWidget(unit);
    count_row->addStretch(1);
    lv->addLayout(count_row);
    ui.select_all = make_select_all_button(tab, left);
    lv->addWidget(ui.select_all);
    ui.list = make_passage_list(tab, 12, 200, left, read);
    // The count is read after 10 ms through a QPointer, so nothing runs if the window was deleted
    // in the meantime.
    ui.list->after_click = [this](int) {
        QPointer<MakeQuestionsWindow> self(this);
        QTimer::singleShot(10, this, [self] {
            if (self) self->refresh_passage_count();
        });
    };
    lv->addWidget(ui.list, 1);
    // Unlike the type tabs, the mock tab has no sync box, and its remember box stays in the left
    // column.
    ui.remember = make_remember_box(tab, QStringLiteral("선택한 지문번호 기억 (실전모의)"), left);
    lv->addWidget(ui.remember);
    return left;
}

// The mock tab's right column: per type its count, its hard switch and its "옵션" button,
// under a header row of the same column widths; the sum and the random choice below.
QWidget* MakeQuestionsWindow::build_mock_type_column(QWidget* parent) {
    auto* right = new QWidget(parent);
    auto* rv = new QGridLayout(right);
    // The header row stands outside the scrolled rows, in a grid of its own: both grids get
    // the same margins, spacing and widths for the first three columns, so each header
    // stands over its column; the last column takes the rest (and the scroll bar).
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setHorizontalSpacing(4);
    auto* head_row = new QWidget(right);
    rv->addWidget(head_row, 0, 0, 1, 4);
    auto* head_grid = new QGridLayout(head_row);
    head_grid->setContentsMargins(2, 0, 2, 0);
    head_grid->setHorizontalSpacing(6);
    QList<QLabel*> heads;
    int col = 0;
    for (const QString& head : {QStringLiteral("문제유형"), QStringLiteral("문제수"), QStringLiteral("고난도"), QString()}) {
        auto* l = new QLabel(head, head_row);
        l->setFont(QFont(font_family_, 12));
        l->setAlignment(Qt::AlignCenter);
        head_grid->addWidget(l, 0, col++);
        heads.append(l);
    }
    auto* scroll = new QScrollArea(right);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rv->addWidget(scroll, 1, 0, 1, 4);
    auto* grid_host = new QWidget;
    grid_host->setObjectName(QStringLiteral("typeGrid"));
    grid_host->setStyleSheet(QStringLiteral("#typeGrid { background: #EFF3F0; }"));
    scroll->setWidget(grid_host);  // empty yet: its rows are made in it
    auto* grid = new QGridLayout(grid_host);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    QFont labelfont(font_family_, 10);
    labelfont.setBold(true);
    // A single validator owned by the window serves every count field. It allows only digits or an
    // empty text, the same rule as is_count_text.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    int r = 0;
    // The type column starts at the header's width and widens to the widest label, so the header
    // stays over its column.
    int type_width = heads[0]->sizeHint().width();
    for (const QString& type : tables::실모rows) {
        auto* label = new QLabel(type, grid_host);
        label->setFont(labelfont);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumSize(90, 19);
        label->setStyleSheet(QStringLiteral("background: #B6C2B7; color: black; border-radius: 5px; padding: 0 4px;"));
        if (!host_.attach_tooltip(label, tooltip_description(type))) label->setToolTip(tooltip_description(type));
        grid->addWidget(label, r, 0);
        type_width = std::max(type_width, label->sizeHint().width());
        auto* count = new QLineEdit(grid_host);
        count->setFont(QFont(font_family_, 11));
        count->setFixedWidth(40);
        count->setAlignment(Qt::AlignCenter);
        count->setValidator(digits);
        // setText in refresh_mock_fields also fires this, and updating_ blocks it there. User
        // edits come only after construction, when total_field_ exists.
        connect(count, &QLineEdit::textChanged, this, [this, type](const QString& text) {
            if (updating_) return;
            sel_.mocktest.set_count(type, text);
            sel_.mocktest.refresh_total_number_of_problems();
            total_field_->setText(QString::number(sel_.mocktest.총문항수));
        });
        count_fields_.insert(type, count);
        grid->addWidget(count, r, 1, Qt::AlignCenter);
        // Only types with a Hard level get a box; its key matches the one MocktestPlan::fresh
        // makes.
        if (tables::실모rows_with_hard_level.contains(type)) {
            const QString key = type + QStringLiteral("_Hard");
            auto* hb = new QCheckBox(grid_host);
            hb->setStyleSheet(box_style(16, 14, 2));
            connect(hb, &QCheckBox::toggled, this, [this, key](bool on) {
                // Hard does not enter the total, so no refresh follows.
                if (!updating_) sel_.mocktest.checkbox_vars.set(key, on);
            });
            hard_boxes_.insert(key, hb);
            grid->addWidget(hb, r, 2, Qt::AlignCenter);
        }
        auto* opt = new QPushButton(QStringLiteral("옵션"), grid_host);
        opt->setFont(QFont(font_family_, 11));
        opt->setStyleSheet(button_style(QStringLiteral("white"), QStringLiteral("#DDA15E"), QStringLiteral("black")));
        connect(opt, &QPushButton::clicked, this, [this, type] { open_type_options(kTab실전모의, type); });
        connect(opt, &QObject::destroyed, this, [this](QObject* b) { forget_option_button(b); });
        // Mock buttons go into both maps; paint_option_buttons reads 실모option_buttons first.
        실모option_buttons.insert(type, opt);
        option_buttons.insert(type, opt);
        grid->addWidget(opt, r, 3, Qt::AlignLeft);
        ++r;
    }
    grid->setRowStretch(r, 1);
    // The count and Hard columns are at least 44 px or their header's width. Applying the same
    // minimums to both grids lines each header up over its column.
    const int widths[3] = {type_width, std::max(44, heads[1]->sizeHint().width()),
                           std::max(44, heads[2]->sizeHint().width())};
    for (QGridLayout* g : {grid, head_grid}) {
        for (int c = 0; c < 3; ++c) g->setColumnMinimumWidth(c, widths[c]);
        g->setColumnStretch(3, 1);
    }
    rv->setRowStretch(1, 1);
    auto* sum_label = new QLabel(QStringLiteral("선택한 문제 수 합계:"), right);
    sum_label->setFont(QFont(font_family_, 11));
    rv->addWidget(sum_label, 2, 0);
    total_field_ = new QLineEdit(right);
    total_field_->setReadOnly(true);
    // Read-only and disabled: only the count handler and refresh_mock_fields write it.
    total_field_->setEnabled(false);
    total_field_->setFixedWidth(40);
    total_field_->setAlignment(Qt::AlignCenter);
    total_field_->setStyleSheet(QStringLiteral("QLineEdit { background: #E3E3E3; color: grey; border: none; }"));
    rv->addWidget(total_field_, 2, 1);
    QFont b12(font_family_, 12);
    b12.setBold(true);
    const QString accent_btn = button_style(kAccent, kHover, QStringLiteral("white"));
    auto* random = new QPushButton(QStringLiteral("유형 랜덤선택"), right);
    auto* clear = new QPushButton(QStringLiteral("지우기"), right);
    auto* all_hard = new QPushButton(QStringLiteral("전체선택"), right);
    random->setFont(b12);
    clear->setFont(b12);
    all_hard->setFont(QFont(font_family_, 11));
    for (QPushButton* b : {random, clear, all_hard}) b->setStyleSheet(accent_btn);
    connect(random, &QPushButton::clicked, this, [this] { random_select_function(); });
    connect(clear, &QPushButton::clicked, this, &MakeQuestionsWindow::random_select_clear);
    connect(all_hard, &QPushButton::clicked, this, &MakeQuestionsWindow::toggle_all_hard);
    auto* brow = new QHBoxLayout;
    brow->addWidget(random);
    brow->addWidget(clear);
    rv->addLayout(brow, 3, 0, 1, 2);
    rv->addWidget(all_hard, 3, 2, 1, 2);
    return right;
}

// ---- refreshing ------------------------------------------------------------------------

void MakeQuestionsWindow::refresh_counters() {
    // A counter turns the accent colour when above 0 and grey at 0; counter_color reads that
    // colour back.
    auto set = [&](const QString& key, int value) {
        if (QLabel* l = counters_.value(key)) {
            l->setText(QString::number(value));
            l->setStyleSheet(QStringLiteral("color: %1;").arg(value > 0 ? kAccent : QStringLiteral("#999999")));
        }
    };
    int normal = 0, hard = 0;
    for (const QString& key : sel_.문제checkbox_vars.keys()) {
        if (!sel_.문제checkbox_vars.get(key)) continue;
        // Keys ending in _Hard count as hard, all others as normal. Example: 동형문제 on, three
        // _Normal and two _Hard on gives normal 4, hard 2, total 6.
        if (key.endsWith(QStringLiteral("_Hard")))
            ++hard;
        else
            ++normal;  // "_Normal" boxes and 동형문제
    }
    set(QStringLiteral("normal"), normal);
    set(QStringLiteral("hard"), hard);
    set(QStringLiteral("total"), normal + hard);
    set(QStringLiteral("자료"), sel_.자료checkbox_vars.count_on());
    set(QStringLiteral("교재"), sel_.교재checkbox_vars.count_on());
    // Reads 전체해제 only when every 문제 box is on, matching what the next click of toggle_all would
    // do.
    if (toggle_button_)
        toggle_button_->setText(sel_.문제checkbox_vars.all_on() ? QStringLiteral("전체해제") : QStringLiteral("전체선택"));
}

QString MakeQuestionsWindow::counter_text(const QString& which) const {
    QLabel* l = counters_.value(which);
    return l ? l->text() : QString();
}

// Strips "color: " and ";" from the style refresh_counters writes, giving e.g. "#CA7900". Before
// the first refresh the style is empty, so this returns an empty text.
QString MakeQuestionsWindow::counter_color(const QString& which) const {
    QLabel* l = counters_.value(which);
    if (!l) return {};
    QString s = l->styleSheet();
    s.remove(QStringLiteral("color: ")).remove(u';');
    return s;
}

void MakeQuestionsWindow::refresh_type_boxes() {
    // updating_ keeps each setChecked from writing back through the box's handler; the counters
    // are refreshed once at the end.
    updating_ = true;
    for (KeyFlags* flags : {&sel_.문제checkbox_vars, &sel_.자료checkbox_vars, &sel_.교재checkbox_vars})
        for (const QString& key : flags->keys())
            if (QCheckBox* b = boxes_.value(key)) b->setChecked(flags->get(key));
    updating_ = false;
    refresh_counters();
}

void MakeQuestionsWindow::refresh_category_boxes() {
    updating_ = true;
    // Every tab's bar holds the four category boxes, so all sixteen are set from the four flags.
    for (const TabUi& ui : tab_ui_)
        for (auto it = ui.categories.begin(); it != ui.categories.end(); ++it)
            it.value()->setChecked(sel_.category_flag(category_tab(it.key())));
    updating_ = false;
}

void MakeQuestionsWindow::refresh_flag_boxes() {
    updating_ = true;
    for (auto it = tab_ui_.begin(); it != tab_ui_.end(); ++it) {
        // Each tab has its own remember flag, while all sync boxes show the single shared flag.
        if (it->remember) it->remember->setChecked(sel_.remember_flag(it.key()));
        if (it->sync) it->sync->setChecked(sel_.지문번호동기화_var);
    }
    updating_ = false;
}

void MakeQuestionsWindow::refresh_mock_fields() {
    updating_ = true;
    for (const auto& [type, text] : sel_.mocktest.entry_vars)
        if (QLineEdit* e = count_fields_.value(type)) e->setText(text);
    for (const QString& key : sel_.mocktest.checkbox_vars.keys())
        if (QCheckBox* b = hard_boxes_.value(key)) b->setChecked(sel_.mocktest.checkbox_vars.get(key));
    updating_ = false;
    // The total is recomputed from the counts and not taken from the cached value.
    sel_.mocktest.refresh_total_number_of_problems();
    if (total_field_) total_field_->setText(QString::number(sel_.mocktest.총문항수));
}

void MakeQuestionsWindow::refresh_passage_count() {
    // Shows how many passages are checked in the 실전모의 list.
    if (passage_count_ && sel_.지문번호입력창)
        passage_count_->setText(QString::number(sel_.지문번호입력창->get_checked_passages().size()));
}

void MakeQuestionsWindow::refresh_preset_combos(const QString& shown) {
    const QStringList names = preset_names(sel_.MAKE_QUESTIONS_presets);
    for (const QString& tab : {kTab문제출제, kTab자료제작, kTab교재제작}) {
        QComboBox* c = tab_ui_.value(tab).preset_combo;
        if (!c) continue;
        // Signals are blocked, so clearing and refilling emits nothing.
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(names);
        const int i = names.indexOf(shown);
        // The shown name is selected when it exists; otherwise index -1 leaves the placeholder, so
        // no preset looks chosen.
        if (i >= 0) {
            c->setCurrentIndex(i);
        } else {
            c->setPlaceholderText(kPresetRestingText);
            c->setCurrentIndex(-1);
        }
    }
}

void MakeQuestionsWindow::refresh_mock_preset_combo(const QString& shown) {
    QComboBox* c = tab_ui_.value(kTab실전모의).preset_combo;
    if (!c) return;
    const QStringList names = preset_names(sel_.실모presets);
    const QSignalBlocker block(c);
    c->clear();
    c->addItems(names);
    const int i = names.indexOf(shown);
    c->setPlaceholderText(kPresetRestingText);
    // indexOf gives -1 when the name is missing, which leaves the placeholder showing.
    c->setCurrentIndex(i);
}

QCheckBox* MakeQuestionsWindow::category_box(const QString& tab, const QString& category) const {
    return tab_ui_.value(tab).categories.value(category);
}

// ---- controls ------------------------------------------------------------------------------

void MakeQuestionsWindow::untoggle_all_checkboxes() {
    // Over all 문제 boxes: all on turns all off; anything else turns all on.
    sel_.문제checkbox_vars.toggle_all();
    refresh_type_boxes();
}

// The suffix is _Normal or _Hard. 동형문제's bare key matches neither, so these buttons never touch
// it.
void MakeQuestionsWindow::toggle_all_checkboxes(const QString& level) {
    const QString suffix = u'_' + level;
    QStringList subset;
    for (const QString& key : sel_.문제checkbox_vars.keys())
        if (key.endsWith(suffix)) subset << key;
    sel_.문제checkbox_vars.toggle_all(subset);
    refresh_type_boxes();
}

void MakeQuestionsWindow::toggle_all_material(const QString& tab) {
    // type_boxes gives nullptr for 실전모의, so nothing toggles there, but the boxes are still
    // refreshed.
    if (KeyFlags* f = sel_.type_boxes(tab)) f->toggle_all();
    refresh_type_boxes();
}

void MakeQuestionsWindow::check_현재선택_checkboxes() {
    // All three tabs are cleared first, so only the types found among the workbook's sheets end up
    // checked.
    for (KeyFlags* flags : {&sel_.문제checkbox_vars, &sel_.자료checkbox_vars, &sel_.교재checkbox_vars}) flags->set_all(false);
    for (const QString& sheet : host_.sheet_names()) {
        // Sheet names containing _Normal or _Hard are matched exactly against 문제 keys first, then
        // 자료. Other names get _선택 appended and are looked up among the 교재 keys.
        if (sheet.contains(QStringLiteral("_Normal")) || sheet.contains(QStringLiteral("_Hard"))) {
            if (sel_.문제checkbox_vars.contains(sheet))
                sel_.문제checkbox_vars.set(sheet, true);
            else if (sel_.자료checkbox_vars.contains(sheet))
                sel_.자료checkbox_vars.set(sheet, true);
        } else {
            const QString key = sheet + QStringLiteral("_선택");
            if (sel_.교재checkbox_vars.contains(key)) sel_.교재checkbox_vars.set(key, true);
        }
    }
    refresh_type_boxes();
}

void MakeQuestionsWindow::toggle_passage_selection(const QString& tab) {
    PassageListModel* model = sel_.list_for(tab);
    QPushButton* button = tab_ui_.value(tab).select_all;
    if (!model) return;
    // An empty list always goes to select_all, so its button reads 전체해제.
    if (model->size() > 0 && model->are_all_selected()) {
        model->deselect_all();
        if (button) button->setText(QStringLiteral("전체선택"));
    } else {
        model->select_all();
        if (button) button->setText(QStringLiteral("전체해제"));
    }
    if (tab == kTab실전모의) refresh_passage_count();
}

void MakeQuestionsWindow::on_tab_clicked(int index) {
    const QString next = tab_names().value(index);
    // An index outside the four tabs gives an empty name and is ignored.
    if (next.isEmpty()) return;
    const QString left = sel_._previous_tab;
    // With sync on, the tab being left hands its list to the store's sync; leaving 실전모의 never
    // syncs.
    if (sel_.지문번호동기화_var && (left == kTab문제출제 || left == kTab자료제작 || left == kTab교재제작))
        store_.sync_지문번호입력창(sel_.list_for(left));
    sel_._previous_tab = next;
    sel_.current_tab = next;
    // Changing tab resets the "함께 출제" flags to the new tab alone, dropping any extras checked
    // before.
    sel_.set_only_category(next);
    refresh_category_boxes();
}

void MakeQuestionsWindow::cancel_select() {
    // closing_ stops a second save when close() comes back through closeEvent.
    if (closing_) return;
    store_.save_last_tab(sel_.current_tab);
    ojson states = ojson::object();
    // All three tabs' boxes are saved as one object keyed by flag key, the shape the constructor
    // reads back.
    for (KeyFlags* flags : {&sel_.문제checkbox_vars, &sel_.자료checkbox_vars, &sel_.교재checkbox_vars})
        for (const QString& key : flags->keys()) states[key.toStdString()] = flags->get(key);
    store_.save_last_state(states);
    ojson plan = sel_.mocktest.to_record();
    // The mock record also carries the trimmed text of the 실전모의 passage list.
    plan["지문번호입력창"] = sel_.지문번호입력창 ? sel_.지문번호입력창->get().trimmed().toStdString() : std::string();
    store_.save_last_state실모(plan);
    store_.save_checkbox_states();
    for (const QString& tab : tab_names()) store_.save_passage_ids(tab);
    close_window();
}

void MakeQuestionsWindow::close_window() {
    // close_window saves nothing. It is also the path for submit, the count window and a newer
    // window on the same selection.
    closing_ = true;
    // The lists' models belong to the main frame, which renews them at the next opening,
    // possibly before this window is deleted.
    for (TabUi& ui : tab_ui_)
        if (ui.list) ui.list->detach();
    sel_.popup = nullptr;
    // closeEvent then sees closing_ and accepts, and WA_DeleteOnClose deletes the window.
    close();
}

void MakeQuestionsWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // cancel_select saves and calls close_window, whose close() re-enters closeEvent with
        // closing_ set.
        cancel_select();  // the title bar's close button
        event->accept();
        return;
    }
    QWidget::closeEvent(event);
}

// Closes without saving only when the host's submission leaves sel_.popup no longer pointing at
// this window; with the default hook, which only logs, the window stays open.
void MakeQuestionsWindow::submit() { host_.submit_selections(); if (sel_.popup != this) close_window(); }

void MakeQuestionsWindow::open_type_options(const QString& tab, const QString& type) {
    OptionOpeners& o = host_.openers();
    // 자료제작 has only the 커스텀 and 음성파일 option buttons; any other type does nothing here.
    if (tab == kTab자료제작) {
        if (type == QStringLiteral("커스텀")) host_.open_custom_options();
        if (type == QStringLiteral("음성파일")) host_.open_voice_options();
        return;
    }
    if (tab == kTab교재제작) {
        // Every 교재제작 option button opens the same 단어정리 dialog, whatever its type.
        o.단어정리_option();
        return;
    }
    OpenerArgs args;
    // The flag tells the opener the request came from the automatic mock exam.
    args.자동실모flag = tab == kTab실전모의;
    o.open(type, args);
}

bool MakeQuestionsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == current_selection_button_) {
        // Shown 12 px below and right of the pointer; the event still goes on to the base class.
        if (event->type() == QEvent::Enter)
            QToolTip::showText(QCursor::pos() + QPoint(12, 12),
                               QStringLiteral("현재 파일에 제작되어 있는 문제/자료/교재 유형을 그대로 체크합니다"),
                               current_selection_button_);
        else if (event->type() == QEvent::Leave)
            QToolTip::hideText();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- 실전모의 --------------------------------------------------------------------------------

QDialog* MakeQuestionsWindow::random_select_function() {
    auto* dlg = new QDialog(this);
    // The dialog is modal and deleted on close, and the pointer is returned to the caller.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setObjectName(QStringLiteral("randomSpreadDialog"));
    dlg->setWindowTitle(QStringLiteral("유형 랜덤선택"));
    dlg->setFixedSize(400, 200);
    dlg->setModal(true);
    auto* v = new QVBoxLayout(dlg);
    auto* label = new QLabel(QStringLiteral("랜덤으로 선택할 총 문제 수를 입력하세요:"));
    label->setFont(QFont(font_family_, 13));
    label->setAlignment(Qt::AlignCenter);
    v->addWidget(label);
    auto* entry = new QLineEdit;
    entry->setObjectName(QStringLiteral("spreadEntry"));
    entry->setFont(QFont(font_family_, 14));
    entry->setAlignment(Qt::AlignCenter);
    entry->setFixedSize(100, 35);
    v->addWidget(entry, 0, Qt::AlignHCenter);
    auto* ok = new QPushButton(QStringLiteral("확인"));
    ok->setObjectName(QStringLiteral("spreadOk"));
    QFont b13(font_family_, 13);
    b13.setBold(true);
    ok->setFont(b13);
    ok->setFixedSize(100, 35);
    ok->setStyleSheet(button_style(kAccent, kHover, QStringLiteral("white")));
    v->addWidget(ok, 0, Qt::AlignHCenter);
    auto confirm = [this, dlg, entry] {
        QString message;
        const auto n = parse_spread_number(entry->text(), &message);
        // On a bad number the message is shown and the dialog stays open for another try.
        if (!n) {
            show_error(QStringLiteral("오류"), message);
            return;
        }
        // Uses the shared generator, so successive spreads differ within one run.
        sel_.mocktest.random_spread(*n, shared_rng());
        refresh_mock_fields();
        dlg->close();
    };
    connect(ok, &QPushButton::clicked, dlg, confirm);
    // Pressing Enter in the field confirms exactly as the button does.
    connect(entry, &QLineEdit::returnPressed, dlg, confirm);
    window_placement::place_on_screen(dlg);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    entry->setFocus();
    return dlg;
}

void MakeQuestionsWindow::random_select_clear() {
    sel_.mocktest.random_select_clear();
    refresh_mock_fields();
}

void MakeQuestionsWindow::toggle_all_hard() {
    // All on turns every Hard box off; otherwise every box turns on.
    sel_.mocktest.checkbox_vars.toggle_all();
    refresh_mock_fields();
}

void MakeQuestionsWindow::open_question_count_popup() {
    // The check re-reads column A of 대기열 through the host's reader, so it reflects the workbook
    // file at this moment.
    const CountCheck check = check_question_count_popup(host_.current_workbook(), host_.column_reader());
    if (!check.ok) {
        show_error(QStringLiteral("Error"), check.error);
        return;
    }
    // Closes only when the host opened its window; nothing on this window is saved in that case.
    if (host_.open_question_count_window(check.passage_count)) close_window();  // nothing saved
}

// ---- presets -------------------------------------------------------------------------------

void MakeQuestionsWindow::save_preset(const QString& tab) {
    QLineEdit* entry = tab_ui_.value(tab).preset_name;
    const QString name = entry ? entry->text() : QString();
    // An empty name is ignored, and the preset is built from the whole selection, whichever tab
    // saved it.
    if (name.isEmpty()) return;
    put_preset(sel_.MAKE_QUESTIONS_presets, name, build_selection_preset(sel_));
    store_.MAKE_QUESTIONS_save_presets_to_file(sel_.MAKE_QUESTIONS_presets);
    refresh_preset_combos(name);
}

void MakeQuestionsWindow::load_preset(const QString& tab, const QString& name) {
    (void)tab;
    // An unknown name changes nothing; the tab is not used because these presets span all three
    // type tabs.
    if (!has_preset(sel_.MAKE_QUESTIONS_presets, name)) return;
    apply_selection_preset(sel_, sel_.MAKE_QUESTIONS_presets[name.toStdString()]);
    refresh_type_boxes();
    refresh_preset_combos(name);
}

void MakeQuestionsWindow::delete_preset(const QString& tab) {
    QComboBox* c = tab_ui_.value(tab).preset_combo;
    // Uses the current text only when an item is selected; otherwise the name passed on is empty.
    const QString name = c && c->currentIndex() >= 0 ? c->currentText() : QString();
    if (!remove_preset(sel_.MAKE_QUESTIONS_presets, name)) return;
    store_.MAKE_QUESTIONS_save_presets_to_file(sel_.MAKE_QUESTIONS_presets);
    refresh_preset_combos(kPresetRestingText);
}

void MakeQuestionsWindow::save_preset실모() {
    QLineEdit* entry = tab_ui_.value(kTab실전모의).preset_name;
    const QString name = entry ? entry->text() : QString();
    if (name.isEmpty()) return;
    // Stores the plan's record, the same shape apply_record takes when it is loaded.
    put_preset(sel_.실모presets, name, sel_.mocktest.to_record());
    store_.save_실모presets_to_file(sel_.실모presets);
    refresh_mock_preset_combo(name);
}

void MakeQuestionsWindow::load_preset실모(const QString& name) {
    if (!has_preset(sel_.실모presets, name)) return;
    // apply_record keeps any count or Hard box the preset does not name.
    sel_.mocktest.apply_record(sel_.실모presets[name.toStdString()]);
    refresh_mock_fields();
}

void MakeQuestionsWindow::delete_preset실모() {
    QComboBox* c = tab_ui_.value(kTab실전모의).preset_combo;
    const QString name = c && c->currentIndex() >= 0 ? c->currentText() : QString();
    if (!remove_preset(sel_.실모presets, name)) return;
    store_.save_실모presets_to_file(sel_.실모presets);
    refresh_mock_preset_combo(kPresetRestingText);
}

// ---- opening ---------------------------------------------------------------------------------

MakeQuestionsWindow* open_question_checkbox(MakeQuestionsSelection& sel, MakeQuestionsHost& host, QWidget* parent,
                                            std::optional<WorkbookColumnA> column_a) {
    // One window per selection: an open one is raised, focused and returned instead of a new one
    // being built.
    if (auto* open = qobject_cast<MakeQuestionsWindow*>(sel.popup.data())) {
        open->raise();
        open->activateWindow();
        open->setFocus();
        return open;
    }
    // Refuses to open without a workbook or a sign-in; the missing-workbook message takes
    // precedence.
    if (host.current_workbook().isEmpty() || !host.is_logged_in()) {
        prompts::inform(parent, QStringLiteral("오류"),
                        host.current_workbook().isEmpty() ? QStringLiteral("열린 엑셀 파일이 없습니다. 먼저 파일을 열어 주세요.")
                                                          : QStringLiteral("로그인 후 사용할 수 있습니다."));
        return nullptr;
    }
    // The constructor restores the remembered state and builds every tab before the window is
    // shown over its owner.
    auto* w = new MakeQuestionsWindow(sel, host, parent, std::move(column_a));
    window_placement::show_over_owner(w);
    w->setFocus();
    return w;
}

}  // namespace make_questions
