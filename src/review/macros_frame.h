// The main frame's side of the question box's macros and of "클립보드로 복사": the sheet
// name of the frame's selector, the message boxes over the window, the system clipboard.
#pragma once

class FrameHost;

namespace review {

// Fills the review actions `question_key` and `copy`.
void install_frame_macros(FrameHost& frame);

}  // namespace review
