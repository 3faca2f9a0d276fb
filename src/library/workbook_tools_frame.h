// The main frame's openers of the workbook tools: each tool opens once (a second call
// raises the open window) on the workbook path and, for the sheet tools, the sheet the
// selector shows at that moment.
#pragma once

class MainFrame;

namespace workbook_tools {

void install_frame_openers(MainFrame& frame);

}  // namespace workbook_tools
