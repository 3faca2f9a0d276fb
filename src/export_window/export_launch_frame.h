// The main frame's side of the export: the launch over the frame (its workbook, sheet,
// session, dialogs and boxes) and the installation of the frame's export opener.
#pragma once

class FrameHost;
class QWidget;

namespace export_window {

// "편집본 추출": save_document_as over the frame (its refusals, then the export), with
// `owner` (the export window, or none) owning the boxes and dialogs.
void launch_export(FrameHost& frame, QWidget* owner);

// Fills the frame's opener `extract_checkbox` (the export window).
void install_frame_openers(FrameHost& frame);

}  // namespace export_window
