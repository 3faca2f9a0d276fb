// The basic-usage window ("알림"): the basic-usage text in the notice window's basic-usage
// form, its box "다시 보지 않기" kept in newfile_notice_data.json. It opens at start and on
// "New File" until that box is ticked, and from 도움말 > "기본 사용법 보기".
#pragma once

class NoticeWindow;
class QString;
class QWidget;

namespace basic_usage {

// Opens the window over `parent` (not modal, kept above it as its dialog; deleted when closed),
// clear of the main window's left panel, its box as stored, and returns it. "확인", Return and
// Escape store the box; the close button closes without storing.
NoticeWindow* open_window(QWidget* parent, const QString& text);

}  // namespace basic_usage
