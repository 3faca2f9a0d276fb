// The main frame's side of the export: the launch over the frame (its workbook, sheet,
// session, dialogs and boxes) and the installation of the frame's export openers.
#pragma once

class FrameHost;
class QWidget;

namespace export_window {

// save_document_as over the frame, with `owner` (the export window, or none) owning the
// dialogs.
void launch_export(FrameHost& frame, QWidget* owner);

// Fills the frame's openers `save_document_as` and `extract_checkbox` (the export window).
void install_frame_openers(FrameHost& frame);

}  // namespace export_window
