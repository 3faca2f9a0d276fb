/*
 * Runs the main window's working area: a left panel with file and run buttons, the sheet selector,
 * the log pane, the run's progress with STOP and the signed-in user, next to a five-column table
 * of the open workbook's rows and a clickable path strip. The frame keeps no rows of its own.
 * OpenWorkbook (document()) holds the file and its table, and the frame answers its signals by
 * refilling the table widget, the path label, the selector and the recent-files menu. Actions that
 * open other windows go through the openers() slots and log "not available" when a slot is empty,
 * while row edits are passed to MainTableHost. Anything that replaces or writes the workbook first
 * calls settle_unsaved_rows and stops on Settled::Kept. The constructor wires the document before
 * build_layout, so the build's load of the last workbook is already heard, and it fills the table
 * once at the end.
 */
#include "shell/main_frame.h"

#include "shell/email_inquiry_dialog.h"
#include "shell/main_window.h"
#include "account/loginwindowapp.h"
#include "core/platform_names.h"
#include "export_window/export_layout_state.h"
#include "generation/run_state.h"
#include "make_questions/make_questions_state.h"
#include "review/review_state.h"
#include "account/support_mail.h"
#include "shell/main_table_host_frame.h"

#include "generation/run_selection.h"

#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "widgets/appearance_widget.h"
#include "widgets/literal_label_widget.h"
#include "shell/basic_usage_window.h"
#include "account/version_policy.h"
#include "widgets/notice_window_widget.h"
#include "shell/log_pane_widget.h"
#include "workbook/project_workbook.h"
#include "workbook/rename_file_dialog.h"
#include "core/prompts_dialog.h"
#include "core/support_links.h"
#include "shell/tooltip_settings.h"
#include "widgets/tooltip_widget.h"
#include "widgets/window_placement_widget.h"
#include "core/type_tables.h"
#include "core/ui_theme.h"
#include "workbook/workbook_backups.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace pw = project_workbook;

namespace {


// The queue sheet's name. It is the selector's placeholder at start, the sheet the Editor reloads,
// the sheet the delete tool refuses to remove, and the sheet the export window requires.
const QString kQueue = QStringLiteral("대기열");
// Shown by require_workbook when a sheet tool is chosen while no workbook is open.
const QString kNoWorkbookTools = QStringLiteral("현재 작업중인 엑셀 파일이 없습니다. 액셀 파일을 불러오세요.");

// Composes Unicode to NFC, so a path that arrives decomposed (Hangul split into jamo, for example)
// shows and compares in its composed form.
QString nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

// %1 is the background, %2 the hover background and %3 the text colour. A disabled button gets
// grey text whatever colours it was given.
QString button_style(const QString& bg, const QString& hover, const QString& fg) {
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %3; border: none; border-radius: 6px; }"
               "QPushButton:hover { background-color: %2; }"
               "QPushButton:disabled { color: #9A9A9A; }")
        .arg(bg, hover, fg);
}

}  // namespace

// Pointer motion anywhere in the application window. A filter of its own, so that the
// frame's own widget filters see each event once.
class MainFrame::GlobalMotionFilter : public QObject {
public:
    // Holds a raw pointer to the frame. The frame removes this filter from qApp in its destructor,
    // before its unique_ptr deletes it.
    explicit GlobalMotionFilter(MainFrame* frame) : frame_(frame) {}
    // Passes on only MouseMove events whose widget is in the frame's own top-level window, so
    // pointer motion in separate dialogs never hides the cell tooltip. It returns false, so every
    // event still reaches its target.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::MouseMove && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (w->window() == frame_->window()) frame_->global_mouse_motion(w);
        }
        return false;
    }

private:
    MainFrame* frame_;
};

// ---- construction ----------------------------------------------------------------------------

namespace {
// The owners a frame built without the assembly makes for itself (tests, benchmarks): the
// make-questions, review and export state (paths, presets, the voice and model, the
// keywords, the export layout from the saved options) are set up by their owners.
FrameOwners with_own_owners(FrameOwners owners, bool edit_mode_flag) {
    // Each missing owner is made fresh and each given one is kept as passed, so a partly filled
    // FrameOwners mixes shared owners with the frame's own. Only the account uses edit_mode_flag.
    if (!owners.workbook) owners.workbook = std::make_shared<OpenWorkbook>();
    if (!owners.account) owners.account = std::make_shared<UserSession>(edit_mode_flag);
    if (!owners.run) owners.run = std::make_shared<RunState>();
    if (!owners.make_questions) owners.make_questions = std::make_shared<make_questions::MakeQuestionsState>();
    if (!owners.review) owners.review = std::make_shared<ReviewState>();
    if (!owners.export_state) owners.export_state = std::make_shared<ExportState>();
    return owners;
}
}  // namespace

// with_own_owners runs before the FrameHost base is built, so document(), account(), run(),
// review() and the other owners are set from the first line of the body on.
MainFrame::MainFrame(QWidget* master_window, bool edit_mode_flag, FrameOwners owners)
    : FrameHost(master_window, with_own_owners(std::move(owners), edit_mode_flag)), master(master_window) {
    // the open workbook: its boxes go through the prompts seam, the table and the selector
    // show it
    OpenWorkbook& doc = document();
    // OpenWorkbook asks its questions through these four callbacks (message, yes/no,
    // yes/no/cancel, save path), so its boxes open over this frame. The message kind is mapped to
    // the string key that prompts::show_box takes.
    doc.set_prompts({[this](MessageKind kind, const QString& title, const QString& text) {
                         const QString k = kind == MessageKind::Error     ? QStringLiteral("error")
                                           : kind == MessageKind::Warning ? QStringLiteral("warning")
                                                                          : QStringLiteral("info");
                         prompts::show_box(this, k, title, text);
                     },
                     [this](const QString& title, const QString& text) { return prompts::ask_yes_no(this, title, text); },
                     [this](const QString& title, const QString& text) {
                         // The dialog's default answer is Cancel, and any reply other than Yes or
                         // No falls through the switch to OpenWorkbook's Cancel.
                         switch (prompts::ask_yes_no_cancel(this, title, text, prompts::Reply::Cancel)) {
                         case prompts::Reply::Yes: return OpenWorkbook::Reply::Yes;
                         case prompts::Reply::No: return OpenWorkbook::Reply::No;
                         case prompts::Reply::Cancel: break;
                         }
                         return OpenWorkbook::Reply::Cancel;
                     },
                     [this](const QString& folder, const QString& name) {
                         // The save dialog opens with an empty caption, the given folder and file
                         // name, the Excel filters and "xlsx" as its default suffix.
                         return prompts::ask_save_path(this, QString(), folder, name, prompts::kExcelFilters,
                                                       QStringLiteral("xlsx"));
                     }});
    // Outside the build, every change of rows refills the widget and the path label, whose row
    // count depends on the rows.
    connect(&doc, &OpenWorkbook::rows_changed, this, [this] {
        if (building_) return;  // the build fills the table once, at its end
        refresh_table_widget();
        update_filepath_label();
    });
    // A newly loaded sheet turns the table's scrollbar on (once, see update_scrollbars) and
    // refreshes the path label.
    connect(&doc, &OpenWorkbook::sheet_loaded, this, [this] {
        update_scrollbars();
        update_filepath_label();
    });
    connect(&doc, &OpenWorkbook::sheets_changed, this, [this] { show_sheet_names(); });
    connect(&doc, &OpenWorkbook::path_changed, this, [this] { update_filepath_label(); });
    connect(&doc, &OpenWorkbook::opened, this, [this] {
        show_first_rows();  // another workbook (its table is filled by now)
        // The run buttons follow whether a workbook is open and a user is signed in.
        update_run_button_state();
    });
    connect(&doc, &OpenWorkbook::recent_files_changed, this, [this] { update_recent_files_menu(); });
    // fonts
    default_font = appearance::ui_font_family();
    default_font_size = 15;
    // modifier names
#ifdef __APPLE__
    modifier = QStringLiteral("Command");
    second_modifier = QStringLiteral("Option");
#else
    modifier = QStringLiteral("Control");
    second_modifier = QStringLiteral("Alt");
#endif
    // StrongFocus lets the frame take keyboard focus by both Tab and click, and the frame takes
    // focus at once.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    // os name
    base_path_ = state::base_path();
    os_name = platform_names::system_name();
    // the layout (log pane, tooltip setting, reopening the last workbook)
    build_layout();
    // undo and redo keys
    setup_bindings();
    // the cell tooltip
    tooltip = std::make_unique<ToolTip>();
    // backups
    workbook_backups::cleanup_old_backups();
    workbook_backups::cleanup_all_old_backups();
    // tooltip tracking
    enable_tooltips_for_trees();
    // A second call does nothing, because the filter is installed only while global_motion_ is
    // empty.
    enable_global_mouse_tracker();

    // at process exit: the tooltip setting, then keep-awake
    if (qApp)
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            // The tooltip setting is saved first, then the keep-awake handle is released. The
            // connection uses this frame as its context, so it is dropped if the frame is
            // destroyed before the application quits.
            save_settings();
            cleanup_system_resources();
        });
}

MainFrame::~MainFrame() {
    // The app-wide filter is removed before its unique_ptr deletes it, so qApp never calls a
    // deleted filter. The log handler is detached before the log pane, a child widget, is
    // destroyed. The tooltips are freed while the widgets they point at still exist.
    if (qApp && global_motion_) qApp->removeEventFilter(global_motion_.get());
    if (log_handler_) log_handler_->detach();
    tooltips.clear();
    tooltip.reset();
}

// Buttons are parented to left_panel, so this may be called only after build_left_panel has set
// it. Each button is 135×25 with a 13 px font and the shared amber hover colour.
QPushButton* MainFrame::make_panel_button(const QString& text, const QString& bg, bool bold) {
    auto* b = new QPushButton(text, left_panel);
    b->setFixedSize(135, 25);
    QFont f(default_font);
    f.setPixelSize(13);
    f.setBold(bold);
    b->setFont(f);
    b->setStyleSheet(button_style(bg, QStringLiteral("#DDA15C"), QStringLiteral("black")));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The frame is built in steps: the left panel (file and run buttons, the sheet selector,
// the log and the run's progress, the signed-in user), the table with the path strip, the
// left panel's tooltips, then what the frame reads at start. Each widget is made in the
// parent its layout gives it: a widget moved to another parent has every style sheet under
// it applied again.
void MainFrame::build_layout() {
    // The object name scopes the white background in the style sheet to this widget alone, so
    // children do not inherit it.
    setObjectName(QStringLiteral("MainFrame"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setStyleSheet(QStringLiteral("#MainFrame { background-color: #FFFFFF; }"));
    setAutoFillBackground(true);

    // The left panel is fixed at 200 px wide, and the table side's stretch of 1 gives it all the
    // remaining width.
    outer->addWidget(build_left_panel());
    outer->addWidget(build_table_side(), 1);
    // This runs after both sides are built, because it attaches tips to the six buttons, the
    // selector and STOP.
    attach_left_panel_tooltips();

    // the log handler, the tooltip setting, the last workbook, the path label
    log_handler_ = std::make_unique<TextHandler>(log_pane);
    log_handler_->attach(state::app_logger());
    settings_file = tooltip_settings::settings_file();
    // The settings are loaded before the recent file. load_recent_file may open a workbook, and
    // its rows_changed is ignored while building_ is still set, so the table is filled once, just
    // below.
    load_settings();
    load_recent_file();
    building_ = false;
    refresh_table_widget();
    update_filepath_label();
}

QWidget* MainFrame::build_left_panel() {
    // left_panel is set before any child is made, because every control below is created with it
    // as parent. WA_StyledBackground is needed for a plain QWidget to paint its style-sheet
    // background.
    left_panel = new QWidget(this);
    left_panel->setObjectName(QStringLiteral("LeftPanel"));
    left_panel->setFixedWidth(200);
    left_panel->setAttribute(Qt::WA_StyledBackground, true);
    left_panel->setStyleSheet(QStringLiteral("#LeftPanel { background-color: #2B3D2D; }"));
    auto* lp = new QVBoxLayout(left_panel);
    lp->setContentsMargins(10, 10, 10, 8);
    lp->setSpacing(8);

    add_panel_buttons(lp);
    add_sheet_selector(lp);
    add_run_display(lp);
    add_user_line(lp);
    // on a screen too low for the panel (a 1024x768 screen at 150 %) its controls close up
    window_placement::close_up_when_short(lp, 2);
    return left_panel;
}

// The logo, "편집모드" in edit mode, and the six buttons New File … Export Questions.
void MainFrame::add_panel_buttons(QVBoxLayout* lp) {
    const auto center = Qt::AlignHCenter;
    // When the logo image cannot be loaded (a null pixmap), the label stays a blank white square
    // and Load from gets no icon.
    auto* logo = new QLabel(left_panel);
    logo->setFixedSize(50, 50);
    logo->setStyleSheet(QStringLiteral("background-color: white;"));
    const QPixmap logo_pix(QDir(state::images_dir()).filePath(QStringLiteral("orlenlogo.png")));
    if (!logo_pix.isNull()) logo->setPixmap(logo_pix.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    lp->addWidget(logo, 0, center);

    // The 편집모드 label exists only in edit mode; otherwise edit_mode_label is never set here.
    if (edit_mode()) {
        edit_mode_label = new QLabel(QStringLiteral("편집모드"), left_panel);
        QFont f(default_font);
        f.setPixelSize(17);
        f.setBold(true);
        edit_mode_label->setFont(f);
        edit_mode_label->setStyleSheet(QStringLiteral("color: #FEF9E0;"));
        lp->addWidget(edit_mode_label, 0, center);
    }

    newfile_button = make_panel_button(QStringLiteral("New File"), QStringLiteral("#FEF9E0"));
    connect(newfile_button, &QPushButton::clicked, this, [this] { newfile_clicked(); });
    openfile_button = make_panel_button(QStringLiteral("Open File"), QStringLiteral("#FEF9E0"));
    connect(openfile_button, &QPushButton::clicked, this, [this] { load_file(); });
    loadfrom_button = make_panel_button(QStringLiteral("Load from"), QStringLiteral("#FEF9E0"));
    if (!logo_pix.isNull()) {
        loadfrom_button->setIcon(QIcon(logo_pix));
        loadfrom_button->setIconSize(QSize(20, 20));
        loadfrom_button->setLayoutDirection(Qt::RightToLeft);  // the logo right of the text
    }
    // Load from is disabled in edit mode, and load_questions also refuses in that mode.
    loadfrom_button->setEnabled(!edit_mode());
    connect(loadfrom_button, &QPushButton::clicked, this, [this] { load_questions(); });
    editor_button = make_panel_button(QStringLiteral("Editor"), QStringLiteral("#FEF9E0"));
    connect(editor_button, &QPushButton::clicked, this, [this] { button_1_clicked(); });
    // The four file buttons are added in this order, which attach_left_panel_tooltips matches
    // index by index.
    for (QPushButton* b : {newfile_button, openfile_button, loadfrom_button, editor_button}) lp->addWidget(b, 0, center);

    // Each call adds a 135×2 cream line to the layout. The two calls frame the Make Questions and
    // Export Questions pair.
    auto separator = [&] {
        auto* line = new QFrame(left_panel);
        line->setFixedSize(135, 2);
        line->setStyleSheet(QStringLiteral("background-color: #FEF9E0; border: none;"));
        lp->addWidget(line, 0, center);
    };
    separator();
    출제유형_button = make_panel_button(QStringLiteral("Make Questions"), QStringLiteral("#F2CC8F"));
    // This is only the starting state; update_run_button_state and load_recent_file set both run
    // buttons again later.
    출제유형_button->setEnabled(!edit_mode());
    connect(출제유형_button, &QPushButton::clicked, this, [this] { pre_open_question_checkbox(); });
    추출유형_button = make_panel_button(QStringLiteral("Export Questions"), QStringLiteral("#F2CC8F"));
    connect(추출유형_button, &QPushButton::clicked, this, [this] { open_extract_checkbox(); });
    lp->addWidget(출제유형_button, 0, center);
    lp->addWidget(추출유형_button, 0, center);
    separator();

}

void MainFrame::add_sheet_selector(QVBoxLayout* lp) {
    sheet_selector = new QComboBox(left_panel);
    sheet_selector->setFixedSize(135, 30);
    {
        QFont f(default_font);
        f.setPixelSize(11);
        sheet_selector->setFont(f);
    }
    // The placeholder together with index -1 shows the queue name before any items exist.
    sheet_selector->setPlaceholderText(kQueue);
    sheet_selector->setCurrentIndex(-1);
    const QString arrow = QDir(state::images_dir()).filePath(QStringLiteral("dropdown_arrow.png"));
    // The arrow image path is converted to forward slashes because the style sheet's url() takes
    // that form on every platform.
    sheet_selector->setStyleSheet(
        QStringLiteral(
            "QComboBox { background-color: white; color: black; border: 1px solid #FEF9E0; border-radius: 6px;"
            " padding-left: 6px; }"
            "QComboBox::drop-down { background-color: #FEF9E0; width: 24px; border: none;"
            " border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
            "QComboBox::drop-down:hover { background-color: #CA7900; }"
            "QComboBox::down-arrow { image: url(%1); width: 10px; height: 6px; }"
            "QComboBox QAbstractItemView { background-color: white; color: black;"
            " selection-background-color: #CA7900; selection-color: white; }")
            .arg(QDir::fromNativeSeparators(arrow)));
    // activated fires only on a user's choice, not on setCurrentIndex, so refilling the selector
    // in show_sheet_names never loads a sheet.
    connect(sheet_selector, &QComboBox::activated, this,
            [this](int index) { on_sheet_select(sheet_selector->itemText(index)); });
    lp->addWidget(sheet_selector, 0, Qt::AlignHCenter);

}

// The log pane, the progress bar with its status line and STOP.
void MainFrame::add_run_display(QVBoxLayout* lp) {
    const auto center = Qt::AlignHCenter;
    log_pane = new LogPaneWidget(left_panel);
    // A stretch of 1 gives the log pane all the panel's spare height.
    lp->addWidget(log_pane, 1);

    // The bar runs 0 to 100 at start; set_progress_range changes the maximum for a run, and
    // show_progress sets the value and the status line.
    progressbar = new QProgressBar(left_panel);
    progressbar->setFixedSize(153, 4);
    progressbar->setRange(0, 100);
    progressbar->setValue(0);
    progressbar->setTextVisible(false);
    progressbar->setStyleSheet(QStringLiteral(
        "QProgressBar { background-color: #3A4C3C; border: none; }"
        "QProgressBar::chunk { background-color: #BF7503; }"));
    lp->addWidget(progressbar, 0, center);
    // The status line starts as 대기. show_progress replaces its text and style.
    progress_status_label = new QLabel(QStringLiteral("대기"), left_panel);
    {
        QFont f(default_font);
        f.setPixelSize(10);
        f.setBold(true);
        progress_status_label->setFont(f);
    }
    progress_status_label->setStyleSheet(QStringLiteral("color: #7A7A7A;"));
    progress_status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lp->addWidget(progress_status_label);

    abort_button = new QPushButton(QStringLiteral("STOP"), left_panel);
    abort_button->setFixedSize(127, 25);
    {
        QFont f(default_font);
        f.setPixelSize(13);
        f.setBold(true);
        abort_button->setFont(f);
    }
    abort_button->setStyleSheet(button_style(QStringLiteral("#8B3A3A"), QStringLiteral("#A25050"), QStringLiteral("white")));
    connect(abort_button, &QPushButton::clicked, this, [this] { abort_processing(); });
    abort_button->setEnabled(false);  // only a run or a server action enables it
    lp->addWidget(abort_button, 0, center);

}

// The signed-in user and "logout".
void MainFrame::add_user_line(QVBoxLayout* lp) {
    // The user label is fixed at 100 px, and user_label_text cuts names to 12 characters so they
    // fit beside logout.
    auto* foot = new QWidget(left_panel);
    auto* fl = new QHBoxLayout(foot);
    fl->setContentsMargins(0, 0, 0, 0);
    user_label = new QLabel(foot);
    user_label->setFixedWidth(100);
    {
        QFont f(default_font);
        f.setPixelSize(12);
        user_label->setFont(f);
    }
    user_label->setStyleSheet(QStringLiteral("color: white;"));
    logout_button = new QPushButton(QStringLiteral("logout"), foot);
    logout_button->setFixedSize(50, 15);
    logout_button->setFont(user_label->font());
    logout_button->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: white; border: none; }"
        "QPushButton:hover { background-color: #DDA15C; }"));
    connect(logout_button, &QPushButton::clicked, this, [this] { perform_logout(); });
    fl->addWidget(user_label);
    fl->addWidget(logout_button);
    lp->addWidget(foot);
}

// The table and, below it, the strip with the workbook's path.
QWidget* MainFrame::build_table_side() {
    // The table takes all the height above the path strip, whose 40 px minimum leaves room for the
    // label's two wrapped lines.
    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    build_table(right);
    rl->addWidget(treeview, 1);
    auto* strip = new QWidget(right);
    strip->setObjectName(QStringLiteral("PathStrip"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#PathStrip { background-color: #FEF9E0; }"));
    strip->setMinimumHeight(40);
    auto* sl = new QHBoxLayout(strip);
    sl->setContentsMargins(6, 2, 6, 2);
    filepath_label = new QLabel(strip);
    filepath_label->setWordWrap(true);
    filepath_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    filepath_label->setStyleSheet(QStringLiteral("color: black;"));
    {
        QFont f(default_font);
        f.setPixelSize(12);
        filepath_label->setFont(f);
    }
    // The label's clicks reach eventFilter, which opens the folder of the workbook's path.
    filepath_label->setCursor(Qt::PointingHandCursor);
    filepath_label->installEventFilter(this);
    sl->addWidget(filepath_label);
    rl->addWidget(strip);

    return right;
}

// The left panel's tooltips (1000 ms): the six buttons, the sheet selector and STOP.
void MainFrame::attach_left_panel_tooltips() {
    // The tips are in the same order as `six` below, and tips[i] is paired with six[i].
    const QStringList tips = {
        QStringLiteral("아무것도 들어 있지 않은 빈 파일을 새로 생성합니다."),
        QStringLiteral("Tolvex으로 제작한 기존의 엑셀(.xslx)파일을 불러옵니다."),
        QStringLiteral("역대 수능/평가원/모의고사의 지문, 기출문제 원본, 변형문제를 불러옵니다."),
        QStringLiteral("많은 지문을 한 번에 편집하고 입력할 수 있는 초강력 편집기입니다.\n"
                       "자세한 사용법은 상단 메뉴에서 '도움말' → '전체 매뉴얼'을 클릭하세요."),
        QStringLiteral("'대기열'에 있는 지문으로 AI 변형문제를 제작합니다."),
        QStringLiteral("제작된 문제들을 MS word 문서(.docx)로 추출합니다."),
    };
    const QList<QPushButton*> six = {newfile_button, openfile_button, loadfrom_button,
                                     editor_button,  출제유형_button, 추출유형_button};
    for (int i = 0; i < six.size(); ++i) {
        attach_tooltip(six[i], tips[i], 1000);
        // This records the tooltip just pushed by attach_tooltip as the raw pointer for button i.
        // The pointers stay valid while `tooltips` owns them, until the destructor clears it.
        menubutton_tooltips_.push_back(tooltips.back().get());
    }
    attach_tooltip(sheet_selector, QStringLiteral("원하는 유형을 선택하면 해당 유형으로 제작된 문제를 볼 수 있습니다."), 1000);
    attach_tooltip(abort_button, QStringLiteral("문제 출제를 중지합니다."), 1000);

}

void MainFrame::build_table(QWidget* parent) {
    // The program style is applied before the table is created.
    appearance::apply_program_style();
    treeview = new QTreeWidget(parent);
    treeview->setColumnCount(5);
    treeview->setHeaderLabels({QStringLiteral("지문번호"), QStringLiteral("지문"), QStringLiteral("문제"),
                               QStringLiteral("정답"), QStringLiteral("해설")});
    const int widths[] = {50, 200, 200, 50, 100};
    // The widths 50, 200, 200, 50 and 100 are the starting layout. 200 is also the floor
    // give_ids_their_room first keeps for 지문 and 문제.
    for (int c = 0; c < 5; ++c) treeview->setColumnWidth(c, widths[c]);
    treeview->setRootIsDecorated(false);
    treeview->setUniformRowHeights(true);
    treeview->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeview->setSelectionBehavior(QAbstractItemView::SelectRows);
    treeview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // shown by update_scrollbars
    treeview->setFrameShape(QFrame::NoFrame);
    treeview->setContextMenuPolicy(Qt::CustomContextMenu);
    treeview->setMouseTracking(true);
    treeview->viewport()->setMouseTracking(true);
    // Drags are delivered to the viewport, so it must accept drops. DropOnly lets the table take
    // dropped files without dragging its own rows.
    treeview->viewport()->setAcceptDrops(true);
    treeview->setAcceptDrops(true);
    treeview->setDragDropMode(QAbstractItemView::DropOnly);
    {
        // the header's font first: the header measures its sections in a bold form of its
        // font, so with the table's font set first it would load a 13 pt bold it never shows
        QFont hf(default_font);
        hf.setPointSize(12);
        hf.setBold(true);
        treeview->header()->setFont(hf);
        QFont f(default_font);
        f.setPointSize(13);
        treeview->setFont(f);
    }
    treeview->setStyleSheet(QStringLiteral(
        // rows carry their own stripes; the field below the last row is #EFF3F0; no frame
        "QTreeWidget { background-color: #EFF3F0; border: none; }"
        // flat headings whose border (width 2: a #FF0000 outer line, then the theme's own
        // light and dark lines) frames each heading
        "QHeaderView::section { background-color: #DCDAD5; color: black; border: 1px solid #FF0000;"
        " padding: 2px 4px; }"));
    treeview->header()->setSectionsClickable(true);
    // The last column is not stretched, because fit_columns_to_width shares the width out itself.
    treeview->header()->setStretchLastSection(false);
    connect(treeview->header(), &QHeaderView::sectionClicked, this, [this](int c) { on_header_click(c); });
    connect(treeview, &QTreeWidget::itemDoubleClicked, this, [this] { edit_cell_main(); });
    connect(treeview, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { on_right_click(p); });
    // Key presses come to the tree itself, while mouse, resize and drag events come to its
    // viewport, so the filter is installed on both.
    treeview->installEventFilter(this);
    treeview->viewport()->installEventFilter(this);

    build_context_menus();
    // The table starts as a new file. on_treeview_change stripes it and turns the scrollbar on.
    SheetTable& table = document().table();
    table.reset_for_new_file();  // 30 empty rows, 대기열
    table.stripe_after_load();
    on_treeview_change();
}

void MainFrame::build_context_menus() {
    // context_menu serves clicks on a row; empty_area_menu serves clicks below the last row, as
    // chosen in on_right_click.
    context_menu = new QMenu(this);
    context_menu->addAction(QStringLiteral("위로 이동"), this, [this] { move_row_up(); });
    context_menu->addAction(QStringLiteral("아래로 이동"), this, [this] { move_row_down(); });
    context_menu->addSeparator();
    context_menu->addAction(QStringLiteral("행 삽입 (위)"), this, [this] { insert_row_above(); });
    context_menu->addAction(QStringLiteral("행 삽입 (아래)"), this, [this] { insert_row_below(); });
    context_menu->addAction(QStringLiteral("행 삭제"), this, [this] { delete_row(); });
    context_menu->addSeparator();
    context_menu->addAction(QStringLiteral("행 복사하기"), this, [this] { copy_row(); });
    context_menu->addAction(QStringLiteral("행 잘라내기"), this, [this] { cut_row(); });
    context_menu->addAction(QStringLiteral("행 붙여넣기"), this, [this] { paste_row(); });
    context_menu->addSeparator();
    context_menu->addAction(QStringLiteral("오름차순 정렬"), this, [this] { sort_ascend(); });
    context_menu->addAction(QStringLiteral("내림차순 정렬"), this, [this] { sort_descend(); });
    empty_area_menu = new QMenu(this);
    empty_area_menu->addAction(QStringLiteral("행 추가"), this, [this] { add_new_row(); });
}

void MainFrame::setup_bindings() {
    // The shortcuts are parented to the application window when there is one. With WindowShortcut
    // they then fire anywhere in that window, not only while the frame has focus.
    QWidget* win = master ? master : this;
    // sheet steps: the Control key on every platform (Qt names it Meta on macOS)
#ifdef __APPLE__
    const auto ctrl = Qt::META;
#else
    const auto ctrl = Qt::CTRL;
#endif
    // Each shortcut is owned by win, so it lives as long as that window.
    auto bind = [&](QKeyCombination keys, void (MainFrame::*fn)()) {
        auto* sc = new QShortcut(QKeySequence(keys), win);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, fn);
    };
    // Ctrl+Shift with Up or Left steps to the previous sheet, and with Down or Right to the next.
    // Adding Alt jumps to the first or last sheet.
    bind(ctrl | Qt::SHIFT | Qt::Key_Up, &MainFrame::select_previous_item_in_sheet_selector);
    bind(ctrl | Qt::SHIFT | Qt::Key_Left, &MainFrame::select_previous_item_in_sheet_selector);
    bind(ctrl | Qt::SHIFT | Qt::Key_Down, &MainFrame::select_next_item_in_sheet_selector);
    bind(ctrl | Qt::SHIFT | Qt::Key_Right, &MainFrame::select_next_item_in_sheet_selector);
    bind(ctrl | Qt::SHIFT | Qt::ALT | Qt::Key_Up, &MainFrame::select_first_item_in_sheet_selector);
    bind(ctrl | Qt::SHIFT | Qt::ALT | Qt::Key_Left, &MainFrame::select_first_item_in_sheet_selector);
    bind(ctrl | Qt::SHIFT | Qt::ALT | Qt::Key_Down, &MainFrame::select_last_item_in_sheet_selector);
    bind(ctrl | Qt::SHIFT | Qt::ALT | Qt::Key_Right, &MainFrame::select_last_item_in_sheet_selector);
    // Ctrl+Shift+Delete opens the sheet delete tool, which still refuses the queue sheet.
    bind(ctrl | Qt::SHIFT | Qt::Key_Delete, &MainFrame::open_excel_sheet_delete_app);
    // undo and redo: the platform modifier (Command on macOS)
    bind(Qt::CTRL | Qt::Key_Z, &MainFrame::undo);
    bind(Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &MainFrame::redo);
}

void MainFrame::build_menu_bar(QMenuBar* bar) {
    // Menus are built at most once. A null bar or a second call returns without changing anything.
    if (!bar || menus_built_) return;
    menus_built_ = true;
    menu_bar_ = bar;
    auto add = [this](QMenu* m, const QString& text, void (MainFrame::*fn)()) {
        return m->addAction(text, this, fn);
    };
    QMenu* file = bar->addMenu(QStringLiteral("파일"));
    add(file, QStringLiteral("새 열기"), &MainFrame::newfile_clicked);
    file->addAction(QStringLiteral("파일 열기"), this, [this] { load_file(); });
    recent_files_menu = file->addMenu(QStringLiteral("최근 파일"));
    add(file, QStringLiteral("파일명 변경"), &MainFrame::rename_current_file);
    file->addSeparator();
    add(file, QStringLiteral("엑셀파일 합치기"), &MainFrame::open_excel_merger);
    file->addSeparator();
    add(file, QStringLiteral("로그아웃"), &MainFrame::perform_logout);

    edit_menu = bar->addMenu(QStringLiteral("편집"));
    add(edit_menu, QStringLiteral("실행 취소"), &MainFrame::undo);
    add(edit_menu, QStringLiteral("재실행"), &MainFrame::redo);
    edit_menu->addSeparator();
    add(edit_menu, QStringLiteral("찾아 바꾸기"), &MainFrame::open_find_replace_window);
    add(edit_menu, QStringLiteral("지문번호 일괄수정 툴"), &MainFrame::open_number_edit_window);
    edit_menu->addSeparator();
    add(edit_menu, QStringLiteral("현재 유형(시트) 삭제 툴"), &MainFrame::open_excel_sheet_delete_app);
    add(edit_menu, QStringLiteral("새로운 시트 생성 툴"), &MainFrame::open_excel_sheet_create_app);
    // The rename action is kept as the anchor before which set_admin_entry inserts the admin
    // entry.
    rename_sheet_action_ = add(edit_menu, QStringLiteral("시트 이름 변경 툴"), &MainFrame::open_excel_sheet_rename_app);
    edit_menu->addSeparator();
    add(edit_menu, QStringLiteral("특정 지문 전체 삭제 툴"), &MainFrame::open_excel_deleteapp_current);

    QMenu* sort = bar->addMenu(QStringLiteral("정렬"));
    add(sort, QStringLiteral("지문번호 정렬 툴"), &MainFrame::open_combined_sorting_app);
    add(sort, QStringLiteral("유형순서 정렬 툴"), &MainFrame::open_excel_sheet_sorting_app);

    QMenu* settings = bar->addMenu(QStringLiteral("설정"));
    add(settings, QStringLiteral("문제 옵션 관리"), &MainFrame::open_options_dashboard);
    add(settings, QStringLiteral("동형문제 프리셋 관리"), &MainFrame::open_copyquestion_preset_manager);
    add(settings, QStringLiteral("커스텀 프롬프트 편집"), &MainFrame::open_custom_options_from_menu);
    add(settings, QStringLiteral("백업 파일 보기"), &MainFrame::open_backupfile_folder);

    QMenu* help = bar->addMenu(QStringLiteral("도움말"));
    add(help, QStringLiteral("공지사항 보기"), &MainFrame::open_notice_window);
    add(help, QStringLiteral("기본 사용법 보기"), &MainFrame::manual_window);
    add(help, QStringLiteral("Tolvex 전체 매뉴얼"), &MainFrame::help_menu_window);
    help->addSeparator();
    add(help, QStringLiteral("관리자에게 현재 파일 보내기"), &MainFrame::on_send_excelfile_email);

    update_recent_files_menu();
}

// Does nothing until build_menu_bar has made edit_menu, and an entry asked for before then is not
// added later. Repeated calls with the same flag change nothing. Removal uses deleteLater, and
// admin_menu_index counts the separators in actions().
void MainFrame::set_admin_entry(bool present) {
    if (!edit_menu) return;
    if (present && !admin_action_) {
        admin_action_ = new QAction(QStringLiteral("대기열 제외 모두 삭제"), edit_menu);
        connect(admin_action_, &QAction::triggered, this, [this] { delete_all_sheets_except_daegiyeol(); });
        edit_menu->insertAction(rename_sheet_action_, admin_action_);
        admin_menu_index = static_cast<int>(edit_menu->actions().indexOf(admin_action_));
    } else if (!present && admin_action_) {
        edit_menu->removeAction(admin_action_);
        admin_action_->deleteLater();
        admin_action_ = nullptr;
        admin_menu_index.reset();
    }
}

// ---- session ---------------------------------------------------------------------------------

bool MainFrame::edit_mode() const { return account().edit_mode(); }

// A user counts as signed in when the account says so, or when it holds a non-empty token.
bool MainFrame::is_logged_in() const {
    const auto token = account().user_token();
    return account().is_logged_in() || (token && !token->isEmpty());
}

QString MainFrame::username() const { return account().username().value_or(QString()); }

void MainFrame::session_changed() {
    set_user_label(username());
    update_run_button_state();
}

// An empty name gives an empty label. A 16-character name such as "abcdefghijklmnop" shows as
// "abcdefghijkl...", while 12 characters or fewer show whole.
QString MainFrame::user_label_text(const QString& name) {
    if (name.isEmpty()) return QString();
    return name.size() > 12 ? name.left(12) + QStringLiteral("...") : name;
}

void MainFrame::set_user_label(const QString& name) { user_label->setText(user_label_text(name)); }

void MainFrame::perform_logout() {
    // Edit mode refuses logout before any question is asked. After that, settling can cancel it,
    // and only then does the handler run.
    if (edit_mode()) {
        prompts::show_box(this, QStringLiteral("info"), QStringLiteral("편집모드"), QStringLiteral("편집모드에서는 로그아웃할 수 없습니다."));
        return;
    }
    // an edit held only in the window first: "취소" (or a failed write) keeps the session
    if (document().settle_unsaved_rows(SaveBy::LoggingOut) == Settled::Kept) return;
    if (logout_handler) {
        logout_handler();
        return;
    }
    state::log_not_available(QStringLiteral("로그아웃"));
}

// ---- small operations ----------------------------------------------------------------------


void MainFrame::update_run_button_state() {
    // Both run buttons need an open workbook and a signed-in user. STOP is turned off here because
    // these calls come while no run is active.
    const bool on = document().is_open() && is_logged_in();
    출제유형_button->setEnabled(on);
    추출유형_button->setEnabled(on);
    abort_button->setEnabled(false);
}

QString MainFrame::filepath_label_text() const {
    // Counts rows whose 지문번호 (column 0, trimmed) is non-empty, not row_count, so a new file's 30
    // empty rows show as 총 0행.
    int count = 0;
    for (const TableRow& r : document().table().rows())
        if (!r[0].trimmed().isEmpty()) ++count;
    const QString path = document().path();
    // With a path, the text tells the user a click opens the file's folder; without one, the path
    // reads 없음.
    if (!path.isEmpty())
        return QStringLiteral("[총 %1행] 위에서 특정 행을 더블클릭하여 지문을 입력하거나 내용을 편집할 수 있습니다. "
                              "아래 엑셀 파일을 직접 열어보면 오류가 발생할 수 있습니다.\n"
                              "현재 파일 경로 (클릭 시 이동): %2")
            .arg(count)
            .arg(nfc(path));
    return QStringLiteral("[총 %1행] 위에서 빈 행을 더블클릭하여 지문을 입력할 수 있으며, "
                          "이미 내용이 있는 경우 더블클릭하여 편집할 수 있습니다.\n현재 파일 경로: 없음")
        .arg(count);
}

void MainFrame::update_filepath_label() {
    if (filepath_label) filepath_label->setText(filepath_label_text());
}

void MainFrame::open_folder(const QString& path) { support_links::open_folder(path); }

void MainFrame::help_menu_window() { support_links::open_help_webpage(); }
void MainFrame::help_menu_window_type() { support_links::open_help_webpage_type(); }

// Releases the keep-awake handle held in the run state, once, and resets it. An exception is
// logged, and a failure of that logging is swallowed, so nothing escapes the aboutToQuit slot.
void MainFrame::cleanup_system_resources() {
    try {
        auto& handle = run().caffeinate_process;
        if (handle) {
            system_power::allow_sleep(handle);
            handle.reset();
            state::app_logger().info(QStringLiteral("Cleanup: Caffeinate process terminated via atexit handler"));
        }
    } catch (const std::exception& e) {
        try {
            state::app_logger().warning(QStringLiteral("Error in cleanup_system_resources: ") + QString::fromUtf8(e.what()));
        } catch (...) {
        }
    }
}

// ---- tooltips ----------------------------------------------------------------------------

void MainFrame::attach_tooltip(QWidget* widget, const QString& text, int delay_ms) {
    // Each tooltip is owned by `tooltips`; menubutton_tooltips_ and the widgets refer to it.
    tooltips.push_back(std::make_unique<ToolTip유형설명>(widget, text, default_font, delay_ms));
}

// Indices 0 to 5 follow the six buttons' order; any other index gives nullptr.
ToolTip유형설명* MainFrame::menubutton_tooltip(int index) const {
    return index >= 0 && index < int(menubutton_tooltips_.size()) ? menubutton_tooltips_[size_t(index)] : nullptr;
}

// Called before a window opens over the panel. Each early return that opens nothing calls
// rebind_all_menubutton_tooltips to restore the tips.
void MainFrame::hide_all_menubutton_tooltips() {
    for (ToolTip유형설명* t : menubutton_tooltips_) t->cleanup();
}

void MainFrame::rebind_all_menubutton_tooltips() {
    for (ToolTip유형설명* t : menubutton_tooltips_) t->rebind();
}

// The panel's Enter event, handled in eventFilter, hides any cell tooltip left showing from the
// table.
void MainFrame::enable_tooltips_for_trees() { left_panel->installEventFilter(this); }

void MainFrame::enable_global_mouse_tracker() {
    if (!qApp || global_motion_) return;
    global_motion_ = std::make_unique<GlobalMotionFilter>(this);
    qApp->installEventFilter(global_motion_.get());
}

// Off any row the tip hides. Over a column outside 0 to 4, for example the empty area right of the
// last column, the tip is left as it is. On a cell it is hidden and shown again at the pointer
// with the cell's full text, which the one-line table may cut.
void MainFrame::on_treeview_motion(const QPoint& viewport_pos, const QPoint& global_pos) {
    if (!tooltip) return;
    QTreeWidgetItem* item = treeview->itemAt(viewport_pos);
    if (!item) {
        tooltip->hide_tip();
        return;
    }
    const int column = treeview->columnAt(viewport_pos.x());
    if (column < 0 || column >= 5) return;
    const QRect box = treeview->visualItemRect(item);
    if (!box.isValid()) {
        tooltip->hide_tip();
        return;
    }
    tooltip->hide_tip();
    tooltip->show_tip(item->text(column), global_pos.x(), global_pos.y());
}

// Hides a showing tip when the pointer moves over any widget in the window other than the table,
// its viewport or the tip's own window.
void MainFrame::global_mouse_motion(QWidget* under_pointer) {
    if (!tooltip || !tooltip->is_shown()) return;
    if (under_pointer == treeview || under_pointer == treeview->viewport()) return;
    if (under_pointer && under_pointer == tooltip->window()) return;
    tooltip->hide_tip();
}

// Disabling hides a tip that is showing. The flag is the value save_settings writes at quit.
void MainFrame::set_tooltip_enabled(bool enabled) {
    tooltip_enabled_var = enabled;
    if (!enabled && tooltip) tooltip->hide_tip();
}

void MainFrame::load_settings() { set_tooltip_enabled(tooltip_settings::load_settings(settings_file)); }
void MainFrame::save_settings() { tooltip_settings::save_settings(tooltip_enabled_var, settings_file); }

// Handles several objects in turn: the table's viewport (resize, motion, leave, drag and drop),
// the table (keys), the path label (click) and the left panel (Enter).
bool MainFrame::eventFilter(QObject* obj, QEvent* ev) {
    const auto type = ev->type();
    if (treeview && obj == treeview->viewport()) {
        if (type == QEvent::Resize) {
            fit_columns_to_width();
        } else if (type == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(ev);
            on_treeview_motion(me->position().toPoint(), me->globalPosition().toPoint());
        } else if (type == QEvent::Leave) {
            if (tooltip) tooltip->hide_tip();
        } else if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto* de = static_cast<QDropEvent*>(ev);
            // Only drags carrying URLs or text are accepted, and returning true consumes the
            // event. Anything else falls through to return false, and the view refuses it.
            if (de->mimeData()->hasUrls() || de->mimeData()->hasText()) {
                de->acceptProposedAction();
                return true;
            }
        } else if (type == QEvent::Drop) {
            auto* de = static_cast<QDropEvent*>(ev);
            // the dropped paths as one text: each braced when it holds a blank
            QStringList parts;
            for (const QUrl& u : de->mimeData()->urls()) {
                const QString p = u.isLocalFile() ? u.toLocalFile() : u.toString();
                parts << (p.contains(u' ') ? u'{' + p + u'}' : p);
            }
            const QString text = parts.isEmpty() ? de->mimeData()->text() : parts.join(u' ');
            de->acceptProposedAction();
            // Opening is deferred to the event loop, so the drop finishes before on_excel_drop
            // shows its boxes and dialogs.
            QTimer::singleShot(0, this, [this, text] { on_excel_drop(text); });
            return true;
        }
        return false;
    }
    if (treeview && obj == treeview && type == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        const auto mods = ke->modifiers();
        // Backspace or Delete without Control clears through on_backspace_key. Ctrl+Delete goes
        // on, so a Ctrl+Shift+Delete shortcut can still fire.
        if ((ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Delete) && !(mods & Qt::ControlModifier)) {
            on_backspace_key();
            return true;
        }
        if (mods == Qt::ShiftModifier && ke->key() == Qt::Key_Up) {
            shift_select_up();
            return true;
        }
        if (mods == Qt::ShiftModifier && ke->key() == Qt::Key_Down) {
            shift_select_down();
            return true;
        }
        // The comma operator runs the row operation, then returns true to consume the key. On
        // macOS Qt's ControlModifier is the Command key.
        if (mods == Qt::ControlModifier) {
            if (ke->key() == Qt::Key_C) return copy_row(), true;
            if (ke->key() == Qt::Key_X) return cut_row(), true;
            if (ke->key() == Qt::Key_V) return paste_row(), true;
        }
        return false;
    }
    if (obj == filepath_label && type == QEvent::MouseButtonRelease) {
        // Returns false, so the label still gets the release after the folder opens.
        open_folder(document().path());
        return false;
    }
    if (obj == left_panel && type == QEvent::Enter) {
        if (tooltip) tooltip->hide_tip();
        return false;
    }
    return QWidget::eventFilter(obj, ev);
}

// ---- the table widget --------------------------------------------------------------------

std::vector<int> MainFrame::selected_rows() const {
    // selectedItems follows the order of selection, so the indexes are sorted to give rows top to
    // bottom.
    std::vector<int> out;
    for (QTreeWidgetItem* it : treeview->selectedItems()) out.push_back(treeview->indexOfTopLevelItem(it));
    std::sort(out.begin(), out.end());
    return out;
}

void MainFrame::select_rows(const std::vector<int>& rows, int focus_row) {
    treeview->clearSelection();
    for (int r : rows)
        if (QTreeWidgetItem* it = treeview->topLevelItem(r)) it->setSelected(true);
    // NoUpdate makes the focus row current without changing the selection just set. Rows past the
    // end are skipped, because topLevelItem returns null for them.
    if (QTreeWidgetItem* it = treeview->topLevelItem(focus_row)) treeview->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
}

void MainFrame::scroll_to_row(int row) {
    if (QTreeWidgetItem* it = treeview->topLevelItem(row)) treeview->scrollToItem(it);
}

// ---- the run on the left panel ---------------------------------------------------------------

void MainFrame::set_progress_range(int maximum) { progressbar->setRange(0, maximum); }

void MainFrame::show_progress(int value, const QString& status, const QString& status_style) {
    progressbar->setValue(value);
    progress_status_label->setText(status);
    progress_status_label->setStyleSheet(status_style);
}

void MainFrame::reset_progress() {
    if (progressbar) progressbar->setValue(0);
}

void MainFrame::set_stop_button(const QString& text, bool enabled, const QString& style) {
    abort_button->setText(text);
    abort_button->setEnabled(enabled);
    abort_button->setStyleSheet(style);
}

namespace {
// The 지문번호 column widens to the room its longest ids need (library ids such as
// "24-03-고1-41~42"), taking the width from 지문 and 문제: first while they keep their starting
// 200 pixels, then, in a narrow table (a small or scaled screen), down to eight characters of
// their text each, so that the ids the teacher works by show whole; at most half the table.
void give_ids_their_room(QTreeWidget* t) {
    constexpr int kPassageStart = 200;
    std::vector<QString> ids;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (const QString id = t->topLevelItem(i)->text(0); !id.isEmpty()) ids.push_back(id);
    if (ids.empty()) return;
    // the widest are among the longest: measure those only
    const size_t measured = std::min<size_t>(ids.size(), 16);
    std::partial_sort(ids.begin(), ids.begin() + measured, ids.end(),
                      [](const QString& a, const QString& b) { return a.size() > b.size(); });
    const QFontMetrics fm(t->font());
    int need = 0;
    for (size_t i = 0; i < measured; ++i) need = std::max(need, fm.horizontalAdvance(ids[i]));
    // Adds the style's focus margin on both sides plus a little border. A margin of 1 adds 2×2+2 =
    // 6 px.
    need += 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + 2;
    // Example: need 130, viewport 600, column 0 at 50 gives missing = min(130, 300) − 50 = 80.
    int missing = std::min(need, t->viewport()->width() / 2) - t->columnWidth(0);
    if (missing <= 0) return;
    int taken = 0;
    // The first pass takes only width above 200; the second takes down to eight average
    // characters. Continuing the example with both at 200 and an average width of 7: the first
    // pass takes nothing, and the second takes 40 from 지문, 40 from 문제 and 0 more from 지문, floor
    // 56.
    for (const int keep : {kPassageStart, std::min(kPassageStart, 8 * fm.averageCharWidth())}) {
        // The third step takes from 지문 what 문제 could not give of its half.
        const int order[] = {1, 2, 1};  // half from each, the rest from whichever still has room
        for (int i = 0; i < 3; ++i) {
            const int c = order[i];
            const int spare = std::max(0, t->columnWidth(c) - keep);
            const int take = std::min(spare, i == 0 ? (missing + 1) / 2 : missing);
            t->setColumnWidth(c, t->columnWidth(c) - take);
            taken += take;
            missing -= take;
        }
    }
    // Only what was taken is added, so column 0 may stay short of the ids' width when both other
    // columns are at their floor.
    t->setColumnWidth(0, t->columnWidth(0) + taken);
}
}  // namespace

// The widget's rows are reused, so the view keeps its place and selection across a change of
// the rows and the shown sheet read again; a table of another sheet (or of none) shows its
// first rows, none selected, as a table filled anew does.
void MainFrame::refresh_table_widget() {
    const SheetTable& table = document().table();
    // A change of the loaded sheet counts as another sheet, and the selection is then dropped
    // rather than carried to rows of another sheet.
    const bool another_sheet = table.loaded_sheet() != shown_sheet_;
    shown_sheet_ = table.loaded_sheet();
    const std::vector<int> keep = another_sheet ? std::vector<int>{} : selected_rows();
    // Updates are off while items are added, removed and rewritten, so the view repaints once at
    // the end.
    treeview->setUpdatesEnabled(false);
    const int n = table.row_count();
    // reuse items: adjust the count, then set texts and stripes
    while (treeview->topLevelItemCount() > n) delete treeview->takeTopLevelItem(treeview->topLevelItemCount() - 1);
    QList<QTreeWidgetItem*> fresh;
    for (int i = treeview->topLevelItemCount(); i < n; ++i) fresh << new QTreeWidgetItem;
    if (!fresh.isEmpty()) treeview->addTopLevelItems(fresh);
    const QBrush even{QColor(table.even_color())}, odd{QColor(table.odd_color())};
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* it = treeview->topLevelItem(i);
        const TableRow& r = table.row(i);
        const QBrush& bg = (i % 2 == 0) ? even : odd;
        for (int c = 0; c < 5; ++c) {
            // one line per cell in the table; the cell tooltip shows the whole text
            if (it->text(c) != r[size_t(c)]) it->setText(c, r[size_t(c)]);
            it->setBackground(c, bg);
        }
        // Each item carries its row's tag under Qt::UserRole in column 0.
        it->setData(0, Qt::UserRole, SheetTable::row_tag(i));
    }
    std::vector<int> still;
    // Selected rows that no longer exist are dropped. For example, [2, 5, 9] with 6 rows left
    // becomes [2, 5].
    for (int r : keep)
        if (r < n) still.push_back(r);
    if (another_sheet) show_first_rows();
    else if (!still.empty()) select_rows(still);
    // Skipped while the viewport has no width, as before the window is first shown; the viewport's
    // Resize refits the columns later.
    if (treeview->viewport()->width() > 0) give_ids_their_room(treeview);
    treeview->setUpdatesEnabled(true);
}

void MainFrame::show_first_rows() {
    treeview->selectionModel()->clear();  // no row selected, none current
    treeview->scrollToTop();
}

void MainFrame::fit_columns_to_width() {
    // The columns share the table's width as the themed table of the first version did: spare
    // width is spread evenly over the five columns. A shortfall is taken evenly from the columns
    // wider than their heading needs (its text by the header's font, with its padding and border),
    // none below it, so that in a narrow table (a small or scaled screen) every heading stays whole.
    const int avail = treeview->viewport()->width();
    if (avail <= 0) return;
    const QHeaderView* head = treeview->header();
    int width[5], least[5], total = 0;
    for (int c = 0; c < 5; ++c) {
        width[c] = treeview->columnWidth(c);
        // The floor is the heading's size hint, at least 20 px, so no heading is cut.
        least[c] = std::max(20, head->sectionSizeHint(c));  // the heading with its padding and border
        total += width[c];
    }
    int slack = avail - total;
    if (slack > 0) {
        // Spare width is shared evenly, with the remainder going one pixel at a time from the
        // left. With 7 px spare, columns 0 and 1 get 2 and the others 1.
        for (int c = 0; c < 5; ++c) width[c] += slack / 5 + (c < slack % 5 ? 1 : 0);
    }
    // Each round takes ceil(shortfall / shrinkable columns) from each column above its floor. A 30
    // px shortfall over five columns takes 6 from each. Rounds repeat as columns reach their
    // floors, and the loop stops when none can shrink, leaving the table wider than its viewport.
    while (slack < 0) {
        int shrinkable = 0;
        for (int c = 0; c < 5; ++c) shrinkable += width[c] > least[c];
        if (shrinkable == 0) break;
        const int share = (-slack + shrinkable - 1) / shrinkable;
        for (int c = 0; c < 5 && slack < 0; ++c) {
            const int take = std::min({share, width[c] - least[c], -slack});
            if (take <= 0) continue;
            width[c] -= take;
            slack += take;
        }
    }
    for (int c = 0; c < 5; ++c)
        if (width[c] != treeview->columnWidth(c)) treeview->setColumnWidth(c, width[c]);
    // The id column's widening runs after the fit, so it works on the widths just set.
    give_ids_their_room(treeview);
}

void MainFrame::on_treeview_change() {
    document().on_treeview_change();  // the stripes; the widget follows rows_changed
    update_scrollbars();
}

void MainFrame::update_scrollbars() {
    // Runs only once: from the first call on, the vertical scrollbar stays always on.
    if (scrollbar_shown_) return;
    scrollbar_shown_ = true;
    treeview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// ---- table loads and saves ------------------------------------------------------------------

void MainFrame::load_excel_into_treeview(const QString& path, const QString& sheet_name) {
    document().load_sheet(path, sheet_name);
    update_scrollbars();
    update_filepath_label();
}

void MainFrame::load_excel_into_treeview_with_wb(const QString& path, const QString& sheet_name, xlsx::Workbook& wb) {
    document().load_sheet_from(path, sheet_name, wb);
    update_scrollbars();
}

// The selector shows the document's sheet names and its sheet; a name outside the list
// shows as the placeholder, as at start.
void MainFrame::show_sheet_names() {
    const OpenWorkbook& doc = document();
    const QStringList names = doc.sheet_selector_values();
    const QString value = doc.get_sheetname();
    // Blocks the selector's signals while it is refilled. Items are replaced only when the list
    // differs, so an unchanged list keeps its items.
    const QSignalBlocker block(sheet_selector);
    QStringList shown;
    for (int i = 0; i < sheet_selector->count(); ++i) shown << sheet_selector->itemText(i);
    if (shown != names) {
        sheet_selector->clear();
        sheet_selector->addItems(names);
    }
    const int i = names.indexOf(value);
    if (i >= 0) {
        sheet_selector->setCurrentIndex(i);
    } else {
        // A sheet name outside the list becomes the placeholder with no item selected. The
        // placeholder then shows that name instead of the queue name.
        sheet_selector->setPlaceholderText(value);
        sheet_selector->setCurrentIndex(-1);
    }
}

void MainFrame::on_sheet_select(const QString& chosen) {
    document().on_sheet_select(chosen);
    update_scrollbars();
}

// ---- opening workbooks ------------------------------------------------------------------------

bool MainFrame::refuse_while_processing(const QString& text) {
    // While a run is in progress, the given message is shown, and true tells the caller to stop.
    if (!state::processing_flag) return false;
    prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), text);
    return true;
}

// Closing goes ahead unless settling kept the unsaved rows ("취소" or a failed write).
bool MainFrame::may_close() { return document().settle_unsaved_rows(SaveBy::Closing) != Settled::Kept; }

void MainFrame::load_file(const QString& given) {
    if (refuse_while_processing(QStringLiteral("출제중엔 다른 파일을 열 수 없습니다."))) return;
    QString path = given;
    // An empty argument opens the file dialog, and cancelling it opens nothing.
    if (path.isEmpty()) {
        path = prompts::ask_open_path(this, QString(), QString(), prompts::kExcelFilters);
        if (path.isEmpty()) return;
    }
    path = pw::ensure_nfc_path(path);
    if (!QFileInfo(path).isFile()) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("The file does not exist: ") + path);
        state::app_logger().error(QStringLiteral("파일이 존재하지 않습니다: ") + path);
        return;
    }
    // once the file to open is known, so that the questions can say what opens: the rows
    // the window holds that no file does (a table of no workbook saved as a new workbook,
    // which a failed open then goes back to); "취소" (or a failed write, or a cancelled save
    // dialog) keeps them and opens nothing; "아니오" drops them once the file opens, and a
    // file that proves no workbook leaves them as they were
    OpenWorkbook::Settlement settled = document().settle_unsaved_rows_pending(SaveBy::Opening);
    if (settled.kept()) return;
    // The current path is passed so a failed open can go back to it, along with the pending
    // settlement of the unsaved rows.
    document().open_prepared(path, document().path(), std::move(settled));
}

void MainFrame::on_excel_drop(const QString& dropped_text) {
    if (refuse_while_processing(QStringLiteral("출제중엔 다른 파일을 열 수 없습니다."))) return;
    QString path = dropped_text.trimmed();
    // Braces are stripped only when they wrap the whole text: "{C:/a b.xlsx}" becomes "C:/a
    // b.xlsx". The extension check then ignores case.
    if (path.startsWith(u'{') && path.endsWith(u'}')) path = path.mid(1, path.size() - 2);
    path = nfc(path);
    if (!path.toLower().endsWith(QStringLiteral(".xlsx"))) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                 QStringLiteral("Excel 파일(.xlsx)만 드래그앤드롭 할 수 있습니다."));
        return;
    }
    if (!QFileInfo(path).isFile()) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("유효하지 않은 파일 경로입니다."));
        return;
    }
    // load_file checks again for a run in progress and whether the file exists, then settles the
    // unsaved rows before opening.
    load_file(path);
}

void MainFrame::load_questions() {
    if (edit_mode()) {
        prompts::show_box(this, QStringLiteral("info"), QStringLiteral("편집모드"),
                 QStringLiteral("편집모드에서는 서버에서 문제를 불러올 수 없습니다.\n정상 로그인 후 사용하세요."));
        return;
    }
    // every import writes the open workbook or opens another and then shows it: an edit held
    // only in the window is settled before the chooser opens (it and the import dialogs are
    // modal, so none is made before the import writes); a table of no workbook stays, for
    // the import into a new set asks about it before it writes (the other imports save it
    // into the workbook they make first)
    if (document().settle_unsaved_rows(SaveBy::LoadFrom) == Settled::Kept) return;
    // The button tips are hidden while the chooser is open. When no chooser is set, they are
    // restored.
    hide_all_menubutton_tooltips();
    if (!openers().library_chooser) {
        state::log_not_available(QStringLiteral("Load from"));
        rebind_all_menubutton_tooltips();
        return;
    }
    openers().library_chooser();
}

void MainFrame::load_recent_file() {
    // Nothing changes when no recent workbook was reopened. On success, both run buttons are
    // enabled and STOP is off.
    if (!document().load_recent_file()) return;
    update_scrollbars();
    abort_button->setEnabled(false);
    출제유형_button->setEnabled(true);
    추출유형_button->setEnabled(true);
}

void MainFrame::newfile_clicked() {
    if (refuse_while_processing(QStringLiteral("출제중엔 새 파일을 만들 수 없습니다."))) return;
    // the rows the window holds that no file does first (rows typed into a table of no
    // workbook: "예" saves them as a new workbook, the workbook the notice then names)
    OpenWorkbook::Settlement settled = document().settle_unsaved_rows_pending(SaveBy::NewFile);
    if (settled.kept()) return;
    // The outcome is read before `settled` is moved into start_new_file, because the notice
    // depends on it.
    const Settled fate = settled.settled();
    const QString current = document().path();
    document().start_new_file(std::move(settled));  // no path, 30 empty rows, the selector on 대기열
    // The notice is logged only when a workbook was open. It says whether the window-only edits
    // were dropped or the old file was saved.
    if (!current.isEmpty())
        state::app_logger().info(
            (fate == Settled::Dropped
                 ? QStringLiteral("[알림] 창에만 남아 있던 수정은 버리고 새로 시작합니다. 기존 파일은 파일에 있는 그대로 "
                                  "남습니다. (기존 파일 경로: %1)")
                 : QStringLiteral("[알림] 기존 파일을 저장하고 새로 시작합니다. (기존 파일 경로: %1)"))
                .arg(nfc(current)) +
            QStringLiteral("\n\n빈 행을 더블클릭하여 '지문번호'와 '지문'을 입력하세요. 혹은 'Editor'를 사용해 여러 지문을 "
                           "간편하게 입력할 수도 있습니다.\n(사용법은 상단 메뉴의 '도움말' 참고)"));
    if (!version_policy::basic_usage_dismissed()) {
        // Any earlier usage window is closed first, so at most one stays open. None opens once the
        // user has dismissed it.
        if (basic_usage_window_) basic_usage_window_->close();
        basic_usage_window_ = basic_usage::open_window(window(), version_policy::안내메시지());
    }
    on_treeview_change();
    // Selects and focuses the first empty row, so a double-click or a key starts there.
    if (QTreeWidgetItem* first = treeview->topLevelItem(0)) {
        treeview->clearSelection();
        first->setSelected(true);
        treeview->setCurrentItem(first);
        treeview->setFocus();
    }
    update_filepath_label();
}

void MainFrame::new_새파일저장묻기() { document().save_as_new_workbook(); }

void MainFrame::rename_current_file() {
    // a run's next save would make the workbook again under the old name
    if (refuse_while_processing(QStringLiteral("출제중엔 파일명을 변경할 수 없습니다."))) return;
    const QString path = document().path();
    if (path.isEmpty()) {
        prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("경고"), QStringLiteral("파일이 없습니다."));
        return;
    }
    const QString stem = QFileInfo(path).completeBaseName();
    auto try_name = [this](const QString& entered) { return apply_rename(entered); };
    // The notice is cleared before the dialog and taken with std::exchange after it, so a notice
    // from an earlier rename never shows again.
    rename_notice_.clear();
    RenameFileDialog::ask(window(), stem, try_name);
    // the notice comes once the dialog is closed
    if (!rename_notice_.isEmpty()) {
        const QString notice = std::exchange(rename_notice_, QString());
        prompts::show_box(this, QStringLiteral("info"), QStringLiteral("알림"), notice);
    }
}

// The dialog's confirm: an empty result closes the dialog; "stay" keeps it open.
QString MainFrame::apply_rename(const QString& entered) {
    const pw::RenameCheck check = pw::check_rename(document().path(), entered);
    if (!check.warning.isEmpty()) {
        prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("경고"), check.warning);
        return QStringLiteral("stay");
    }
    if (check.unchanged) return QString();
    const OpenWorkbook::RenameResult renamed = document().rename_to(check.new_path);
    if (!renamed.failure.isEmpty()) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("오류"),
                          QStringLiteral("파일명 변경 중 오류가 발생했습니다:\n") + renamed.failure);
        return QStringLiteral("stay");
    }
    if (!renamed.renamed) return QString();  // "취소" to the changed-file question: nothing renamed
    // The notice is stored rather than shown here, so it appears over the main window after the
    // dialog has closed.
    rename_notice_ = QStringLiteral("파일명이 '%1'으로 변경되었습니다.").arg(check.new_filename);
    return QString();
}


// ---- recent files ------------------------------------------------------------------------------


void MainFrame::update_recent_files_menu() {
    if (!recent_files_menu) return;
    // The menu is rebuilt from scratch. Each entry shows only the file name and captures its full
    // path by value for load_file.
    recent_files_menu->clear();
    const QStringList& recent = document().recent_files();
    for (const QString& p : recent)
        recent_files_menu->addAction(literal_label(QFileInfo(p).fileName()), this, [this, p] { load_file(p); });
    // The clear entry and its separator appear only when the list has entries.
    if (!recent.isEmpty()) {
        recent_files_menu->addSeparator();
        recent_files_menu->addAction(QStringLiteral("최근 파일 목록 삭제"), this, [this] { clear_recent_files(); });
    }
}

void MainFrame::clear_recent_files() {
    document().clear_recent_files();
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("알림"), QStringLiteral("최근 파일 목록이 삭제되었습니다."));
}

// ---- openers --------------------------------------------------------------------------------------

bool MainFrame::require_workbook() {
    // True when a workbook is open; otherwise the no-workbook error box is shown.
    if (document().is_open()) return true;
    prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), kNoWorkbookTools);
    return false;
}

void MainFrame::button_1_clicked() {
    // Tips are hidden first, and every early return below that opens no editor restores them.
    // Raising an editor that is already open leaves them hidden.
    hide_all_menubutton_tooltips();
    // an editor already open is raised, and nothing else happens
    if (openers().raise_passage_editor && openers().raise_passage_editor()) return;
    if (refuse_while_processing(
            QStringLiteral("진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 기존 작업을 중단하세요."))) {
        rebind_all_menubutton_tooltips();
        return;
    }
    const QString path = document().path();
    // With a workbook open, the unsaved rows are settled, then the queue sheet is selected and
    // reloaded from the file. Without a path, the editor opens on the table as it is.
    if (!path.isEmpty()) {
        // 대기열 from the file replaces the table: an edit held only in the window first
        if (document().settle_unsaved_rows(SaveBy::PassageEditor) == Settled::Kept) {
            rebind_all_menubutton_tooltips();
            return;
        }
        document().set_sheet_selector(kQueue);
        document().update_sheet_selector(path);
        load_excel_into_treeview(path, kQueue);
    }
    if (openers().passage_editor) {
        // the editor switches the help back on when it closes
        openers().passage_editor();
        return;
    }
    state::log_not_available(QStringLiteral("Editor"));
    rebind_all_menubutton_tooltips();
}

// Like the other openers, an empty slot logs "not available" instead of opening anything.
void MainFrame::pre_open_question_checkbox() {
    if (openers().make_questions)
        openers().make_questions();
    else
        state::log_not_available(QStringLiteral("Make Questions"));
}

void MainFrame::update_prompt() {
    if (openers().prompt_editor)
        openers().prompt_editor();
    else
        state::log_not_available(QStringLiteral("프롬프트 편집"));
}

void MainFrame::open_extract_checkbox() {
    // An export window that is already open is raised and activated instead of a second one
    // opening.
    if (state::export_popup) {
        if (auto* w = qobject_cast<QWidget*>(state::export_popup.data())) {
            w->raise();
            w->activateWindow();
        }
        return;
    }
    hide_all_menubutton_tooltips();
    const QString path = document().path();
    if (path.isEmpty()) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("파일이 없습니다."));
        rebind_all_menubutton_tooltips();
        return;
    }
    try {
        // Opens the file read-only with three attempts, only to check that it can be read and has
        // the queue sheet. The window itself is opened by the extract_checkbox slot.
        auto wb = pw::load_workbook_with_retry(path, 3, xlsx::OpenOptions{.read_only = true});
        // a workbook without 대기열 opens no window and shows nothing
        if (!wb->has_sheet(kQueue)) {
            rebind_all_menubutton_tooltips();
            return;
        }
    } catch (const pw::WorkbookLoadError& e) {
        // An access error shows its guidance under 파일 접근 오류; other load errors show it under 파일 읽기
        // 오류. Every failure here restores the tips.
        if (e.kind() == pw::WorkbookLoadError::Kind::Access)
            prompts::show_box(this, QStringLiteral("error"), QStringLiteral("파일 접근 오류"), e.guidance());
        else
            prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("파일 읽기 오류: ") + e.guidance());
        rebind_all_menubutton_tooltips();
        return;
    } catch (const std::exception& e) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                 QStringLiteral("파일 읽기 오류: ") + QString::fromUtf8(e.what()));
        rebind_all_menubutton_tooltips();
        return;
    }
    // Creates the app data folder, if needed, before the export window opens.
    QDir().mkpath(state::app_data_dir());
    if (openers().extract_checkbox) {
        // the window restores the tooltips when it closes
        openers().extract_checkbox();
        return;
    }
    state::log_not_available(QStringLiteral("추출 유형 선택"));
    rebind_all_menubutton_tooltips();
}

void MainFrame::abort_processing() {
    if (abort_handler)
        abort_handler();
    else
        state::log_not_available(QStringLiteral("STOP"));
}

void MainFrame::edit_cell_main() {
    // A table with no workbook must first be saved as a new workbook. When the save is cancelled
    // or fails, the double-click stops here.
    if (!document().is_open()) {
        prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Info"),
                 QStringLiteral("현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 저장합니다."));
        new_새파일저장묻기();
        if (!document().get_current_file_saved() || !document().is_open()) {
            prompts::show_box(this, QStringLiteral("info"), QStringLiteral("오류"),
                     QStringLiteral("파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 저장합니다."));
            return;
        }
        // The saved path is adopted in NFC, logged, added to the recent files, and the selector is
        // set to the queue sheet.
        const QString path = document().path().normalized(QString::NormalizationForm_C);
        document().adopt_path(path);
        logging::Logger& log = state::app_logger();
        log.info(QStringLiteral("★[알림] 저장 성공"));
        log.info(QStringLiteral("(파일 경로: %1)").arg(path));
        log.info(QStringLiteral("삭제/덮어쓰기 주의!"));
        log.info(QStringLiteral("★Make Questions를 클릭하여 출제를 시작하세요."));
        log.info(QString());
        update_filepath_label();
        document().add_to_recent_files(path);
        document().update_sheet_selector_realtime(path, kQueue);
    }
    if (refuse_while_processing(QStringLiteral("출제중엔 내용을 수정할 수 없습니다."))) return;
    if (tooltip) tooltip->hide_tip();
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // Ignores a second call within 0.3 s: a click at 100.0 s and another at 100.2 s open the
    // review window once. The time is kept in the review state.
    if (now - review().last_click_time < 0.3) return;
    review().last_click_time = now;
    // Nothing opens without a selected row.
    if (selected_rows().empty()) return;
    if (openers().review_window)
        openers().review_window();
    else
        state::log_not_available(QStringLiteral("문제 검토창"));
}

void MainFrame::open_excel_merger() {
    if (openers().excel_merger)
        openers().excel_merger();
    else
        state::log_not_available(QStringLiteral("Excel Merger Tool"));
}

void MainFrame::open_excel_sheet_delete_app() {
    if (!require_workbook()) return;
    // The queue sheet cannot be deleted, and the check runs before the tool opens.
    if (document().get_sheetname() == kQueue) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("대기열은 삭제할 수 없습니다."));
        return;
    }
    if (openers().sheet_delete)
        openers().sheet_delete();
    else
        state::log_not_available(QStringLiteral("현재 유형 전체 삭제 툴"));
}

namespace {
// Runs the opener, or logs that the tool is not available when the slot is empty.
void open_tool(const std::function<void()>& opener, const QString& title) {
    if (opener)
        opener();
    else
        state::log_not_available(title);
}
}  // namespace

void MainFrame::open_excel_sheet_create_app() {
    if (require_workbook()) open_tool(openers().sheet_create, QStringLiteral("새 시트 생성 툴"));
}
void MainFrame::open_excel_sheet_rename_app() {
    if (require_workbook()) open_tool(openers().sheet_rename, QStringLiteral("현재 시트 이름 변경 툴"));
}
void MainFrame::open_excel_deleteapp_current() {
    if (require_workbook()) open_tool(openers().passage_delete, QStringLiteral("현재 파일에서 지문 전체 삭제 툴"));
}
void MainFrame::open_combined_sorting_app() {
    if (require_workbook()) open_tool(openers().combined_sorting, QStringLiteral("지문번호 정렬 툴"));
}
void MainFrame::open_excel_sheet_sorting_app() {
    if (require_workbook()) open_tool(openers().sheet_sorting, QStringLiteral("유형순서 정렬 및 빈 시트 삭제 툴"));
}
void MainFrame::sort_by_question_type() { open_tool(openers().sort_by_question_type, QStringLiteral("유형별 정렬")); }
void MainFrame::question_type_sort_settings() {
    open_tool(openers().question_type_sort_settings, QStringLiteral("유형별 정렬 세팅"));
}

void MainFrame::delete_all_sheets_except_daegiyeol() {
    if (!require_workbook()) return;
    // a run's next save would bring the sheets back, or write into a removed one
    if (refuse_while_processing(QStringLiteral("출제중엔 내용을 수정할 수 없습니다."))) return;
    // The user confirms first; only then are unsaved rows settled, and "취소" there still stops the
    // deletion.
    if (!prompts::show_box(this, QStringLiteral("question"), QStringLiteral("확인"),
                  QStringLiteral("대기열 시트를 제외한 모든 시트를 삭제하시겠습니까?\n\n이 작업은 되돌릴 수 없습니다.")))
        return;
    if (document().settle_unsaved_rows(SaveBy::Tool) == Settled::Kept) return;
    const pw::DeleteSheetsOutcome o = document().delete_all_sheets_except_daegiyeol();
    // A box titled "Error" shows as an error, any other title as info, and an empty title shows no
    // box.
    const QString kind = o.box_title == QStringLiteral("Error") ? QStringLiteral("error") : QStringLiteral("info");
    if (!o.box_title.isEmpty()) prompts::show_box(this, kind, o.box_title, o.box_text);
}

// Find and replace and number editing run in the table host that MainTableHost::of finds for this
// frame.
void MainFrame::open_find_replace_window() { MainTableHost::of(*this).open_find_replace_window(); }
void MainFrame::open_number_edit_window() { MainTableHost::of(*this).open_number_edit_window(); }
void MainFrame::open_options_dashboard() {
    if (openers().options_dashboard)
        openers().options_dashboard();
    else
        state::log_not_available(QStringLiteral("문제 옵션 관리"));
}

void MainFrame::open_copyquestion_preset_manager() {
    if (openers().preset_manager)
        openers().preset_manager();
    else
        state::log_not_available(QStringLiteral("동형문제 프리셋 관리"));
}
void MainFrame::open_custom_options_from_menu() {
    if (openers().custom_options)
        openers().custom_options();
    else
        state::log_not_available(QStringLiteral("커스텀 옵션"));
}
void MainFrame::open_backupfile_folder() { support_mail::open_backupfile_folder(); }
void MainFrame::open_notice_window() {
    // The notice window opens only when the master window is a MainApp; any other master logs not
    // available.
    if (auto* app = qobject_cast<MainApp*>(master))
        app->open_notice_window();
    else
        state::log_not_available(QStringLiteral("공지사항 보기"));
}
void MainFrame::on_send_excelfile_email() {
    ::on_send_excelfile_email(window(), document().path(), username(), account().mailer(), default_font);
}

void MainFrame::manual_window() {
    // The usage window that is already open is closed first, so at most one stays open.
    if (basic_usage_window_) basic_usage_window_->close();
    basic_usage_window_ = basic_usage::open_window(window(), version_policy::안내메시지());
}

// ---- table editing: routed here, each to its own operation ---------------------------------------

void MainFrame::move_row_up() { MainTableHost::of(*this).move_row_up(); }
void MainFrame::move_row_down() { MainTableHost::of(*this).move_row_down(); }
void MainFrame::insert_row_above() { MainTableHost::of(*this).insert_row_above(); }
void MainFrame::insert_row_below() { MainTableHost::of(*this).insert_row_below(); }
void MainFrame::delete_row() { MainTableHost::of(*this).delete_row(); }
void MainFrame::copy_row() { MainTableHost::of(*this).copy_row(); }
void MainFrame::cut_row() { MainTableHost::of(*this).cut_row(); }
void MainFrame::paste_row() { MainTableHost::of(*this).paste_row(); }
void MainFrame::sort_ascend() { MainTableHost::of(*this).sort_ascend(); }
void MainFrame::sort_descend() { MainTableHost::of(*this).sort_descend(); }
void MainFrame::add_new_row() { MainTableHost::of(*this).add_new_row(); }
void MainFrame::undo() { MainTableHost::of(*this).undo(); }
void MainFrame::redo() { MainTableHost::of(*this).redo(); }
void MainFrame::on_backspace_key() { MainTableHost::of(*this).on_backspace_key(); }
void MainFrame::shift_select_up() { MainTableHost::of(*this).shift_select_up(); }
void MainFrame::shift_select_down() { MainTableHost::of(*this).shift_select_down(); }
void MainFrame::on_header_click(int column) { MainTableHost::of(*this).on_header_click(column); }
// The four sheet steps go to the host's select_sheet with the matching step.
void MainFrame::select_previous_item_in_sheet_selector() { MainTableHost::of(*this).select_sheet(table_editing::SheetStep::Previous); }
void MainFrame::select_next_item_in_sheet_selector() { MainTableHost::of(*this).select_sheet(table_editing::SheetStep::Next); }
void MainFrame::select_first_item_in_sheet_selector() { MainTableHost::of(*this).select_sheet(table_editing::SheetStep::First); }
void MainFrame::select_last_item_in_sheet_selector() { MainTableHost::of(*this).select_sheet(table_editing::SheetStep::Last); }

void MainFrame::on_right_click(const QPoint& viewport_pos) {
    const QPoint global = treeview->viewport()->mapToGlobal(viewport_pos);
    if (QTreeWidgetItem* it = treeview->itemAt(viewport_pos)) {
        // A right-click on an unselected row selects only that row, while a click inside a
        // multi-row selection keeps it. The host prepares the menu's actions before it pops up.
        if (!it->isSelected()) {
            treeview->clearSelection();
            it->setSelected(true);
        }
        MainTableHost::of(*this).prepare_context_menu(context_menu);
        context_menu->popup(global);
    } else {
        empty_area_menu->popup(global);
    }
}
