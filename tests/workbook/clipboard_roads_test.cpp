// The macOS road of the formatted copy, run here with stand-in tools: the argument vectors,
// the RTF path kept out of the script's text, and both temporary files gone afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "workbook/clipboard_roads.h"

using namespace clipboard_roads;

namespace {

// Writes an executable sh script, readable, writable and runnable by its owner only, and returns
// its path so it can be run in place of a real tool.
QString write_tool(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Splits the UTF-8 contents on newlines and drops the empty entry a final newline leaves. An
// unreadable file gives an empty list.
QStringList read_lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

TEST(ClipboardRoads, ThePathStaysOneArgumentOutsideTheScript) {
    // The spaces and quotes must reach the tool intact as the sole last argument, never spliced
    // into a script line.
    const QString path = QStringLiteral("/tmp/a \"quoted\" name.rtf");
    const QStringList args = osascript_arguments(path);
    ASSERT_EQ(args.size(), 11);
    EXPECT_EQ(args.last(), path);
    // The ten leading arguments are five pairs of "-e" and a script line. The comparison checks
    // only the even indices, since an odd index is compared with itself.
    for (int i = 0; i + 1 < args.size(); ++i) {
        EXPECT_FALSE(args[i].contains(QStringLiteral("quoted"))) << args[i].toStdString();
        EXPECT_EQ(args[i], i % 2 == 0 ? QStringLiteral("-e") : args[i]);
    }
    EXPECT_EQ(args[1], "on run argv");
    EXPECT_EQ(args[3], "set rtfFile to POSIX file (item 1 of argv)");
    EXPECT_EQ(args[5], "set rtfData to read rtfFile as «class RTF »");
    EXPECT_EQ(args[7], "set the clipboard to rtfData");
    EXPECT_EQ(textutil_arguments("/t/x.html", "/t/x.rtf"),
              (QStringList{"-convert", "rtf", "-output", "/t/x.rtf", "/t/x.html"}));
}

TEST(ClipboardRoads, TheToolsRunOnTemporaryFilesThatAreRemoved) {
    QTemporaryDir dir;
    const QString record = dir.filePath("args.txt");
    // textutil: records its arguments and the HTML it read, writes the RTF
    MacTools tools;
    // Positions follow textutil_arguments: $4 is the RTF output and $5 the HTML input. The script
    // logs every argument, copies the input and its permission string, then writes a one-line RTF
    // to the output.
    tools.textutil = write_tool(dir, "textutil",
                                "for a in \"$@\"; do echo \"$a\" >> '" + record.toUtf8() + "'; done\n"
                                "cat \"$5\" > '" + dir.filePath("seen.html").toUtf8() + "'\n"
                                "ls -l \"$5\" | cut -c1-10 > '" + dir.filePath("mode.txt").toUtf8() + "'\n"
                                "printf '%s\\n' '{\\rtf1 x}' > \"$4\"\n");
    // ${11} needs braces, since $11 in sh means $1 followed by the digit 1.
    tools.osascript = write_tool(dir, "osascript",
                                 "for a in \"$@\"; do echo \"$a\" >> '" + dir.filePath("osa.txt").toUtf8() + "'; done\n"
                                 "cat \"${11}\" > '" + dir.filePath("seen.rtf").toUtf8() + "'\n");
    ASSERT_TRUE(mac_copy_rtf(QStringLiteral("<p>문제</p>"), tools));

    const QStringList t = read_lines(record);
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(t.mid(0, 3), (QStringList{"-convert", "rtf", "-output"}));
    EXPECT_TRUE(t[3].endsWith(".rtf"));
    EXPECT_TRUE(t[4].endsWith(".html"));
    EXPECT_FALSE(QFile::exists(t[3]));  // both removed after the run
    EXPECT_FALSE(QFile::exists(t[4]));
    EXPECT_EQ(read_lines(dir.filePath("seen.html")), QStringList{"<p>문제</p>"});
    // The first ten characters of ls -l show that the HTML file was readable and writable by its
    // owner only.
    EXPECT_EQ(read_lines(dir.filePath("mode.txt")), QStringList{"-rw-------"});  // owner-only
    const QStringList o = read_lines(dir.filePath("osa.txt"));
    ASSERT_EQ(o.size(), 11);
    // osascript's last argument is the very RTF file that textutil wrote.
    EXPECT_EQ(o.last(), t[3]);
    EXPECT_EQ(read_lines(dir.filePath("seen.rtf")), QStringList{"{\\rtf1 x}"});
}

TEST(ClipboardRoads, AFailingOrMissingToolIsAFailure) {
    QTemporaryDir dir;
    MacTools tools;
    // textutil records its output path and then exits with 1; the RTF file it was given must be
    // gone afterwards.
    tools.textutil = write_tool(dir, "textutil", "echo \"$4\" > '" + dir.filePath("rtf.txt").toUtf8() + "'\nexit 1\n");
    tools.osascript = write_tool(dir, "osascript", "exit 0\n");
    EXPECT_FALSE(mac_copy_rtf(QStringLiteral("<p>x</p>"), tools));
    const QStringList rtf = read_lines(dir.filePath("rtf.txt"));
    ASSERT_EQ(rtf.size(), 1);
    EXPECT_FALSE(QFile::exists(rtf[0]));
    // Here textutil succeeds but osascript fails; the next case names a tool path that does not
    // exist.
    tools.textutil = write_tool(dir, "textutil2", "exit 0\n");
    tools.osascript = write_tool(dir, "osascript2", "exit 1\n");
    EXPECT_FALSE(mac_copy_rtf(QStringLiteral("<p>x</p>"), tools));
    tools.textutil = dir.filePath("no-such-tool");
    EXPECT_FALSE(mac_copy_rtf(QStringLiteral("<p>x</p>"), tools));
}
