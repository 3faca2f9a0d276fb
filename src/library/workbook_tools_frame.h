// The main frame's openers of the workbook tools: each tool opens once (a second call
// raises the open window) on the workbook path and, for the sheet tools, the sheet the
// selector shows at that moment.
#pragma once

class FrameHost;

namespace workbook_tools {

void install_frame_openers(FrameHost& frame);

}  // namespace workbook_tools
