// The maker's web pages in the default browser, and a workbook's folder in the file
// manager. Programs are started with an argument list, never through a shell.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace support_links {

// Opens an address in the default browser: the one way every link, page button and link
// in a text opens. The window layer installs the desktop's opener once per process
// (appearance_widget.h); until then, or with none, the platform's opener program is
// started. Tests install a recorder in its place: the opener it replaced is returned, for
// putting back.
using UrlOpener = std::function<bool(const QString& url)>;
UrlOpener set_url_opener(UrlOpener opener);
bool open_url(const QString& url);

// The runs of non-blank characters starting with http:// or https:// in a text:
// (start, length) in UTF-16 units.
std::vector<std::pair<int, int>> find_links(const QString& text);

// Starts a program detached (no shell). Replaceable for tests.
using ProcessStarter = std::function<bool(const QString& program, const QStringList& args)>;
void set_process_starter(ProcessStarter starter);

// The pages (build settings).
QString download_page();
QString manual_page();
QString image_manual_page();
QString home_page();
QString signup_page();
QString password_reset_page();

void open_download_webpage();
void open_help_webpage();
void open_help_webpage_type();  // the per-type help page: the manual page
void open_home_webpage();
void open_signup_webpage();
void open_password_reset_webpage();

// Opens the folder that holds `file_path` in the file manager (explorer / open /
// xdg-open). Does nothing, and says nothing, without a path or when the folder is gone.
// True when a file manager was started.
bool open_folder(const QString& file_path);
// Opens `folder` itself in the file manager. False with the reason in `error` when the
// file manager could not be started.
bool open_directory(const QString& folder, QString* error = nullptr);

}  // namespace support_links
