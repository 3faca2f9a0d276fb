/*
 * Builds the shared parts of the workbook tool windows and the checks a tool runs around a write.
 * A ToolWindow is a top-level window owned by the main window; it deletes itself on close and
 * closes on Escape, and tools fill its inner panel layout using tool_font and cream_button. Before
 * writing, a tool calls may_write, and after writing it calls show_sheet to refresh the main
 * frame. Both act on the frame only when the path is the workbook the frame has open.
 */
#include "library/workbook_tools_widget.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "core/font_handler.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/window_placement_widget.h"
#include "library/workbook_tools.h"

namespace workbook_tools {

ToolWindow::ToolWindow(FrameHost& frame, const QString& title)
    : QWidget(frame.window(), Qt::Window), frame_(&frame) {
    setWindowTitle(title);
    // Deleting the window on close is what nulls the opener's QPointer slot, so the next open
    // builds a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("workbook_tool"));
    // The ID selector puts the white background on the window itself and keeps it off the child
    // widgets.
    setStyleSheet(QStringLiteral("QWidget#workbook_tool{background:white;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("tool_panel"));
    panel_->setStyleSheet(QStringLiteral("QFrame#tool_panel{background:#eff3f0;border-radius:10px;}"));
    panel_layout_ = new QVBoxLayout(panel_);
    panel_layout_->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(panel_);
    setFont(tool_font(13));
}

void ToolWindow::show_over_owner() {
    window_placement::fit_to_screen(this);  // drawn for a larger screen than a small or scaled one
    window_placement::show_over_owner(this);
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QFont tool_font(int pixel_size, bool bold) {
    QFont f(font_handler().default_font());
    f.setPixelSize(pixel_size);
    f.setBold(bold);
    return f;
}

QPushButton* cream_button(const QString& text, QWidget* parent, int w, int h, int pixel_size, bool bold) {
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(w, h);
    b->setFont(tool_font(pixel_size, bold));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton{background:#FEF9E0;color:black;border:1px solid #D0C8A8;border-radius:6px;}"
        "QPushButton:hover{background:#DDA15C;}"
        "QPushButton:disabled{background:#E8E6DC;color:#9A9A9A;}"));
    return b;
}

bool refuse_while_busy(QWidget* parent) {
    if (!state::processing_flag) return false;
    prompts::show_box(parent, QStringLiteral("error"), QStringLiteral("Error"),
                      QStringLiteral("출제중엔 내용을 수정할 수 없습니다."));
    return true;
}

bool is_open_workbook(FrameHost& frame, const QString& path) {
    const QString open = frame.document().path();
    // An empty open path means no workbook is open, so no path matches it.
    return !open.isEmpty() && same_file(path, open);
}

bool may_write(QWidget* parent, FrameHost* frame, const QString& path) {
    if (refuse_while_busy(parent)) return false;
    // Writing is refused only when the path is the open workbook and settling the main window's
    // unsaved rows returns Kept. A null frame or a different file always passes.
    return !frame || !is_open_workbook(*frame, path) ||
           frame->document().settle_unsaved_rows(SaveBy::Tool) != Settled::Kept;
}

SavedInto saves_into(FrameHost* frame, const QString& path) {
    if (!frame || !is_open_workbook(*frame, path)) return SavedInto::not_open();
    return frame->document().saves_into(frame->document().path());
}

void show_sheet(FrameHost& frame, const QString& path, const QString& sheet) {
    if (!is_open_workbook(frame, path)) return;
    frame.document().update_sheet_selector_realtime(path, sheet);
    // Loads whatever sheet the selector shows after the update, which the update has just set to
    // sheet.
    frame.document().load_sheet(path, frame.document().get_sheetname());
}

}  // namespace workbook_tools
