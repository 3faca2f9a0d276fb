// What the workbook tool windows share: the top-level window that closes on Escape and
// opens over the main window, the rounded #eff3f0 panel, the cream action buttons, the
// busy refusal, and the main frame's refresh after a tool wrote the workbook.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "workbook/project_workbook.h"

class FrameHost;
class QPushButton;
class QVBoxLayout;

namespace workbook_tools {

class ToolWindow : public QWidget {
public:
    ToolWindow(FrameHost& frame, const QString& title);
    FrameHost* frame() const { return frame_; }
    // The inner panel (#eff3f0, radius 10) and its layout.
    QWidget* panel() const { return panel_; }
    QVBoxLayout* panel_layout() const { return panel_layout_; }
    // Shown over the main window, focused.
    void show_over_owner();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QPointer<FrameHost> frame_;
    QWidget* panel_ = nullptr;
    QVBoxLayout* panel_layout_ = nullptr;
};

// The tool font family (font_handler), at a pixel size.
QFont tool_font(int pixel_size, bool bold = false);
// A cream action button (#FEF9E0, hover #DDA15C, black text).
QPushButton* cream_button(const QString& text, QWidget* parent, int w, int h, int pixel_size = 13, bool bold = true);

// While a run or a review request is busy its next save would overwrite what a tool
// writes: the box "Error" / "출제중엔 내용을 수정할 수 없습니다." and true.
bool refuse_while_busy(QWidget* parent);

// Whether `path` is the workbook the main window has open. A tool window stays open while the
// teacher opens another workbook; it still writes the file it was opened for, but the main
// window then keeps showing the open one.
bool is_open_workbook(FrameHost& frame, const QString& path);
// Before a tool writes `path`: refused while a run is busy (refuse_while_busy); when `path`
// is the open workbook, which the tool then shows again, an edit held only in the main
// window is settled first (OpenWorkbook::settle_unsaved_rows). True when the tool may write.
bool may_write(QWidget* parent, FrameHost* frame, const QString& path);
// What the tool's save tells the open workbook, when `path` is that file (nothing else).
SavedInto saves_into(FrameHost* frame, const QString& path);
// The main frame after a tool wrote the workbook, when it is the open one: the selector's
// list reloaded from the file with `sheet` selected, and `sheet` shown in the table.
void show_sheet(FrameHost& frame, const QString& path, const QString& sheet);

}  // namespace workbook_tools
