/*
 * Builds two small tool windows that rewrite a workbook's sheets in place. CombinedSortingApp
 * picks one of three sorting methods by radio-button id (1 ascending by 지문번호, 2 descending, 3
 * following the order in the 대기열 sheet) and runs it on the current sheet or on all sheets.
 * ExcelSheetSortingApp reorders the sheets to a given type order and drops empty ones. Both check
 * may_write before any write, pass saves_into(frame_, excel_file_) to the sorting call, show
 * failures in a message box and close after success.
 */
#include "library/sheet_sorting_window.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "library/workbook_tools.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

namespace workbook_tools {

namespace {
const QString kRadioStyle = QStringLiteral(
    "QRadioButton{color:black;background:transparent;}"
    "QRadioButton:hover{color:#BB6C25;}"
    "QRadioButton::indicator:checked{background:#DDA15C;border:2px solid #BB6C25;border-radius:7px;}"
    "QRadioButton::indicator:unchecked{background:white;border:2px solid #9A9A9A;border-radius:7px;}"
    "QRadioButton::indicator{width:10px;height:10px;}");
}  // namespace

CombinedSortingApp::CombinedSortingApp(FrameHost& frame, const QString& excel_file)
    : ToolWindow(frame, QStringLiteral("지문번호 정렬 툴")), excel_file_(excel_file) {
    resize(400, 200);
    setMinimumSize(400, 200);
    methods_ = new QButtonGroup(this);
    const QStringList texts = {QStringLiteral("지문번호를 기준으로 오름차순 정렬합니다."),
                               QStringLiteral("지문번호를 기준으로 내림차순 정렬합니다."),
                               QStringLiteral("대기열의 지문번호 순서에 따라 모든 시트를 정렬합니다.")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], panel());
        r->setFont(tool_font(13));
        r->setStyleSheet(kRadioStyle);
        // Ids start at 1, so checkedId() yields 1 to 3 and matches the numbers tested in the
        // execute methods.
        methods_->addButton(r, i + 1);
        panel_layout()->addWidget(r);
        // Checking the first button up front keeps method() from returning -1 before the user
        // picks one.
        if (i == 0) r->setChecked(true);
    }
    panel_layout()->addStretch(1);
    auto* row = new QHBoxLayout();
    current_button_ = cream_button(QStringLiteral("현재 유형만 실행"), panel(), 160, 40);
    all_button_ = cream_button(QStringLiteral("전체 유형 실행"), panel(), 160, 40);
    row->addWidget(current_button_);
    row->addStretch(1);
    row->addWidget(all_button_);
    panel_layout()->addLayout(row);
    connect(methods_, &QButtonGroup::idClicked, this, [this](int) { update_buttons(); });
    connect(current_button_, &QPushButton::clicked, this, [this] { execute_sorting_current(); });
    connect(all_button_, &QPushButton::clicked, this, [this] { execute_sorting_all(); });
    // Applies the rule for the initially checked method once, since idClicked fires only on user
    // clicks.
    update_buttons();
}

int CombinedSortingApp::method() const { return methods_->checkedId(); }

void CombinedSortingApp::set_method(int method) {
    // An id with no button is ignored, leaving the previous choice checked.
    if (auto* b = methods_->button(method)) b->setChecked(true);
    update_buttons();
}

// The queue sort applies only to all sheets, so its per-sheet button is disabled;
// execute_sorting_current still checks for method 3 in case it is called directly.
void CombinedSortingApp::update_buttons() { current_button_->setEnabled(method() != 3); }

void CombinedSortingApp::finish(const QString& shown_sheet) {
    // The sheet is reloaded only when this workbook is the one open in the frame, so it shows the
    // sorted data on the same sheet.
    if (frame_ && is_open_workbook(*frame_, excel_file_)) frame_->document().load_sheet(excel_file_, shown_sheet);
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("알림"), QStringLiteral("실행이 완료되었습니다."));
    close();
}

void CombinedSortingApp::execute_sorting_current() {
    if (method() == 3) {
        prompts::show_box(this, QStringLiteral("info"), QStringLiteral("알림"),
                          QStringLiteral("'대기열' 정렬은 현재 유형만 실행할 수 없습니다."));
        return;
    }
    if (!frame_ || !may_write(this, frame_, excel_file_)) return;
    // The sheet name is read before sorting so finish() reloads the sheet that was actually
    // sorted.
    const QString sheet = frame_->document().get_sheetname();
    try {
        // A false result returns quietly, with no completion box, and the window stays open.
        if (!sort_current_sheet(excel_file_, sheet, method() == 2, saves_into(frame_, excel_file_))) return;
    } catch (const std::exception& e) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("정렬 중 오류가 발생했습니다: ") + failure_text(e));
        return;
    }
    finish(sheet);
}

void CombinedSortingApp::execute_sorting_all() {
    if (!frame_ || !may_write(this, frame_, excel_file_)) return;
    try {
        if (method() == 3)
            sort_all_sheets_by_queue(excel_file_, saves_into(frame_, excel_file_));
        else
            sort_all_sheets(excel_file_, method() == 2, saves_into(frame_, excel_file_));
    } catch (const ToolError& e) {  // no 대기열
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("오류"), e.text());
        close();
        return;
    } catch (const std::exception& e) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("정렬 중 오류가 발생했습니다: ") + failure_text(e));
        return;
    }
    finish(frame_->document().get_sheetname());
}

ExcelSheetSortingApp::ExcelSheetSortingApp(FrameHost& frame, const QString& excel_file, const QStringList& order)
    : ToolWindow(frame, QStringLiteral("유형순서 정렬 및 빈 시트 삭제 툴")), excel_file_(excel_file), order_(order) {
    resize(400, 250);
    setMinimumSize(400, 250);
    auto* label = new QLabel(QStringLiteral("유형 순서를 초기값으로 재정렬합니다.\n\n초기값: ") + order.join(QStringLiteral(", ")), panel());
    label->setFont(tool_font(12));
    label->setWordWrap(true);
    label->setFixedWidth(350);
    label->setStyleSheet(QStringLiteral("color:black;background:transparent;"));
    panel_layout()->addWidget(label, 1, Qt::AlignHCenter | Qt::AlignTop);
    auto* run = cream_button(QStringLiteral("실행"), panel(), 120, 40);
    panel_layout()->addWidget(run, 0, Qt::AlignHCenter);
    connect(run, &QPushButton::clicked, this, [this] { execute_sheet_sorting(); });
}

void ExcelSheetSortingApp::execute_sheet_sorting() {
    if (!frame_ || !may_write(this, frame_, excel_file_)) return;
    QStringList removed;
    try {
        // The returned names of the dropped empty sheets feed the success text.
        removed = order_sheets_and_drop_empty(excel_file_, order_, saves_into(frame_, excel_file_));
    } catch (const std::exception& e) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("시트 정렬 또는 삭제 중 오류가 발생했습니다: ") + failure_text(e));
        close();
        return;
    }
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Success"), sheet_order_success_text(removed));
    // After a successful run the view switches to the queue sheet rather than the sheet that was
    // shown before.
    show_sheet(*frame_, excel_file_, kQueueSheet);
    close();
}

}  // namespace workbook_tools
