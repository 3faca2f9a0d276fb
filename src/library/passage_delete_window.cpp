/*
 * The tool window for deleting passages from the current file. It lists the waiting sheet's ids as
 * checkboxes and also takes ids typed into a text box. execute_delete checks the file path and the
 * id list that deletion_list builds from both sources, then asks for confirmation.
 * perform_deletion hands the work to workbook_tools, shows the resulting sheet and closes the
 * window, and any failure is reported in an error box while the window stays open.
 */
#include "library/passage_delete_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "library/workbook_tools.h"
#include "widgets/frame_host_widget.h"
#include "widgets/literal_label_widget.h"
#include "workbook/open_workbook.h"

namespace workbook_tools {

namespace {
const QString kBoxStyle = QStringLiteral(
    "QCheckBox{color:black;background:transparent;}"
    "QCheckBox:hover{color:#DDA15C;}"
    "QCheckBox::indicator{width:13px;height:13px;border:1px solid #9A9A9A;background:white;border-radius:2px;}"
    "QCheckBox::indicator:checked{background:#CA7900;border:1px solid #CA7900;}");

// The "경고" window: the text centred and wrapped at 380 px, "취소" left, "확인" right.
bool ask_confirmation(QWidget* parent, const QString& text) {
    // Under a test's prompts answerer no dialog is built; a Yes reply counts as confirmation and
    // any other reply as cancel.
    if (auto answer = prompts::scripted({prompts::Kind::Confirm, QStringLiteral("경고"), text, {}, {}}))
        return answer->reply == prompts::Reply::Yes;
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("경고"));
    d.setModal(true);
    auto* v = new QVBoxLayout(&d);
    auto* label = new QLabel(text, &d);
    label->setWordWrap(true);
    label->setFixedWidth(380);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(tool_font(13));
    v->addWidget(label);
    auto* row = new QHBoxLayout();
    auto* cancel = cream_button(QStringLiteral("취소"), &d, 100, 32, 12);
    auto* ok = cream_button(QStringLiteral("확인"), &d, 100, 32, 12);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addSpacing(20);
    row->addWidget(ok);
    row->addStretch(1);
    v->addLayout(row);
    // "취소", Escape and the close box all reject, so only "확인" returns true.
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    d.layout()->setSizeConstraint(QLayout::SetFixedSize);  // sized to its text, not resizable
    return d.exec() == QDialog::Accepted;
}
}  // namespace

ExcelDeleteAppCurrent::ExcelDeleteAppCurrent(FrameHost& frame, const QString& excel_file)
    : ToolWindow(frame, QStringLiteral("현재 파일에서 지문 전체 삭제 툴")), excel_file_(excel_file) {
    resize(640, 500);
    setMinimumSize(640, 400);
    // Application-modal, so the main window takes no input while the tool is open.
    setWindowModality(Qt::ApplicationModal);

    header_ = new QLabel(header_text(), panel());
    header_->setFont(tool_font(14));
    header_->setWordWrap(true);
    header_->setMaximumWidth(580);
    header_->setStyleSheet(QStringLiteral("background:white;color:black;padding:4px;"));
    panel_layout()->addWidget(header_);

    auto* heading_row = new QHBoxLayout();
    auto* heading = new QLabel(QStringLiteral("삭제할 지문번호에 체크하세요"), panel());
    heading->setFont(tool_font(14, true));
    heading_row->addWidget(heading);
    heading_row->addStretch(1);
    auto* all = cream_button(QStringLiteral("전체 선택"), panel(), 70, 25, 11, false);
    auto* none = cream_button(QStringLiteral("전체 해제"), panel(), 70, 25, 11, false);
    heading_row->addWidget(all);
    heading_row->addWidget(none);
    panel_layout()->addLayout(heading_row);

    auto* scroll = new QScrollArea(panel());
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:white;border:1px solid #D0D0D0;}"));
    list_inner_ = new QWidget();
    list_inner_->setStyleSheet(QStringLiteral("background:white;"));
    auto* list_layout = new QVBoxLayout(list_inner_);
    list_layout->setContentsMargins(6, 4, 6, 4);
    list_layout->setSpacing(2);
    scroll->setWidget(list_inner_);
    panel_layout()->addWidget(scroll, 1);

    auto* typed_label = new QLabel(QStringLiteral("삭제할 지문번호 임의 입력:"), panel());
    typed_label->setFont(tool_font(14));
    panel_layout()->addWidget(typed_label);
    typed_ = new QPlainTextEdit(panel());
    typed_->setFixedHeight(60);
    typed_->setFont(tool_font(14));
    typed_->setStyleSheet(QStringLiteral("background:white;color:black;"));
    panel_layout()->addWidget(typed_);

    auto* bottom = new QHBoxLayout();
    spare_ = new QCheckBox(QStringLiteral("대기열에서는 삭제 제외"), panel());
    spare_->setFont(tool_font(13));
    spare_->setStyleSheet(kBoxStyle);
    bottom->addWidget(spare_);
    bottom->addStretch(1);
    auto* run = cream_button(QStringLiteral("삭제 실행"), panel(), 120, 40);
    bottom->addWidget(run);
    panel_layout()->addLayout(bottom);

    connect(all, &QPushButton::clicked, this, [this] { select_all(); });
    connect(none, &QPushButton::clicked, this, [this] { select_none(); });
    connect(run, &QPushButton::clicked, this, [this] { execute_delete(); });
    // The list is filled once, at construction; the window never reloads it.
    load_items_from_waiting_sheet();
}

QString ExcelDeleteAppCurrent::header_text() const {
    return QStringLiteral("아래의 지문을 현재 작업중인 파일의 모든 유형에서 삭제합니다.\n(현재 파일 경로: %1)")
        .arg(format_path_for_display(excel_file_));
}

void ExcelDeleteAppCurrent::load_items_from_waiting_sheet() {
    // The static_cast is sound because this is the QVBoxLayout the constructor set on list_inner_.
    auto* layout = static_cast<QVBoxLayout*>(list_inner_->layout());
    // The call is qualified because the bare name here would find this member function.
    const QueueItems items = workbook_tools::load_items_from_waiting_sheet(excel_file_);
    list_message_ = items.message;
    if (!items.message.isEmpty()) {
        auto* line = new QLabel(items.message, list_inner_);
        line->setFont(tool_font(12));
        // The message line, red for an error and blue otherwise, sits above the checkboxes.
        line->setStyleSheet(items.message_is_error ? QStringLiteral("color:red;") : QStringLiteral("color:blue;"));
        layout->addWidget(line);
    }
    ids_ = items.ids;
    for (int i = 0; i < ids_.size(); ++i) {
        auto* box = new QCheckBox(literal_label(ids_[i]), list_inner_);
        box->setFont(tool_font(12));
        box->setStyleSheet(kBoxStyle);
        layout->addWidget(box);
        boxes_.push_back(box);
        // Each box captures its own index, which matches its place in ids_ and boxes_; Shift is
        // read at the moment of the click.
        connect(box, &QCheckBox::clicked, this, [this, i] {
            on_checkbox_click(i, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        });
    }
    // The trailing stretch keeps the boxes packed at the top of the scroll area.
    layout->addStretch(1);
}

void ExcelDeleteAppCurrent::on_checkbox_click(int index, bool shift) {
    // clicked fires after Qt has toggled the box, so the snapshot already holds the clicked box's
    // new state. apply_checkbox_press then reworks the states using anchor_. setChecked emits no
    // clicked, so writing the states back does not call this method again.
    std::vector<bool> states;
    states.reserve(boxes_.size());
    for (QCheckBox* b : boxes_) states.push_back(b->isChecked());
    apply_checkbox_press(states, anchor_, index, shift);
    for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(states[i]);
}

void ExcelDeleteAppCurrent::select_all() {
    // setChecked emits no clicked, so selecting all or none leaves anchor_ untouched.
    for (QCheckBox* b : boxes_) b->setChecked(true);
}
void ExcelDeleteAppCurrent::select_none() {
    for (QCheckBox* b : boxes_) b->setChecked(false);
}

void ExcelDeleteAppCurrent::execute_delete() {
    if (excel_file_.isEmpty()) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("No file selected. Please select a file first."));
        return;
    }
    // Ticked ids are gathered in list order, from the ids_ entry at the same index as each box.
    QStringList ticked;
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked()) ticked << ids_[static_cast<int>(i)];
    const QStringList ids = deletion_list(ticked, typed_->toPlainText());
    if (ids.isEmpty()) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("삭제할 지문번호를 선택하거나 입력하세요."));
        return;
    }
    const QString text = deletion_confirm_text(ids, spare_->isChecked());
    const bool go = ask_confirmation(this, text);
    // A cancel leaves the window open with its ticks and typed text unchanged.
    if (!go) return;
    perform_deletion(ids);
}

void ExcelDeleteAppCurrent::perform_deletion(const QStringList& ids) {
    // Nothing is written when may_write refuses.
    if (!may_write(this, frame_, excel_file_)) return;
    // Without a frame the current sheet name passed on is empty.
    const QString current = frame_ ? frame_->document().get_sheetname() : QString();
    DeletionOutcome out;
    try {
        // Qualified, because the bare name here would call this member again.
        out = workbook_tools::perform_deletion(excel_file_, ids, spare_->isChecked(), current, saves_into(frame_, excel_file_));
    } catch (const std::exception& e) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("삭제 중 오류가 발생했습니다: ") + failure_text(e));
        // On failure the window stays open, so the choice can be retried.
        return;
    }
    if (frame_) show_sheet(*frame_, excel_file_, out.shown_sheet);
    // The window closes before the success box appears, so the box is parented to the frame, or to
    // nothing when the frame is gone.
    close();
    prompts::show_box(frame_ ? static_cast<QWidget*>(frame_.data()) : nullptr, QStringLiteral("info"),
                      QStringLiteral("Success"), QStringLiteral("성공적으로 삭제되었습니다."));
}

}  // namespace workbook_tools
