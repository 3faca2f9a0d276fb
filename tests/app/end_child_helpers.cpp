#include "app/end_child_helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>

namespace end_child {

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
