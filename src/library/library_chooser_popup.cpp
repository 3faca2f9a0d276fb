/*
 * The chooser window builds three equal buttons, each with a description tooltip. Each click
 * builds one import dialog and passes it to hand_over, which hides the chooser and ties the
 * chooser's closing to that dialog's destruction. Closing cleans up the tooltips once and makes
 * the frame rebind its menu-button tooltips, whether it comes from Escape, the close box or the
 * dialog's end. WA_DeleteOnClose then deletes the chooser. frame_ is a guarded pointer, so the
 * open functions do nothing once the frame is gone.
 */
#include "library/library_chooser_popup.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "library/exam_import_dialog.h"
#include "library/past_exam_import_dialog.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/tooltip_widget.h"
#include "widgets/window_placement_widget.h"

namespace library {

namespace {

const QString kPassagesTip = QStringLiteral(
    "역대 수능/평가원/교육청 모의고사의 '지문'만을 대기열로 불러오는 기능입니다.\n"
    "지문을 불러온 후 Tolvex으로 원하는 변형문제 제작에 사용합니다.");
const QString kPastExamTip = QStringLiteral(
    "역대 수능/평가원/교육청 모의고사의 '원본문제'를 불러오는 기능입니다. 변형문제가 아닌 기출문제 원본을 그대로 "
    "불러와 바로 편집본으로 추출하여 사용합니다.");
const QString kVariantsTip = QStringLiteral("기존에 제작된 모의고사 변형문제 풀세트를 불러오는 기능입니다.");

}  // namespace

LoadTextOrQuestionPopup::LoadTextOrQuestionPopup(FrameHost& frame) : QWidget(&frame, Qt::Window), frame_(&frame) {
    // The chooser is deleted when it closes, so each opening builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("지문/문제 불러오기"));
    resize(600, 350);
    setMinimumSize(600, 350);
    // An empty frame font falls back to Arial for the labels and tooltips.
    const QString font = frame.font_family().isEmpty() ? QStringLiteral("Arial") : frame.font_family();
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    const QIcon logo(state::images_dir() + QStringLiteral("/orlenlogo.png"));
    QFont bf(font, 14);
    bf.setBold(true);
    const QPixmap logo_pixmap = logo.pixmap(QSize(50, 50));
    // The logo and the label ignore the mouse, so clicks, hover and the pointing cursor belong to
    // the button beneath them; stretch 1 on each column gives the three buttons equal width.
    auto make = [&](const QString& label, int column) {
        // the logo above its label, the label wrapped when the cell is narrow
        auto* b = new QToolButton(this);
        b->setAccessibleName(label);
        b->setMinimumSize(150, 150);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QToolButton { background-color: #FEF9E0; border: none; border-radius: 8px; }"
                                        "QToolButton:hover { background-color: #DDA15C; }"));
        auto* lay = new QVBoxLayout(b);
        lay->setContentsMargins(5, 10, 5, 10);
        lay->setSpacing(8);
        auto* icon = new QLabel(b);
        icon->setPixmap(logo_pixmap);
        icon->setAlignment(Qt::AlignCenter);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* text = new QLabel(label, b);
        text->setFont(bf);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        lay->addStretch(1);
        lay->addWidget(icon);
        lay->addWidget(text);
        lay->addStretch(1);
        grid->addWidget(b, 0, column);
        grid->setColumnStretch(column, 1);
        return b;
    };
    passages_button = make(QStringLiteral("지문만 불러오기"), 0);
    past_exam_button = make(QStringLiteral("기출문제(원본) 불러오기"), 1);
    variants_button = make(QStringLiteral("변형문제 불러오기"), 2);
    // The vector owns the tooltips, so they are destroyed together with the chooser.
    tooltips.push_back(std::make_unique<ToolTip유형설명>(passages_button, kPassagesTip, font, 500));
    tooltips.push_back(std::make_unique<ToolTip유형설명>(past_exam_button, kPastExamTip, font, 500));
    tooltips.push_back(std::make_unique<ToolTip유형설명>(variants_button, kVariantsTip, font, 500));
    connect(passages_button, &QToolButton::clicked, this, [this] { open_passages(); });
    connect(past_exam_button, &QToolButton::clicked, this, [this] { open_past_exam(); });
    connect(variants_button, &QToolButton::clicked, this, [this] { open_variants(); });
    window_placement::place_over_owner(this);
}

LoadTextOrQuestionPopup::~LoadTextOrQuestionPopup() {
    // Cleanup runs here too, so it also happens when the chooser is destroyed without having been
    // closed.
    for (auto& t : tooltips) t->cleanup();
}

void LoadTextOrQuestionPopup::hand_over(QWidget* dialog) {
    // The tips are hidden first, so none stays on screen once the chooser is hidden.
    for (auto& t : tooltips) t->hide_tip();
    dialog_ = dialog;
    dialog->setWindowModality(Qt::ApplicationModal);
    // when the dialog goes, the hidden chooser goes with it
    connect(dialog, &QObject::destroyed, this, [this] { close(); });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // The chooser is hidden rather than closed, so it stays alive to receive the dialog's
    // destroyed signal; dialog_ is a QPointer and becomes null once the dialog is gone.
    hide();
}

void LoadTextOrQuestionPopup::open_passages() {
    if (!frame_) return;
    hand_over(new LoadQuestionsPopup(*frame_, frame_->document().path(), state::base_url()));
}

void LoadTextOrQuestionPopup::open_variants() {
    if (!frame_) return;
    hand_over(new LoadQuestions_변형문제(*frame_, frame_->document().path(), state::base_url()));
}

void LoadTextOrQuestionPopup::open_past_exam() {
    if (!frame_) return;
    hand_over(new DragDropDialogTK(*frame_, frame_->document().path(), state::base_url()));
}

void LoadTextOrQuestionPopup::on_popup_close() { close(); }

void LoadTextOrQuestionPopup::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        on_popup_close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void LoadTextOrQuestionPopup::closeEvent(QCloseEvent* e) {
    // closed_ makes the tooltip cleanup and the frame's rebind run only once, however many close
    // requests arrive.
    if (!closed_) {
        closed_ = true;
        for (auto& t : tooltips) t->cleanup();
        if (frame_) frame_->rebind_all_menubutton_tooltips();
    }
    QWidget::closeEvent(e);
}

LoadTextOrQuestionPopup* open_library_chooser(FrameHost& frame) {
    auto* popup = new LoadTextOrQuestionPopup(frame);
    // Application-modal, so the main window takes no input while the chooser is up.
    popup->setWindowModality(Qt::ApplicationModal);
    popup->show();
    popup->raise();
    popup->activateWindow();
    return popup;
}

void install_import_openers(FrameHost& frame) {
    // The opener captures a QPointer, so once the frame is destroyed it does nothing.
    QPointer<FrameHost> f(&frame);
    frame.openers().library_chooser = [f] {
        if (f) open_library_chooser(*f);
    };
}

}  // namespace library
