/*
 * A window for importing past-exam questions into the open workbook, laid out in three columns.
 * The first column chooses a bank, either a whole exam by grade, year and month or a question type
 * by grade and year. The second lists that bank's questions, and the third collects an import list
 * that is written into a 기출문제세트 sheet. Downloads run through run_off_ui, which raises a busy count
 * that disables the controls until the completion callback runs. filling_ keeps menu refills from
 * triggering fetches. item_data_map holds the current listing's rows for previews. The import
 * downloads each id's bank again, writes with write_set_rows, saves, and loads the target sheet.
 */
#include "library/past_exam_import_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "library/exam_import_dialog.h"
#include "library/import_common_widget.h"
#include "library/import_list_widget.h"
#include "library/import_tooltip_widget.h"
#include "platform/xlsx/workbook.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/window_placement_widget.h"

namespace library {

namespace {

// One value for every dialog. set_years_timeout_for_tests changes what later constructors pass to
// fetch_years.
double g_years_timeout = 30.0;
// Placeholder for an empty set menu. on_generate_set_button_click compares the menu's text against
// it to detect that no set exists.
const QString kNoSet = QStringLiteral("기존 세트 없음");
// The U+FE0E selector asks for the text form of the arrow rather than the emoji form.
const QString kUp = QStringLiteral("\u2B06\uFE0E");
const QString kDown = QStringLiteral("\u2B07\uFE0E");
// the import list's drag handle column
constexpr int kHandleWidth = 24;

// fetched is false when no file came back; status then holds the download's status and read stays
// default. read is filled only from fetched bytes.
struct BankFetch {
    int status = 0;
    BankRead read;
    bool fetched = false;
};

BankFetch fetch_bank(const QString& base, const QString& name, const LibraryAuth& auth) {
    BankFetch f;
    auto [file, status] = download_bank(base, name, auth);
    f.status = status;
    if (!file) return f;
    f.fetched = true;
    f.read = read_bank(file->data());
    return f;
}

}  // namespace

void DragDropDialogTK::set_years_timeout_for_tests(double seconds) { g_years_timeout = seconds; }

DragDropDialogTK::DragDropDialogTK(FrameHost& frame, QString workbook_path, QString base_url)
    : QWidget(&frame, Qt::Window),
      frame_(&frame),
      workbook_path_(std::move(workbook_path)),
      base_url_(std::move(base_url)),
      font_(frame.font_family().isEmpty() ? QStringLiteral("Arial") : frame.font_family()) {
    // Escape and a finished import both call close, which therefore also destroys the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("모의고사 원본문제 불러오기"));
    resize(800, 600);
    setMinimumSize(800, 600);
    window_placement::fit_to_screen(this);
    left_tip = std::make_unique<ToolTip>(this, font_);
    right_tip = std::make_unique<ToolTip>(this, font_);
    // build creates every widget that placement, fill_set_menu and set_mode_whole_exam rely on.
    // set_mode_whole_exam(true) leaves only the whole-exam menus enabled.
    build();
    window_placement::place_over_owner(this);
    fill_set_menu();
    set_mode_whole_exam(true);

    const QString base = base_url_;
    // Both year menus get their own fetch inside one background job. They show "Loading..." until
    // the callback replaces it.
    run_off_ui(
        [base] {
            // once for each year menu
            QStringList left = fetch_years(base, g_years_timeout);
            QStringList right = fetch_years(base, g_years_timeout);
            return std::make_pair(left, right);
        },
        [this](std::pair<QStringList, QStringList> years) {
            // filling_ stays set while the menus are replaced, so currentTextChanged starts no
            // month lookup or fetch per item. update_month_options(false) then loads the months
            // without listing questions.
            filling_ = true;
            left_year->clear();
            left_year->addItems(years.first);
            right_year->clear();
            right_year->addItems(years.second);
            filling_ = false;
            update_month_options(false);
        });
}

DragDropDialogTK::~DragDropDialogTK() {
    if (left_tip) left_tip->hidetip();
    if (right_tip) right_tip->hidetip();
}

// Busy is raised before the work starts and lowered before done runs. A done that starts another
// fetch (update_month_options calling on_fetch_button_click) therefore does not find the dialog
// busy and bail out.
template <class Work, class Done>
void DragDropDialogTK::run_off_ui(Work work, Done done) {
    set_busy(true);
    library::run_off_ui(workers_, this, std::move(work), [this, done = std::move(done)](auto result) mutable {
        set_busy(false);
        done(std::move(result));
    });
}

void DragDropDialogTK::set_busy(bool on) {
    // The count is clamped at 0, and controls are enabled only at zero. With two overlapping jobs,
    // finishing one leaves the count at 1, so everything stays disabled.
    busy_ = std::max(0, busy_ + (on ? 1 : -1));
    const bool enabled = busy_ == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{
             whole_radio, type_radio, fetch_button, copy_selected_button, copy_all_button, clear_button, generate_button,
             new_set_radio, existing_set_radio, set_menu, left_rate_up, left_rate_down, right_id_down, right_id_up,
             right_rate_up, right_rate_down})
        if (w) w->setEnabled(enabled);
    // The mode menus also follow whole_mode_, so ending a busy spell re-enables only the active
    // mode's menus.
    for (QComboBox* c : {left_grade, left_year, month_menu}) c->setEnabled(enabled && whole_mode_);
    for (QComboBox* c : {right_grade, right_year, type_menu}) c->setEnabled(enabled && !whole_mode_);
    if (enabled)
        unsetCursor();
    else
        setCursor(Qt::BusyCursor);
}

bool DragDropDialogTK::box(const QString& kind, const QString& title, const QString& text) {
    return prompts::show_box(this, kind, title, text);
}

// ---- layout --------------------------------------------------------------------------------

namespace {

// The dialog's fonts and the controls it makes more than once.
struct Looks {
    // Parent of every widget this helper creates.
    QWidget* owner;
    QString family;

    QFont font(int size, bool bold = false) const {
        QFont f(family, size);
        f.setBold(bold);
        return f;
    }
    // The lists' text: both lists side by side in the window's 800 points, each with its
    // scroll bar, show an exam's widest ids ("24-03-고1-41~42"), types ("무관한 문장") and
    // rates ("100%") whole at this size (at 12 they stood up to 40 points past the lists' edges).
    QFont list_font() const { return font(10); }
    QPushButton* button(const QString& text) const {
        auto* b = new QPushButton(text, owner);
        b->setFont(font(13, true));
        b->setStyleSheet(look::button_style());
        b->setCursor(Qt::PointingHandCursor);
        return b;
    }
    QPushButton* arrow(const QString& text) const {
        auto* b = new QPushButton(text, owner);
        b->setFont(font(10, true));
        b->setFixedSize(20, 20);
        b->setStyleSheet(look::button_style() + QStringLiteral("QPushButton { padding: 0px; border-radius: 3px; }"));
        return b;
    }
    QLabel* small_label(const QString& text) const {
        auto* l = new QLabel(text, owner);
        l->setFont(font(10, true));
        return l;
    }
    QComboBox* menu(QWidget* parent) const {
        auto* c = new QComboBox(parent);
        c->setFont(font(12));
        c->setStyleSheet(look::menu_style());
        return c;
    }
};

}  // namespace

void DragDropDialogTK::build() {
    setStyleSheet(look::check_style());
    const Looks looks{this, font_};
    const QFont heading = looks.font(15, true);

    // On a screen too small for the three columns (1024x768 at 150 %) the window is capped to
    // it, the columns' action strips stand in a bar under them, and the columns scroll, up and down
    // and sideways, rather than cut their labels.
    auto* body = new QWidget(this);
    // The headings sit in grid row 0 and the three columns in row 1. hold_columns places the
    // columns and their action strips.
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(look::kColumnGap);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* h1 = new QLabel(QStringLiteral("1. 가져올 모의고사 선택"), body);
    h1->setMinimumWidth(200);
    auto* h2 = new QLabel(QStringLiteral("2. 가져올 문제 선택"), body);
    count_label = new QLabel(body);
    for (QLabel* h : {h1, h2, count_label}) {
        h->setFont(heading);
        h->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // level with a heading of two lines
    }
    grid->addWidget(h1, 0, 0);
    grid->addWidget(h2, 0, 1);
    grid->addWidget(count_label, 0, 2);

    // fetch_button, copy_selected_button and generate_button exist only once these calls return,
    // so their strips' parents are read after.
    const std::array<QWidget*, 3> columns = {build_mode_column(body), build_listing_column(body), build_import_column(body)};
    // the columns' strips: each button's parent
    look::hold_columns(outer, body, grid, 1, columns,
                       {fetch_button->parentWidget(), copy_selected_button->parentWidget(), generate_button->parentWidget()});
    // After hold_columns, body's parent is the view whose resizes rerun show_count_heading through
    // eventFilter. That view's parent is taken as the scroll area.
    columns_view_ = body->parentWidget();  // the scroll area's view of the columns
    columns_view_->installEventFilter(this);
    // in a view lower than the first column (a 1024x768 screen at 150 %, where the third heading
    // takes two lines too), the two lists give up height so that what stands under them, "지문
    // 미리보기" and the set choice, stands whole at the view's foot as the window opens
    window_placement::keep_column_feet_in_sight(qobject_cast<QScrollArea*>(columns_view_->parentWidget()),
                                                {columns[1], columns[2]});
    // The listing is still empty here, so its minimum width comes from the headings alone.
    measure_columns(left_tree);
    update_count();
    // Connected last, so no signal fired during setup starts a month lookup or a fetch.
    connect_controls();
}

// Column 1: the two modes and their menus.
QWidget* DragDropDialogTK::build_mode_column(QWidget* body) {
    const Looks looks{this, font_};
    auto* left = new QWidget(body);
    left->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(3);
    // Assigns the new menu through the pointer reference, which fills the member passed in.
    auto labelled = [&](const QString& label, QComboBox*& c) {
        auto* l = new QLabel(label, left);
        l->setFont(looks.font(12));
        lv->addWidget(l);
        c = looks.menu(left);
        lv->addWidget(c);
    };
    whole_radio = new QRadioButton(QStringLiteral("모의고사 통째로 불러오기"), left);
    whole_radio->setFont(looks.font(13));
    lv->addWidget(whole_radio);
    labelled(QStringLiteral("학년:"), left_grade);
    left_grade->addItems(kGrades);
    labelled(QStringLiteral("시행년도:"), left_year);
    left_year->addItem(QStringLiteral("Loading..."));
    labelled(QStringLiteral("시행월:"), month_menu);
    // A single empty month stands until update_month_options fills the menu.
    month_menu->addItem(QString());
    lv->addSpacing(10);
    type_radio = new QRadioButton(QStringLiteral("문제 유형별로 불러오기"), left);
    type_radio->setFont(looks.font(13));
    lv->addWidget(type_radio);
    labelled(QStringLiteral("학년:"), right_grade);
    right_grade->addItems(kGrades);
    labelled(QStringLiteral("시행년도:"), right_year);
    right_year->addItem(QStringLiteral("Loading..."));
    labelled(QStringLiteral("유형:"), type_menu);
    type_menu->addItems(past_exam_types());
    auto* modes = new QButtonGroup(this);
    modes->addButton(whole_radio);
    modes->addButton(type_radio);
    whole_radio->setChecked(true);
    lv->addStretch(1);
    fetch_button = looks.button(QStringLiteral("불러오기"));
    lv->addWidget(look::dark_strip(left, {fetch_button}));
    // 200 wide, wider only when the mode labels need it: also where the window's columns stand
    // at their least width (a least width of 200 alone would cut the labels there)
    left->setMinimumWidth(std::max(200, lv->minimumSize().width()));
    return left;
}

// Column 2: the listing with its rate order and the preview switch.
QWidget* DragDropDialogTK::build_listing_column(QWidget* body) {
    const Looks looks{this, font_};
    auto* middle = new QWidget(body);
    auto* mv = new QVBoxLayout(middle);
    mv->setContentsMargins(0, 0, 0, 0);
    auto* mtop = new QHBoxLayout();
    mtop->addStretch(1);
    mtop->addWidget(looks.small_label(QStringLiteral("정답률순")));
    left_rate_up = looks.arrow(kUp);
    left_rate_down = looks.arrow(kDown);
    mtop->addWidget(left_rate_up);
    mtop->addWidget(left_rate_down);
    mv->addLayout(mtop);
    // Filters on the tree and on its viewport: key presses arrive at the tree, while mouse moves,
    // leaving and resizes are taken from the viewport.
    left_tree = new QTreeWidget(middle);
    left_tree->setColumnCount(3);
    left_tree->setHeaderLabels({QStringLiteral("문제번호"), QStringLiteral("유형"), QStringLiteral("정답률")});
    left_tree->setRootIsDecorated(false);
    left_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left_tree->setFont(looks.list_font());
    left_tree->setMouseTracking(true);
    left_tree->viewport()->installEventFilter(this);
    left_tree->installEventFilter(this);
    left_tree->header()->setStretchLastSection(false);
    mv->addWidget(left_tree, 1);
    preview_check = new QCheckBox(QStringLiteral("지문 미리보기"), middle);
    preview_check->setFont(looks.font(12));
    preview_check->setChecked(true);
    mv->addWidget(preview_check);
    copy_selected_button = looks.button(QStringLiteral("선택 항목 추가"));
    copy_all_button = looks.button(QStringLiteral("전체 추가"));
    mv->addWidget(look::dark_strip(middle, {copy_selected_button, copy_all_button}));
    return middle;
}

// Column 3: the import list with its orders, the set choice and the import button.
QWidget* DragDropDialogTK::build_import_column(QWidget* body) {
    const Looks looks{this, font_};
    auto* right = new QWidget(body);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* rtop = new QHBoxLayout();
    rtop->addWidget(looks.small_label(QStringLiteral("번호순")));
    right_id_down = looks.arrow(kDown);
    right_id_up = looks.arrow(kUp);
    rtop->addWidget(right_id_down);
    rtop->addWidget(right_id_up);
    rtop->addStretch(1);
    clear_button = new QPushButton(QStringLiteral("전체삭제"), right);
    clear_button->setFont(looks.font(10, true));
    clear_button->setFixedHeight(20);
    clear_button->setStyleSheet(look::button_style() + QStringLiteral("QPushButton { padding: 0px 6px; }"));
    rtop->addWidget(clear_button);
    rtop->addStretch(1);
    rtop->addWidget(looks.small_label(QStringLiteral("정답률순")));
    right_rate_up = looks.arrow(kUp);
    right_rate_down = looks.arrow(kDown);
    rtop->addWidget(right_rate_up);
    rtop->addWidget(right_rate_down);
    rv->addLayout(rtop);
    // Column 0 of this list is the drag handle, so its id, type and rate sit at columns 1-3.
    // right_ids, reorder_tree and show_preview all read with that offset.
    right_tree = new MultiDragDropTreeview(right, 100, {QStringLiteral("문제번호"), QStringLiteral("유형"), QStringLiteral("정답률")});
    right_tree->setFont(looks.list_font());
    right_tree->setMouseTracking(true);
    right_tree->viewport()->installEventFilter(this);
    right_tree->installEventFilter(this);
    // The menu is shown only for a selection; see the customContextMenuRequested handler.
    right_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    rv->addWidget(right_tree, 1);
    new_set_radio = new QRadioButton(QStringLiteral("새로운 세트 생성"), right);
    new_set_radio->setFont(looks.font(12));
    rv->addWidget(new_set_radio);
    auto* existing_row = new QHBoxLayout();
    existing_set_radio = new QRadioButton(QStringLiteral("기존 세트에 추가"), right);
    existing_set_radio->setFont(looks.font(12));
    set_menu = looks.menu(right);
    set_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // fill_set_menu keeps it whole
    existing_row->addWidget(existing_set_radio);
    existing_row->addWidget(set_menu, 1);
    rv->addLayout(existing_row);
    auto* sets = new QButtonGroup(this);
    sets->addButton(new_set_radio);
    sets->addButton(existing_set_radio);
    new_set_radio->setChecked(true);
    generate_button = looks.button(QStringLiteral("Tolvex으로 가져오기"));
    rv->addWidget(look::dark_strip(right, {generate_button}));
    return right;
}

void DragDropDialogTK::connect_controls() {
    connect(whole_radio, &QRadioButton::clicked, this, [this] { set_mode_whole_exam(true); });
    connect(type_radio, &QRadioButton::clicked, this, [this] { set_mode_whole_exam(false); });
    // A grade or year change in whole mode first reloads the months, then lists; the month menu
    // and the type-mode menus list directly.
    connect(left_grade, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_) update_month_options(true);
    });
    connect(left_year, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_) update_month_options(true);
    });
    for (QComboBox* c : {month_menu, right_grade, right_year, type_menu})
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            if (!filling_) on_fetch_button_click();
        });
    connect(fetch_button, &QPushButton::clicked, this, [this] { on_fetch_button_click(); });
    connect(copy_selected_button, &QPushButton::clicked, this, [this] { copy_selected_left_items_to_right(); });
    connect(copy_all_button, &QPushButton::clicked, this, [this] { copy_all_left_items_to_right(); });
    connect(clear_button, &QPushButton::clicked, this, [this] { clear_right_tree(); });
    connect(generate_button, &QPushButton::clicked, this, [this] { on_generate_set_button_click(); });
    connect(left_rate_up, &QPushButton::clicked, this, [this] { reorder_tree(left_tree, true, true); });
    connect(left_rate_down, &QPushButton::clicked, this, [this] { reorder_tree(left_tree, true, false); });
    connect(right_id_down, &QPushButton::clicked, this, [this] { reorder_tree(right_tree, false, false); });
    connect(right_id_up, &QPushButton::clicked, this, [this] { reorder_tree(right_tree, false, true); });
    connect(right_rate_up, &QPushButton::clicked, this, [this] { reorder_tree(right_tree, true, true); });
    connect(right_rate_down, &QPushButton::clicked, this, [this] { reorder_tree(right_tree, true, false); });
    connect(new_set_radio, &QRadioButton::clicked, this, [this] { set_new_set(true); });
    connect(existing_set_radio, &QRadioButton::clicked, this, [this] { set_new_set(false); });
    // activated fires on a user choice only, so picking a set switches to existing-set mode
    // without refilling the menu.
    connect(set_menu, &QComboBox::activated, this, [this] {
        new_set_ = false;
        existing_set_radio->setChecked(true);
    });
    // Turning previews off hides any tip already shown. show_preview checks the box before showing
    // a new one.
    connect(preview_check, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            left_tip->hidetip();
            right_tip->hidetip();
        }
    });
    connect(right_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (right_tree->selected_indices().empty()) return;
        QMenu m(this);
        m.addAction(QStringLiteral("위로 이동"), this, [this] { right_tree->move_selection_up(); });
        m.addAction(QStringLiteral("아래로 이동"), this, [this] { right_tree->move_selection_down(); });
        m.exec(right_tree->viewport()->mapToGlobal(pos));
    });
}

void DragDropDialogTK::update_count() {
    show_count_heading();
    measure_columns(right_tree);  // the import list's texts changed
}

void DragDropDialogTK::show_count_heading() {
    // In a window narrower than the three columns (a 1024x768 screen at 150 %) the view shows the
    // third column in part as the window opens: its heading breaks before the count, so that it
    // stands whole in that part, as the other headings stand whole over theirs.
    const QWidget* body = count_label->parentWidget();
    // The columns are narrow when body, or its minimum hint, is wider than the visible view. The
    // count is the import list's row count.
    const bool narrow =
        columns_view_ && std::max(body->width(), body->minimumSizeHint().width()) > columns_view_->width();
    const QString text = QStringLiteral("3. 선택된 문제%1(총 %2개)")
                             .arg(narrow ? QStringLiteral("\n") : QStringLiteral(" "))
                             .arg(right_tree->topLevelItemCount());
    // Set only on change, so a resize that leaves the text the same does not set it again.
    if (count_label->text() != text) count_label->setText(text);
}

void DragDropDialogTK::measure_columns(QTreeWidget* list) {
    // The import list's texts start at column 1, after the handle.
    const int first = list == left_tree ? 0 : 1;
    std::array<int, 3>& need = list == left_tree ? left_needs_ : right_needs_;
    for (int i = 0; i < 3; ++i) {
        list->resizeColumnToContents(first + i);
        need[static_cast<size_t>(i)] = list->columnWidth(first + i);
    }
    // The list is never narrower than its three columns beside its scroll bar: the window's
    // columns share out the room beyond, and on a screen too narrow for them the window's
    // columns scroll sideways, not the list (whose rate would stand behind its own scroll bar).
    list->setMinimumWidth(need[0] + need[1] + need[2] + (first ? kHandleWidth : 0) + 2 * list->frameWidth() +
                          list->verticalScrollBar()->sizeHint().width());
    fit_columns(list);
}

void DragDropDialogTK::fit_columns(QTreeWidget* list) {
    // Every column shows its whole text and heading: the type and the rate take what they need,
    // the id what it needs and any width beyond. The import list's handle column comes off its
    // own width.
    const int first = list == left_tree ? 0 : 1;
    const std::array<int, 3>& need = list == left_tree ? left_needs_ : right_needs_;
    // Worked example: an import list viewport of 300 leaves w = 276. With needs 100, 60 and 40,
    // the id column gets 176; in a viewport too small for the needs, the id column keeps its 100.
    const int w = list->viewport()->width() - (first ? kHandleWidth : 0);
    list->setColumnWidth(first, std::max(need[0], w - need[1] - need[2]));
    list->setColumnWidth(first + 1, need[1]);
    list->setColumnWidth(first + 2, need[2]);
    if (first) list->setColumnWidth(0, kHandleWidth);
}

void DragDropDialogTK::set_mode_whole_exam(bool whole) {
    whole_mode_ = whole;
    (whole ? whole_radio : type_radio)->setChecked(true);
    // Mirrors set_busy, so switching modes while busy keeps both sets of menus disabled.
    for (QComboBox* c : {left_grade, left_year, month_menu}) c->setEnabled(whole && !busy());
    for (QComboBox* c : {right_grade, right_year, type_menu}) c->setEnabled(!whole && !busy());
}

// ---- menus ---------------------------------------------------------------------------------

void DragDropDialogTK::update_month_options(bool then_fetch) {
    const QString year = left_year->currentText();
    const QString code = grade_code(left_grade->currentText());
    auto set_months = [this](const QStringList& months) {
        filling_ = true;
        month_menu->clear();
        if (months.isEmpty()) {
            month_menu->addItem(QString());
        } else {
            for (const QString& m : months) month_menu->addItem(month_label(m));
        }
        month_menu->setCurrentIndex(0);
        filling_ = false;
    };
    // With no year there is no bank to ask, so the month menu falls back to its single empty item.
    if (year.isEmpty()) {
        set_months({});
        if (then_fetch) on_fetch_button_click();
        return;
    }
    const QString base = base_url_;
    // Without a frame the request goes out with empty authentication.
    const LibraryAuth auth = frame_ ? library_auth(frame_->account()) : LibraryAuth{};
    run_off_ui(
        [base, year, code, auth] {
            const BankFetch f = fetch_bank(base, year + QStringLiteral(".xlsx"), auth);
            // Any failed download or unreadable bank gives no months, which leaves only the empty
            // item. A following fetch then stops at the invalid-month error.
            if (!f.fetched || f.read.outcome != BankRead::Outcome::Ok) return QStringList();
            return bank_months(f.read.rows, year, code);
        },
        [this, set_months, then_fetch](QStringList months) {
            set_months(months);
            if (then_fetch) on_fetch_button_click();
        });
}

QStringList DragDropDialogTK::get_existing_sets() const {
    // Without a workbook path, or when the workbook fails to open, the list is empty and the menu
    // shows kNoSet.
    if (workbook_path_.isEmpty()) return {};
    try {
        auto wb = xlsx::Workbook::open(workbook_path_, {.read_only = true});
        return existing_sets(wb->sheet_names());
    } catch (const std::exception&) {
        return {};
    }
}

void DragDropDialogTK::fill_set_menu() {
    const QStringList sets = get_existing_sets();
    set_menu->clear();
    if (sets.isEmpty())
        set_menu->addItem(kNoSet);
    else
        set_menu->addItems(sets);
    set_menu->setCurrentIndex(0);
    // never narrower than its longest set name ("기존 세트 없음" when there is none yet)
    set_menu->setMinimumWidth(set_menu->sizeHint().width());
}

void DragDropDialogTK::set_new_set(bool is_new) {
    new_set_ = is_new;
    (is_new ? new_set_radio : existing_set_radio)->setChecked(true);
    // Choosing the existing-set mode rereads the workbook's set names. Choosing a new set refills
    // only when no set exists, which shows kNoSet.
    if (!is_new) {
        fill_set_menu();
    } else if (get_existing_sets().isEmpty()) {
        fill_set_menu();
    }
}

// ---- listing -------------------------------------------------------------------------------

void DragDropDialogTK::on_fetch_button_click() {
    // Ignored while a job runs or without a frame, whose account supplies the credentials.
    if (busy() || !frame_) return;
    // The old listing, its preview rows and any open tip go before the request, so a failed fetch
    // leaves nothing stale.
    left_tree->clear();
    measure_columns(left_tree);
    item_data_map.clear();
    left_tip->hidetip();
    QString year, prefix, grade, type;
    if (whole_mode_) {
        year = left_year->currentText();
        grade = left_grade->currentText();
        prefix = whole_exam_prefix(year, month_menu->currentText(), grade);
        // Only whole mode is checked here. Type mode sends whatever the menus show.
        if (prefix.isEmpty()) {
            box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("유효한 월을 선택하세요."));
            return;
        }
    } else {
        year = right_year->currentText();
        grade = right_grade->currentText();
        type = type_menu->currentText();
    }
    const QString base = base_url_;
    const LibraryAuth auth = library_auth(frame_->account());
    // The mode and menu values are copied now, so changes made while the download runs do not
    // affect how it is listed.
    const bool whole = whole_mode_;
    run_off_ui([base, year, auth] { return fetch_bank(base, year + QStringLiteral(".xlsx"), auth); },
               [this, whole, prefix, year, grade, type](BankFetch f) {
                   if (!f.fetched) {
                       box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("서버에 접근할 수 없습니다."));
                       return;
                   }
                   if (f.read.outcome == BankRead::Outcome::NoSheet) {
                       box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("요청한 시트가 존재하지 않습니다."));
                       return;
                   }
                   if (f.read.outcome != BankRead::Outcome::Ok) {
                       box(QStringLiteral("error"), QStringLiteral("오류"),
                           QStringLiteral("데이터를 불러오는 중 오류가 발생했습니다."));
                       return;
                   }
                   const BankListing listing =
                       whole ? list_whole_exam(f.read.rows, prefix) : list_by_type(f.read.rows, year, grade, type);
                   left_tree->clear();
                   item_data_map.clear();
                   for (const BankRow& r : listing.rows) {
                       // Listed ids are unique, so each id maps to exactly one bank row for the
                       // previews.
                       left_tree->addTopLevelItem(new QTreeWidgetItem({cell(r, 0), cell(r, 13), rate_text(cell(r, 7))}));
                       item_data_map.insert(cell(r, 0), r);
                   }
                   measure_columns(left_tree);
                   // The duplicate warning takes precedence: a listing with duplicates never
                   // reaches the empty-data error.
                   if (!listing.duplicates.isEmpty())
                       box(QStringLiteral("warning"), QStringLiteral("중복 알림"),
                           listing.duplicates.join(QStringLiteral(", ")) + QStringLiteral("는 이미 존재하여 추가되지 않았습니다."));
                   else if (listing.rows.empty())
                       box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("서버에 데이터가 없습니다."));
               });
}

QString DragDropDialogTK::preview_for(const QString& id) const {
    auto it = item_data_map.constFind(id);
    return it == item_data_map.constEnd() ? QString() : preview_text(*it);
}

// ---- the import list ---------------------------------------------------------------------------

namespace {
// Column 1 holds the id; column 0 is the drag handle.
QStringList right_ids(const MultiDragDropTreeview* t) {
    QStringList ids;
    for (int i = 0; i < t->topLevelItemCount(); ++i) ids << t->topLevelItem(i)->text(1);
    return ids;
}
}  // namespace

void DragDropDialogTK::copy_selected_left_items_to_right() {
    // Collected in list order, not in the order the rows were clicked, so the import list keeps
    // the listing's order.
    QList<QTreeWidgetItem*> picked;
    for (int i = 0; i < left_tree->topLevelItemCount(); ++i)
        if (left_tree->topLevelItem(i)->isSelected()) picked << left_tree->topLevelItem(i);
    if (picked.isEmpty()) {
        box(QStringLiteral("info"), QStringLiteral("정보"), QStringLiteral("위 목록에서 선택된 항목이 없습니다."));
        return;
    }
    QStringList present = right_ids(right_tree), refused;
    for (QTreeWidgetItem* it : picked) {
        // Ids already in the import list are refused. present grows as rows are added.
        if (present.contains(it->text(0))) {
            refused << it->text(0);
            continue;
        }
        right_tree->append_texts({it->text(0), it->text(1), it->text(2)});
        present << it->text(0);
    }
    if (!refused.isEmpty())
        box(QStringLiteral("warning"), QStringLiteral("중복 알림"),
            QStringLiteral("이미 존재하여 추가되지 않은 항목: ") + refused.join(QStringLiteral(", ")));
    update_count();
}

void DragDropDialogTK::copy_all_left_items_to_right() {
    if (left_tree->topLevelItemCount() == 0) return;
    // Leaves every listed row selected after the copy.
    left_tree->selectAll();
    copy_selected_left_items_to_right();
}

void DragDropDialogTK::reorder_tree(QTreeWidget* tree, bool by_rate, bool ascending) {
    const int first = tree == left_tree ? 0 : 1;
    QStringList keys;
    // Key column: for the listing, the id is at 0 and the rate at 2; for the import list, they are
    // at 1 and 3.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) keys << tree->topLevelItem(i)->text(first + (by_rate ? 2 : 0));
    const std::vector<int> order = by_rate ? order_by_rate(keys, ascending) : order_by_id(keys, ascending);
    if (tree == right_tree) {
        right_tree->apply_row_order(order);
        return;
    }
    std::vector<QTreeWidgetItem*> items;
    while (tree->topLevelItemCount()) items.push_back(tree->takeTopLevelItem(0));
    for (int i : order) tree->addTopLevelItem(items[static_cast<size_t>(i)]);
}

void DragDropDialogTK::delete_selected_items() {
    right_tree->remove_selected();
    update_count();
}

void DragDropDialogTK::clear_right_tree() {
    right_tree->clear();
    update_count();
}

// ---- keys and preview ---------------------------------------------------------------------------

void DragDropDialogTK::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool DragDropDialogTK::eventFilter(QObject* obj, QEvent* e) {
    if (obj == columns_view_ && e->type() == QEvent::Resize) show_count_heading();
    if ((obj == left_tree || obj == right_tree) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* tree = static_cast<QTreeWidget*>(obj);
        // Ctrl+A (or the platform's select-all) selects every row and stops there.
        if (k->matches(QKeySequence::SelectAll)) {
            tree->selectAll();
            return true;
        }
        // Extends the selection by one row above the first selected or below the last selected.
        // With rows 2-4 selected, Shift+Up adds row 1. The key is consumed even when nothing is
        // added.
        if (k->modifiers() == Qt::ShiftModifier && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            int first = -1, last = -1;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (tree->topLevelItem(i)->isSelected()) {
                    if (first < 0) first = i;
                    last = i;
                }
            const int add = k->key() == Qt::Key_Up ? first - 1 : last + 1;
            if (first >= 0 && add >= 0 && add < tree->topLevelItemCount()) {
                tree->topLevelItem(add)->setSelected(true);
                tree->scrollToItem(tree->topLevelItem(add));
            }
            return true;
        }
        // Delete or Backspace removes rows only in the import list; in the listing the key passes
        // on.
        if (obj == right_tree && (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace)) {
            delete_selected_items();
            return true;
        }
    }
    const bool left_vp = obj == left_tree->viewport();
    const bool right_vp = obj == right_tree->viewport();
    if (left_vp || right_vp) {
        ToolTip& tip = left_vp ? *left_tip : *right_tip;
        if (e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            show_preview(left_vp ? left_tree : static_cast<QTreeWidget*>(right_tree), tip, m->position().toPoint(),
                         m->globalPosition().toPoint());
        } else if (e->type() == QEvent::Leave) {
            tip.hidetip();
        } else if (e->type() == QEvent::Resize) {
            // The viewport changed size, so the id column takes up or gives back the width beyond
            // the others' needs.
            fit_columns(left_vp ? left_tree : static_cast<QTreeWidget*>(right_tree));
        }
    }
    return QWidget::eventFilter(obj, e);
}

void DragDropDialogTK::show_preview(QTreeWidget* list, ToolTip& tip, const QPoint& viewport_pos, const QPoint& global_pos) {
    // Hidden first, so moving onto empty space or onto a row without data leaves no tip.
    tip.hidetip();
    if (!preview_check->isChecked()) return;
    QTreeWidgetItem* item = list->itemAt(viewport_pos);
    if (!item) return;
    const QString id = item->text(list == left_tree ? 0 : 1);
    // item_data_map holds only the current listing. An import row added from an earlier fetch
    // therefore shows no preview.
    if (!item_data_map.contains(id)) return;
    tip.showtip(preview_for(id), global_pos.x(), global_pos.y());
}

// ---- import ------------------------------------------------------------------------------------

void DragDropDialogTK::on_generate_set_button_click() {
    if (busy() || !frame_) return;
    const QStringList ids_text = right_ids(right_tree);
    if (ids_text.isEmpty()) {
        box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("위 '3. 선택된 문제'에 항목이 없습니다."));
        return;
    }
    if (!new_set_ && set_menu->currentText() == kNoSet) {
        box(QStringLiteral("warning"), QStringLiteral("경고"),
            QStringLiteral("기존 세트가 없습니다. '새로운 세트 생성' 옵션을 선택하세요."));
        return;
    }
    // the open workbook is never written while a run writes it
    if (state::processing_flag) {
        box(QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("출제중엔 내용을 수정할 수 없습니다."));
        return;
    }
    // Each bank file is fetched once, however many ids share it. Ids of fewer than four parts add
    // no file.
    std::vector<QString> ids(ids_text.begin(), ids_text.end());
    QStringList files;
    for (const QString& id : ids) {
        const QString f = bank_file_for_id(id);
        if (!f.isEmpty() && !files.contains(f)) files << f;
    }
    const QString base = base_url_;
    const LibraryAuth auth = library_auth(frame_->account());
    run_off_ui(
        [base, files, auth] {
            std::map<QString, std::pair<int, BankRead>> banks;
            for (const QString& f : files) {
                BankFetch b = fetch_bank(base, f, auth);
                // A fetched bank is recorded as 200. Otherwise the download's status is kept, with
                // 0 turned into -1, so finish_import sees a failure either way.
                banks[f] = {b.fetched ? 200 : (b.status ? b.status : -1), std::move(b.read)};
            }
            return banks;
        },
        [this, ids](std::map<QString, std::pair<int, BankRead>> banks) { finish_import(ids, banks); });
}

void DragDropDialogTK::finish_import(const std::vector<QString>& ids,
                                     const std::map<QString, std::pair<int, BankRead>>& banks) {
    if (!frame_) return;
    std::vector<BankRow> collected;
    // Failures are reported per id, so a bank that failed gives one warning for each of its ids.
    for (const QString& id : ids) {
        const QString file = bank_file_for_id(id);
        if (file.isEmpty()) continue;  // fewer than four parts: skipped silently
        auto it = banks.find(file);
        if (it == banks.end() || it->second.first != 200) {
            box(QStringLiteral("warning"), QStringLiteral("오류"), QStringLiteral("%1 파일을 서버에서 불러올 수 없습니다.").arg(file));
            continue;
        }
        const BankRead& read = it->second.second;
        if (read.outcome == BankRead::Outcome::Unreadable) {
            box(QStringLiteral("warning"), QStringLiteral("오류"), QStringLiteral("%1 파일을 읽는 중 오류가 발생했습니다.").arg(file));
            continue;
        }
        if (read.outcome == BankRead::Outcome::NoSheet) {
            box(QStringLiteral("warning"), QStringLiteral("오류"), QStringLiteral("%1에 '대기열' 시트가 없습니다.").arg(file));
            continue;
        }
        // The loop does not stop at the first match, so when a bank repeats an id, the last row
        // with that trimmed id is the one imported.
        const BankRow* found = nullptr;
        for (const BankRow& r : read.rows)
            if (cell(r, 0).trimmed() == id) found = &r;
        if (!found) {
            box(QStringLiteral("info"), QStringLiteral("정보"), QStringLiteral("%1에서 %2 데이터를 찾지 못했습니다.").arg(file, id));
            continue;
        }
        collected.push_back(*found);
    }
    if (collected.empty()) {
        box(QStringLiteral("info"), QStringLiteral("정보"), QStringLiteral("서버에서 가져올 데이터가 없습니다."));
        return;
    }
    // With no file yet, the new workbook must be saved first. Cancelling ends the import with
    // nothing written.
    if (workbook_path_.isEmpty()) {
        const QString path = save_new_workbook_first(
            this, *frame_,
            QStringLiteral("현재 사용중인 파일이 없습니다. 문제를 불러오기 전에 파일을 먼저 저장해야 합니다. "
                           "'확인'을 누르면 파일을 저장합니다."));
        if (path.isEmpty()) return;
        workbook_path_ = path;
    }
    const QString path = workbook_path_;
    std::unique_ptr<xlsx::Workbook> wb;
    try {
        wb = xlsx::Workbook::open(path);
    } catch (const std::exception&) {
        box(QStringLiteral("warning"), QStringLiteral("오류"), path + QStringLiteral(" 파일을 열 수 없습니다."));
        return;
    }
    // A new set takes the first free 기출문제세트 number in the file as it is now.
    const QString target = new_set_ ? next_set_name(wb->sheet_names()) : set_menu->currentText();
    QStringList duplicates;
    try {
        duplicates = write_set_rows(*wb, target, collected);
    } catch (const std::exception& e) {
        box(QStringLiteral("error"), QStringLiteral("오류"),
            QStringLiteral("%1 파일을 저장할 수 없습니다: %2").arg(path, QString::fromUtf8(e.what())));
        return;
    }
    // Duplicates are only reported. The rows that were written are still saved.
    if (!duplicates.isEmpty())
        box(QStringLiteral("warning"), QStringLiteral("중복 알림"),
            QStringLiteral("이미 존재하는 데이터가 있어 추가되지 않았습니다: ") + duplicates.join(QStringLiteral(", ")));
    try {
        // The workbook's saved bytes go to the document's saves_into for this path.
        frame_->document().saves_into(path)(wb->save());
    } catch (const std::exception& e) {
        box(QStringLiteral("error"), QStringLiteral("오류"),
            QStringLiteral("%1 파일을 저장할 수 없습니다: %2").arg(path, QString::fromUtf8(e.what())));
        return;
    }
    // The workbook object is released before the document reloads the sheet from the saved file.
    wb.reset();
    frame_->document().update_sheet_selector_realtime(path, target);
    frame_->document().load_sheet(path, target);
    state::app_logger().info(QStringLiteral("문제 불러오기를 완료했습니다."));
    close();
}

}  // namespace library
