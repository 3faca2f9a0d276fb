/*
 * Collects a text and two radio choices in a non-modal window and turns them into a
 * table_editing::NumberEditRequest for the on_confirm callback. The constructor builds the layout
 * and wires the run button to run(). run() reads the widgets through request(), so the callback
 * sees their state at the moment of the click. Escape closes the window, and WA_DeleteOnClose then
 * deletes it.
 */
#include "workbook/passage_id_tool_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "workbook/shortcut_keys_widget.h"
#include "workbook/tool_window_widget.h"


PassageIdToolWindow::PassageIdToolWindow(Confirm on_confirm, QWidget* parent)
    : QWidget(parent, Qt::Window), on_confirm_(std::move(on_confirm)) {
    setWindowTitle(QStringLiteral("지문번호 일괄수정 툴"));
    setFixedSize(500, 200);
    // The window is deleted on close, so a caller holding this pointer must not use it after
    // Escape or the title-bar close.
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
    top->addWidget(tool_window::radio_group(this, QStringLiteral("추가할 위치"),
                               {QStringLiteral("모든 지문번호 앞"), QStringLiteral("모든 지문번호 뒤")}, position_));
    top->addWidget(tool_window::radio_group(this, QStringLiteral("적용할 유형"),
                               {QStringLiteral("전체유형"), QStringLiteral("현재유형")}, scope_));
    outer->addLayout(top, 1);

    run_button_ = tool_window::add_run_bar(this, outer);
    connect(run_button_, &QPushButton::clicked, this, &PassageIdToolWindow::run);
    ShortcutKeyFilter::install_on_text(text_);
}

table_editing::NumberEditRequest PassageIdToolWindow::request() const {
    table_editing::NumberEditRequest r;
    r.text = text_->toPlainText();
    // Only checked id 1 means behind. Any other id, including -1 when no button is checked, means
    // in front.
    r.in_front = position_->checkedId() != 1;
    // Only id 1 limits the edit to the current type. Any other id, -1 included, applies it to
    // every type.
    r.all_types = scope_->checkedId() != 1;
    return r;
}

void PassageIdToolWindow::run() {
    // With an empty callback nothing is sent, but the window is still raised.
    if (on_confirm_) on_confirm_(request());
    // the run's box belongs to the main window, which comes forward with it: the tool
    // stays open for the next run, so it comes back in front
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void PassageIdToolWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
