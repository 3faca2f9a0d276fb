/*
 * A small tool window that collects a string, where to add it (front or back) and which types it
 * applies to. It hands these to the caller's callback as a table_editing::NumberEditRequest each
 * time "실행" is pressed. The window stays open after a run, and Escape closes it. Because it is
 * deleted on close, every run has to happen while it is open.
 */
#include "shell/passage_id_tool_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/shortcut_keys_widget.h"

namespace {

// Builds a titled box of exclusive radio buttons and returns its button group through `group`.
// Each button's id is its label's index, and the first is checked, so checkedId() is never -1.
QGroupBox* radio_group(QWidget* parent, const QString& title, const QStringList& labels, QButtonGroup*& group) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QRadioButton(labels[i], box);
        group->addButton(b, i);
        layout->addWidget(b);
        if (i == 0) b->setChecked(true);
    }
    return box;
}

}  // namespace

PassageIdToolWindow::PassageIdToolWindow(Confirm on_confirm, QWidget* parent)
    : QWidget(parent, Qt::Window), on_confirm_(std::move(on_confirm)) {
    setWindowTitle(QStringLiteral("지문번호 일괄수정 툴"));
    setFixedSize(500, 200);
    // Closing by Escape or by the title bar destroys the window along with its fields.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(10, 10, 10, 10);
    auto* text_col = new QVBoxLayout();
    text_col->addWidget(new QLabel(QStringLiteral("지문번호 앞/뒤에 추가할 문자열"), this));
    text_ = new QPlainTextEdit(this);
    text_->setFixedSize(200, 100);
    text_col->addWidget(text_);
    top->addLayout(text_col);
    top->addWidget(radio_group(this, QStringLiteral("추가할 위치"),
                               {QStringLiteral("모든 지문번호 앞"), QStringLiteral("모든 지문번호 뒤")}, position_));
    top->addWidget(radio_group(this, QStringLiteral("적용할 유형"),
                               {QStringLiteral("전체유형"), QStringLiteral("현재유형")}, scope_));
    outer->addLayout(top, 1);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral(
        "#bottomBar { background: #2B3D2D; }"
        "QPushButton { background: #FEF9E0; color: black; font-weight: bold; border: none; padding: 4px 14px; }"
        "QPushButton:hover { background: #DDA15C; }"));
    auto* bar_row = new QHBoxLayout(bar);
    bar_row->addStretch(1);
    run_button_ = new QPushButton(QStringLiteral("실행"), bar);
    bar_row->addWidget(run_button_);
    outer->addWidget(bar);
    connect(run_button_, &QPushButton::clicked, this, &PassageIdToolWindow::run);
    ShortcutKeyFilter::install_on_text(text_);
}

// Reads the controls as they are now, so each run sends the latest text and choices.
table_editing::NumberEditRequest PassageIdToolWindow::request() const {
    table_editing::NumberEditRequest r;
    r.text = text_->toPlainText();
    // Id 1 is the second label, so id 0 ("앞" / "전체유형") gives true. The same test is used for
    // scope_ below.
    r.in_front = position_->checkedId() != 1;
    r.all_types = scope_->checkedId() != 1;
    return r;
}

void PassageIdToolWindow::run() {
    // Without a callback, pressing "실행" does nothing.
    if (on_confirm_) on_confirm_(request());
}

void PassageIdToolWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
