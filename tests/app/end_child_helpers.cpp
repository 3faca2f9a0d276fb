#include "app/end_child_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>

#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "platform/program_end.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"

namespace end_child {

void write_workbook(const QString& path) {
    auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
    wb->sheet_at(0).set_text(1, 1, QStringLiteral("23-01"));
    wb->sheet_at(0).set_text(1, 2, kPassage);
    wb->save_as(path);
}

std::unique_ptr<ProgramEnd> program_end(const char* bound_variable) {
    const int bound_ms = qEnvironmentVariableIntValue(bound_variable);
    auto end = std::make_unique<ProgramEnd>(bound_ms > 0 ? ProgramEnd::Clock::duration(std::chrono::milliseconds(bound_ms))
                                                         : ProgramEnd::kBound);
    add_program_end_steps(*end);
    // a parent that went away leaves no child behind
    QTimer::singleShot(120000, [] { std::_Exit(3); });
    return end;
}

void load_program() {
    state::load(QDir(testing_support::binary_dir()).filePath(QStringLiteral("bin")));
    quit_on_end_signals();
    assemble_program();
}

bool read_until(QProcess& child, const QByteArray& line, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeout_ms) {
        while (child.canReadLine())
            if (child.readLine().trimmed() == line) return true;
        if (child.state() != QProcess::Running) return false;
        child.waitForReadyRead(500);
    }
    return false;
}

void start_self(QProcess& child, const QString& test, const QStringList& env) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env) e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    child.setProcessEnvironment(e);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    child.waitForStarted(30000);
}

bool OwnDisplay::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) return false;
    xvfb.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1366x768x24")});
    if (!xvfb.waitForStarted(10000)) return false;
    QElapsedTimer waited;
    waited.start();
    while (number.isEmpty() && waited.elapsed() < 30000) {
        if (xvfb.canReadLine())
            number = xvfb.readLine().trimmed();
        else
            xvfb.waitForReadyRead(500);
    }
    return !number.isEmpty();
}

void OwnDisplay::kill() {
    ::kill(static_cast<pid_t>(xvfb.processId()), SIGKILL);
    xvfb.waitForFinished(10000);
}

}  // namespace end_child
