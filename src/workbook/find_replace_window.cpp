#include "workbook/find_replace_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "workbook/shortcut_keys_widget.h"
#include "workbook/tool_window_widget.h"
#include "widgets/window_placement_widget.h"

namespace {

// 200 by 150; on a screen too narrow for the window (a 1024x768 screen at 150 %) the two boxes
// give up width, down to a third of it, so that the groups beside them and "실행" stay whole
QPlainTextEdit* text_box(QWidget* parent) {
    auto* t = new QPlainTextEdit(parent);
    t->setMinimumSize(200 / 3, 150);
    t->setMaximumSize(200, 150);
    return t;
}

}  // namespace

FindReplaceWindow::FindReplaceWindow(Confirm on_confirm, QWidget* parent, copymanager::CopyManager* text_manager)
    : QWidget(parent, Qt::Window), on_confirm_(std::move(on_confirm)) {
    setWindowTitle(QStringLiteral("찾아 바꾸기"));
    setFixedSize(760, 270);
    window_placement::fit_to_screen(this);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(10, 10, 10, 10);

    auto* find_col = new QVBoxLayout();
    find_col->addWidget(new QLabel(QStringLiteral("찾기"), this));
    find_ = text_box(this);
    find_->setTabChangesFocus(true);  // Tab moves on to the replace box, it types no tab
    find_col->addWidget(find_);
    top->addLayout(find_col);
    top->addWidget(new QLabel(QStringLiteral("→"), this));
    auto* replace_col = new QVBoxLayout();
    replace_col->addWidget(new QLabel(QStringLiteral("바꾸기"), this));
    replace_ = text_box(this);
    replace_col->addWidget(replace_);
    top->addLayout(replace_col);

    top->addWidget(tool_window::radio_group(this, QStringLiteral("적용할 부분"), table_editing::kSections, section_, true));
    auto* right = new QVBoxLayout();
    right->addWidget(tool_window::radio_group(this, QStringLiteral("적용할 유형"),
                                 {QStringLiteral("현재유형"), QStringLiteral("전체유형")}, scope_, true));
    right->addWidget(tool_window::radio_group(this, QStringLiteral("대소문자 구분"),
                                 {QStringLiteral("구분 있음"), QStringLiteral("구분 없음")}, case_, true));
    top->addLayout(right);
    outer->addLayout(top, 1);

    run_button_ = tool_window::add_run_bar(this, outer);
    connect(run_button_, &QPushButton::clicked, this, &FindReplaceWindow::run);

    setTabOrder(find_, replace_);
    for (QPlainTextEdit* box : {find_, replace_}) ShortcutKeyFilter::install_on_text(box, text_manager);
    find_->setFocus();
    QTimer::singleShot(0, find_, [f = find_] { f->setFocus(); });
}

table_editing::FindReplaceRequest FindReplaceWindow::request() const {
    table_editing::FindReplaceRequest r;
    r.find = find_->toPlainText();
    r.replace = replace_->toPlainText();
    r.section = table_editing::kSections.value(section_->checkedId(), table_editing::kSections.first());
    r.all_types = scope_->checkedId() == 1;
    r.case_sensitive = case_->checkedId() != 1;
    return r;
}

void FindReplaceWindow::run() {
    if (on_confirm_) on_confirm_(request());
    // the run's box belongs to the main window, which comes forward with it: the tool
    // stays open for the next run, so it comes back in front
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void FindReplaceWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
