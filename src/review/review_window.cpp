/*
 * Builds and runs the review dialog. open_review_window keeps at most one window per ReviewState,
 * reusing the window in review_popup, and install_frame_openers registers it together with the
 * other review parts. ReviewWindow lays out a top bar, four text columns with a memo box, a
 * guidance line and a button bar. It implements ReviewView over those widgets and sends every
 * button and shortcut through run_action to the callbacks in ReviewState::actions. Loading a row
 * fills the boxes, rebuilds the mock-exam menus, refreshes highlighting, guidance and button
 * states, and takes the snapshot that content_before_saving returns. A close that goes ahead ends
 * in finish_close, which clears review_popup.
 */
#include "review/review_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <cstdio>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "core/type_tables.h"
#include "core/ui_theme.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/option_state.h"
#include "make_questions/submit_selections_dialog.h"
#include "review/review_files.h"
#include "review/review_host_frame.h"
#include "review/review_rules.h"
#include "review/review_state.h"
#include "review/review_texts.h"
#include "platform/numbers.h"
#include "review/macros_frame.h"
#include "review/server_actions_frame.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/notice_window_widget.h"
#include "widgets/window_placement_widget.h"

namespace review {

namespace {

// The queue sheet: while it is shown, load_row and 재해설버튼_refresh grey the editable boxes.
const QString kQueue = QStringLiteral("대기열");

#ifdef Q_OS_MACOS
// On macOS, Qt reports the Command key as ControlModifier and the physical Control key as
// MetaModifier. kControl therefore names the Control key itself on each platform.
constexpr bool kMac = true;
constexpr Qt::KeyboardModifier kControl = Qt::MetaModifier;  // the Control key itself
#else
constexpr bool kMac = false;
constexpr Qt::KeyboardModifier kControl = Qt::ControlModifier;
#endif
// The platform's modifier (Command on macOS, Control elsewhere) arrives as Control.
constexpr Qt::KeyboardModifier kModifier = Qt::ControlModifier;

// The fourteen buttons that set_review_buttons_enabled toggles. Help, Copy, AiExtraChoices and
// SaveAndClose keep whatever state they have.
constexpr Button kReviewButtons[] = {
    Button::FontUp,   Button::FontDown, Button::FirstType, Button::PrevType,   Button::NextType,
    Button::LastType, Button::FirstRow, Button::PrevRow,   Button::NextRow,    Button::LastRow,
    Button::Regenerate, Button::ExtraChoices, Button::Reexplain, Button::Options,
};

// The name that run_action logs when a step entry is empty, and prints when a step throws.
QString step_name(Step s) {
    switch (s) {
    case Step::FirstType: return QStringLiteral("처음 유형으로 이동");
    case Step::PrevType: return QStringLiteral("이전 유형으로 이동");
    case Step::NextType: return QStringLiteral("다음 유형으로 이동");
    case Step::LastType: return QStringLiteral("마지막 유형으로 이동");
    case Step::FirstRow: return QStringLiteral("처음 지문으로 이동");
    case Step::PrevRow: return QStringLiteral("이전 지문으로 이동");
    case Step::NextRow: return QStringLiteral("다음 지문으로 이동");
    case Step::LastRow: return QStringLiteral("마지막 지문으로 이동");
    }
    return {};
}

// %1 is the normal background, %2 the hover background and %3 the text colour. A disabled button
// gets fixed grey colours whatever is passed.
QString button_style(const QString& bg, const QString& hover, const QString& fg) {
    return QStringLiteral(
               "QPushButton{background:%1;color:%3;font-weight:bold;border:none;border-radius:6px;padding:3px 10px;}"
               "QPushButton:hover{background:%2;}"
               "QPushButton:disabled{background:#9DA59E;color:#5A615B;}")
        .arg(bg, hover, fg);
}
// Cream is used for the step-kind buttons and Save, blue for the action buttons.
const QString kCream = QStringLiteral("#FEF9E0"), kCreamHover = QStringLiteral("#DDA15C");
const QString kBlue = QStringLiteral("#D6EAF8"), kBlueHover = QStringLiteral("#AED6F1");

}  // namespace

// ---- opening --------------------------------------------------------------------------

QDialog* open_review_window(FrameHost& frame) {
    ReviewState& st = frame.review();
    // Only the first selected row is shown, and nothing opens when no row is selected.
    const std::vector<int> rows = frame.selected_rows();
    if (rows.empty()) return nullptr;
    TableRow row;
    const SheetTable& table = frame.document().table();
    // A first row out of range leaves row as a default TableRow, which show_row then writes into
    // the boxes.
    if (rows.front() >= 0 && rows.front() < table.row_count()) row = table.row(rows.front());
    // An open window is only brought to the front. The row just read is not loaded into it, and
    // its unsaved state is kept.
    if (auto* open = dynamic_cast<ReviewWindow*>(st.review_popup.data())) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    // Both flags are reset only for a new window, so bringing back the open one keeps its pending
    // changes.
    state::unsaved_changes_edit = false;
    st.실모유형변경flag = false;
    auto* w = new ReviewWindow(frame, row);
    // Recorded so that the next call finds this window and reuses it.
    st.review_popup = w;
    w->show();
    w->raise();
    w->activateWindow();
    // The passage box gets focus. box() returns null only for Box::Id.
    if (QWidget* first = w->box(Box::Passage)) first->setFocus();
    return w;
}

// The review_window opener keeps the frame's address, so the frame must outlive the opener it
// stores. The server-action, macro and save/step parts then install their own pieces.
void install_frame_openers(FrameHost& frame) {
    FrameHost* f = &frame;
    frame.openers().review_window = [f] { open_review_window(*f); };
    install_frame_server_actions(frame);
    install_frame_macros(frame);
    install_frame_save_and_steps(frame);
}

// ---- construction -------------------------------------------------------------------------

ReviewWindow::ReviewWindow(FrameHost& frame, const TableRow& row)
    : QDialog(frame.window()),
      frame_(frame),
      review_owner_(frame.owners().review),
      questions_owner_(frame.owners().make_questions),
      state_(*review_owner_) {
    // The dialog deletes itself when closed. review_popup is a QPointer, so it empties with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("문제 검토창"));
    // Application-modal: while the review window is open, the main window takes no input.
    setWindowModality(Qt::ApplicationModal);
    dark_ = ui_theme::current_appearance() == QStringLiteral("Dark");
    const WindowSize size = load_window_size();
    setMinimumSize(kDefaultWidth, kDefaultHeight);
    // A saved size never shrinks the window below the default: a saved width under kDefaultWidth
    // opens at kDefaultWidth.
    resize(std::max(size.width, kDefaultWidth), std::max(size.height, kDefaultHeight));
    window_placement::fit_to_screen(this);
    default_font_size_ = load_font_size();
    // build must come before load_row, which writes into the fields, boxes and menu layout that
    // build creates.
    build();
    load_row(row);
    // Lets the question-making options refresh this window's option button. The destructor and
    // finish_close clear it, so it is not left calling a deleted window.
    questions_owner_->review_option_button_refresh = [this] { 옵션버튼활성화여부(); };
}

ReviewWindow::~ReviewWindow() {
    questions_owner_->review_option_button_refresh = nullptr;
    // Cleared only while review_popup still names this window, so a window registered later is
    // left alone.
    if (state_.review_popup == this) state_.review_popup = nullptr;
}

void ReviewWindow::build() {
    QFont ui(frame_.font_family());
    ui.setPointSize(11);
    setFont(ui);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Stretch 1 gives the text area all extra height; the top bar, the guidance line and the
    // button bar keep their natural heights.
    root->addWidget(build_top_bar());
    root->addWidget(build_text_area(), 1);
    guidance_ = new QLabel(this);
    QFont gf(frame_.font_family());
    gf.setPointSize(kMac ? 13 : 10);
    guidance_->setFont(gf);
    guidance_->setWordWrap(true);
    guidance_->setMinimumHeight(40);
    guidance_->setContentsMargins(12, 4, 12, 4);
    guidance_->setStyleSheet(QStringLiteral("QLabel{background:white;color:black;}"));
    root->addWidget(guidance_);
    root->addWidget(build_button_bar());
    // Runs last because it looks up buttons and boxes that the three builders created; button()
    // gives null for any that is not made yet.
    wire_buttons();
}

QWidget* ReviewWindow::build_top_bar() {
    auto* bar = new QWidget(this);
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(12, 8, 12, 6);
    l->setSpacing(6);
    // the fields scroll sideways in a narrow window (a 1024x768 screen at 150 %), each whole,
    // beside "도움말"
    auto* fields = new QWidget;
    auto* f = new QHBoxLayout(fields);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(6);
    f->addWidget(new QLabel(QStringLiteral("유형: "), fields));
    // Read-only: only load_row and set_type_field change the shown type.
    type_field_ = new QLineEdit(fields);
    type_field_->setReadOnly(true);
    type_field_->setMinimumWidth(220);
    type_field_->setStyleSheet(dark_ ? QStringLiteral("QLineEdit{background:#4a4a4a;color:#c8c8c8;}")
                                     : QStringLiteral("QLineEdit{background:#E3E3E3;color:#505050;}"));
    f->addWidget(type_field_);
    f->addSpacing(12);
    f->addWidget(new QLabel(QStringLiteral("지문번호:"), fields));
    id_field_ = new QLineEdit(fields);
    id_field_->setMinimumWidth(260);
    f->addWidget(id_field_);
    // Empty at first; build_mock_menus adds the two mock-exam combo boxes here.
    menus_layout_ = new QHBoxLayout;
    menus_layout_->setContentsMargins(8, 0, 0, 0);
    menus_layout_->setSpacing(6);
    f->addLayout(menus_layout_);
    l->addWidget(window_placement::scroll_when_narrow(fields, bar), 0, Qt::AlignVCenter);
    l->addStretch(1);
    // Made here rather than in the button bar, but make_button still registers it in buttons_, so
    // wire_buttons finds it.
    auto* help = make_button(Button::Help, QStringLiteral("도움말"), false);
    help->setMinimumHeight(28);
    l->addWidget(help);
    // Key presses in the id field pass through eventFilter, so the window shortcuts also work
    // there.
    id_field_->installEventFilter(this);
    return bar;
}

QWidget* ReviewWindow::build_text_area() {
    auto* area = new QWidget(this);
    auto* g = new QGridLayout(area);
    g->setContentsMargins(12, 4, 12, 6);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(4);
    const QStringList headings = {QStringLiteral("지문"), QStringLiteral("문제"), QStringLiteral("정답"),
                                  QStringLiteral("해설")};
    QFont hf(frame_.font_family());
    hf.setPointSize(12);
    hf.setBold(true);
    // The headings take row 0 over grid columns 0 to 3: passage, question, answer and the
    // explanation column.
    for (int c = 0; c < 4; ++c) {
        auto* h = new QLabel(headings[c], area);
        h->setFont(hf);
        g->addWidget(h, 0, c);
    }
    // Index 0 stays unset: Box::Id is the line edit id_field_, and the accessors that take a Box
    // branch on Id before indexing boxes_.
    for (int i = 1; i < kBoxCount; ++i) {
        auto* b = new QPlainTextEdit(area);
        b->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        b->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        b->setUndoRedoEnabled(true);
        // Each box's key presses reach eventFilter before the box handles them.
        b->installEventFilter(this);
        boxes_[size_t(i)] = b;
    }
    g->addWidget(boxes_[1], 1, 0);
    g->addWidget(boxes_[2], 1, 1);
    g->addWidget(boxes_[3], 1, 2);
    boxes_[3]->setMinimumWidth(90);

    auto* col4 = new QWidget(area);
    auto* v = new QVBoxLayout(col4);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    // The explanation takes three parts of the column's height for each part the memo takes.
    v->addWidget(boxes_[4], 3);
    auto* memo_bar = new QHBoxLayout;
    memo_bar->setContentsMargins(0, 2, 0, 0);
    auto* memo_label = new QLabel(QStringLiteral("제작된 추가선지"), col4);
    QFont mf(frame_.font_family());
    mf.setPointSize(11);
    mf.setBold(true);
    memo_label->setFont(mf);
    memo_bar->addWidget(memo_label);
    memo_bar->addStretch(1);
    memo_bar->addWidget(make_button(Button::AiExtraChoices, QStringLiteral("AI 추가선지 제작"), false));
    v->addLayout(memo_bar);
    v->addWidget(boxes_[5], 1);
    // the two boxes of the column give up height down to three lines of the window's font, so that
    // the column fits a low screen (a 1024x768 screen at 150 %) beside the other boxes
    for (int i : {4, 5})
        boxes_[size_t(i)]->setMinimumHeight(3 * QFontMetrics(font()).lineSpacing() + 2 * boxes_[size_t(i)]->frameWidth());
    g->addWidget(col4, 1, 3);

    word_count_ = new QLabel(area);
    // its own font: the colour's style sheet, set again when the colour changes, would otherwise
    // bring the application's smaller font back
    word_count_->setFont(font());
    g->addWidget(word_count_, 2, 0);
    // The answer column gets stretch 1 against 10 for the others, so it stays narrow while the
    // other three share the width equally.
    g->setColumnStretch(0, 10);
    g->setColumnStretch(1, 10);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(3, 10);
    g->setRowStretch(1, 1);
    // Fonts are set once here, and again by change_font_size.
    apply_box_fonts();
    return area;
}

QWidget* ReviewWindow::build_button_bar() {
    auto* bar = new QFrame(this);
    button_bar_ = bar;
    bar->setObjectName(QStringLiteral("reviewButtonBar"));
    bar->setFixedHeight(100);
    bar->setStyleSheet(QStringLiteral("QFrame#reviewButtonBar{background:#2B3D2D;}"
                                      "QLabel{color:#FEF9E0;font-weight:bold;}"));
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(14, 2, 14, 2);
    auto* block = new QWidget;
    auto* block_rows = new QVBoxLayout(block);  // the two rows in the middle of the room they have
    block_rows->setContentsMargins(0, 0, 0, 0);
    auto* g = new QGridLayout;
    block_rows->addStretch(1);
    block_rows->addLayout(g);
    block_rows->addStretch(1);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(8);
    // type row
    g->addWidget(make_button(Button::FontUp, QStringLiteral("Aa+"), true), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("유형이동: "), block), 0, 1);
    g->addWidget(make_button(Button::FirstType, QStringLiteral("|◀"), true), 0, 2);
    g->addWidget(make_button(Button::PrevType, QStringLiteral("◀"), true), 0, 3);
    g->addWidget(make_button(Button::NextType, QStringLiteral("▶"), true), 0, 4);
    g->addWidget(make_button(Button::LastType, QStringLiteral("▶|"), true), 0, 5);
    g->addWidget(make_button(Button::Regenerate, QStringLiteral("문제 재출제"), false), 0, 7);
    g->addWidget(make_button(Button::ExtraChoices, QStringLiteral("추가선지 제작"), false), 0, 8);
    g->addWidget(make_button(Button::Copy, QStringLiteral("클립보드로 복사"), false), 0, 9);
    // passage row
    g->addWidget(make_button(Button::FontDown, QStringLiteral("Aa-"), true), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("지문이동: "), block), 1, 1);
    QPushButton* first_row = make_button(Button::FirstRow, QString(), true);
    QPushButton* last_row = make_button(Button::LastRow, QString(), true);
    // The icons are read from the images directory. When an icon is null, its button shows text
    // arrows instead.
    const QIcon up(QDir(state::images_dir()).filePath(QStringLiteral("up_end.ico")));
    const QIcon down(QDir(state::images_dir()).filePath(QStringLiteral("down_end.ico")));
    if (!up.isNull()) {
        first_row->setIcon(up);
        first_row->setIconSize(QSize(15, 15));
    } else {
        first_row->setText(QStringLiteral("▲▲"));
    }
    if (!down.isNull()) {
        last_row->setIcon(down);
        last_row->setIconSize(QSize(15, 15));
    } else {
        last_row->setText(QStringLiteral("▼▼"));
    }
    g->addWidget(first_row, 1, 2);
    g->addWidget(make_button(Button::PrevRow, QStringLiteral("▲"), true), 1, 3);
    g->addWidget(make_button(Button::NextRow, QStringLiteral("▼"), true), 1, 4);
    g->addWidget(last_row, 1, 5);
    g->addWidget(make_button(Button::Reexplain, QStringLiteral("해설 재시도"), false), 1, 7);
    g->addWidget(make_button(Button::Options, QStringLiteral("옵션"), false), 1, 8);
    // The empty column 6 separates the step buttons from the action buttons.
    g->setColumnMinimumWidth(6, 18);
    // Reexplain starts disabled; the server-button rule that load_row runs decides its state for
    // the row.
    button(Button::Reexplain)->setEnabled(false);
    // the step and action buttons scroll sideways in a narrow window (a 1024x768 screen at 150 %),
    // their labels whole, beside "저장 후 닫기"
    outer->addWidget(window_placement::scroll_when_narrow(block, bar), 0, Qt::AlignVCenter);
    outer->addStretch(1);
    // Save is made step-kind only for the cream colours; its font is then replaced by a larger
    // one.
    QPushButton* save = make_button(Button::SaveAndClose, QStringLiteral("저장 후 닫기"), true);
    QFont sf(frame_.font_family());
    sf.setPointSize(kMac ? 15 : 13);
    sf.setBold(true);
    save->setFont(sf);
    save->setMinimumSize(150, 60);
    outer->addWidget(save, 0, Qt::AlignVCenter);
    return bar;
}

QPushButton* ReviewWindow::make_button(Button id, const QString& text, bool step_kind) {
    auto* b = new QPushButton(text, this);
    // Neither default nor auto-default, and focused only by Tab, so a Return that reaches the
    // dialog presses no button; handle_key deals with Return and the modifier instead.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    QFont f(frame_.font_family());
    f.setPointSize(kMac ? (step_kind ? 13 : 12) : 11);
    f.setBold(true);
    b->setFont(f);
    b->setMinimumHeight(30);
    b->setStyleSheet(step_kind ? button_style(kCream, kCreamHover, QStringLiteral("black"))
                               : button_style(kBlue, kBlueHover, QStringLiteral("black")));
    // Keyed by the Button value; a second button made with the same id would replace the first in
    // the map.
    buttons_.insert(int(id), b);
    return b;
}

void ReviewWindow::wire_buttons() {
    // Generic so that each button keeps its own lambda type. The context object ties every slot to
    // this window's lifetime.
    auto on = [this](Button id, auto fn) { connect(button(id), &QPushButton::clicked, this, fn); };
    on(Button::FontUp, [this] { change_font_size(+1); });
    on(Button::FontDown, [this] { change_font_size(-1); });
    on(Button::FirstType, [this] { run_step(Step::FirstType); });
    on(Button::PrevType, [this] { run_step(Step::PrevType); });
    on(Button::NextType, [this] { run_step(Step::NextType); });
    on(Button::LastType, [this] { run_step(Step::LastType); });
    on(Button::FirstRow, [this] { run_step(Step::FirstRow); });
    on(Button::PrevRow, [this] { run_step(Step::PrevRow); });
    on(Button::NextRow, [this] { run_step(Step::NextRow); });
    on(Button::LastRow, [this] { run_step(Step::LastRow); });
    // The action is read from state_ at click time, not when wiring, so entries filled after the
    // window opened still take effect.
    on(Button::Regenerate, [this] { run_action(state_.actions.regenerate, QStringLiteral("문제 재출제")); });
    on(Button::ExtraChoices, [this] { run_action(state_.actions.extra_choices, QStringLiteral("추가선지 제작")); });
    on(Button::AiExtraChoices,
       [this] { run_action(state_.actions.ai_extra_choices, QStringLiteral("AI 추가선지 제작")); });
    on(Button::Reexplain, [this] { run_action(state_.actions.reexplain, QStringLiteral("해설 재시도")); });
    on(Button::Copy, [this] { run_action(state_.actions.copy, QStringLiteral("클립보드로 복사")); });
    on(Button::SaveAndClose, [this] { run_action(state_.actions.save_and_close, QStringLiteral("저장 후 닫기")); });
    on(Button::Options, [this] { 검토창option_popup(); });
    on(Button::Help, [this] { 검토창help(); });

    // Typing in the passage recounts its words. An answer edit recolours all four bracket boxes,
    // because the answer text feeds the error set. Question, explanation and memo edits recolour
    // only their own box.
    connect(boxes_[1], &QPlainTextEdit::textChanged, this, [this] { update_word_count(); });
    connect(boxes_[3], &QPlainTextEdit::textChanged, this, [this] { apply_bracket_highlighting(); });
    for (Box b : {Box::Question, Box::Explanation, Box::Memo})
        connect(boxes_[size_t(b)], &QPlainTextEdit::textChanged, this, [this, b] { highlight_box(b); });
}

// A failure of an action goes to standard output and no further: the window stays usable.
void ReviewWindow::run_action(const std::function<void(ReviewView&)>& action, const QString& name) {
    // An empty entry is logged by name rather than called, which would throw
    // std::bad_function_call.
    if (!action) {
        state::log_not_available(name);
        return;
    }
    try {
        action(*this);
    } catch (const std::exception& e) {
        std::printf("%s: %s\n", qPrintable(name), e.what());
        std::fflush(stdout);
    }
}

void ReviewWindow::run_step(Step step) {
    // Binds the step to the step callback so that it fits run_action. An empty step entry becomes
    // an empty function, which gives the not-available log under the step's name.
    run_action(state_.actions.step ? std::function<void(ReviewView&)>([this, step](ReviewView& v) {
                   state_.actions.step(v, step);
               })
                                   : std::function<void(ReviewView&)>(),
               step_name(step));
}

// ---- loading a row --------------------------------------------------------------------------

void ReviewWindow::load_row(const TableRow& row) {
    state_.forget_kept_explanation();  // it belonged to the row shown before
    show_row(*this, row);
    // show_row leaves the memo alone, so it is cleared here; the memo never belongs to a row.
    boxes_[size_t(Box::Memo)]->clear();
    // The type field shows the document's current sheet name, not anything read from the row.
    const QString sheet = frame_.document().get_sheetname();
    type_field_->setText(sheet);
    // Must follow show_row: on a mock sheet it splits the id field that show_row just wrote.
    setup_silm_option_menus();
    update_word_count();
    // Comes after the menus, because the bracket error set reads mock_type().
    apply_bracket_highlighting();
    set_guidance(sheet);
    // On the queue sheet only the id field and the passage box stay editable.
    set_boxes_greyed(sheet == kQueue);
    // Taken after the id field has been cut down to the passage id, so later comparisons see the
    // split form.
    take_snapshot();
    옵션버튼활성화여부();
    컨트롤러버튼활성화여부();
}

void ReviewWindow::setup_silm_option_menus() {
    // The previous row's menus are deleted before deciding whether this row needs new ones.
    delete type_menu_;
    delete level_menu_;
    // Off a mock sheet both parts are cleared, so help_key and the server rule see no mock type.
    if (!is_mock_sheet(type_field_->text())) {
        state_.유형_part.clear();
        난이도_part_.clear();
        return;
    }
    // On a mock sheet the id field holds the combined key. split_mock_key separates the passage
    // id, type and level, and only the passage id stays in the field.
    const MockKeyParts parts = split_mock_key(id_field_->text());
    id_field_->setText(parts.passage_id);
    build_mock_menus(parts.type, parts.level);
    // Read back from the menus rather than from parts: a non-editable combo box ignores
    // setCurrentText for text it lacks, and apply_level_rule may have replaced the level.
    state_.유형_part = type_menu_->currentText();
    난이도_part_ = level_menu_->currentText();
}

void ReviewWindow::build_mock_menus(const QString& type, const QString& level) {
    // Parented to the field row of the top bar, so the menus scroll sideways with the other
    // fields.
    QWidget* owner = id_field_->parentWidget();
    type_menu_ = new QComboBox(owner);
    type_menu_->addItems(tables::실모rows);
    type_menu_->setMinimumWidth(150);
    // A type outside 실모rows is appended first, because setCurrentText on a non-editable combo box
    // ignores unknown text.
    if (!tables::실모rows.contains(type)) type_menu_->addItem(type);  // shown as it stands
    type_menu_->setCurrentText(type);
    level_menu_ = new QComboBox(owner);
    level_menu_->setMinimumWidth(100);
    level_menu_->addItems({QStringLiteral("Normal"), QStringLiteral("Hard")});
    // A level other than Normal or Hard leaves the first item selected, for the same reason.
    level_menu_->setCurrentText(level);
    menus_layout_->addWidget(type_menu_);
    menus_layout_->addWidget(level_menu_);
    // Applied once before the signals are connected, so the initial rule does not mark the row as
    // changed.
    apply_level_rule();
    // currentTextChanged follows every type change, including ones made in code, while activated
    // fires only on a user's choice; only a user's choice marks the row.
    connect(type_menu_, &QComboBox::currentTextChanged, this, [this] { apply_level_rule(); });
    connect(type_menu_, &QComboBox::activated, this, [this] { 실모유형변경(); });
    connect(level_menu_, &QComboBox::activated, this, [this] { 실모유형변경(); });
}

void ReviewWindow::apply_level_rule() {
    // Does nothing unless both menus exist.
    if (!type_menu_ || !level_menu_) return;
    const LevelMenu m = level_menu_for(type_menu_->currentText(), level_menu_->currentText());
    // Blocks the level menu's signals while it is emptied and refilled, so the intermediate states
    // go unannounced.
    const QSignalBlocker block(level_menu_);
    level_menu_->clear();
    level_menu_->addItems(m.values);
    // The rule supplies the allowed levels, the level to select and whether the menu may be
    // changed.
    level_menu_->setCurrentText(m.value);
    level_menu_->setEnabled(m.enabled);
}

void ReviewWindow::실모유형변경() {
    // Stays set until a new window opens, since open_review_window resets it.
    state_.실모유형변경flag = true;
    옵션버튼활성화여부();
    // Refreshed before the server rule below, which reads state_.유형_part.
    if (type_menu_) state_.유형_part = type_menu_->currentText();
    컨트롤러버튼활성화여부();
}

// ---- ReviewView -----------------------------------------------------------------------------

QPlainTextEdit* ReviewWindow::box(Box b) const { return b == Box::Id ? nullptr : boxes_[size_t(b)]; }

// value() gives null for an id with no registered button.
QPushButton* ReviewWindow::button(Button b) const { return buttons_.value(int(b)); }

QString ReviewWindow::text(Box b) const {
    if (b == Box::Id) return id_field_->text();
    return boxes_[size_t(b)]->toPlainText();
}

void ReviewWindow::set_text(Box b, const QString& t) {
    if (b == Box::Id)
        id_field_->setText(t);
    else
        boxes_[size_t(b)]->setPlainText(t);
}

TextCursor ReviewWindow::cursor(Box b) const {
    if (b == Box::Id) {
        const int pos = id_field_->cursorPosition();
        // With no selection, the anchor and the position are both the cursor.
        if (!id_field_->hasSelectedText()) return {pos, pos};
        const int start = id_field_->selectionStart();
        const int end = start + int(id_field_->selectedText().size());
        // QLineEdit exposes only the selection start and the cursor, so the anchor is inferred. A
        // cursor at the start means a backward selection with its anchor at the end: selecting
        // from 5 back to 2 gives start 2, cursor 2 and {5, 2}.
        return pos == start ? TextCursor{end, start} : TextCursor{start, end};
    }
    const QTextCursor c = boxes_[size_t(b)]->textCursor();
    return {c.anchor(), c.position()};
}

void ReviewWindow::set_cursor(Box b, const TextCursor& tc) {
    if (b == Box::Id) {
        // setSelection takes a start and a signed length, so a position before the anchor gives a
        // negative length and a backward selection.
        id_field_->setSelection(tc.anchor, tc.position - tc.anchor);
        return;
    }
    QPlainTextEdit* e = boxes_[size_t(b)];
    QTextCursor c(e->document());
    // characterCount includes the final paragraph separator, so the last valid position is one
    // less: "abc" counts 4 and positions clamp to 0..3.
    const int last = e->document()->characterCount() - 1;
    c.setPosition(std::clamp(tc.anchor, 0, last));
    // Anchor first, then the position with KeepAnchor, so the selection keeps its direction.
    c.setPosition(std::clamp(tc.position, 0, last), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

// One edit block over the part that changed, so the box's undo takes the edit back and
// the rest of the box keeps its place.
void ReviewWindow::edit_text(Box b, const QString& t) {
    if (b == Box::Id) {
        set_text(b, t);
        return;
    }
    QPlainTextEdit* e = boxes_[size_t(b)];
    const QString old = e->toPlainText();
    // head counts the leading characters that both texts share.
    qsizetype head = 0;
    while (head < old.size() && head < t.size() && old[head] == t[head]) ++head;
    qsizetype tail = 0;
    // tail counts the shared trailing characters, limited so that it never overlaps head in either
    // text. For example, old "abcd" and new "abXd" give head 2 and tail 1, so only "c" is replaced
    // by "X".
    while (tail < old.size() - head && tail < t.size() - head && old[old.size() - 1 - tail] == t[t.size() - 1 - tail])
        ++tail;
    QTextCursor c(e->document());
    // For identical texts the range and the inserted text are both empty, so nothing changes.
    c.beginEditBlock();
    c.setPosition(int(head));
    c.setPosition(int(old.size() - tail), QTextCursor::KeepAnchor);
    c.insertText(t.mid(head, t.size() - head - tail));
    c.endEditBlock();
}

int ReviewWindow::scroll_position(Box b) const {
    return b == Box::Id ? 0 : boxes_[size_t(b)]->verticalScrollBar()->value();
}

void ReviewWindow::set_scroll_position(Box b, int value) {
    if (b != Box::Id) boxes_[size_t(b)]->verticalScrollBar()->setValue(value);
}

QString ReviewWindow::type_field() const { return type_field_->text(); }
void ReviewWindow::set_type_field(const QString& sheet) { type_field_->setText(sheet); }
// Empty when no mock menus exist, that is, off a mock sheet.
QString ReviewWindow::mock_type() const { return type_menu_ ? type_menu_->currentText() : QString(); }
QString ReviewWindow::mock_level() const { return level_menu_ ? level_menu_->currentText() : QString(); }

void ReviewWindow::set_button_enabled(Button b, bool enabled) {
    if (QPushButton* p = button(b)) p->setEnabled(enabled);
}
bool ReviewWindow::button_enabled(Button b) const {
    QPushButton* p = button(b);
    return p && p->isEnabled();
}
void ReviewWindow::set_review_buttons_enabled(bool enabled) {
    for (Button b : kReviewButtons) set_button_enabled(b, enabled);
}

// The answer box is recoloured only through this call, which its own textChanged triggers.
void ReviewWindow::apply_bracket_highlighting() {
    for (Box b : {Box::Question, Box::Answer, Box::Explanation, Box::Memo}) highlight_box(b);
}

void ReviewWindow::highlight_box(Box b) {
    QPlainTextEdit* e = boxes_[size_t(b)];
    // The error set is worked out afresh for each box from the type, the mock type and the answer
    // text.
    const QString errors = bracket_error_set(type_field(), mock_type(), text(Box::Answer));
    QList<QTextEdit::ExtraSelection> blue, red;
    // Each span has start and end positions in the plain text and a flag saying whether it is an
    // error.
    for (const BracketSpan& s : bracket_spans(e->toPlainText(), errors)) {
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(e->document());
        sel.cursor.setPosition(s.start);
        sel.cursor.setPosition(s.end, QTextCursor::KeepAnchor);
        sel.format.setForeground(QColor(s.red ? QStringLiteral("red") : QStringLiteral("blue")));
        (s.red ? red : blue) << sel;
    }
    e->setExtraSelections(blue + red);  // red drawn last: it wins where both apply
}

void ReviewWindow::set_guidance(const QString& sheet) { guidance_->setText(guidance_text(sheet)); }

void ReviewWindow::update_word_count() {
    // The label text and whether it is red both come from word_count_label.
    const WordCountLabel l = review::word_count_label(count_words(text(Box::Passage)));
    word_count_->setText(l.text);
    const QString colour = l.red ? QStringLiteral("red") : (dark_ ? QStringLiteral("lightgray") : QStringLiteral("gray"));
    if (colour == word_count_colour_) return;  // a style sheet set again restyles the label
    word_count_colour_ = colour;
    word_count_->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(colour));
}

// Greyed and busy share the grey background. Busy forces grey text even over an alert, and red
// text needs the alert without busy; greyed plus alert, not busy, gives red on grey.
QString ReviewWindow::box_style(bool greyed, bool busy, bool alert) const {
    const QString bg = greyed || busy ? (dark_ ? QStringLiteral("black") : QStringLiteral("#d7d7d7"))
                                      : (dark_ ? QStringLiteral("#353638") : QStringLiteral("white"));
    const QString fg = busy ? QStringLiteral("gray")
                            : alert ? QStringLiteral("red") : (dark_ ? QStringLiteral("#DBE1EC") : QStringLiteral("black"));
    return QStringLiteral("QPlainTextEdit{background:%1;color:%2;}").arg(bg, fg);
}

void ReviewWindow::set_boxes_greyed(bool greyed) {
    // The alert is dropped because every box's style sheet below is replaced with one that has no
    // alert.
    explanation_alert_ = false;
    // Starts at 2, so the passage box stays editable on the queue sheet.
    for (int i = 2; i < kBoxCount; ++i) {
        QPlainTextEdit* e = boxes_[size_t(i)];
        e->setEnabled(!greyed);
        e->setStyleSheet(box_style(greyed, false, false));
    }
}

void ReviewWindow::set_boxes_busy(bool busy) {
    id_field_->setEnabled(!busy);
    // Takes in the passage box as well. explanation_alert_ carries the red across a busy spell:
    // busy shows grey text, and the end of busy brings the red back if the flag is still set.
    for (int i = 1; i < kBoxCount; ++i) {
        QPlainTextEdit* e = boxes_[size_t(i)];
        e->setEnabled(!busy);
        e->setStyleSheet(box_style(false, busy, i == int(Box::Explanation) && explanation_alert_));
    }
}

void ReviewWindow::set_text_alert(Box b, bool red) {
    if (b != Box::Explanation) return;  // the one box a server result flags
    explanation_alert_ = red;
    QPlainTextEdit* e = boxes_[size_t(b)];
    // A disabled box counts as greyed, so it keeps the grey background under the new text colour.
    e->setStyleSheet(box_style(!e->isEnabled(), false, red));
}

void ReviewWindow::focus_box(Box b) {
    if (b == Box::Id)
        id_field_->setFocus();
    else
        boxes_[size_t(b)]->setFocus();
}

void ReviewWindow::apply_box_fonts() {
    const QString bg = dark_ ? QStringLiteral("#353638") : QStringLiteral("white");
    const QString fg = dark_ ? QStringLiteral("#DBE1EC") : QStringLiteral("black");
    QFont f(frame_.font_family());
    f.setPointSize(default_font_size_);
    for (int i = 1; i < kBoxCount; ++i) {
        boxes_[size_t(i)]->setFont(f);
        // Only the passage box gets its colours here; set_boxes_greyed, which load_row calls,
        // colours the others.
        if (i == 1) boxes_[1]->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;}").arg(bg, fg));
    }
}

void ReviewWindow::apply_server_rule(const QString& sheet) {
    // AI extra choices follows the same flag as extra choices.
    const ServerButtonStates s = server_button_states(
        {sheet, type_field(), state_.유형_part, text(Box::Question)}, state_.재해설keywords, state_.추가선지keywords);
    set_button_enabled(Button::Regenerate, s.재출제);
    set_button_enabled(Button::Reexplain, s.재해설);
    set_button_enabled(Button::ExtraChoices, s.추가선지);
    set_button_enabled(Button::AiExtraChoices, s.추가선지);
}

// The two refreshes differ only in where the sheet comes from: the document's current sheet, or
// the process-wide sheet name.
void ReviewWindow::컨트롤러버튼활성화여부() { apply_server_rule(frame_.document().get_sheetname()); }
void ReviewWindow::재출제버튼_refresh() { apply_server_rule(state::sheet_name.get()); }

void ReviewWindow::재해설버튼_refresh() {
    // Uses the shown type field. On the queue sheet the option button is left as it is.
    const bool queue = type_field() == kQueue;
    set_boxes_greyed(queue);
    if (queue) {
        apply_server_rule(kQueue);
        return;
    }
    옵션버튼활성화여부();
    apply_server_rule(type_field());
}

void ReviewWindow::옵션버튼활성화여부() {
    QPushButton* b = button(Button::Options);
    // The options key comes from the shown type, or on a mock row from the chosen type and level.
    const QString base = option_base(option_type(type_field(), mock_type(), mock_level()));
    if (!option_button_enabled(base)) {
        b->setEnabled(false);
        // A disabled button is reset to the normal style, so it does not keep modified colours
        // from an earlier row.
        b->setStyleSheet(button_style(kBlue, kBlueHover, QStringLiteral("black")));
        return;
    }
    b->setEnabled(true);
    bool modified = false;
    // Any failure to read the options file counts as unmodified, which leaves the button enabled
    // in the normal style.
    try {
        modified = make_questions::has_modified_options(base, questions_owner_->make_questions_options_file_path);
    } catch (...) {
        modified = false;
    }
    // Modified options get their own colours and white text.
    b->setStyleSheet(modified ? button_style(QStringLiteral("#DDA15C"), QStringLiteral("#CA7900"), QStringLiteral("white"))
                              : button_style(kBlue, kBlueHover, QStringLiteral("black")));
}

void ReviewWindow::take_snapshot() {
    QStringList six;
    // The same six texts as box_texts, memo included; snapshot_text turns them into one string.
    for (int i = 0; i < kBoxCount; ++i) six << text(Box(i));
    content_before_saving_ = snapshot_text(six);
}

// ---- help, options, font ------------------------------------------------------------------

void ReviewWindow::검토창help() {
    // On a mock row the key joins the current type part with the level read at load; elsewhere it
    // is the sheet name.
    const std::optional<QString> help = help_text(help_key(type_field(), state_.유형_part, 난이도_part_));
    if (!help) {
        prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("경고"), QString::fromUtf8(kNoHelpText));
        return;
    }
    // A non-modal notice parented to this window, so it is destroyed along with it.
    auto* w = new NoticeWindow(this, NoticeWindow::Kind::Notice, *help, false, false);
    w->show();
    w->raise();
    w->activateWindow();
}

void ReviewWindow::검토창option_popup() {
    const QString base = option_base(option_type(type_field(), mock_type(), mock_level()));
    // Hands the same key that the option button is judged by to the opener of the question-making
    // part.
    make_questions::questions_host(frame_).openers().open_for_review(base);
}

void ReviewWindow::change_font_size(int delta) {
    // Shrinking stops at 1 point, and growing uses saturating_add, so repeated presses cannot
    // overflow.
    if (delta < 0 && default_font_size_ <= 1) return;
    default_font_size_ = numbers::saturating_add(default_font_size_, delta);
    apply_box_fonts();
    // Saved at once, so the next window opens at this size.
    save_font_size(default_font_size_);
}

// ---- keys ---------------------------------------------------------------------------------

bool ReviewWindow::eventFilter(QObject* obj, QEvent* ev) {
    // Key presses in the id field and the boxes go to handle_key first; a consumed press never
    // reaches the widget.
    if (ev->type() == QEvent::KeyPress && handle_key(obj, static_cast<QKeyEvent*>(ev))) return true;
    return QDialog::eventFilter(obj, ev);
}

void ReviewWindow::keyPressEvent(QKeyEvent* e) {
    // Keys that no focused widget took reach the dialog here, so the window shortcuts still run.
    if (handle_key(this, e)) return;
    QDialog::keyPressEvent(e);
}

bool ReviewWindow::handle_key(QObject* target, QKeyEvent* e) {
    const Qt::KeyboardModifiers m = e->modifiers();
    const int key = e->key();
    const bool shift = m & Qt::ShiftModifier, alt = m & Qt::AltModifier;
    // control is the physical Control key and modifier the platform's main modifier; they are the
    // same off macOS and differ on it.
    const bool control = m & kControl, modifier = m & kModifier;
    // True for the id field and the boxes, and false for the dialog itself or a button.
    const bool in_box = target == id_field_ || std::find(boxes_.begin(), boxes_.end(), target) != boxes_.end();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;

    // Checked first, so Control+Shift+Return regenerates even where it also carries the modifier
    // that save looks for.
    if (enter && control && shift) {  // "문제 재출제" in any of the six widgets or the window
        run_action(state_.actions.regenerate, QStringLiteral("문제 재출제"));
        return true;
    }
    // Needs a box as the target; the !shift test keeps it apart from the regenerate shortcut.
    if (enter && modifier && !shift && in_box) {  // "저장 후 닫기"
        run_action(state_.actions.save_and_close, QStringLiteral("저장 후 닫기"));
        return true;
    }
    // "+" (typed with or without Shift, or on the keypad) and "="
    if (modifier && (key == Qt::Key_Plus || (key == Qt::Key_Equal && !shift))) {
        change_font_size(+1);
        return true;
    }
    if (modifier && key == Qt::Key_Minus) {
        change_font_size(-1);
        return true;
    }
    // Control+Shift with an arrow steps, and adding Alt jumps to the first or last. Other keys
    // fall through, so Control+Shift+A goes on to the later checks.
    if (control && shift) {
        std::optional<Step> step;
        switch (key) {
        case Qt::Key_Left: step = alt ? Step::FirstType : Step::PrevType; break;
        case Qt::Key_Right: step = alt ? Step::LastType : Step::NextType; break;
        case Qt::Key_Up: step = alt ? Step::FirstRow : Step::PrevRow; break;
        case Qt::Key_Down: step = alt ? Step::LastRow : Step::NextRow; break;
        default: break;
        }
        if (step) {
            run_step(*step);
            return true;
        }
    }
    // Tab and Shift+Tab cycle 지문 → 문제 → 정답 → 해설 without inserting a tab.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Only the four main boxes cycle; in the id field or the memo, Tab goes on to normal
        // handling. Backtab from the passage (1) wraps to the explanation (4).
        for (int i = 1; i <= 4; ++i) {
            if (target != boxes_[size_t(i)]) continue;
            // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift; both go backwards.
            const bool back = key == Qt::Key_Backtab || shift;
            const int next = back ? (i == 1 ? 4 : i - 1) : (i == 4 ? 1 : i + 1);
            boxes_[size_t(next)]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    if (target == boxes_[size_t(Box::Question)] && state_.actions.question_key) {
        // The KeyPress control field carries the platform modifier, so on macOS the macros see
        // Command as control.
        KeyPress kp{key, shift, modifier, alt};
        if (state_.actions.question_key(*this, kp)) return true;
    }
    // Keys not consumed go on to the widget's or the dialog's default handling.
    return false;
}

// ---- closing ------------------------------------------------------------------------------

void ReviewWindow::reject() { close(); }

void ReviewWindow::closeEvent(QCloseEvent* e) {
    // A set closing_ means close_window has already approved the close, so the request is skipped.
    // Without a close_request entry the window closes at once.
    if (!closing_ && state_.actions.close_request) {
        // close_request calls close_window() when the window may go; a close() from
        // inside this event would be dropped by Qt, so close_window() only marks it here
        in_close_request_ = true;
        state_.actions.close_request(*this);
        in_close_request_ = false;
        // close_request chose to stay by not calling close_window; the event is ignored and the
        // window remains.
        if (!closing_) {
            e->ignore();
            return;
        }
    }
    // Runs before the accept, while review_popup still names this window, so the size is saved.
    finish_close();
    e->accept();
}

void ReviewWindow::close_window() {
    closing_ = true;
    // Inside close_request, the closeEvent that is running finishes the close. Anywhere else,
    // close() starts a new one, which skips the request because closing_ is set.
    if (!in_close_request_) close();
}

void ReviewWindow::finish_close() {
    // Only the registered window saves its size; review_popup is then cleared either way.
    if (state_.review_popup == this) save_window_size(width(), height());
    state_.review_popup = nullptr;
    // Unhooked here ahead of the destructor, which does the same.
    questions_owner_->review_option_button_refresh = nullptr;
}

}  // namespace review
