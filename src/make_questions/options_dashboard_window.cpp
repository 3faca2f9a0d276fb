/*
 * Shows every type of DASHBOARD_TYPES as a row (select box, name, badge, summary, "옵션 수정" button)
 * under a header, with a footer of reset, bulk and close buttons. All selection and option state
 * sits in model_; refresh_row and refresh_selection_controls copy it into the widgets, and
 * save_all_options writes it, then recolours the main frame's and the composer's option buttons. A
 * type's dialog comes from a process-wide registry of factories keyed by class name, except 동형문제,
 * which goes through the main frame's opener. show_dialog_modal spins a local event loop until
 * that dialog hides or dies, then reloads the type's row from the file.
 */
#include "make_questions/options_dashboard_window.h"

#include "core/prompts_dialog.h"
#include "generation/options_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

#include "make_questions/bulk_paraphrase_popup.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/option_button_colors.h"
#include "make_questions/submit_selections_dialog.h"
#include "platform/log.h"
#include "widgets/appearance_widget.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/window_placement_widget.h"

namespace make_questions {

namespace {

// Column widths of the table: select, 유형, 상태, 주요 설정 (takes the spare width), 작업.
constexpr int kColSelect = 28, kColType = 100, kColBadge = 80, kColSummary = 250, kColAction = 100;

// The map is created on first use and never destroyed, so registering and looking up stay valid
// during static initialisation and shutdown alike.
QMap<QString, OptionDialogFactory>& registry() {
    static auto& r = *new QMap<QString, OptionDialogFactory>;
    return r;
}

// Placeholders: %1 background, %2 hover background, %3 text colour, %4 border; an empty border
// becomes "none", e.g. ("white", "#F1F3F0", "black", "1px solid #C9D2C7") gives a bordered white
// button.
QString filled_button(const QString& bg, const QString& hover, const QString& fg, const QString& border = {}) {
    return QStringLiteral("QPushButton { background: %1; color: %3; border: %4; border-radius: 8px;"
                          " padding: 6px 14px; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:disabled { background: #F3F4F2; color: #A0A8A0; border: 1px solid #DDE3DC; }")
        .arg(bg, hover, fg, border.isEmpty() ? QStringLiteral("none") : border);
}

// Used by the header and by every row, so the five columns line up across separate grid layouts;
// only column 3 (the summary) takes the spare width.
void set_columns(QGridLayout* g) {
    g->setColumnMinimumWidth(0, kColSelect);
    g->setColumnMinimumWidth(1, kColType);
    g->setColumnMinimumWidth(2, kColBadge);
    g->setColumnMinimumWidth(3, kColSummary);
    g->setColumnMinimumWidth(4, kColAction);
    g->setColumnStretch(3, 1);
    g->setHorizontalSpacing(8);
}

QString select_box_style() {
    return QStringLiteral(
        "QCheckBox { background: transparent; }"
        "QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid #9AA59A; border-radius: 4px;"
        " background: white; }"
        "QCheckBox::indicator:hover { border-color: #2F855A; }"
        "QCheckBox::indicator:checked { background: #2F855A; border-color: #2F855A; }");
}

// Quits a local loop when the watched dialog is hidden or destroyed.
class CloseWatcher : public QObject {
public:
    // Parented to the dialog, so it dies with it; its destructor then quits the loop, which ends
    // the wait even when the dialog is deleted without being hidden first.
    CloseWatcher(QWidget* w, QEventLoop* loop) : QObject(w), loop_(loop) { w->installEventFilter(this); }
    ~CloseWatcher() override { loop_->quit(); }

protected:
    // Only watches for Hide and never consumes an event: the base call returns false, so the
    // dialog still gets everything.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide) loop_->quit();
        return QObject::eventFilter(o, e);
    }

private:
    QEventLoop* loop_;
};

}  // namespace

// insert replaces any factory already registered under the same class name.
void register_option_dialog(const QString& class_name, OptionDialogFactory factory) {
    if (factory)
        registry().insert(class_name, std::move(factory));
    else
        registry().remove(class_name);
}

bool is_option_dialog_registered(const QString& class_name) { return registry().contains(class_name); }

// ---- the dashboard ----------------------------------------------------------------------------

OptionsDashboard::OptionsDashboard(QWidget* parent, const QString& default_font, FrameHost* main_frame_ref,
                                   QObject* manual_mocktest_popup)
    : QWidget(parent, Qt::Window),
      font_(default_font.isEmpty() ? appearance::ui_font_family() : default_font),
      main_frame_(main_frame_ref),
      composer_(manual_mocktest_popup) {
    // Deleted when closed, including by the window frame's close button, which does not save (see
    // closeEvent).
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("is_options_dashboard", true);
    setWindowTitle(QStringLiteral("문제 옵션 관리"));
    setMinimumSize(680, 680);
    resize(700, 720);
    window_placement::fit_to_screen(this);  // the rows scroll in a shorter window
    setObjectName(QStringLiteral("optionsDashboard"));
    setStyleSheet(QStringLiteral("#optionsDashboard { background: #F4F6F3; }"));
    setFont(QFont(font_, 11));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(12);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("dashCard"));
    card->setStyleSheet(QStringLiteral("#dashCard { background: white; border: 1px solid #DCE3DA; border-radius: 12px; }"));
    auto* cv = new QVBoxLayout(card);
    cv->setContentsMargins(1, 1, 1, 8);
    cv->setSpacing(0);
    // build_header sets header_box_, which refresh_selection_controls needs below.
    cv->addWidget(build_header());

    auto* scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is always there, so its width is fixed and the header can reserve exactly that width
    // on its right.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; border: none; }"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("dashBody"));
    body->setStyleSheet(QStringLiteral("#dashBody { background: white; }"));
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(8, 6, 8, 6);
    bv->setSpacing(6);
    // build_row fills rows_; each row starts empty and gets its text from refresh_row below.
    for (const QString& type : DASHBOARD_TYPES()) bv->addWidget(build_row(type, body));
    bv->addStretch(1);
    scroll->setWidget(body);
    cv->addWidget(scroll, 1);
    // the header lines up with the rows: it leaves the scroll bar's width on its right
    if (auto* hl = card->findChild<QWidget*>(QStringLiteral("dashHeader")))
        hl->layout()->setContentsMargins(16, 10, 16 + scroll->verticalScrollBar()->sizeHint().width(), 10);
    outer->addWidget(card, 1);
    // build_footer sets reset_selected_, which refresh_selection_controls needs below.
    outer->addWidget(build_footer());

    // Runs only once every row exists, since refresh_row ignores a type without an entry in rows_.
    for (const QString& type : DASHBOARD_TYPES()) refresh_row(type);
    refresh_selection_controls();
    // the summary column is at least 250 wide where the screen has the room; on a narrower one (a
    // 1024x768 screen at 150 %) it gives up what the window lacks
    if (const int lack = outer->minimumSize().width() - width(); lack > 0)
        for (QGridLayout* g : card->findChildren<QGridLayout*>()) g->setColumnMinimumWidth(3, std::max(0, kColSummary - lack));
}

// Any other key goes to QWidget's handling unchanged.
void OptionsDashboard::keyPressEvent(QKeyEvent* event) {
    // Escape and modifier+Return save and close (Control here is Command on macOS)
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape || (enter && (event->modifiers() & Qt::ControlModifier))) {
        on_save_and_close();
        return;
    }
    QWidget::keyPressEvent(event);
}

OptionsDashboard::~OptionsDashboard() = default;

// main_frame_ is a QPointer, so this yields null once the frame has been destroyed; every caller
// checks for null.
FrameHost* OptionsDashboard::main_frame() const { return static_cast<FrameHost*>(main_frame_.data()); }

QWidget* OptionsDashboard::build_header() {
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("dashHeader"));
    header->setStyleSheet(QStringLiteral(
        "#dashHeader { background: #E5ECE1; border: none; border-top-left-radius: 11px;"
        " border-top-right-radius: 11px; }"));
    auto* g = new QGridLayout(header);
    set_columns(g);
    header_box_ = new QCheckBox(header);
    header_box_->setStyleSheet(select_box_style());
    header_box_->setToolTip(QStringLiteral("전체 선택"));
    connect(header_box_, &QCheckBox::clicked, this, &OptionsDashboard::on_header_toggled);
    g->addWidget(header_box_, 0, 0, Qt::AlignCenter);
    QFont bold(font_, 11);
    bold.setBold(true);
    // Column 0 is the select box, so the titles fill columns 1 to 4.
    int c = 1;
    for (const QString& title : {QStringLiteral("유형"), QStringLiteral("상태"), QStringLiteral("주요 설정"),
                                 QStringLiteral("작업")}) {
        auto* l = new QLabel(title, header);
        l->setFont(bold);
        l->setStyleSheet(QStringLiteral("color: #2B3D2D; background: transparent;"));
        // 상태 (2) and 작업 (4) are centred to sit over the row's badge and button in those columns.
        g->addWidget(l, 0, c, c == 2 || c == 4 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        ++c;
    }
    return header;
}

QWidget* OptionsDashboard::build_row(const QString& type, QWidget* parent) {
    RowUi ui;
    ui.frame = new QFrame(parent);
    ui.frame->setObjectName(QStringLiteral("dashRow"));
    ui.frame->setStyleSheet(QStringLiteral("#dashRow { background: white; border: 1px solid #EEF2ED; border-radius: 8px; }"));
    auto* g = new QGridLayout(ui.frame);
    g->setContentsMargins(8, 8, 8, 8);
    set_columns(g);

    ui.select = new QCheckBox(ui.frame);
    ui.select->setStyleSheet(select_box_style());
    // clicked fires only on user action, not on setChecked, so refresh_row and on_header_toggled
    // can set the box without coming back here.
    connect(ui.select, &QCheckBox::clicked, this, [this, type](bool on) { on_row_toggled(type, on); });
    g->addWidget(ui.select, 0, 0, Qt::AlignCenter);

    ui.name = new QLabel(type, ui.frame);
    QFont nf(font_, 11);
    nf.setBold(true);
    ui.name->setFont(nf);
    ui.name->setStyleSheet(QStringLiteral("color: #1F2A1F; background: transparent; border: none;"));
    g->addWidget(ui.name, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);

    ui.badge = new QLabel(ui.frame);
    QFont bf(font_, 10);
    bf.setBold(true);
    ui.badge->setFont(bf);
    ui.badge->setAlignment(Qt::AlignCenter);
    ui.badge->setFixedSize(64, 24);
    g->addWidget(ui.badge, 0, 2, Qt::AlignCenter);

    ui.summary = new QLabel(ui.frame);
    ui.summary->setFont(QFont(font_, 10));
    ui.summary->setWordWrap(true);
    ui.summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.summary->setStyleSheet(QStringLiteral("color: #394338; background: transparent; border: none;"));
    g->addWidget(ui.summary, 0, 3);

    ui.edit = new QPushButton(QStringLiteral("옵션 수정"), ui.frame);
    ui.edit->setFont(nf);
    ui.edit->setStyleSheet(filled_button(QStringLiteral("#2F855A"), QStringLiteral("#25684A"), QStringLiteral("white")));
    // 92 px, so the button fits the 100 px action column.
    ui.edit->setFixedWidth(kColAction - 8);
    connect(ui.edit, &QPushButton::clicked, this, [this, type] { open_edit_dialog(type); });
    g->addWidget(ui.edit, 0, 4, Qt::AlignCenter);

    // Keyed by type name: a type listed twice would keep only its last row here.
    rows_.insert(type, ui);
    return ui.frame;
}

QWidget* OptionsDashboard::build_footer() {
    auto* footer = new QWidget(this);
    auto* h = new QHBoxLayout(footer);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    QFont bold(font_, 11);
    bold.setBold(true);
    reset_selected_ = new QPushButton(QStringLiteral("선택한 유형 기본값 복원"), footer);
    reset_selected_->setFont(QFont(font_, 11));
    reset_selected_->setStyleSheet(filled_button(QStringLiteral("white"), QStringLiteral("#F1F3F0"), QStringLiteral("black"),
                                                 QStringLiteral("1px solid #C9D2C7")));
    reset_all_ = new QPushButton(QStringLiteral("전체 기본값 복원"), footer);
    reset_all_->setFont(bold);
    reset_all_->setStyleSheet(filled_button(QStringLiteral("#FF6B6B"), QStringLiteral("#E85A5A"), QStringLiteral("white")));
    bulk_ = new QPushButton(QStringLiteral("지문변형 일괄 적용"), footer);
    bulk_->setFont(bold);
    bulk_->setStyleSheet(filled_button(QStringLiteral("#4A90E2"), QStringLiteral("#3A7BC8"), QStringLiteral("white")));
    close_ = new QPushButton(QStringLiteral("닫기"), footer);
    close_->setFont(bold);
    close_->setStyleSheet(filled_button(QStringLiteral("#DDA15C"), QStringLiteral("#CA7900"), QStringLiteral("black")));
    h->addWidget(reset_selected_);
    h->addWidget(reset_all_);
    h->addWidget(bulk_);
    h->addStretch(1);
    h->addWidget(close_);
    connect(reset_selected_, &QPushButton::clicked, this, &OptionsDashboard::reset_selected_to_defaults);
    connect(reset_all_, &QPushButton::clicked, this, &OptionsDashboard::reset_all_to_defaults);
    connect(bulk_, &QPushButton::clicked, this, &OptionsDashboard::open_bulk_paraphrase_settings);
    connect(close_, &QPushButton::clicked, this, &OptionsDashboard::on_save_and_close);
    return footer;
}

// The result is the answer to a "question" box; callers stop when it is false.
bool OptionsDashboard::box(const QString& kind, const QString& title, const QString& text) {
    return prompts::show_box(this, kind, title, text);
}

// ---- rows and selection ----------------------------------------------------------------------------

void OptionsDashboard::refresh_row(const QString& type) {
    // A type with no row is ignored.
    auto it = rows_.find(type);
    if (it == rows_.end()) return;
    const RowUi& ui = *it;
    const bool modified = model_.is_modified(type);
    if (ui.badge) {
        ui.badge->setText(modified ? QStringLiteral("수정됨") : QStringLiteral("기본값"));
        ui.badge->setStyleSheet(
            modified ? QStringLiteral("background: #FEEBC8; color: #9C4221; border-radius: 12px; border: none;")
                     : QStringLiteral("background: #E5F4E3; color: #2F855A; border-radius: 12px; border: none;"));
    }
    if (ui.summary) ui.summary->setText(model_.summary(type));
    if (ui.select) {
        // The box mirrors the model's selection; its signals are held while it is written back.
        const QSignalBlocker b(ui.select);
        ui.select->setChecked(model_.is_selected(type));
    }
}

void OptionsDashboard::on_row_toggled(const QString& type, bool on) {
    model_.set_selected(type, on);
    refresh_selection_controls();
}

// The model is changed first, then each row box is set to match with signals held, so no row
// handler runs per box.
void OptionsDashboard::on_header_toggled(bool on) {
    model_.select_all(on);
    for (const QString& type : DASHBOARD_TYPES())
        if (QCheckBox* b = rows_.value(type).select) {
            const QSignalBlocker block(b);
            b->setChecked(on);
        }
    refresh_selection_controls();
}

void OptionsDashboard::refresh_selection_controls() {
    {
        const QSignalBlocker block(header_box_);
        // Re-derived from the model, so after single row clicks the header box reads checked only
        // when every type is selected.
        header_box_->setChecked(model_.all_selected());
    }
    // Only the selected-reset button depends on the selection; the bulk button stays enabled and
    // checks the count itself.
    reset_selected_->setEnabled(model_.selected_count() > 0);
}

void OptionsDashboard::_reload_state_for(const QString& type) {
    // The model re-reads this type's stored state before its row is redrawn.
    model_.reload_state_for(type);
    refresh_row(type);
}

// ---- saving --------------------------------------------------------------------------------------------

bool OptionsDashboard::save_all_options() {
    QString why;
    // On failure the model fills why, and nothing is recoloured.
    if (!model_.save_all_options(&why)) {
        box(QStringLiteral("error"), QStringLiteral("오류"), options::save_failure_text(model_.path(), why));
        return false;
    }
    // Without a main frame the recolouring of its buttons is skipped; an exception for one type is
    // logged and the loop goes on with the next.
    if (FrameHost* f = main_frame()) {
        for (const QString& type : DASHBOARD_TYPES()) {
            try {
                f->make_questions().update_option_button_color(type);
            } catch (const std::exception& e) {
                logging::get(QStringLiteral("options")).warning(QStringLiteral("option button of %1: %2").arg(type, e.what()));
            }
        }
    }
    // A closed composer leaves the QPointer null, and an object that is not an OptionButtonOwner
    // fails the cast; in both cases nothing is recoloured.
    if (auto* owner = dynamic_cast<OptionButtonOwner*>(composer_.data())) owner->update_all_option_button_colors();
    return true;
}

void OptionsDashboard::on_save_and_close() {
    // A failed write keeps the window open with its state (the reason is in the log).
    if (!save_all_options()) return;
    // Hidden at once; deletion waits for the event loop, so the key or click handler that called
    // this can still return through the object.
    hide();
    deleteLater();
}

// Because of WA_DeleteOnClose the window is deleted after this, and model_ is not written here.
void OptionsDashboard::closeEvent(QCloseEvent* event) {
    // the window frame's close: no final save
    QWidget::closeEvent(event);
}

// ---- resets and bulk apply ------------------------------------------------------------------------------

void OptionsDashboard::reset_selected_to_defaults() {
    const QStringList selected = model_.selected();
    if (selected.isEmpty()) {
        box(QStringLiteral("info"), QStringLiteral("알림"), QStringLiteral("기본값으로 되돌릴 유형을 먼저 선택하세요."));
        return;
    }
    if (!box(QStringLiteral("question"), QStringLiteral("기본값 복원 확인"),
             QStringLiteral("선택한 %1개 유형을 기본값으로 되돌리시겠습니까?").arg(selected.size())))
        return;
    // The model is reset, the rows redrawn, then the file written; if the write fails the error
    // box comes from save_all_options, the success box is skipped, and the rows keep showing the
    // reset values.
    model_.reset_types(selected);
    for (const QString& type : selected) refresh_row(type);
    refresh_selection_controls();
    if (save_all_options())
        box(QStringLiteral("info"), QStringLiteral("완료"), QStringLiteral("선택한 유형을 기본값으로 되돌렸습니다."));
}

void OptionsDashboard::reset_all_to_defaults() {
    if (!box(QStringLiteral("question"), QStringLiteral("전체 기본값 복원"),
             QStringLiteral("모든 문제 유형의 옵션을 기본값으로 복원하시겠습니까?\n\n이 작업은 되돌릴 수 없습니다.")))
        return;
    // Same order as the selected reset, over every type.
    model_.reset_all();
    for (const QString& type : DASHBOARD_TYPES()) refresh_row(type);
    refresh_selection_controls();
    if (save_all_options())
        box(QStringLiteral("info"), QStringLiteral("완료"), QStringLiteral("모든 옵션이 기본값으로 복원되었습니다."));
}

void OptionsDashboard::open_bulk_paraphrase_settings() {
    // Checked here and not by disabling the button, so the teacher gets an explanation instead of
    // a dead button.
    if (model_.selected_count() == 0) {
        box(QStringLiteral("info"), QStringLiteral("알림"), QStringLiteral("지문변형 옵션을 적용할 유형을 먼저 선택하세요."));
        return;
    }
    // A stack object: exec runs its own loop and returns when the popup closes, and the popup is
    // destroyed on return.
    BulkParaphrasePopup popup(this, font_, this);
    popup.setWindowModality(Qt::WindowModal);
    window_placement::place_over(&popup, this);
    popup.exec();
}

bool OptionsDashboard::apply_bulk_paraphrase(const paraphrase::TransformValues& values) {
    const QStringList selected = model_.selected();
    // The selection is unchanged, so only the rows need redrawing; if the write fails the rows
    // already show the new values but no success box appears.
    model_.apply_transform(selected, values);
    for (const QString& type : selected) refresh_row(type);
    if (!save_all_options()) return false;
    box(QStringLiteral("info"), QStringLiteral("완료"),
        QStringLiteral("선택한 %1개 유형에 지문변형 설정을 적용했습니다.").arg(selected.size()));
    return true;
}

// ---- a type's dialog ---------------------------------------------------------------------------------------

void OptionsDashboard::open_edit_dialog(const QString& type) {
    // 동형문제 has no registered factory and opens through the main frame, so it needs the frame.
    if (type == QStringLiteral("동형문제")) {
        FrameHost* f = main_frame();
        if (!f) {
            box(QStringLiteral("info"), QStringLiteral("알림"),
                QStringLiteral("메인 창이 준비되지 않아 '동형문제' 옵션을 열 수 없습니다."));
            return;
        }
        QWidget* dialog = nullptr;
        try {
            OpenerArgs args;
            args.dashboard_ref = this;
            // A null result or an object that is not a widget leaves dialog null, and nothing is
            // shown.
            dialog = qobject_cast<QWidget*>(questions_host(*f).openers().동형문제_option(args));
        } catch (const std::exception& e) {
            box(QStringLiteral("error"), QStringLiteral("옵션 창 오류"),
                QStringLiteral("'동형문제' 옵션 창을 여는 중 오류가 발생했습니다.\n\n") + QString::fromUtf8(e.what()));
            return;
        }
        if (dialog) show_dialog_modal(dialog, type);
        return;
    }

    const QString cls = option_dialog_class(type);
    // A type with no class name, or whose class never registered a factory, only gets the "준비 중"
    // notice.
    if (cls.isEmpty() || !registry().contains(cls)) {
        box(QStringLiteral("info"), QStringLiteral("알림"), QStringLiteral("'%1' 옵션 창은 아직 준비 중입니다.").arg(type));
        return;
    }
    const OptionDialogFactory factory = registry().value(cls);
    OptionDialogArgs args{this, font_, main_frame()};
    QWidget* dialog = nullptr;
    // If the factory rejects an argument while a main frame was passed, it is called once more
    // without it; if there was no frame, or the second call throws, the outer catch shows the
    // error (OptionDialogArgumentError is a std::exception).
    try {
        try {
            dialog = factory(args);
        } catch (const OptionDialogArgumentError&) {
            if (!args.main_frame) throw;
            args.main_frame = nullptr;
            dialog = factory(args);
        }
    } catch (const std::exception& e) {
        box(QStringLiteral("error"), QStringLiteral("옵션 창 오류"),
            QStringLiteral("'%1' 옵션 창을 여는 중 오류가 발생했습니다.\n\n").arg(type) + QString::fromUtf8(e.what()));
        return;
    }
    if (dialog) show_dialog_modal(dialog, type);
}

void OptionsDashboard::show_dialog_modal(QWidget* dialog, const QString& type) {
    // Tracks whether the dialog is deleted while the loop runs.
    QPointer<QWidget> guard(dialog);
    // Reparented with the Dialog flag so it stays its own window over the dashboard instead of
    // becoming a child widget inside it.
    if (dialog->parentWidget() != this) dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    dialog->setWindowModality(Qt::WindowModal);
    // A dialog that is already visible keeps its position.
    if (!dialog->isVisible()) {
        window_placement::place_over(dialog, this);
        dialog->show();
    }
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus();
    // A dialog that closed itself while being shown skips the wait.
    if (dialog->isVisible()) {
        QEventLoop loop;
        // If the dialog is deleted during the loop, the watcher is deleted with it, the QPointer
        // turns null and the delete below does nothing.
        QPointer<CloseWatcher> watcher = new CloseWatcher(dialog, &loop);
        loop.exec();
        delete watcher.data();
    }
    // Dialogs that delete themselves on close are left alone; any other surviving dialog is
    // deleted once the loop returns.
    if (guard && !guard->testAttribute(Qt::WA_DeleteOnClose)) guard->deleteLater();
    // Runs whether the dialog saved or not, so the row shows whatever the file now holds.
    _reload_state_for(type);
}

// ---- the main frame's opener ---------------------------------------------------------------------------------

OptionsDashboard* open_options_dashboard(FrameHost& frame) {
    QObject* composer = frame.make_questions().manual_mocktest_popup.data();
    // Parented to the application window, yet a separate window through the Qt::Window flag in the
    // constructor.
    auto* d = new OptionsDashboard(frame.window(), frame.font_family(), &frame, composer);
    // Blocks input to every other window of the program while it is open.
    d->setWindowModality(Qt::ApplicationModal);
    window_placement::place_over(d, frame.window());
    d->show();
    d->raise();
    d->activateWindow();
    d->setFocus();
    return d;
}

void install_options_dashboard_opener(FrameHost& frame) {
    FrameHost* f = &frame;
    // Captures the frame by pointer; the opener is stored in that same frame.
    frame.openers().options_dashboard = [f] { open_options_dashboard(*f); };
}

}  // namespace make_questions
