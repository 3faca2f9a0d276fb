// What the tests of the program's end share: a child process of the test executable that
// ends as the program does, its standard output read line by line, and an X display of its
// own that the test can take away.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

class ProgramEnd;

namespace end_child {

// The passage of the workbook the children open.
inline const QString kPassage = QStringLiteral("the passage");
// That workbook at `path`: its one sheet 대기열 holding "23-01" and kPassage in its first row.
void write_workbook(const QString& path);

// What a child makes first, as main does: the program's end with its list
// (add_program_end_steps), within the bound the environment variable `bound_variable` names in
// milliseconds (ProgramEnd::kBound where it is unset). A child whose parent went away ends
// itself after two minutes.
std::unique_ptr<ProgramEnd> program_end(const char* bound_variable);
// Then the rest of the program as main makes it before its window: the state, the end signals
// and the assembly.
void load_program();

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
