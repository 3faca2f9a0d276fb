/*
 * Builds the hand-composed mock exam window: fixed headings over a scrolling grid of rows, plus a
 * bottom bar for type presets, cancel and start. Each RowWidgets holds the widgets of one
 * ComposerRow in model_. The model holds the row data: sync_row copies it into the widgets, regrid
 * places them in rows_ order, and update_row_indices renumbers them and rebinds their drag
 * handles. Row callbacks hold a RowWidgets pointer and look up its current number with number_of
 * at call time, so they stay correct after moves and deletions. Option dialogs are tracked in
 * option_contexts_ until they go away, and a small ToolTip helper shows hover tips.
 */
#include "mocktest/manual_mocktest_popup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>

#include "core/prompts_dialog.h"
#include "core/font_handler.h"
#include "core/type_tables.h"
#include "core/ui_theme.h"
#include "generation/run_selection.h"
#include "make_questions/option_button_colors.h"
#include "make_questions/option_openers.h"
#include "mocktest/composer_files.h"
#include "mocktest/custom_dropdown_widget.h"
#include "mocktest/passage_edit_dialog.h"
#include "platform/log.h"
#include "core/app_state.h"
#include "question_options/make_questions_options.h"
#include "question_options/question_options_dialog.h"
#include "core/copyquestion.h"
#include "samples/copyquestion_sample.h"
#include "widgets/tooltip_widget.h"
#include "widgets/window_placement_widget.h"

namespace mocktest {

namespace {

// the minimum widths of the eight columns shared by the header and the rows (난이도 is
// wider than its menu so that "난이도 선택" and "All" fit above it)
constexpr int kColumnWidths[8] = {30, 40, 200, 200, 120, 60, 50, 50};
// The span computation in the constructor also adds this spacing between columns, so the header
// grid and the row grid must both use it for the spans to match.
constexpr int kColumnSpacing = 4;
// kCream styles the add, header, delete and bottom-bar action buttons; kWhite styles the preset
// save and delete buttons.
const char* kCream =
    "QPushButton { background-color: #FEF9E0; color: black; border: none; border-radius: 6px; padding: 2px 6px; }"
    "QPushButton:hover { background-color: #DDA15C; }"
    "QPushButton:disabled { background-color: #E5E7EB; color: #9CA3AF; }";
const char* kWhite =
    "QPushButton { background-color: white; color: black; border: 1px solid #D0D0D0; border-radius: 6px; padding: 2px 6px; }"
    "QPushButton:hover { background-color: #DDA15C; }";
// kHandleColour is the resting background of a number label. kHighlight marks the drop target
// during a drag and is never kept as a resting colour (see clear_highlight).
const QString kHandleColour = QStringLiteral("#B6C2B7");
const QString kHighlight = QStringLiteral("#E8DCC2");

// Only the appearance "Dark" gives white; any other value gives black.
QString normal_text_colour() { return ui_theme::current_appearance() == QStringLiteral("Dark") ? "white" : "black"; }

void set_label_colour(QLabel* label, const QString& colour) {
    // The colour is also kept in the "bg" property so the drag manager can read a label's
    // background back and restore it after a highlight.
    label->setProperty("bg", colour);
    label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 6px; color: black; }").arg(colour));
}

// Only text_colour changes the sheet; update_option_tooltip passes red for a 동형문제 row that has no
// sample yet.
QString combo_style(bool menu_like, const QString& text_colour = QStringLiteral("black")) {
    (void)menu_like;
    return QStringLiteral(
               "QComboBox { background-color: #FEF9E0; color: %1; border: 1px solid #D1D5DB; border-radius: 6px; padding-left: 8px; }"
               "QComboBox:hover { background-color: #CA7900; }"
               "QComboBox:disabled { background-color: #F3F4F6; color: #9CA3AF; }"
               "QComboBox QAbstractItemView { background: white; color: black; selection-background-color: #CA7900; }")
        .arg(text_colour);
}

}  // namespace

// ---- ToolTip ---------------------------------------------------------------------------------

ToolTip::ToolTip(QWidget* widget, const QString& text, int max_width)
    : QObject(widget), widget_(widget), text_(text), max_width_(max_width) {
    // The ToolTip is parented to its widget, so it is deleted with it. The filter on that widget
    // drives showing and hiding.
    widget_->installEventFilter(this);
}

// The tip is a parentless top-level label, so it is closed here rather than left on screen after
// its widget goes.
ToolTip::~ToolTip() { hide_tip(); }

void ToolTip::show_tip() {
    // Any earlier tip is closed first, so each ToolTip shows at most one. An empty text shows
    // nothing, which is how rows start before sync_row gives them text.
    hide_tip();
    if (text_.isEmpty()) return;
    auto* tip = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // With WA_DeleteOnClose, the close() in hide_tip also frees the label.
    tip->setAttribute(Qt::WA_DeleteOnClose);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    tip->setText(text_);
    tip->setWordWrap(true);
    tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tip->setFont(QFont(QStringLiteral("Arial"), 10));
    tip->setStyleSheet(QStringLiteral("QLabel { background-color: lightyellow; color: black; border: 1px solid black; padding: 2px; }"));
    tip->setMaximumWidth(max_width_);
    tip->adjustSize();
    // The tip is placed from the widget's top-left corner in global coordinates, with the offset
    // (25, 25) passed to place_tip.
    tooltip_look::place_tip(tip, widget_->mapToGlobal(QPoint(0, 0)), QPoint(25, 25));
    tip->show();
    tip_ = tip;
}

void ToolTip::hide_tip() {
    if (tip_) tip_->close();
    tip_ = nullptr;
}

// The event is never consumed: the base filter's result is returned, so the widget still receives
// every event.
bool ToolTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_) {
        switch (event->type()) {
        case QEvent::Enter:
            show_tip();
            break;
        case QEvent::Leave:
        // A press or a hide of the widget removes the tip, just as leaving it does.
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            hide_tip();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- the window -----------------------------------------------------------------------------

ManualMocktestPopup::ManualMocktestPopup(ComposerContext ctx)
    : QWidget(ctx.parent, Qt::Window),
      ctx_(std::move(ctx)),
      model_(ctx_.tables, read_waiting_queue(ctx_.excel_file), ctx_.selected_passages) {
    // The window deletes itself after it closes, so closeEvent is the last point where the rows
    // can be saved.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("manual_mocktest_popup"));
    setWindowTitle(QStringLiteral("실전모의고사 수동출제"));
    // ApplicationModal blocks input to the other windows of the application while composing.
    setWindowModality(Qt::ApplicationModal);
    resize(820, 500);
    setMinimumSize(820, 500);
    // An empty path in the context selects the mocktest options file in the app data directory;
    // this path is later handed to the start callback and the option dialogs.
    options_file_ = ctx_.options_file_path.isEmpty()
                        ? question_options::get_mocktest_options_file_path(question_options::app_data_dir())
                        : ctx_.options_file_path;
    // family_ is the font family for every widget the window creates.
    family_ = ctx_.default_font.isEmpty() ? font_handler().default_font() : ctx_.default_font;
    setFont(QFont(family_, 11));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 0);
    root->setSpacing(4);

    // the rows scroll under the headings, and sideways with them in a window narrower than the
    // columns (a 1024x768 screen at 150 %)
    area_ = new QScrollArea(this);
    // area_ exists before the header is built so scroll_with can move the headings sideways with
    // the rows.
    auto* header = new QWidget;
    auto* hgrid = new QGridLayout(header);
    hgrid->setContentsMargins(0, 0, 0, 0);
    hgrid->setHorizontalSpacing(kColumnSpacing);
    build_header(hgrid);
    root->addWidget(window_placement::scroll_with(header, area_, this));

    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    // A scroll bar that is always on keeps the viewport width the same whether or not the rows
    // overflow.
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* wrapper = new QWidget;
    auto* wrap_lay = new QVBoxLayout(wrapper);
    wrap_lay->setContentsMargins(0, 0, 0, 0);
    // Rows live in inner_ inside a wrapper. The stretch added below the wrapper keeps the rows at
    // the top when they are fewer than the view's height.
    inner_ = new QWidget(wrapper);
    inner_->setObjectName(QStringLiteral("composer_rows"));
    grid_ = new QGridLayout(inner_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kColumnSpacing);
    grid_->setVerticalSpacing(4);
    // The row grid's minimum widths equal the header cells' fixed widths, so both grids line up;
    // column 8 stretches and takes the rest.
    for (int c = 0; c < 8; ++c) grid_->setColumnMinimumWidth(c, kColumnWidths[c]);
    grid_->setColumnStretch(8, 1);
    wrap_lay->addWidget(inner_);
    wrap_lay->addStretch(1);
    area_->setWidget(wrapper);
    root->addWidget(area_, 1);
    // In a view narrower than the columns (a 1024x768 screen at 150 %) the column its edge would
    // cut as the window opens stands past it, the column before it taking the room, in the
    // headings as in the rows: "출제방식" and its "자동" show whole or not at all.
    window_placement::keep_columns_whole_at_edge(
        area_,
        [] {
            // One [start, end) span per column, with the spacing between them. For example, the
            // first three are (0,30), (34,74) and (78,278).
            std::vector<std::pair<int, int>> spans;
            int x = 0;
            for (const int w : kColumnWidths) {
                spans.emplace_back(x, x + w);
                x += w + kColumnSpacing;
            }
            return spans;
        },
        [this, hgrid](int column, int room) {
            // Column index c is widened when c + 1 == column, and both grids get the same widths
            // so they stay aligned. Example: the callback arguments 5 and room 40 set index 4, the
            // 난이도 column, to 160.
            for (int c = 0; c < 8; ++c) {
                const int w = kColumnWidths[c] + (c + 1 == column ? room : 0);
                grid_->setColumnMinimumWidth(c, w);
                hgrid->setColumnMinimumWidth(c, w);
            }
        });

    // The manager is created after inner_ exists, because its constructor places the drop bar
    // inside inner_.
    drag_ = std::make_unique<DragReorderManager>(area_, this);

    // The add button is a child of inner_. regrid places it on the grid row after the last row,
    // spanning all eight columns.
    add_button_ = new QPushButton(QStringLiteral("+"), inner_);
    add_button_->setObjectName(QStringLiteral("add_row"));
    add_button_->setStyleSheet(QString::fromLatin1(kCream));
    add_button_->setFont(QFont(family_, 13, QFont::Bold));
    add_button_->setFixedHeight(28);
    connect(add_button_, &QPushButton::clicked, this, [this] { add_row(); });

    // First the count of fresh rows is built. A saved state then overwrites the model, so each row
    // is resynced from it before the grid is redone.
    add_rows(ctx_.count);
    if (ctx_.restore_state_data) {
        model_.apply_last_state(*ctx_.restore_state_data);
        for (int i = 1; i <= model_.row_count(); ++i) sync_row(i);
        regrid();
        refresh_waiting_dropdowns();
        QPointer<ManualMocktestPopup> self(this);
        // The edited-passage faces are refreshed after 10 ms through a QPointer, so a window
        // deleted in between is skipped.
        QTimer::singleShot(10, this, [self] {
            if (self) self->_refresh_edited_passage_ui();
        });
        update_all_option_button_colors();
    }
    // The bottom bar is appended after the scroll area in the root layout. load_presets needs
    // preset_combo_, which only exists after the bar is built.
    build_bottom_bar();
    load_presets();
    window_placement::fit_to_screen(this);
}

ManualMocktestPopup::~ManualMocktestPopup() {
    // closing_ is set first so destroyed-handlers of option dialogs and pending recolour timers
    // skip widget updates during teardown. drag_ goes before the base destructor deletes inner_
    // and its rows.
    closing_ = true;
    drag_.reset();
}

// Searches every descendant by objectName and returns null when no button has that name.
QPushButton* ManualMocktestPopup::button(const QString& name) const { return findChild<QPushButton*>(name); }

void ManualMocktestPopup::build_header(QGridLayout* grid) {
    const QFont f(family_, 11);
    // Each heading is a widget of fixed column width holding the label and, only when a name is
    // given, a button wired to the action.
    auto cell = [&](int col, const QString& text, const QString& button_name, const QString& button_text,
                    std::function<void()> action) {
        auto* w = new QWidget;
        auto* lay = new QHBoxLayout(w);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(3);
        auto* label = new QLabel(text);
        label->setFont(f);
        lay->addWidget(label);
        if (!button_name.isEmpty()) {
            auto* b = new QPushButton(button_text);
            b->setObjectName(button_name);
            b->setFont(QFont(family_, 10));
            b->setStyleSheet(QString::fromLatin1(kCream));
            b->setFixedHeight(22);
            connect(b, &QPushButton::clicked, this, std::move(action));
            lay->addWidget(b);
        }
        lay->addStretch(1);
        w->setFixedWidth(kColumnWidths[col]);
        grid->addWidget(w, 0, col, Qt::AlignLeft);  // at its column's start where that has more room
    };
    // Column 0 has no title because it sits above the drag handles.
    cell(0, QString(), {}, {}, {});
    cell(1, QStringLiteral("번호"), {}, {}, {});
    cell(2, QStringLiteral("대기열에서 지문 선택"), QStringLiteral("random_passages"), QStringLiteral("랜덤"),
         [this] { randomize_waiting_items(); });
    cell(3, QStringLiteral("문제유형 선택"), QStringLiteral("random_types"), QStringLiteral("랜덤"),
         [this] { randomize_problem_types(); });
    cell(4, QStringLiteral("난이도 선택"), QStringLiteral("all_hard"), QStringLiteral("All"), [this] { set_all_hard(); });
    cell(5, QStringLiteral("출제방식"), {}, {}, {});
    cell(6, QStringLiteral("옵션"), {}, {}, {});
    cell(7, QStringLiteral("삭제"), {}, {}, {});
    grid->setColumnStretch(8, 1);
}

void ManualMocktestPopup::build_bottom_bar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("bottom_bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#bottom_bar { background-color: #2B3D2D; }"));
    auto* lines = new QVBoxLayout(bar);
    lines->setContentsMargins(10, 8, 10, 8);
    lines->setSpacing(6);

    auto* upper = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("문제유형 불러오기:"));
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setFont(QFont(family_, 11));
    upper->addWidget(label);
    preset_combo_ = new QComboBox;
    preset_combo_->setObjectName(QStringLiteral("preset_combo"));
    preset_combo_->setFixedWidth(180);
    preset_combo_->setFont(QFont(family_, 11));
    preset_combo_->setStyleSheet(QStringLiteral(
        "QComboBox { background: white; color: black; border: 1px solid #D0D0D0; border-radius: 4px; padding-left: 6px; }"
        "QComboBox QAbstractItemView { background: white; color: black; selection-background-color: #DDA15C; }"));
    // activated is emitted only for a choice the user makes; refresh_preset_combo also blocks the
    // combo's signals while it rebuilds.
    connect(preset_combo_, &QComboBox::activated, this, [this](int i) { on_preset_selected(preset_combo_->itemText(i)); });
    upper->addWidget(preset_combo_);
    auto* del = new QPushButton(QStringLiteral("삭제"));
    del->setObjectName(QStringLiteral("preset_delete"));
    del->setStyleSheet(QString::fromLatin1(kWhite));
    connect(del, &QPushButton::clicked, this, [this] { delete_preset(); });
    upper->addWidget(del);
    upper->addStretch(1);
    preset_name_ = new QLineEdit;
    preset_name_->setObjectName(QStringLiteral("preset_name"));
    preset_name_->setFixedWidth(180);
    preset_name_->setPlaceholderText(QStringLiteral("저장할 문제유형 프리셋 이름"));
    preset_name_->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid #D0D0D0; border-radius: 4px; padding: 2px 4px; }"));
    upper->addWidget(preset_name_);
    auto* save = new QPushButton(QStringLiteral("저장"));
    save->setObjectName(QStringLiteral("preset_save"));
    save->setStyleSheet(QString::fromLatin1(kWhite));
    connect(save, &QPushButton::clicked, this, [this] { save_preset(); });
    upper->addWidget(save);
    lines->addLayout(upper);

    auto* lower = new QHBoxLayout;
    auto make = [&](const QString& name, const QString& text, std::function<void()> action) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setFont(QFont(family_, 11, QFont::Bold));
        b->setStyleSheet(QString::fromLatin1(kCream));
        b->setMinimumHeight(28);
        connect(b, &QPushButton::clicked, this, std::move(action));
        return b;
    };
    lower->addWidget(make(QStringLiteral("apply_first_type"), QStringLiteral("1번 유형 전체 적용"), [this] { apply_first_type_to_all(); }));
    lower->addStretch(1);
    lower->addWidget(make(QStringLiteral("cancel"), QStringLiteral("취소"), [this] { cancel(); }));
    lower->addWidget(make(QStringLiteral("start"), QStringLiteral("출제시작"), [this] { start(); }));
    lines->addLayout(lower);
    // The root is the QVBoxLayout made in the constructor, so the bar sits below the scroll area.
    auto* root = static_cast<QVBoxLayout*>(layout());
    root->addWidget(bar);
}

void ManualMocktestPopup::show_message(const ComposerMessage& m) { prompts::show_box(this, m.kind, m.title, m.text); }

// A linear search by pointer, giving the 1-based number. It returns 0 for a row no longer in
// rows_, and callbacks skip 0; for example, an editor that closes after its row was deleted
// changes nothing.
int ManualMocktestPopup::number_of(const RowWidgets* w) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == w) return static_cast<int>(i) + 1;
    return 0;
}

// ---- rows -------------------------------------------------------------------------------------

void ManualMocktestPopup::build_row_widgets(int number) {
    // p is captured by every callback of the row; the callbacks turn it into a row number with
    // number_of when they run, never when they are made.
    auto w = std::make_unique<RowWidgets>();
    RowWidgets* p = w.get();
    w->drag_handle = new QLabel(QStringLiteral("≡"), inner_);
    w->drag_handle->setFont(QFont(family_, 14, QFont::Bold));
    w->drag_handle->setStyleSheet(QStringLiteral("color: #666666;"));
    w->drag_handle->setAlignment(Qt::AlignCenter);
    w->drag_handle->setFixedWidth(kColumnWidths[0]);
    w->index_label = new QLabel(QString::number(number), inner_);
    w->index_label->setFont(QFont(family_, 10, QFont::Bold));
    w->index_label->setAlignment(Qt::AlignCenter);
    w->index_label->setFixedSize(kColumnWidths[1], 26);
    set_label_colour(w->index_label, kHandleColour);

    CustomDropdown::Settings s;
    // An empty queue still gives the dropdown one empty value.
    s.values = model_.queue().ids.isEmpty() ? QStringList{QString()} : model_.queue().ids;
    s.width = 200;
    s.height = 30;
    s.font = QFont(family_, 11);
    s.text_color = QStringLiteral("#1F2937");
    s.button_color = QStringLiteral("white");
    s.button_hover_color = QStringLiteral("#F3F4F6");
    s.enable_edit_button = true;
    // The passages chosen on all other rows; the dropdown marks these in red as duplicates.
    s.get_selected_items_func = [this, p] { return model_.chosen_passages_except(number_of(p)); };
    s.command = [this, p](const QString& id) { on_waiting_type_change(number_of(p), id); };
    s.on_edit_callback = [this, p](const QString& id) { _open_passage_editor(number_of(p), id); };
    // Decides whether the face shows the edited mark for the given id on this row.
    s.get_edited_status_func = [this, p](const QString& id) { return model_.edit_applies_to(number_of(p), id); };
    w->waiting_menu = new CustomDropdown(std::move(s), inner_);

    w->problem_menu = new QComboBox(inner_);
    w->problem_menu->setFixedSize(200, 30);
    w->problem_menu->setFont(QFont(family_, 11));
    // Each item carries the type as its data as well as its text. Selection reads the data,
    // because update_option_tooltip may rename the 동형문제 item's text.
    for (const QString& t : model_.tables().실모rows) w->problem_menu->addItem(t, t);
    w->problem_menu->setStyleSheet(combo_style(true));
    w->problem_menu->setMaxVisibleItems(20);
    connect(w->problem_menu, &QComboBox::activated, this,
            [this, p](int i) { on_problem_type_selected(number_of(p), p->problem_menu->itemData(i).toString()); });

    w->hardness_menu = new QComboBox(inner_);
    w->hardness_menu->setFixedSize(100, 30);
    w->hardness_menu->setFont(QFont(family_, 11));
    w->hardness_menu->setStyleSheet(combo_style(true));
    connect(w->hardness_menu, &QComboBox::activated, this,
            [this, p](int i) { on_hardness_change(number_of(p), p->hardness_menu->itemText(i)); });

    w->current_status_label = new QLabel(inner_);
    w->current_status_label->setFixedWidth(kColumnWidths[5]);
    w->current_status_label->setAlignment(Qt::AlignCenter);
    w->current_status_label->setFont(QFont(family_, 11));

    w->option_button = new QPushButton(QStringLiteral("옵션"), inner_);
    w->option_button->setFixedWidth(kColumnWidths[6]);
    w->option_button->setFont(QFont(family_, 11));
    connect(w->option_button, &QPushButton::clicked, this, [this, p] { _open_option(number_of(p)); });

    w->delete_button = new QPushButton(QStringLiteral("-"), inner_);
    w->delete_button->setFixedSize(kColumnWidths[7], 25);
    w->delete_button->setFont(QFont(family_, 13, QFont::Bold));
    w->delete_button->setStyleSheet(QString::fromLatin1(kCream));
    connect(w->delete_button, &QPushButton::clicked, this, [this, p] { delete_row(number_of(p)); });

    // Both tips start with an empty text and show nothing until sync_row or an update gives them
    // one.
    w->tooltip = new ToolTip(w->index_label, QString(), 500);
    w->problem_menu_tooltip = new ToolTip(w->problem_menu, QString(), 600);
    // inner_ may already be visible, and a child added to a shown parent stays hidden until it is
    // shown itself.
    for (QWidget* x : {static_cast<QWidget*>(w->drag_handle), static_cast<QWidget*>(w->index_label),
                       static_cast<QWidget*>(w->waiting_menu), static_cast<QWidget*>(w->problem_menu),
                       static_cast<QWidget*>(w->hardness_menu), static_cast<QWidget*>(w->current_status_label),
                       static_cast<QWidget*>(w->option_button), static_cast<QWidget*>(w->delete_button)})
        x->show();
    rows_.push_back(std::move(w));
}

void ManualMocktestPopup::sync_row(int number) {
    // syncing_ marks the programmatic updates, and the signal blockers keep the combos from
    // reporting those updates back.
    RowWidgets& w = row_widgets(number);
    const ComposerRow& r = model_.row(number);
    syncing_ = true;
    w.index_label->setText(QString::number(number));
    w.waiting_menu->set(r.passage);
    {
        const QSignalBlocker b(w.problem_menu);
        // A type that is empty and not found leaves the index at -1, so the combo shows no choice.
        int i = w.problem_menu->findData(r.type);
        if (i < 0 && !r.type.isEmpty()) {
            w.problem_menu->addItem(r.type, r.type);  // a saved type that is no longer offered stays as saved
            i = w.problem_menu->count() - 1;
        }
        w.problem_menu->setCurrentIndex(i);
    }
    {
        const QSignalBlocker b(w.hardness_menu);
        // The levels are rebuilt for the row's type; a type with one level or none disables the
        // combo.
        const QStringList levels = model_.level_values(r.type);
        w.hardness_menu->clear();
        w.hardness_menu->addItems(levels);
        // A level that is not in the list leaves the combo on the item it already shows.
        w.hardness_menu->setCurrentText(r.level);
        w.hardness_menu->setEnabled(levels.size() > 1);
    }
    w.tooltip->update_text(model_.passage_tooltip(number));
    syncing_ = false;
    // These steps come after the widgets are filled because they read the row's type and level:
    // the option button's enabled state, the 동형문제 label and tip, then the 자동 or 수동 status.
    configure_option_button_for_row(number);
    update_option_tooltip(number, r.sample);
    evaluate_status(number);
}

void ManualMocktestPopup::regrid() {
    // Every row widget is taken out and put back in rows_ order, so grid row g holds row g. Grid
    // row 0 stays empty because the headings are a separate grid.
    for (auto& w : rows_)
        for (QWidget* x : {static_cast<QWidget*>(w->drag_handle), static_cast<QWidget*>(w->index_label),
                           static_cast<QWidget*>(w->waiting_menu), static_cast<QWidget*>(w->problem_menu),
                           static_cast<QWidget*>(w->hardness_menu), static_cast<QWidget*>(w->current_status_label),
                           static_cast<QWidget*>(w->option_button), static_cast<QWidget*>(w->delete_button)})
            grid_->removeWidget(x);
    grid_->removeWidget(add_button_);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int g = static_cast<int>(i) + 1;
        RowWidgets& w = *rows_[i];
        // each at its column's start where the column has more room than it takes
        grid_->addWidget(w.drag_handle, g, 0, Qt::AlignLeft);
        grid_->addWidget(w.index_label, g, 1, Qt::AlignLeft | Qt::AlignVCenter);
        grid_->addWidget(w.waiting_menu, g, 2, Qt::AlignLeft);
        grid_->addWidget(w.problem_menu, g, 3, Qt::AlignLeft);
        grid_->addWidget(w.hardness_menu, g, 4, Qt::AlignLeft);
        grid_->addWidget(w.current_status_label, g, 5, Qt::AlignLeft);
        grid_->addWidget(w.option_button, g, 6, Qt::AlignLeft);
        grid_->addWidget(w.delete_button, g, 7, Qt::AlignLeft);
    }
    // The add button spans all eight columns on the grid row after the last row.
    grid_->addWidget(add_button_, static_cast<int>(rows_.size()) + 1, 0, 1, 8);
}

void ManualMocktestPopup::update_row_indices() {
    // Numbers follow positions. The drag registry is cleared before the handles are rebound with
    // 0-based positions, so no binding from an old order is left.
    for (int i = 1; i <= row_count(); ++i) row_widgets(i).index_label->setText(QString::number(i));
    drag_->reset_registry();
    for (int i = 1; i <= row_count(); ++i) drag_->register_handle(row_widgets(i).drag_handle, i - 1);
}

void ManualMocktestPopup::refresh_waiting_dropdowns() {
    for (auto& w : rows_) w->waiting_menu->refresh_duplicates();
}

void ManualMocktestPopup::add_row() { add_rows(1); }

void ManualMocktestPopup::add_rows(int count) {
    // the grid, the numbers and the duplicate marks are redone once for all the new rows:
    // redone per row, a count of a few thousand kept the window busy for minutes
    std::vector<int> added;
    for (int i = 0; i < count; ++i) {
        // The model returns the new row's number, which build_row_widgets shows as its first label
        // text.
        added.push_back(model_.add_row());
        build_row_widgets(added.back());
    }
    // A count of zero or less adds nothing and skips the whole refresh; on_preset_selected relies
    // on this when the row count already matches.
    if (added.empty()) return;
    regrid();
    for (int k : added) sync_row(k);
    // Rebinding the drag handles needs the grid and labels in place, so it runs after regrid and
    // sync_row.
    update_row_indices();
    refresh_waiting_dropdowns();
    for (int k : added) update_option_button_color_for_row(k);
}

void ManualMocktestPopup::delete_row(int number) {
    if (number < 1 || number > row_count()) return;
    RowWidgets& w = row_widgets(number);
    // The tips are top-level windows, so they are hidden before their row goes.
    w.tooltip->hide_tip();
    w.problem_menu_tooltip->hide_tip();
    for (QWidget* x : {static_cast<QWidget*>(w.drag_handle), static_cast<QWidget*>(w.index_label),
                       static_cast<QWidget*>(w.waiting_menu), static_cast<QWidget*>(w.problem_menu),
                       static_cast<QWidget*>(w.hardness_menu), static_cast<QWidget*>(w.current_status_label),
                       static_cast<QWidget*>(w.option_button), static_cast<QWidget*>(w.delete_button)}) {
        grid_->removeWidget(x);
        x->hide();
        // deleteLater lets the delete button's own click handler return before its widget is
        // deleted.
        x->deleteLater();
    }
    // matched_ is keyed by the row's pointer, so its entry is erased before the RowWidgets is
    // freed.
    matched_.erase(&w);
    // rows_ and the model drop the same index, which keeps widget row i and model row i paired.
    rows_.erase(rows_.begin() + (number - 1));
    model_.delete_row(number);
    // The highlight refers to a row position, so it is cleared before rows renumber.
    drag_->clear_highlight();
    regrid();
    update_row_indices();
    refresh_waiting_dropdowns();
}

void ManualMocktestPopup::reorder_rows_and_regrid(int start, int target, bool after) {
    // The model decides whether the move is valid. When it refuses, rows_ is left as it is, so the
    // two lists stay paired.
    if (!model_.move_row(start, target, after)) return;
    move_element(rows_, start, target, after);
    regrid();
    update_row_indices();
    refresh_waiting_dropdowns();
}

void ManualMocktestPopup::evaluate_status(int number) {
    RowWidgets& w = row_widgets(number);
    // A row is 수동 when manual_edited_texts holds the model's status key for it; otherwise it is 자동
    // in the theme's normal colour.
    const bool manual = manual_edited_texts().contains(model_.status_key(number));
    w.current_status_label->setText(manual ? QStringLiteral("수동") : QStringLiteral("자동"));
    w.current_status_label->setStyleSheet(QStringLiteral("color: %1;").arg(manual ? QStringLiteral("red") : normal_text_colour()));
}

// Without a row, every row is re-evaluated with its own key. With a row, the given key is checked
// instead of the row's own, and numbers out of range are ignored. Nothing runs while closing.
void ManualMocktestPopup::update_current_status_label수동실모(std::optional<int> row, const QString& key) {
    if (closing_) return;
    if (!row) {
        for (int i = 1; i <= row_count(); ++i) evaluate_status(i);
        return;
    }
    if (*row < 1 || *row > row_count()) return;
    RowWidgets& w = row_widgets(*row);
    const bool manual = manual_edited_texts().contains(key);
    w.current_status_label->setText(manual ? QStringLiteral("수동") : QStringLiteral("자동"));
    w.current_status_label->setStyleSheet(QStringLiteral("color: %1;").arg(manual ? QStringLiteral("red") : normal_text_colour()));
}

void ManualMocktestPopup::on_waiting_type_change(int number, const QString& id) {
    if (number < 1 || number > row_count()) return;
    model_.set_passage(number, id);
    RowWidgets& w = row_widgets(number);
    // The face is set only when it differs. refresh_face follows anyway so the edited mark matches
    // the new passage.
    if (w.waiting_menu->get() != id) w.waiting_menu->set(id);
    w.waiting_menu->refresh_face();
    // A passage without text shows "내용이 없습니다." in the number's tip.
    w.tooltip->update_text(model_.passage_tooltip(number, QStringLiteral("내용이 없습니다.")));
    evaluate_status(number);
    // Changing one row's passage can create or end a duplicate on any row, so every dropdown
    // recomputes its marks.
    refresh_waiting_dropdowns();
}

void ManualMocktestPopup::on_problem_type_change(int number, const QString& type) {
    if (number < 1 || number > row_count()) return;
    model_.set_type(number, type);
    // The whole row is resynced because the level list, the option button and the 동형문제 label all
    // depend on the type.
    sync_row(number);
    update_option_button_color_for_row(number);
}

void ManualMocktestPopup::on_problem_type_selected(int number, const QString& type) {
    on_problem_type_change(number, type);
    // Choosing 동형문제 opens its option dialog after 100 ms. The row is found again by pointer then,
    // so a moved row opens at its new number and a deleted one is skipped.
    if (type == QStringLiteral("동형문제")) {
        RowWidgets* p = rows_.at(static_cast<size_t>(number - 1)).get();
        QPointer<ManualMocktestPopup> self(this);
        QTimer::singleShot(100, this, [self, p] {
            if (!self) return;
            const int n = self->number_of(p);
            if (n > 0) self->_open_option(n);
        });
    }
}

void ManualMocktestPopup::on_hardness_change(int number, const QString& level) {
    if (number < 1 || number > row_count()) return;
    // The model may adjust the level, so the combo is set back to the model's value without
    // emitting signals.
    model_.set_level(number, level);
    {
        RowWidgets& w = row_widgets(number);
        const QSignalBlocker b(w.hardness_menu);
        w.hardness_menu->setCurrentText(model_.row(number).level);
    }
    configure_option_button_for_row(number);
    evaluate_status(number);
    update_option_button_color_for_row(number);
}

// ---- bulk actions ----------------------------------------------------------------------------

void ManualMocktestPopup::randomize_waiting_items() {
    std::vector<int> changed;
    // The model draws with the engine and lists the rows it changed; only those rows' widgets are
    // updated before any message is shown.
    const auto msg = rng::with_engine([&](rng::Engine& e) { return model_.randomize_waiting_items(e, &changed); });
    for (int n : changed) {
        RowWidgets& w = row_widgets(n);
        w.waiting_menu->set(model_.row(n).passage);
        const QString id = model_.row(n).passage;
        // The tip shows the queue's text for the new id, falling back to "내용이 없습니다.".
        w.tooltip->update_text(model_.queue().texts.value(id, QStringLiteral("내용이 없습니다.")));
        evaluate_status(n);
    }
    if (msg) show_message(*msg);
    refresh_waiting_dropdowns();
}

void ManualMocktestPopup::randomize_problem_types() {
    const auto msg = rng::with_engine([&](rng::Engine& e) { return model_.randomize_problem_types(e); });
    // When the model reports a message, the message is shown and the rows are not resynced.
    if (msg) {
        show_message(*msg);
        return;
    }
    for (int i = 1; i <= row_count(); ++i) sync_row(i);
    update_all_option_button_colors();
}

void ManualMocktestPopup::apply_first_type_to_all() {
    // A message from the model is shown instead of resyncing, the same as for random types.
    if (const auto msg = model_.apply_first_type_to_all()) {
        show_message(*msg);
        return;
    }
    for (int i = 1; i <= row_count(); ++i) sync_row(i);
    update_all_option_button_colors();
}

void ManualMocktestPopup::set_all_hard() {
    // Only the rows the model reports as changed get a new level shown, a new status and a new
    // button colour.
    for (int n : model_.set_all_hard()) {
        RowWidgets& w = row_widgets(n);
        const QSignalBlocker b(w.hardness_menu);
        w.hardness_menu->setCurrentText(model_.row(n).level);
        evaluate_status(n);
        update_option_button_color_for_row(n);
    }
}

// ---- leaving ----------------------------------------------------------------------------------

void ManualMocktestPopup::save_last_state() { mocktest::save_last_state(last_state_file_path(), model_.build_last_state()); }

// Cancel is a plain close, so the state is saved by closeEvent like any other close.
void ManualMocktestPopup::cancel() { close(); }

void ManualMocktestPopup::closeEvent(QCloseEvent* event) {
    // Only the first close saves. start() saves and sets closing_ itself, so a successful start
    // does not save a second time here.
    if (!closing_) {
        save_last_state();
        closing_ = true;
    }
    for (auto& w : rows_) {
        w->tooltip->hide_tip();
        w->problem_menu_tooltip->hide_tip();
        // Each dropdown's list is a separate window, so open lists are closed with the composer.
        w->waiting_menu->close_list();
    }
    event->accept();
}

void ManualMocktestPopup::keyPressEvent(QKeyEvent* event) {
    // Escape goes through cancel, which saves the state via closeEvent.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ManualMocktestPopup::start() {
    // A sample check from the context takes precedence over checking whether the saved sample file
    // exists.
    const bool sample_exists = ctx_.sample_file_exists ? ctx_.sample_file_exists()
                                                       : QFileInfo::exists(저장된동형문제샘플_path());
    const ComposerModel::StartOutcome out = model_.start(sample_exists);
    // A refusal is shown and the state saved, and the window stays open for changes.
    if (out.refusal) {
        show_message(*out.refusal);
        save_last_state();
        return false;
    }
    bool started = true;  // with no start callback nothing is handed over
    if (ctx_.process_excel_callback) started = ctx_.process_excel_callback(out.rows, options_file_);
    save_last_state();
    if (!started) return false;  // refused (busy): the rows stay for another try
    // closing_ is set before close() so closeEvent does not save again.
    closing_ = true;
    close();
    return true;
}

// ---- presets -----------------------------------------------------------------------------------

void ManualMocktestPopup::load_presets() {
    const PresetsLoad l = mocktest::load_presets(presets_file_path());
    presets_ = l.presets;
    // presets_ keeps whatever the load returned, even on an error, and the error is logged and
    // shown.
    presets_unreadable_ = l.error;
    if (l.error) {
        state::app_logger().warning(QStringLiteral("manual_mocktest_presets.json을 읽을 수 없습니다: %1").arg(l.reason));
        show_message({QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("프리셋 파일을 불러오는 중 오류가 발생했습니다.")});
    }
    refresh_preset_combo({});
}

void ManualMocktestPopup::refresh_preset_combo(const QString& shown) {
    const QSignalBlocker b(preset_combo_);
    preset_combo_->clear();
    for (auto it = presets_.begin(); it != presets_.end(); ++it) preset_combo_->addItem(QString::fromStdString(it.key()));
    // With no presets the combo has no placeholder text.
    preset_combo_->setPlaceholderText(presets_.empty() ? QString() : QStringLiteral("불러올 프리셋 선택"));
    // Index -1 shows the placeholder with no preset chosen. A name that is not found also gives
    // -1.
    preset_combo_->setCurrentIndex(shown.isEmpty() ? -1 : preset_combo_->findText(shown));
}

void ManualMocktestPopup::save_preset() {
    const QString name = preset_name_->text().trimmed();
    if (name.isEmpty()) {
        show_message({QStringLiteral("warning"), QStringLiteral("Warning"), QStringLiteral("프리셋 이름을 입력해주세요.")});
        return;
    }
    const std::string key = name.toStdString();
    // An existing name is overwritten only after the user confirms; declining changes nothing.
    if (presets_.contains(key) &&
        !prompts::show_box(this, QStringLiteral("question"), QStringLiteral("Overwrite"),
                           QStringLiteral("프리셋 '%1'을(를) 덮어쓰시겠습니까?").arg(name)))
        return;
    presets_[key] = model_.build_preset();
    QString error;
    const bool ok = save_presets_to_file(presets_file_path(), presets_, &error);
    // A successful write clears the unreadable flag, because the file now holds presets_.
    if (ok) presets_unreadable_ = false;
    if (!ok)
        show_message({QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("프리셋을 저장하는 중 오류가 발생했습니다: %1").arg(error)});
    // The combo shows the saved name even when the write failed, because presets_ already holds
    // it.
    refresh_preset_combo(name);
    preset_name_->clear();
    if (ok)
        show_message({QStringLiteral("info"), QStringLiteral("Success"), QStringLiteral("프리셋 '%1'이(가) 저장되었습니다.").arg(name)});
}

void ManualMocktestPopup::delete_preset() {
    // Index -1 means the placeholder is shown, which is treated as no choice.
    const QString name = preset_combo_->currentIndex() >= 0 ? preset_combo_->currentText() : QString();
    if (name.isEmpty() || !presets_.contains(name.toStdString())) {
        show_message({QStringLiteral("warning"), QStringLiteral("Warning"), QStringLiteral("삭제할 프리셋을 선택해주세요.")});
        return;
    }
    if (!prompts::show_box(this, QStringLiteral("question"), QStringLiteral("Confirm Delete"),
                           QStringLiteral("프리셋 '%1'을(를) 삭제하시겠습니까?").arg(name)))
        return;
    presets_.erase(name.toStdString());
    QString error;
    const bool ok = save_presets_to_file(presets_file_path(), presets_, &error);
    if (!ok)
        show_message({QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("프리셋을 저장하는 중 오류가 발생했습니다: %1").arg(error)});
    // After a deletion the combo shows the first remaining preset in presets_ order, or the
    // placeholder when none remain.
    refresh_preset_combo(presets_.empty() ? QString() : QString::fromStdString(presets_.begin().key()));
    if (ok)
        show_message({QStringLiteral("info"), QStringLiteral("Deleted"), QStringLiteral("프리셋 '%1'이(가) 삭제되었습니다.").arg(name)});
}

void ManualMocktestPopup::on_preset_selected(const QString& name) {
    const std::string key = name.toStdString();
    if (!presets_.contains(key)) return;
    const int before = row_count();
    const ojson preset = presets_[key];
    // rows beyond the preset's go with their widgets; missing rows are added by the rule
    const int n = preset.is_object() && preset.contains("types") && preset["types"].is_array()
                      ? static_cast<int>(preset["types"].size())
                      : 0;
    while (row_count() > n) delete_row(row_count());
    // Missing rows are built with fresh defaults. The preset is applied only after the row count
    // matches, and every row is then resynced.
    add_rows(n - row_count());
    (void)before;
    model_.apply_preset(preset);
    for (int i = 1; i <= row_count(); ++i) sync_row(i);
    refresh_waiting_dropdowns();
    QPointer<ManualMocktestPopup> self(this);
    QTimer::singleShot(10, this, [self] {
        if (self) self->_refresh_edited_passage_ui();
    });
    update_all_option_button_colors();
}

// ---- passage edits ---------------------------------------------------------------------------

void ManualMocktestPopup::_open_passage_editor(int number, const QString& id) {
    // Empty ids and the placeholder id have no passage text, so no editor opens for them.
    if (number < 1 || number > row_count() || id.isEmpty() || id.trimmed() == kPassagePlaceholder) return;
    QString text;
    // The editor starts from the row's own edit when that edit applies to this id, otherwise from
    // the queue's text.
    if (model_.edit_applies_to(number, id))
        text = model_.row(number).edit->text;
    else
        text = model_.queue().texts.value(id);
    RowWidgets* p = rows_.at(static_cast<size_t>(number - 1)).get();
    QPointer<ManualMocktestPopup> self(this);
    // The editor's result looks up the row by pointer when it arrives, so a moved row gets the
    // edit at its new number and a deleted row is skipped.
    auto* dlg = new PassageEditDialog(this, id, text, [self, p](const QString& pid, const QString& t) {
        if (!self) return;
        const int n = self->number_of(p);
        if (n > 0) self->_on_passage_edited(n, pid, t);
    }, family_);
    dlg->setObjectName(QStringLiteral("passage_edit_dialog"));
    window_placement::show_over_owner(dlg);
}

void ManualMocktestPopup::_on_passage_edited(int number, const QString& id, const QString& text) {
    if (number < 1 || number > row_count()) return;
    // The model stores the edit; the face then gets its edited mark and the tip shows the edited
    // text.
    model_.set_edit(number, id, text);
    RowWidgets& w = row_widgets(number);
    w.waiting_menu->refresh_face();
    w.tooltip->update_text(text);
}

void ManualMocktestPopup::_refresh_edited_passage_ui() {
    for (int i = 1; i <= row_count(); ++i) {
        // Rows without an edit that applies keep their face and tip as they are.
        const EditedPassage* e = model_.applying_edit(i);
        if (!e) continue;
        row_widgets(i).waiting_menu->refresh_face();
        row_widgets(i).tooltip->update_text(e->text);
    }
}

// ---- per-row options ------------------------------------------------------------------------

void ManualMocktestPopup::configure_option_button_for_row(int number) {
    RowWidgets& w = row_widgets(number);
    // The button is enabled only when the model has options for the row's type.
    w.option_button->setEnabled(model_.has_options(model_.row(number).type));
}

void ManualMocktestPopup::_open_option(int number) {
    if (number < 1 || number > row_count()) return;
    const ComposerRow& r = model_.row(number);
    make_questions::OpenerArgs args;
    args.manual_mocktest_popup = this;
    static const auto& positional = *new QStringList{"어휘3단계", "함축의미", "빈칸추론", "순서",     "삽입",
                                                     "요약",      "영작1",    "영작2",    "주제영작", "동형문제"};
    // Types in the list get the mock-exam flags, the row's passage, number and level. 어법2단계 gets
    // none of these. Every other type gets only the row number.
    if (positional.contains(r.type)) {
        args.자동실모flag = false;
        args.실모flag = true;
        args.수동출제할지문번호 = r.passage;
        args.row_idx = number;
        args.난이도 = r.level;
    } else if (r.type != QStringLiteral("어법2단계")) {
        args.row_idx = number;
    }
    args.is_manual_mocktest = r.type == QStringLiteral("동형문제");
    // the row's values go into the composer's file while its dialog is open
    const std::optional<RowOptionContext> ctx =
        prepare_option_dialog(options_file_, number, tables::_normalize_storage_key(r.type), r.option_override);
    QObject* dialog = nullptr;
    if (ctx_.openers) {
        // A throwing opener is logged and treated like one that opened nothing.
        try {
            dialog = ctx_.openers->open(r.type, args);
        } catch (const std::exception& e) {
            state::app_logger().error(QStringLiteral("'%1' 옵션 창을 여는 중 오류가 발생했습니다: %2").arg(r.type, QString::fromUtf8(e.what())));
            dialog = nullptr;
        }
    }
    if (!dialog) {
        if (ctx) write_options_file(options_file_, ctx->baseline);  // nothing opened: the baseline at once
        return;
    }
    // Without a context the dialog is not tracked, so nothing is taken back from it.
    if (!ctx) return;
    // Tracked by its pointer until it hands back or is destroyed, whichever comes first.
    option_contexts_.insert(dialog, *ctx);
    // _option_override_manager and _manual_option_context: the option dialogs take them
    // through their setters, the sample editor as properties
    if (auto* options_dialog = dynamic_cast<question_options::QuestionOptionsPopup*>(dialog)) {
        options_dialog->set_option_override_manager(this);
        QVariantMap context;
        context.insert(QStringLiteral("row_idx"), ctx->row_idx);
        context.insert(QStringLiteral("storage_key"), ctx->storage_key);
        options_dialog->set_manual_option_context(context);
    }
    dialog->setProperty("_option_override_manager", QVariant::fromValue<QObject*>(this));
    // a dialog that goes away without handing back still gives the file its baseline back
    QPointer<ManualMocktestPopup> self(this);
    // The raw dialog pointer is used only as a map key. The handler acts only while that key is
    // still tracked, so a dialog that already handed back is not handled twice.
    connect(dialog, &QObject::destroyed, this, [self, dialog] {
        if (self && self->option_contexts_.contains(dialog)) self->_handle_option_popup_destroy(dialog);
    });
}

std::optional<RowOptionContext> ManualMocktestPopup::option_context_of(QObject* dialog) const {
    // nullopt tells a dialog that it was not opened for a row.
    const auto it = option_contexts_.constFind(dialog);
    if (it == option_contexts_.constEnd()) return std::nullopt;
    return *it;
}

void ManualMocktestPopup::_handle_option_popup_destroy(QObject* dialog) {
    const auto it = option_contexts_.find(dialog);
    if (it == option_contexts_.end()) return;  // no context, or handed back already
    const RowOptionContext ctx = *it;
    // The entry is erased before anything else, so a second call for the same dialog returns at
    // once.
    option_contexts_.erase(it);
    // The property is cleared only when the window is not closing.
    if (dialog && !closing_) dialog->setProperty("_option_override_manager", QVariant());
    // Whatever this returns, nullopt included, becomes the row's override.
    const std::optional<ojson> taken = take_row_override(options_file_, ctx);
    // row_idx is the number the row had when the dialog opened. If fewer rows remain now, no row
    // takes the override and all buttons are recoloured instead.
    if (ctx.row_idx >= 1 && ctx.row_idx <= row_count()) {
        model_.row(ctx.row_idx).option_override = taken;
        if (!closing_) update_option_button_color_for_row(ctx.row_idx);
    } else if (!closing_) {
        update_all_option_button_colors();
    }
}

std::optional<QString> ManualMocktestPopup::row_sample(int row) const {
    if (row < 1 || row > row_count()) return std::nullopt;
    // The row's stored sample, which may itself be empty.
    return model_.row(row).sample;
}

QList<int> ManualMocktestPopup::copy_question_rows() const {
    QList<int> out;
    // Numbers of rows whose type is 동형문제, in row order.
    for (int i = 1; i <= row_count(); ++i)
        if (model_.row(i).type == QStringLiteral("동형문제")) out << i;
    return out;
}

void ManualMocktestPopup::set_copy_question_content(int number, const std::optional<QString>& sample) {
    if (number < 1 || number > row_count()) return;
    model_.row(number).sample = sample;
    update_option_tooltip(number, sample);
}

QStringList ManualMocktestPopup::matched_presets(int number) const {
    if (number < 1 || number > row_count()) return {};
    // matched_ is keyed by the row's widget pointer, so the names follow the row through moves.
    const auto it = matched_.find(rows_.at(static_cast<size_t>(number - 1)).get());
    return it == matched_.end() ? QStringList() : it->second;
}

QString ManualMocktestPopup::problem_menu_text(int number) const {
    if (number < 1 || number > row_count()) return {};
    return rows_.at(static_cast<size_t>(number - 1))->problem_menu->currentText();
}

void ManualMocktestPopup::update_option_tooltip(int number, const std::optional<QString>& sample) {
    if (number < 1 || number > row_count()) return;
    RowWidgets& w = row_widgets(number);
    const QString type = model_.row(number).type;
    const int copy_index = w.problem_menu->findData(QStringLiteral("동형문제"));
    QString shown = QStringLiteral("동형문제");
    QString colour = QStringLiteral("black");
    QString tip;
    QStringList names;
    // For 동형문제, a sample gives its question part as the tip. Matching presets rename the item, for
    // example names A and B give "동형문제-A/B". No sample gives a red combo with a hint. Other types
    // restore the plain label, black text and an empty tip.
    if (type == QStringLiteral("동형문제")) {
        if (sample && !sample->isEmpty()) {
            tip = copy_question_question_part(*sample);
            if (copy_question_match_fields(*sample)) {
                names = matching_copyquestion_presets(*sample);
                if (!names.isEmpty()) shown = QStringLiteral("동형문제-") + names.join(u'/');
            }
        } else {
            tip = QStringLiteral("'옵션'을 클릭하여 동형문제 샘플을 입력하세요");
            colour = QStringLiteral("red");
        }
    }
    // Rows that match nothing store an empty list, which replaces any names they had matched
    // before.
    matched_[&w] = names;
    if (copy_index >= 0) w.problem_menu->setItemText(copy_index, shown);  // the value stays 동형문제
    w.problem_menu_tooltip->update_text(tip);
    w.problem_menu->setStyleSheet(combo_style(true, colour));
}

void ManualMocktestPopup::update_option_button_color_for_row(int number) {
    if (number < 1 || number > row_count()) return;
    RowWidgets& w = row_widgets(number);
    // Rows whose type has no options keep their current style.
    if (!model_.has_options(model_.row(number).type)) return;
    bool differs = false;
    try {
        differs = row_options_differ(model_.row(number).type, options_file_, model_.row(number).option_override);
    } catch (...) {
        differs = false;  // errors while colouring are ignored
    }
    // The style depends only on whether the row's options differ from the options file.
    const make_questions::OptionButtonStyle st = make_questions::option_button_style(differs);
    w.option_button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #D0D0D0; border-radius: 6px; }"
                                                  "QPushButton:hover { background-color: %3; }"
                                                  "QPushButton:disabled { background-color: #F3F4F6; color: #9CA3AF; }")
                                       .arg(st.fill, st.text, st.hover));
    // The fill colour is also kept as a property so it can be read back from the button.
    w.option_button->setProperty("fill", st.fill);
}

void ManualMocktestPopup::update_all_option_button_colors() {
    // Many calls made before the event loop runs collapse into a single pass over the rows at 0
    // ms.
    if (closing_ || recolour_pending_) return;
    recolour_pending_ = true;
    QPointer<ManualMocktestPopup> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // The flag is cleared first, so a call made during the pass schedules another one.
        self->recolour_pending_ = false;
        if (self->closing_) return;
        for (int i = 1; i <= self->row_count(); ++i) self->update_option_button_color_for_row(i);
    });
}

// ---- drag reorder ----------------------------------------------------------------------------

ManualMocktestPopup::DragReorderManager::DragReorderManager(QScrollArea* container, ManualMocktestPopup* owner)
    : RowDragReorder(container, owner), owner_(owner) {
    // The drop bar is 4 pixels high inside inner_, in the highlight colour.
    make_drop_bar(owner_->inner_, QStringLiteral("drop_indicator"), QStringLiteral("background-color: #E8DCC2;"))
        ->setFixedHeight(4);
}

ManualMocktestPopup::DragReorderManager::~DragReorderManager() = default;

void ManualMocktestPopup::DragReorderManager::register_handle(QLabel* handle, int position) {
    // The registry grows to fit the position. It stores the handle and the label's current "bg"
    // colour as its resting colour, with kHandleColour when none is set.
    if (position >= static_cast<int>(registry_.size())) registry_.resize(static_cast<size_t>(position) + 1);
    // position is 0-based and row_widgets is 1-based, hence position + 1.
    QLabel* label = owner_->row_widgets(position + 1).index_label;
    const QString colour = label->property("bg").toString();
    registry_[static_cast<size_t>(position)] = Entry{handle, colour.isEmpty() ? kHandleColour : colour};
    bind_row_handle(handle, position);
}

void ManualMocktestPopup::DragReorderManager::reset_registry() {
    clear_highlight();
    // The old handle bindings are removed before the registry is emptied, because positions change
    // after a move or a delete.
    unbind_row_handles();
    registry_.clear();
}

void ManualMocktestPopup::DragReorderManager::clear_highlight() {
    // A highlight on a row that no longer exists is not recoloured, but the drag state is still
    // reset.
    if (highlight_ && *highlight_ < owner_->row_count()) {
        QLabel* label = owner_->row_widgets(*highlight_ + 1).index_label;
        const QString c = *highlight_ < static_cast<int>(registry_.size()) ? registry_[static_cast<size_t>(*highlight_)].colour
                                                                          : kHandleColour;
        // The stored colour is restored. If the stored colour is the highlight itself, the resting
        // colour is used instead, so a row never keeps the highlight.
        set_label_colour(label, c == kHighlight ? kHandleColour : c);
    }
    highlight_.reset();
    hide_drop_bar();
    after_ = false;
}

std::optional<ManualMocktestPopup::DragReorderManager::Hit> ManualMocktestPopup::DragReorderManager::row_under(QPoint global) const {
    QWidget* inner = owner_->inner_;
    // The point is mapped into inner_, and the hit widget is walked up to its direct child of
    // inner_, whose grid row is the row number.
    const QPoint p = inner->mapFromGlobal(global);
    QWidget* w = inner->childAt(p);
    while (w && w->parentWidget() != inner) w = w->parentWidget();
    // The drop bar is skipped. A hit on the add button gives grid row n + 1, which highlight
    // clamps to the last row.
    if (w && w != drop_bar()) {
        const int idx = owner_->grid_->indexOf(w);
        if (idx >= 0) {
            int r = 0, c = 0, rs = 0, cs = 0;
            owner_->grid_->getItemPosition(idx, &r, &c, &rs, &cs);
            return Hit{r, p.y()};
        }
    }
    // Outside any row, the nearest row is chosen by the vertical distance to its number label's
    // centre. With no rows there is no hit.
    if (owner_->row_count() == 0) return std::nullopt;
    int best = 1;
    int best_d = INT_MAX;
    for (int i = 1; i <= owner_->row_count(); ++i) {
        const QRect g = owner_->row_widgets(i).index_label->geometry();
        const int d = std::abs(g.center().y() - p.y());
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return Hit{best, p.y()};
}

void ManualMocktestPopup::DragReorderManager::highlight(int g, std::optional<int> y) {
    // g is a 1-based grid row. It is clamped to the existing rows, so a point on the add button's
    // row targets the last row.
    if (g <= 0) return;
    if (highlight_) clear_highlight();
    const int n = owner_->row_count();
    if (n == 0) return;
    g = std::clamp(g, 1, n);
    auto& w = owner_->row_widgets(g);
    // The label's current colour is stored before it is highlighted, so clear_highlight can
    // restore it.
    if (g - 1 < static_cast<int>(registry_.size())) registry_[static_cast<size_t>(g - 1)].colour = w.index_label->property("bg").toString();
    set_label_colour(w.index_label, kHighlight);
    const QRect h = w.drag_handle->geometry();
    // A pointer below the handle's centre drops after the row. Without a pointer y, the drop is
    // after only when the target is below the starting row.
    if (y)
        after_ = *y > h.center().y();
    else
        after_ = start_ && g - 1 > *start_;
    // The line sits 2 pixels below or above the handle; the 4-pixel bar spans inner_'s width and
    // is never placed above 0.
    const int line = after_ ? h.bottom() + 2 : std::max(0, h.top() - 2);
    show_drop_bar(QRect(0, std::max(0, line - 1), owner_->inner_->width(), 4));
    highlight_ = g - 1;
}

void ManualMocktestPopup::DragReorderManager::_on_start(int position, QPoint global) {
    // start_ is the 0-based position of the dragged row; without a hit, its own row is
    // highlighted.
    start_ = position;
    const auto hit = row_under(global);
    highlight(hit ? hit->grid_row : position + 1, hit ? std::optional<int>(hit->y) : std::nullopt);
    update_autoscroll(global.y());
}

void ManualMocktestPopup::DragReorderManager::_on_motion(QPoint global) {
    update_autoscroll(global.y());
    if (const auto hit = row_under(global)) highlight(hit->grid_row, hit->y);
}

void ManualMocktestPopup::DragReorderManager::_on_drop() {
    stop_autoscroll();
    if (!start_) {
        clear_highlight();
        return;
    }
    const int start = *start_;
    // With no highlight the target is the start itself and before it, which the check below treats
    // as no move.
    const int target = highlight_.value_or(start);
    const bool after = highlight_ ? after_ : false;
    const int n = owner_->row_count();
    // The drag state is cleared before the reorder, because the reorder rebuilds the registry.
    start_.reset();
    clear_highlight();
    // A move happens only with both positions in range and a real change: dropping a row before
    // itself is ignored, but dropping it after itself still goes to the model.
    if (start >= 0 && start < n && target >= 0 && target < n && (target != start || after))
        owner_->reorder_rows_and_regrid(start, target, after);
}

}  // namespace mocktest
