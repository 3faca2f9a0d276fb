/*
 * Puts an HTML document on the macOS clipboard as RTF by running two external tools in turn: the
 * converter turns a temporary HTML file into a temporary RTF file, and a script run reads that RTF
 * and sets the clipboard to it. mac_copy_rtf owns both files from creation to removal, and
 * run_tool judges each tool by its exit alone.
 */
#include "workbook/clipboard_roads.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

namespace clipboard_roads {

QStringList textutil_arguments(const QString& html_path, const QString& rtf_path) {
    return {QStringLiteral("-convert"), QStringLiteral("rtf"), QStringLiteral("-output"), rtf_path, html_path};
}

QStringList osascript_arguments(const QString& rtf_path) {
    return {QStringLiteral("-e"), QStringLiteral("on run argv"),
            QStringLiteral("-e"), QStringLiteral("set rtfFile to POSIX file (item 1 of argv)"),
            QStringLiteral("-e"), QStringLiteral("set rtfData to read rtfFile as «class RTF »"),
            QStringLiteral("-e"), QStringLiteral("set the clipboard to rtfData"),
            QStringLiteral("-e"), QStringLiteral("end run"),
            rtf_path};
}

namespace {

// The timeout applies twice, once to the start and once to the run, so a tool may take up to twice
// timeout_ms. A run that overruns is killed, given a second to end, and counts as a failure.
// Output is merged but never read.
bool run_tool(const QString& program, const QStringList& arguments, int timeout_ms) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(timeout_ms)) return false;
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

bool mac_copy_rtf(const QString& html_document, const MacTools& tools) {
    // QTemporaryFile turns the six X's into a unique part of each name and keeps the suffix after
    // them.
    const QString pattern = QDir(QDir::tempPath()).filePath(QStringLiteral("tolvex_copy_XXXXXX"));
    QTemporaryFile html(pattern + QStringLiteral(".html"));
    QTemporaryFile rtf(pattern + QStringLiteral(".rtf"));
    if (!html.open() || !rtf.open()) return false;
    const QByteArray bytes = html_document.toUtf8();
    const bool written = html.write(bytes) == bytes.size() && html.flush();
    // Both files are closed but not removed, so their names stay valid for the tools. The RTF file
    // is only an empty target for the converter.
    html.close();
    rtf.close();
    bool ok = written && run_tool(tools.textutil, textutil_arguments(html.fileName(), rtf.fileName()), tools.timeout_ms);
    // The script runs only when the conversion succeeded.
    if (ok) ok = run_tool(tools.osascript, osascript_arguments(rtf.fileName()), tools.timeout_ms);
    html.remove();
    rtf.remove();
    return ok;
}

}  // namespace clipboard_roads
