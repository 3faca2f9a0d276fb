// What the tests of the program's end share: a child process of the test executable that
// ends as the program does, its standard output read line by line, and an X display of its
// own that the test can take away.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace end_child {

// The passage of the workbook the children open.
inline const QString kPassage = QStringLiteral("the passage");
// That workbook at `path`: its one sheet 대기열 holding "23-01" and kPassage in its first row.
void write_workbook(const QString& path);

// What a child makes first, as main does after the process's one end (the test executable's
// main made it with the program's list, add_program_end_steps; TOLVEX_END_BOUND_MS gives it a
// shorter bound): the end at the display's loss, the state, the end signals and the assembly,
// the end watched (watch_the_end). The child then arms the end where main does, once its
// window is built (ProgramEnd::arm()), and runs it after its event loop
// (ProgramEnd::current()->run). A child ends as its parent goes.
void load_program();

// The end watched, for the tests of its bound: the UI poster the program posts through also
// marks the moment the end starts (the end's first step releases the poster's waits), and a
// last step prints "the end took <ms> ms" once the end's list has run, measured from then (the
// child's own clock: neither its start nor the signal's way to it counted). Call before
// anything posts to the UI thread (load_program calls it).
void watch_the_end();
// Waits on the calling thread until the end has started (the patience at most).
void wait_for_the_end();
// How long the child's end took, from what it printed on its standard output; -1 when it
// printed no length.
qint64 end_took(const QByteArray& out);

// Reads the child's standard output until a line is `line` (false when the child ended or
// the time ran out).
bool read_until(QProcess& child, const QByteArray& line, int timeout_ms);

// Starts this test executable again as `child`, running only `test` (a gtest filter), with
// the environment of this process plus `env` ("NAME=value").
void start_self(QProcess& child, const QString& test, const QStringList& env);

// An X display of its own (Xvfb), killed when the test takes it away.
struct OwnDisplay {
    QProcess xvfb;
    QByteArray number;
    // False when none can be had (no Xvfb).
    bool start();
    // "DISPLAY=:<n>", for start_self's environment.
    QString env() const { return QStringLiteral("DISPLAY=:") + QString::fromLatin1(number); }
    void kill();
};

}  // namespace end_child
