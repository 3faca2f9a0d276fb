// The macOS way to a formatted clipboard: the HTML document goes through the system's
// text converter into RTF, and a script puts the RTF on the pasteboard. Both temporary
// files are made unique and owner-only, both tools run from an argument vector (no
// shell), and the RTF path reaches the script as an argument, never inside its text.
#pragma once

#include <QString>
#include <QStringList>

namespace clipboard_roads {

struct MacTools {
    QString textutil = QStringLiteral("textutil");
    QString osascript = QStringLiteral("osascript");
    int timeout_ms = 30000;
};

QStringList textutil_arguments(const QString& html_path, const QString& rtf_path);
// "-e" and one script line, three times over the run handler, then the RTF path.
QStringList osascript_arguments(const QString& rtf_path);

// Writes the document to a temporary ".html", converts it, runs the script, removes both
// files. False on any failure (a tool missing, a failure exit, a file not written).
bool mac_copy_rtf(const QString& html_document, const MacTools& tools = {});

}  // namespace clipboard_roads
