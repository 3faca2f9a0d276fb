/*
 * Runs the "출제 문항 수 설정" dialog, which settles how many passages a mock exam gets: a typed number,
 * or the passages checked in a list. The popup owns a passage list model loaded from the workbook
 * file. A 200 ms timer polls the model's checked count to refresh the label and to switch to
 * manual mode when checks first appear. Confirming or restoring a saved state closes the popup
 * before the opener callback builds the composer. install_frame_openers registers the frame's
 * question_count opener, which shows this popup and routes its result to open_composer through a
 * guard against the frame having been destroyed.
 */
#include "mocktest/question_count_popup.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <algorithm>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "core/font_handler.h"
#include "core/ui_theme.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/passage_checkbox_list_widget.h"
#include "make_questions/passage_list_model.h"
#include "make_questions/submit_selections_dialog.h"
#include "mocktest/composer_files.h"
#include "core/copyquestion.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/window_placement_widget.h"

namespace mocktest {

namespace {

// The appearance is read at each call, so the colours follow whatever theme is current when the
// mode is next set.
bool dark() { return ui_theme::current_appearance() == QStringLiteral("Dark"); }
QString normal_text() { return dark() ? QStringLiteral("white") : QStringLiteral("black"); }
QString grey_text() { return dark() ? QStringLiteral("#6B7280") : QStringLiteral("#9CA3AF"); }

const char* kListButton =
    "QPushButton { background-color: #FEF9E0; color: black; border: none; border-radius: 6px; }"
    "QPushButton:hover { background-color: #DDA15C; }"
    "QPushButton:disabled { background-color: #E5E7EB; color: #9CA3AF; }";
const char* kBarButton =
    "QPushButton { background-color: #FEF9E0; color: black; border: none; border-radius: 6px; }"
    "QPushButton:hover { background-color: #DDA15C; }";
const char* kRestoreButton =
    "QPushButton { background-color: #F2CC8F; color: black; border: none; border-radius: 6px; }"
    "QPushButton:hover { background-color: #CA7900; }";
const char* kRadio =
    "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 8px; border: 2px solid #CA7900; background: white; }"
    "QRadioButton::indicator:hover { border-color: #DDA15C; }"
    "QRadioButton::indicator:checked { background: #CA7900; }";

}  // namespace

QuestionCountPopup::QuestionCountPopup(QWidget* parent, const QString& excel_file, int row_count,
                                       OpenComposer open_composer, const QString& default_font)
    : QDialog(parent), open_composer_(std::move(open_composer)), model_(std::make_unique<make_questions::PassageListModel>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("question_count_popup"));
    setWindowTitle(QStringLiteral("출제 문항 수 설정"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(600, 550);
    window_placement::fit_to_screen(this);
    // An empty font name falls back to the font handler's default, not to Arial as in the edit
    // dialog.
    const QString family = default_font.isEmpty() ? font_handler().default_font() : default_font;
    setFont(QFont(family, 12));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 14, 0, 0);
    root->setSpacing(10);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(10);

    auto* queue = new QLabel(QStringLiteral("현재 대기열 지문 수: %1").arg(row_count));
    queue->setFont(QFont(family, 13, QFont::Bold));
    body->addWidget(queue);

    // The group keeps the two radios exclusive; on_selection_mode_change still sets both
    // explicitly from mode_.
    auto* group = new QButtonGroup(this);
    auto* line1 = new QHBoxLayout;
    number_radio_ = new QRadioButton(QStringLiteral("문항 수 입력"));
    number_radio_->setStyleSheet(QString::fromLatin1(kRadio));
    number_radio_->setFont(QFont(family, 12));
    group->addButton(number_radio_);
    line1->addWidget(number_radio_);
    line1->addSpacing(12);
    number_label_ = new QLabel(QStringLiteral("출제할 문항 수:"));
    line1->addWidget(number_label_);
    entry_ = new QLineEdit;
    entry_->setObjectName(QStringLiteral("question_count_entry"));
    entry_->setFixedWidth(80);
    line1->addWidget(entry_);
    line1->addStretch(1);
    body->addLayout(line1);

    manual_radio_ = new QRadioButton(QStringLiteral("지문 직접 선택"));
    manual_radio_->setStyleSheet(QString::fromLatin1(kRadio));
    manual_radio_->setFont(QFont(family, 12));
    group->addButton(manual_radio_);
    body->addWidget(manual_radio_);

    auto* line2 = new QHBoxLayout;
    // Captures family and line2 by reference, so it is only usable while the constructor runs.
    auto list_button = [&](const QString& text) {
        auto* b = new QPushButton(text);
        b->setFixedSize(70, 25);
        b->setFont(QFont(family, 11));
        b->setStyleSheet(QString::fromLatin1(kListButton));
        b->setAutoDefault(false);
        line2->addWidget(b);
        return b;
    };
    toggle_ = list_button(QStringLiteral("전체선택"));
    up_ = list_button(QStringLiteral("▲오름차순"));
    down_ = list_button(QStringLiteral("▼내림차순"));
    line2->addStretch(1);
    selected_label_ = new QLabel(QStringLiteral("선택된 지문 수: 0"));
    line2->addWidget(selected_label_);
    body->addLayout(line2);

    // The model is loaded before the list is built over it. The list takes the model by reference,
    // which is why the destructor detaches it before model_ goes away.
    model_->load_passages_from_excel(excel_file);
    make_questions::PassageCheckboxList::Settings s;
    s.default_font = QFont(family, 11);
    s.height = 250;
    // A click on any checkbox moves the popup from number mode into manual mode.
    s.on_checkbox_clicked = [this] { on_checkbox_clicked_in_list(); };
    const auto colors = ui_theme::get_text_widget_colors();
    s.background = colors.fg_color;
    s.text_color = colors.text_color;
    list_ = new make_questions::PassageCheckboxList(*model_, s, this);
    // 250 high; on a screen too low for the window (a 1024x768 screen at 150 %) lower, down to a
    // few rows, so that the buttons under it stay whole
    list_->setMaximumHeight(250);
    // At least five lines of the list's font, so a few rows always stay visible.
    list_->setMinimumHeight(5 * QFontMetrics(s.default_font).height());
    body->addWidget(list_, 1);
    body->addStretch(0);
    root->addLayout(body, 1);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("bottom_bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#bottom_bar { background-color: #2B3D2D; }"));
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(14, 10, 14, 10);
    auto* restore = new QPushButton(QStringLiteral("기존 모의고사 복원"));
    restore->setObjectName(QStringLiteral("restore"));
    // 130 wide, or as wide as its bold text needs
    restore->setFixedSize(std::max(130, QFontMetrics(QFont(family, 13, QFont::Bold)).horizontalAdvance(restore->text()) + 20), 30);
    restore->setFont(QFont(family, 13, QFont::Bold));
    restore->setStyleSheet(QString::fromLatin1(kRestoreButton));
    restore->setAutoDefault(false);
    bl->addWidget(restore);
    bl->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    auto* ok = new QPushButton(QStringLiteral("확인"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setObjectName(QStringLiteral("confirm"));
    for (QPushButton* b : {cancel, ok}) {
        b->setFixedSize(100, 30);
        b->setFont(QFont(family, 13, QFont::Bold));
        b->setStyleSheet(QString::fromLatin1(kBarButton));
        b->setAutoDefault(false);
        bl->addWidget(b);
    }
    root->addWidget(bar);

    connect(number_radio_, &QRadioButton::clicked, this, [this] { set_mode(QStringLiteral("number")); });
    connect(manual_radio_, &QRadioButton::clicked, this, [this] { set_mode(QStringLiteral("manual")); });
    connect(toggle_, &QPushButton::clicked, this, [this] { toggle_passage_selection_수동실모(); });
    connect(up_, &QPushButton::clicked, this, [this] { sort_passages_ascending_수동실모(); });
    connect(down_, &QPushButton::clicked, this, [this] { sort_passages_descending_수동실모(); });
    connect(restore, &QPushButton::clicked, this, [this] { restore_last_mocktest_state(); });
    connect(cancel, &QPushButton::clicked, this, [this] { on_popup_close(); });
    connect(ok, &QPushButton::clicked, this, [this] { on_confirm_question_count(); });

    // Polling reads the model's checked count however the checks changed. The first read comes 100
    // ms after construction, and then one every 200 ms.
    poll_.setInterval(200);
    connect(&poll_, &QTimer::timeout, this, [this] { check_passage_selection_change(); });
    QTimer::singleShot(100, this, [this] {
        check_passage_selection_change();
        poll_.start();
    });
    // Starts in number mode; this also records the checked count the model begins with as
    // remembered_count_.
    set_mode(QStringLiteral("number"));
}

// model_ is destroyed with the members, before the base class deletes the child list, so the list
// is detached first to keep it from reaching a destroyed model.
QuestionCountPopup::~QuestionCountPopup() {
    poll_.stop();
    if (list_) list_->detach();
}

void QuestionCountPopup::set_mode(const QString& mode) {
    mode_ = mode;
    on_selection_mode_change();
}

void QuestionCountPopup::on_selection_mode_change() {
    // Resetting the remembered count here means the poll's switch to manual reacts only to checks
    // that appear after this mode change.
    remembered_count_ = static_cast<int>(model_->get_checked_passages().size());
    const bool number = mode_ == QStringLiteral("number");
    {
        // The radios are mirrored from mode_ with their signals blocked.
        const QSignalBlocker a(number_radio_), b(manual_radio_);
        number_radio_->setChecked(number);
        manual_radio_->setChecked(!number);
    }
    const auto colors = ui_theme::get_text_widget_colors();
    number_label_->setStyleSheet(QStringLiteral("color: %1;").arg(number ? normal_text() : grey_text()));
    selected_label_->setStyleSheet(QStringLiteral("color: %1;").arg(number ? grey_text() : normal_text()));
    entry_->setEnabled(number);
    if (number)
        entry_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid #D0D0D0; border-radius: 4px; padding: 2px 4px; }")
                                  .arg(colors.fg_color, colors.text_color));
    else
        entry_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: #9CA3AF; border: 1px solid #D0D0D0; border-radius: 4px; padding: 2px 4px; }")
                                  .arg(dark() ? QStringLiteral("#374151") : QStringLiteral("#E5E7EB")));
    // The list buttons work only in manual mode; in number mode the list is also dimmed and the
    // entry takes focus.
    for (QPushButton* b : {toggle_, up_, down_}) b->setEnabled(!number);
    list_->set_dimmed(number);
    if (number)
        entry_->setFocus();
    else
        list_->setFocus();
}

void QuestionCountPopup::on_checkbox_clicked_in_list() {
    if (mode_ == QStringLiteral("number")) set_mode(QStringLiteral("manual"));
}

void QuestionCountPopup::check_passage_selection_change() {
    if (!list_) {
        poll_.stop();
        return;
    }
    const int count = static_cast<int>(model_->get_checked_passages().size());
    selected_label_->setText(QStringLiteral("선택된 지문 수: %1").arg(count));
    // Only the first appearance of checks switches the mode. For example, counts going from 0 to 3
    // in number mode move to manual. If the user then picks number mode again with 3 still
    // checked, remembered_count_ is 3, so later polls leave number mode alone.
    if (mode_ == QStringLiteral("number") && remembered_count_ == 0 && count > 0) set_mode(QStringLiteral("manual"));
    remembered_count_ = count;
    // The toggle's label follows the model at every poll, so it also tracks checks made one by
    // one.
    toggle_->setText(model_->are_all_selected() ? QStringLiteral("전체해제") : QStringLiteral("전체선택"));
}

void QuestionCountPopup::toggle_passage_selection_수동실모() {
    if (model_->are_all_selected()) {
        model_->deselect_all();
        toggle_->setText(QStringLiteral("전체선택"));
    } else {
        model_->select_all();
        toggle_->setText(QStringLiteral("전체해제"));
    }
    // The label is updated at once instead of waiting for the next poll.
    selected_label_->setText(QStringLiteral("선택된 지문 수: %1").arg(model_->get_checked_passages().size()));
}

// The ▲ and ▼ buttons only call the model's move_selected_up and move_selected_down.
void QuestionCountPopup::sort_passages_ascending_수동실모() { model_->move_selected_up(); }
void QuestionCountPopup::sort_passages_descending_수동실모() { model_->move_selected_down(); }

// The popup is application-modal, so it is raised and activated again after the warning box
// closes.
void QuestionCountPopup::warn(const QString& text) {
    prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("경고"), text);
    raise();
    activateWindow();
}

// A given text is parsed in place of the entry's contents. Number mode sends the count with an
// empty list. Manual mode sends the checked passages, so 4 checked gives count 4 and those 4 ids.
// Any failure leaves the popup open.
bool QuestionCountPopup::on_confirm_question_count(const std::optional<QString>& text) {
    int count = 0;
    QStringList selected;
    if (mode_ == QStringLiteral("number")) {
        const auto n = parse_question_count(text.value_or(entry_->text()));
        if (!n) {
            warn(QStringLiteral("올바른 숫자를 입력하세요. (1 이상의 정수)"));
            entry_->setFocus();
            return false;
        }
        count = *n;
    } else {
        selected = model_->get_checked_passages();
        if (selected.isEmpty()) {
            warn(QStringLiteral("출제할 지문을 1개 이상 선택하세요."));
            return false;
        }
        count = static_cast<int>(selected.size());
    }
    // The opener is copied out before close() schedules the popup's deletion, so the call no
    // longer depends on this object's members.
    OpenComposer open = open_composer_;
    on_popup_close();
    if (open) open(count, selected, std::nullopt);
    return true;
}

bool QuestionCountPopup::restore_last_mocktest_state() {
    // When restore_message yields a message, it is shown and the popup stays open. Otherwise the
    // composer gets the saved row count, no selection and the saved state.
    const LastStateRead read = read_last_state(last_state_file_path());
    if (const auto m = restore_message(read)) {
        prompts::show_box(this, m->kind, m->title, m->text);
        return false;
    }
    OpenComposer open = open_composer_;
    on_popup_close();
    if (open) open(read.row_count, {}, read.state);
    return true;
}

void QuestionCountPopup::on_popup_close() {
    // The timer is stopped before closing, so no poll tick reaches a popup that is going away.
    poll_.stop();
    close();
}

void QuestionCountPopup::keyPressEvent(QKeyEvent* event) {
    // Escape goes through on_popup_close, which also stops the timer. Return and Enter confirm
    // from anywhere in the popup, because no button is auto-default.
    if (event->key() == Qt::Key_Escape) {
        on_popup_close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        on_confirm_question_count();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the frame's side ---------------------------------------------------------------------------

ManualMocktestPopup* open_composer(FrameHost& frame, const HandOffFn& hand_off, int count, const QStringList& selected,
                                   const std::optional<ojson>& restore) {
    auto& mq = frame.make_questions();
    // An existing composer is thrown away only when a state is being restored.
    if (restore && mq.manual_mocktest_popup) {
        // the composer still held is replaced (its last state is the one being restored)
        if (auto* old = qobject_cast<QWidget*>(mq.manual_mocktest_popup.data())) {
            // Its delete-on-close flag is cleared before hiding, so the object is deleted only
            // through deleteLater.
            old->setAttribute(Qt::WA_DeleteOnClose, false);
            old->hide();
            old->deleteLater();
        }
        mq.manual_mocktest_popup = nullptr;
    }
    ComposerContext ctx;
    ctx.parent = frame.window();
    ctx.excel_file = frame.document().path();
    ctx.count = count;
    ctx.default_font = frame.font_family();
    ctx.openers = &make_questions::questions_host(frame).openers();
    ctx.process_excel_callback = hand_off;
    ctx.selected_passages = selected;
    ctx.restore_state_data = restore;
    // The check is deferred in a lambda, so the file's existence is tested when the composer asks,
    // not once here.
    ctx.sample_file_exists = [] { return QFileInfo::exists(저장된동형문제샘플_path()); };
    auto* composer = new ManualMocktestPopup(std::move(ctx));
    // The frame keeps this pointer, and a later restore finds it and replaces it.
    mq.manual_mocktest_popup = composer;
    window_placement::show_over_owner(composer);
    return composer;
}

void install_frame_openers(FrameHost& frame, HandOffFn hand_off) {
    FrameHost* f = &frame;
    // The opener holds the frame by a raw pointer. The QPointer made at each call lets the
    // composer callback do nothing if the frame is gone before the user confirms. It returns true
    // once the popup is shown.
    frame.openers().question_count = [f, hand_off](int passage_count) {
        QPointer<FrameHost> guard(f);
        auto* launcher = new QuestionCountPopup(
            f->window(), f->document().path(), passage_count,
            [guard, hand_off](int count, const QStringList& selected, const std::optional<ojson>& restore) {
                if (guard) open_composer(*guard, hand_off, count, selected, restore);
            },
            f->font_family());
        window_placement::show_over_owner(launcher);
        return true;
    };
}

}  // namespace mocktest
