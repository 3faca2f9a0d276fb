/*
 * Lets the user pick an exam by grade, year and month from a server listing, fetch that exam's 대기열
 * sheet into the left list, copy rows into the right list, and import them into the open workbook
 * or a new one. Server work runs through run_off_ui: the listing at construction, each fetch and
 * the import's downloads. Each call raises busy_ and disables the controls until its done step
 * runs. ImportKind switches the labels, whether the month may be empty, how previews are keyed and
 * whether the action button follows the target radio. fetch fills previews_ and the mouse filter
 * reads it, while settled_ carries the unsaved-table settlement from import_selection to
 * finish_import across the downloads.
 */
#include "library/exam_import_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <set>
#include <thread>

#include "core/prompts_dialog.h"
#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "library/exam_library_merge.h"
#include "library/import_common_widget.h"
#include "library/import_duplicate_dialog.h"
#include "library/import_list_widget.h"
#include "library/import_tooltip_widget.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/window_placement_widget.h"

namespace library {

namespace {

// Seconds handed to fetch_listing; it is read when the listing work runs, and only
// set_listing_timeout_for_tests changes it.
double g_listing_timeout = 30.0;
constexpr int kIdColumnWidth = 200;  // the left list's 문항
const QString kQueue = QStringLiteral("대기열");

// Returns the composed Unicode form, so the path handed back by save_new_workbook_first has its
// Hangul in composed form whatever form the save dialog gave.
QString nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

using look::button_style;
using look::check_style;
using look::dark_strip;
using look::menu_style;

// Built on the worker and handed to the UI step: rows are in the sheet's row order, and rows whose
// column A is empty are left out.
struct FetchResult {
    enum class Outcome { Ok, Missing, NoSheet, Error } outcome = Outcome::Ok;
    std::vector<std::pair<QString, QString>> rows;  // (id, passage)
};

// files maps each file name to its downloaded bytes; failed lists the names whose download
// returned no file.
struct DownloadResult {
    std::map<QString, std::string> files;
    QStringList failed;
};

}  // namespace

// Passages: a month must be chosen before fetching, and previews are keyed by file and id, so they
// accumulate across fetches of different exams.
ImportKind ImportKind::passages() {
    ImportKind k;
    k.variant = false;
    k.title = QStringLiteral("모의고사 지문 불러오기");
    k.second_heading = QStringLiteral("2. 가져올 지문 선택");
    k.count_format = QStringLiteral("3. 선택된 지문 (총 %1개)");
    k.id_column_width = 200;
    k.existing_label = QStringLiteral("현재 파일 대기열에 추가");
    k.new_at_start = false;
    k.action_follows_target = true;
    k.preview_per_fetch = false;
    k.done_line = QStringLiteral("지문 불러오기를 완료했습니다.");
    return k;
}

// Variants: previews are cleared on each fetch and keyed by id alone, a month menu with no months
// stays empty without blocking the fetch, and the new-file target is chosen at start.
ImportKind ImportKind::variants() {
    ImportKind k;
    k.variant = true;
    k.title = QStringLiteral("모의고사 변형문제 불러오기");
    k.second_heading = QStringLiteral("2. 가져올 문제 선택");
    k.count_format = QStringLiteral("3. 선택된 문제 (총 %1개)");
    k.id_column_width = 180;
    k.existing_label = QStringLiteral("현재 파일에 추가");
    k.new_at_start = true;
    k.action_follows_target = false;
    k.preview_per_fetch = true;
    k.done_line = QStringLiteral("문제 불러오기를 완료했습니다.");
    return k;
}

void ExamImportDialog::set_listing_timeout_for_tests(double seconds) { g_listing_timeout = seconds; }

// The dialog is busy from construction until the listing arrives; filling_ makes the menu handlers
// return while that first fill runs, so it starts no fetch.
ExamImportDialog::ExamImportDialog(FrameHost& frame, ImportKind kind, QString workbook_path, QString base_url)
    : QWidget(&frame, Qt::Window),
      frame_(&frame),
      kind_(std::move(kind)),
      workbook_path_(std::move(workbook_path)),
      base_url_(std::move(base_url)),
      font_(frame.font_family().isEmpty() ? QStringLiteral("Arial") : frame.font_family()),
      alive_(std::make_shared<bool>(true)) {
    // close() therefore destroys the dialog, which marks alive_ false and hides the preview tip.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kind_.title);
    resize(800, 600);
    setMinimumSize(800, 600);
    window_placement::fit_to_screen(this);
    // Set before build so the radio that build_chosen_column checks matches the kind's default
    // target.
    target_new_ = kind_.new_at_start;
    preview_tip = std::make_unique<ToolTip>(this, font_);
    build();
    // over the owner's window
    window_placement::place_over_owner(this);

    // The base URL is copied so the worker lambda holds nothing of the dialog; the done lambda
    // only runs back on the UI side.
    const QString base = base_url_;
    run_off_ui([base] { return fetch_listing(base, g_listing_timeout); },
               [this](std::vector<LibraryEntry> entries) {
                   entries_ = std::move(entries);
                   filling_ = true;
                   fill_years();
                   filling_ = false;
               });
}

ExamImportDialog::~ExamImportDialog() {
    *alive_ = false;
    if (preview_tip) preview_tip->hidetip();
}

// Each call counts busy up once, and its done step counts it down once before calling done, so
// overlapping calls stay balanced.
template <class Work, class Done>
void ExamImportDialog::run_off_ui(Work work, Done done) {
    set_busy(true);
    library::run_off_ui(workers_, this, std::move(work), [this, done = std::move(done)](auto result) mutable {
        set_busy(false);
        done(std::move(result));
    });
}

// Counts nested busy periods: with two works in flight busy_ is 2, the first done step brings it
// to 1 with the controls still off, and the second brings it to 0 and enables them; it is clamped
// so an extra release cannot go negative.
void ExamImportDialog::set_busy(bool on) {
    busy_ += on ? 1 : -1;
    if (busy_ < 0) busy_ = 0;
    const bool enabled = busy_ == 0;
    // Only these controls are switched: the preview switch and both lists stay usable while busy.
    for (QWidget* w : std::initializer_list<QWidget*>{grade_menu, year_menu, month_menu, fetch_button, copy_selected_button,
                                                       copy_all_button, clear_button, new_radio, existing_radio,
                                                       action_button})
        if (w) w->setEnabled(enabled);
    if (enabled)
        unsetCursor();
    else
        setCursor(Qt::BusyCursor);
}

// Every message of the dialog goes through this, with kind "info", "warning" or "error" choosing
// the box.
bool ExamImportDialog::box(const QString& kind, const QString& title, const QString& text) {
    return prompts::show_box(this, kind, title, text);
}

// ---- layout ------------------------------------------------------------------------------

namespace {

// The dialog's fonts and the buttons of its strips.
struct Looks {
    // Font family shared by every widget the Looks object builds.
    QString family;

    QFont font(int size, bool bold = false) const {
        QFont f(family, size);
        f.setBold(bold);
        return f;
    }
    // Strip buttons: bold 13-point in the button style, with a pointing-hand cursor.
    QPushButton* button(const QString& text, QWidget* parent) const {
        auto* b = new QPushButton(text, parent);
        b->setFont(font(13, true));
        b->setStyleSheet(button_style());
        b->setCursor(Qt::PointingHandCursor);
        return b;
    }
};

}  // namespace

void ExamImportDialog::build() {
    setStyleSheet(check_style());
    const Looks looks{font_};
    const QFont heading_font = looks.font(15, true);

    // On a screen too small for the three columns (1024x768 at 150 %) the window is capped to it,
    // the columns' action strips stand in a bar under them, and the columns scroll, up and down and
    // sideways, rather than cut their labels.
    auto* body = new QWidget(this);
    // The outer layout belongs to the window itself; the grid and the three columns live in body,
    // which hold_columns places in it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // headings
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(look::kColumnGap);
    auto* h1 = new QLabel(QStringLiteral("1. 가져올 모의고사 선택"), body);
    h1->setFont(heading_font);
    // 200 wide, or as wide as its font draws it
    h1->setMinimumWidth(std::max(200, QFontMetrics(heading_font).horizontalAdvance(h1->text())));
    auto* h2 = new QLabel(kind_.second_heading, body);
    h2->setFont(heading_font);
    count_label = new QLabel(body);
    count_label->setFont(heading_font);
    clear_button = new QPushButton(QStringLiteral("전체삭제"), body);
    clear_button->setFont(looks.font(10, true));
    clear_button->setFixedSize(60, 20);
    clear_button->setStyleSheet(button_style() + QStringLiteral("QPushButton { padding: 0px; }"));
    // Headings in row 0, and the clear button under the chosen-list heading in row 1.
    grid->addWidget(h1, 0, 0);
    grid->addWidget(h2, 0, 1);
    grid->addWidget(count_label, 0, 2);
    grid->addWidget(clear_button, 1, 2, Qt::AlignLeft);

    // The braced list builds the columns left to right, so fetch_button, copy_selected_button and
    // action_button exist before their strips' parents are read.
    const std::array<QWidget*, 3> columns = {build_menu_column(body), build_listing_column(body), build_chosen_column(body)};
    // the columns' strips: each button's parent
    look::hold_columns(outer, body, grid, 2, columns,
                       {fetch_button->parentWidget(), copy_selected_button->parentWidget(), action_button->parentWidget()});

    update_count();
    update_current_file_line();
    // Connected last, so setting the menus and radios during build calls no handler.
    connect_controls();
}

// Column 1: the menus, and "불러오기" on its strip.
QWidget* ExamImportDialog::build_menu_column(QWidget* body) {
    const Looks looks{font_};
    auto* left = new QWidget(body);
    // Same 200 as the minimum width of the first heading above it.
    left->setFixedWidth(200);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    auto add_menu = [&](const QString& label, QComboBox*& menu) {
        auto* l = new QLabel(label, left);
        l->setFont(looks.font(12));
        lv->addWidget(l);
        menu = new QComboBox(left);
        menu->setFont(looks.font(12));
        menu->setStyleSheet(menu_style());
        lv->addWidget(menu);
    };
    add_menu(QStringLiteral("학년:"), grade_menu);
    grade_menu->addItems(kGrades);
    add_menu(QStringLiteral("시행년도:"), year_menu);
    // Placeholder shown until the listing arrives and fill_years replaces it.
    year_menu->addItem(QStringLiteral("Loading..."));
    add_menu(QStringLiteral("시행월:"), month_menu);
    lv->addStretch(1);
    fetch_button = looks.button(QStringLiteral("불러오기"), left);
    lv->addWidget(dark_strip(left, {fetch_button}));
    return left;
}

// Column 2: the exam's passages, the preview switch, and the two copy buttons on their strip.
QWidget* ExamImportDialog::build_listing_column(QWidget* body) {
    const Looks looks{font_};
    auto* middle = new QWidget(body);
    auto* mv = new QVBoxLayout(middle);
    mv->setContentsMargins(0, 0, 0, 0);
    left_list = new QTreeWidget(middle);
    left_list->setColumnCount(2);
    left_list->setHeaderLabels({QStringLiteral("문항"), QStringLiteral("sourceFile")});
    left_list->setRootIsDecorated(false);
    left_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left_list->setColumnWidth(0, kIdColumnWidth);
    // The hidden second column carries each row's source file name, which copy and preview read.
    left_list->setColumnHidden(1, true);
    left_list->setFont(looks.font(12));
    left_list->setMouseTracking(true);
    // Filtered for mouse moves, leaving (the preview) and resizing (the id column's width).
    left_list->viewport()->installEventFilter(this);
    mv->addWidget(left_list, 1);
    preview_check = new QCheckBox(QStringLiteral("지문 미리보기"), middle);
    preview_check->setFont(looks.font(12));
    preview_check->setChecked(true);
    mv->addWidget(preview_check);
    copy_selected_button = looks.button(QStringLiteral("선택 항목 추가"), middle);
    copy_all_button = looks.button(QStringLiteral("전체 추가"), middle);
    mv->addWidget(dark_strip(middle, {copy_selected_button, copy_all_button}));
    return middle;
}

// Column 3: the chosen passages, where they go, the open workbook's name and the import button on
// its strip.
QWidget* ExamImportDialog::build_chosen_column(QWidget* body) {
    const Looks looks{font_};
    const QFont label_font = looks.font(12);
    auto* right = new QWidget(body);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    // The right list's columns differ from the left's: show_preview reads its id from column 1 and
    // its file from column 2.
    right_list = new MultiDragDropTreeview(right, kind_.id_column_width);
    right_list->setFont(label_font);
    right_list->setMouseTracking(true);
    right_list->viewport()->installEventFilter(this);
    // Filtered on the list itself for the Delete and Backspace keys that remove its selected rows.
    right_list->installEventFilter(this);
    right_list->setContextMenuPolicy(Qt::CustomContextMenu);
    rv->addWidget(right_list, 1);
    new_radio = new QRadioButton(QStringLiteral("새로운 파일로 저장"), right);
    existing_radio = new QRadioButton(kind_.existing_label, right);
    for (QRadioButton* r : {new_radio, existing_radio}) {
        r->setFont(label_font);
        rv->addWidget(r);
    }
    auto* group = new QButtonGroup(this);
    group->addButton(new_radio);
    group->addButton(existing_radio);
    (target_new_ ? new_radio : existing_radio)->setChecked(true);
    current_file_line = new QLineEdit(right);
    current_file_line->setReadOnly(true);
    current_file_line->setFont(label_font);
    current_file_line->setFixedHeight(std::max(18, QFontMetrics(label_font).height() + 4));
    current_file_line->installEventFilter(this);  // the name shortened again to the line's width
    rv->addWidget(current_file_line);
    action_button = looks.button(QStringLiteral("Tolvex으로 가져오기"), right);
    rv->addWidget(dark_strip(right, {action_button}));
    return right;
}

void ExamImportDialog::connect_controls() {
    connect(grade_menu, &QComboBox::currentTextChanged, this, [this] { on_grade_changed(); });
    connect(year_menu, &QComboBox::currentTextChanged, this, [this] { on_year_changed(); });
    connect(month_menu, &QComboBox::currentTextChanged, this, [this] { on_month_changed(); });
    connect(fetch_button, &QPushButton::clicked, this, [this] { fetch(); });
    connect(copy_selected_button, &QPushButton::clicked, this, [this] { copy_selected(); });
    connect(copy_all_button, &QPushButton::clicked, this, [this] { copy_all(); });
    connect(clear_button, &QPushButton::clicked, this, [this] { clear_right(); });
    connect(action_button, &QPushButton::clicked, this, [this] { import_selection(); });
    connect(new_radio, &QRadioButton::clicked, this, [this] { set_target_new(true); });
    connect(existing_radio, &QRadioButton::clicked, this, [this] { set_target_new(false); });
    connect(preview_check, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) preview_tip->hidetip();
    });
    // The move menu is offered only when some right-list row is selected.
    connect(right_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (right_list->selected_indices().empty()) return;
        QMenu menu(this);
        menu.addAction(QStringLiteral("위로 이동"), this, [this] { right_list->move_selection_up(); });
        menu.addAction(QStringLiteral("아래로 이동"), this, [this] { right_list->move_selection_down(); });
        menu.exec(right_list->viewport()->mapToGlobal(pos));
    });
}

void ExamImportDialog::update_count() { count_label->setText(kind_.count_format.arg(right_list->topLevelItemCount())); }

// The open workbook's name, its start always in sight: shortened in its middle where the line is
// too narrow for it, the whole path in the line's tooltip.
void ExamImportDialog::update_current_file_line() {
    const QString name = workbook_path_.isEmpty() ? QStringLiteral("없음") : QFileInfo(workbook_path_).fileName();
    look::show_start_whole(current_file_line, QStringLiteral("※현재 파일: "), name);
    current_file_line->setToolTip(workbook_path_);
}

// Only the passage kind renames the action button after the target; the variant kind keeps its
// label.
void ExamImportDialog::set_target_new(bool is_new) {
    target_new_ = is_new;
    (is_new ? new_radio : existing_radio)->setChecked(true);
    if (kind_.action_follows_target)
        action_button->setText(is_new ? QStringLiteral("새로운 파일로 저장") : kind_.existing_label);
}

// ---- menus ---------------------------------------------------------------------------------

void ExamImportDialog::fill_years() {
    // The previous year stays chosen when the newly chosen grade offers it too, otherwise the
    // first year is taken.
    const QString before = year_menu->currentText();
    const QStringList years = years_for(entries_, grade_menu->currentText());
    {
        const QSignalBlocker block(year_menu);
        year_menu->clear();
        if (years.isEmpty()) {
            // A single blank item so currentText is empty and the month step finds no months.
            year_menu->addItem(QString());
        } else {
            year_menu->addItems(years);
            year_menu->setCurrentText(keep_or_first(years, before));
        }
    }
    fill_months();
}

void ExamImportDialog::fill_months() {
    const QString before = month_menu->currentText();
    const QStringList months = months_for(entries_, grade_menu->currentText(), year_menu->currentText());
    QStringList labels;
    for (const QString& m : months) labels << month_label(m);
    const QSignalBlocker block(month_menu);
    month_menu->clear();
    // With no months, passages get one blank item at index -1, so currentText is empty and fetch
    // stops; variants get an empty menu, and fetch still proceeds.
    if (labels.isEmpty()) {
        if (!kind_.variant) {
            month_menu->addItem(QString());
            month_menu->setCurrentIndex(-1);
        }
        return;
    }
    month_menu->addItems(labels);
    month_menu->setCurrentText(keep_or_first(labels, before));
}

void ExamImportDialog::on_grade_changed() {
    if (filling_) return;
    fill_years();
    // Without a month no fetch would replace the left list, so it is cleared here instead.
    if (!month_menu->currentText().isEmpty()) fetch();
    else left_list->clear();
}

void ExamImportDialog::on_year_changed() {
    if (filling_) return;
    fill_months();
    if (!month_menu->currentText().isEmpty()) fetch();
}

void ExamImportDialog::on_month_changed() {
    if (filling_) return;
    fetch();
}

// ---- fetch ---------------------------------------------------------------------------------

QString ExamImportDialog::preview_key(const QString& file, const QString& id) const {
    // Per-fetch keys are the id alone; otherwise file and id are joined by the 0x1F control
    // character, so file "A.xlsx" with id "18" gives "A.xlsx", 0x1F, "18" and equal ids from
    // different exams keep separate previews.
    return kind_.preview_per_fetch ? id : file + QChar(0x1F) + id;
}

QString ExamImportDialog::preview_for(const QString& file, const QString& id) const {
    return previews_.value(preview_key(file, id));
}

void ExamImportDialog::fetch() {
    // Ignored while any server work runs, including the listing and an import's downloads.
    if (busy()) return;
    // Cleared first, so rows of an earlier exam are gone even when the fetch stops before asking
    // the server.
    left_list->clear();
    if (kind_.preview_per_fetch) previews_.clear();
    const QString month = month_menu->currentText();
    // Passages need a month; variants build their file name even from an empty month.
    if (!kind_.variant && month.isEmpty()) return;
    const QString grade = grade_menu->currentText();
    const QString year = year_menu->currentText();
    const QString name = kind_.variant ? variant_file_name(year, month, grade)
                                       : passage_file_name(year, month_of_label(month), grade);
    if (!frame_) return;
    const LibraryAuth auth = library_auth(frame_->account());
    const QString base = base_url_;
    run_off_ui(
        [base, name, auth] {
            FetchResult r;
            // The status is not used: a missing file alone decides Missing.
            auto [file, status] = download_library_file(base, name, auth);
            (void)status;
            if (!file) {
                r.outcome = FetchResult::Outcome::Missing;
                return r;
            }
            try {
                auto wb = xlsx::Workbook::open_bytes(file->data(), {.read_only = true});
                if (!wb->has_sheet(kQueue)) {
                    r.outcome = FetchResult::Outcome::NoSheet;
                    return r;
                }
                xlsx::Sheet& sh = wb->sheet(kQueue);
                // Only rows with an id are kept; the passage in column B may be empty, in which
                // case no preview tip is shown for it.
                for (int row : sh.used_rows()) {
                    const QString id = sh.text(row, 1);
                    if (id.isEmpty()) continue;
                    r.rows.emplace_back(id, sh.text(row, 2));
                }
            } catch (const std::exception&) {
                r.outcome = FetchResult::Outcome::Error;
            }
            return r;
        },
        [this, name](FetchResult r) {
            switch (r.outcome) {
                case FetchResult::Outcome::Missing:
                    box(QStringLiteral("error"), QStringLiteral("오류"),
                        QStringLiteral("서버에서 %1 파일을 찾을 수 없습니다.").arg(name));
                    return;
                case FetchResult::Outcome::NoSheet:
                    box(QStringLiteral("error"), QStringLiteral("오류"),
                        QStringLiteral("%1에 '%2' 시트가 없습니다.").arg(name, kQueue));
                    return;
                case FetchResult::Outcome::Error:
                    box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("데이터를 불러오는 중 오류가 발생했습니다."));
                    return;
                case FetchResult::Outcome::Ok: break;
            }
            // Cleared again on the UI side before the new rows are added.
            left_list->clear();
            for (const auto& [id, text] : r.rows) {
                left_list->addTopLevelItem(new QTreeWidgetItem({id, name}));
                // A repeated key overwrites the earlier preview, so the last row with that id
                // wins.
                previews_.insert(preview_key(name, id), text);
            }
            if (r.rows.empty())
                box(QStringLiteral("info"), QStringLiteral("정보"), QStringLiteral("대기열 시트에 데이터가 없습니다."));
            // Recorded only when the sheet was read, empty or not.
            last_fetched_ = name;
        });
}

// ---- list operations -------------------------------------------------------------------------

void ExamImportDialog::copy_selected() {
    // Picks rows in list order, not in the order they were selected.
    std::vector<ImportRow> picked;
    for (int i = 0; i < left_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = left_list->topLevelItem(i);
        if (it->isSelected()) picked.push_back({it->text(0), it->text(1)});
    }
    if (picked.empty()) {
        box(QStringLiteral("info"), QStringLiteral("정보"), QStringLiteral("위 목록에서 선택된 항목이 없습니다."));
        return;
    }
    // copy_rows decides which picked rows are refused as already present; only the others are
    // appended, and their ids are named in the warning.
    const CopyOutcome out = copy_rows(right_list->rows(), picked);
    right_list->append_rows(out.appended);
    update_count();
    if (!out.refused.isEmpty())
        box(QStringLiteral("warning"), QStringLiteral("중복 알림"),
            out.refused.join(QStringLiteral(", ")) + QStringLiteral("는 이미 존재하여 추가되지 않았습니다."));
}

void ExamImportDialog::copy_all() {
    // An empty left list adds nothing and shows no message, unlike copy_selected.
    if (left_list->topLevelItemCount() == 0) return;
    std::vector<ImportRow> all;
    for (int i = 0; i < left_list->topLevelItemCount(); ++i)
        all.push_back({left_list->topLevelItem(i)->text(0), left_list->topLevelItem(i)->text(1)});
    const CopyOutcome out = copy_rows(right_list->rows(), all);
    right_list->append_rows(out.appended);
    update_count();
    if (!out.refused.isEmpty())
        box(QStringLiteral("warning"), QStringLiteral("중복 경고"),
            QStringLiteral("이미 존재하는 항목: ") + out.refused.join(QStringLiteral(", ")));
}

void ExamImportDialog::clear_right() {
    right_list->clear();
    update_count();
}

// ---- keys and preview ------------------------------------------------------------------------

void ExamImportDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Escape closes, and with WA_DeleteOnClose that destroys the dialog.
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool ExamImportDialog::eventFilter(QObject* obj, QEvent* e) {
    // The file name is shortened again whenever the line is resized or shown, since its width
    // decides the shortening.
    if (obj == current_file_line && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        update_current_file_line();
    // the 문항 column 200 wide, narrower in a list narrower than that (a small screen), whose ids are
    // far shorter: the list does not scroll sideways for its empty end
    if (obj == left_list->viewport() && e->type() == QEvent::Resize)
        left_list->setColumnWidth(0, std::min(kIdColumnWidth, left_list->viewport()->width()));
    if (obj == right_list && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The key is consumed so the list never handles Delete or Backspace itself.
        if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace) {
            right_list->remove_selected();
            update_count();
            return true;
        }
    }
    // Moves over either list show a preview; leaving either hides it. Other events go on to the
    // base filter.
    const bool left_vp = obj == left_list->viewport();
    const bool right_vp = obj == right_list->viewport();
    if (left_vp || right_vp) {
        if (e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            show_preview(left_vp ? left_list : static_cast<QTreeWidget*>(right_list), m->position().toPoint(),
                         m->globalPosition().toPoint());
        } else if (e->type() == QEvent::Leave) {
            preview_tip->hidetip();
        }
    }
    return QWidget::eventFilter(obj, e);
}

void ExamImportDialog::show_preview(QTreeWidget* list, const QPoint& viewport_pos, const QPoint& global_pos) {
    // With the switch off nothing is shown; the switch's own handler already hid any open tip.
    if (!preview_check->isChecked()) return;
    QTreeWidgetItem* item = list->itemAt(viewport_pos);
    if (!item) {
        preview_tip->hidetip();
        return;
    }
    const bool is_right = list == right_list;
    const QString id = item->text(is_right ? 1 : 0);
    const QString file = item->text(is_right ? 2 : 1);
    const QString text = previews_.value(preview_key(file, id));
    // The old tip is hidden first so a row without text leaves no stale tip behind.
    preview_tip->hidetip();
    if (text.isEmpty()) return;
    preview_tip->showtip(text, global_pos.x(), global_pos.y());
}

// ---- import ------------------------------------------------------------------------------------

QString save_new_workbook_first(QWidget* parent, FrameHost& frame, const QString& info_text) {
    prompts::show_box(parent, QStringLiteral("info"), QStringLiteral("Info"), info_text);
    const QString path = prompts::ask_save_path(parent, QString(), QString(), QString(), prompts::kExcelFilters, QStringLiteral("xlsx"));
    auto& log = state::app_logger();
    if (path.isEmpty()) {
        log.info(QStringLiteral("저장이 취소되었습니다.\n"));
        prompts::show_box(parent, QStringLiteral("error"), QStringLiteral("오류"),
                          QStringLiteral("파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다."));
        return {};
    }
    try {
        // A fresh workbook with the queue sheet is written before the document is told about the
        // path, so the document reads a file that exists.
        auto wb = xlsx::Workbook::create(kQueue);
        wb->save_as(path);
    } catch (const std::exception& e) {
        prompts::show_box(parent, QStringLiteral("error"), QStringLiteral("오류"),
                          QStringLiteral("%1 파일을 저장할 수 없습니다: %2").arg(path, QString::fromUtf8(e.what())));
        return {};
    }
    frame.document().save_sheet(path, kQueue);
    frame.document().update_sheet_selector(path);
    log.info(QStringLiteral("★[알림] 저장 성공"));
    log.info(QStringLiteral("(파일 경로: ") + path + QStringLiteral(")"));
    log.info(QStringLiteral("삭제/덮어쓰기 주의!"));
    log.info(QStringLiteral("★Make Questions를 클릭하여 출제를 시작하세요.\n"));
    frame.document().add_to_recent_files(path);
    frame.document().load_file_from_server(path, {});  // (the table is in the workbook: nothing to drop)
    return nfc(path);
}

bool ExamImportDialog::prepare_no_workbook() {
    const QString path = save_new_workbook_first(
        this, *frame_,
        QStringLiteral("현재 사용중인 파일이 없습니다. 문제를 불러오기 전에 파일을 먼저 저장해야 합니다. "
                       "'OK'를 클릭하면 파일을 저장합니다."));
    // An empty path means the user cancelled or the save failed; the message was already shown.
    if (path.isEmpty()) return false;
    workbook_path_ = path;
    update_current_file_line();
    return true;
}

// Gathers the chosen rows and the target path on the UI side, downloads each distinct source file
// off the UI, then hands everything to finish_import.
void ExamImportDialog::import_selection() {
    if (busy() || !frame_) return;
    const std::vector<ImportRow> chosen = right_list->rows();
    if (chosen.empty()) {
        box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("위 '3. 선택된 문제'에 항목이 없습니다."));
        return;
    }
    const bool to_new = target_new_;
    QString path;
    // the gate's answer for a new set: "아니오" drops the table's rows only once the set is
    // made (load_file_from_server), and every road that stops before gives the drop up
    OpenWorkbook::Settlement settled;
    if (to_new) {
        // the new set opens over the table: what the window holds that no file does is
        // settled first, as before every opening ("취소" imports nothing, the choices stay);
        // before the set's own save dialog, which then sees a new workbook "예" made
        settled = frame_->document().settle_unsaved_rows_pending(SaveBy::ImportNewSet);
        // kept() means the user chose to cancel: nothing is imported and the chosen rows stay.
        if (settled.kept()) return;
        if (workbook_path_ != frame_->document().path()) {  // the workbook "예" saved the table as
            workbook_path_ = frame_->document().path();
            update_current_file_line();
        }
        path = prompts::ask_save_path(this, QStringLiteral("새로운 세트 저장"), QString(), QString(), prompts::kExcelFilters, QStringLiteral("xlsx"));
        // Cancelling the save dialog returns here, and the settlement, destroyed on return, gives
        // its drop up.
        if (path.isEmpty()) return;
    } else {
        // the open workbook: never while a run writes it
        if (state::processing_flag) {
            box(QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("출제중엔 내용을 수정할 수 없습니다."));
            return;
        }
        // With no open workbook the user must first save one; refusing ends the import.
        if (workbook_path_.isEmpty() && !prepare_no_workbook()) return;
        path = workbook_path_;
    }
    QStringList files;
    // Each source file is downloaded once, in the order it first appears among the chosen rows.
    for (const auto& r : chosen)
        if (!files.contains(r.file)) files << r.file;
    const LibraryAuth auth = library_auth(frame_->account());
    const QString base = base_url_;
    // Kept in a member because the local settlement would not survive until the asynchronous done
    // step.
    settled_ = std::move(settled);  // through the downloads, to finish_import
    run_off_ui(
        [base, files, auth] {
            DownloadResult d;
            for (const QString& f : files) {
                auto [file, status] = download_library_file(base, f, auth);
                (void)status;
                if (file)
                    d.files[f] = file->data();
                else
                    d.failed << f;
            }
            return d;
        },
        [this, chosen, to_new, path](DownloadResult d) { finish_import(chosen, d.files, d.failed, to_new, path); });
}

void ExamImportDialog::finish_import(const std::vector<ImportRow>& chosen, const std::map<QString, std::string>& files,
                                     const QStringList& failed, bool to_new, const QString& path) {
    // every return before the set is made gives the gate's drop up: the table keeps its rows
    OpenWorkbook::Settlement settled = std::move(settled_);
    if (!frame_) return;
    QStringList bad = failed;
    std::map<QString, std::unique_ptr<xlsx::Workbook>> books;
    // One budget across all downloads, so their combined size is limited together.
    ooxml::SizeBudget budget;  // the downloads are held together
    for (const auto& [name, bytes] : files) {
        try {
            books[name] = xlsx::Workbook::open_bytes(bytes, {.read_only = true, .budget = &budget});
        } catch (const std::exception&) {
            // A download that does not open as a workbook is reported like one that failed; its
            // rows find no source.
            bad << name;
        }
    }
    for (const QString& f : bad)
        box(QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("%1 다운로드 실패.").arg(f));
    std::map<QString, xlsx::Workbook*> sources;
    for (auto& [name, wb] : books) sources[name] = wb.get();

    std::unique_ptr<xlsx::Workbook> target;
    if (!to_new) {
        // A run may have started during the downloads; the open workbook is then left untouched.
        if (state::processing_flag) {
            box(QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("출제중엔 내용을 수정할 수 없습니다."));
            return;
        }
        try {
            target = xlsx::Workbook::open(path);
        } catch (const std::exception&) {
            box(QStringLiteral("error"), QStringLiteral("오류"), path + QStringLiteral(" 파일을 열 수 없습니다."));
            return;
        }
    }
    MergeOutcome out;
    try {
        // For a new set the target starts empty and the merge may create it; a null target
        // afterwards means nothing could be written.
        out = write_in_user_order(chosen, sources, target);
    } catch (const std::exception& e) {
        box(QStringLiteral("error"), QStringLiteral("오류"),
            QStringLiteral("%1 파일을 저장할 수 없습니다: %2").arg(path, QString::fromUtf8(e.what())));
        return;
    }
    if (to_new && !target) return;  // nothing could be written: nothing is saved
    // Duplicates are shown before saving; the save goes ahead with what was written.
    if (!out.duplicates.empty()) show_duplicate_dialog(this, out.duplicates, font_);
    try {
        if (to_new)
            target->save_as(path);
        else
            (frame_ ? frame_->document().saves_into(path) : SavedInto::not_open())(target->save());
    } catch (const std::exception& e) {
        box(QStringLiteral("error"), QStringLiteral("오류"),
            QStringLiteral("%1 파일을 저장할 수 없습니다: %2").arg(path, QString::fromUtf8(e.what())));
        return;
    }
    // The target workbook is destroyed before the document loads the path again.
    target.reset();
    if (!frame_) return;
    if (to_new) {
        box(QStringLiteral("info"), QStringLiteral("완료"), QStringLiteral("새 파일이 저장되었습니다: %1").arg(path));
        // The settlement goes along only now, so the table's rows are dropped once the new set
        // exists.
        frame_->document().load_file_from_server(path, std::move(settled));
    } else {
        // The existing workbook's queue sheet is reloaded and the sheet selector refreshed to show
        // the imported rows.
        frame_->document().load_sheet(path, kQueue);
        frame_->document().update_sheet_selector_realtime(path, kQueue);
    }
    state::app_logger().info(kind_.done_line);
    // Closing deletes the dialog after a successful import.
    close();
}

// The passage import window: ImportKind::passages with the given workbook and server.
LoadQuestionsPopup::LoadQuestionsPopup(FrameHost& frame, QString workbook_path, QString base_url)
    : ExamImportDialog(frame, ImportKind::passages(), std::move(workbook_path), std::move(base_url)) {}

// The variant import window: ImportKind::variants with the given workbook and server.
LoadQuestions_변형문제::LoadQuestions_변형문제(FrameHost& frame, QString workbook_path, QString base_url)
    : ExamImportDialog(frame, ImportKind::variants(), std::move(workbook_path), std::move(base_url)) {}

}  // namespace library
