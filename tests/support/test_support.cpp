#include "support/test_support.h"

#include "core/app_state.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace testing_support {

TempHome::TempHome() : old_home_(qgetenv("HOME")) {
    qputenv("HOME", QFile::encodeName(dir_.path()));
    state::load(QDir(binary_dir()).filePath(QStringLiteral("bin")));
}

TempHome::~TempHome() {
    state::reset_values();
    qputenv("HOME", old_home_);
}

QString TempHome::app_data() const { return QDir(dir_.path()).filePath(QStringLiteral(".my_application_data")); }

void TempHome::reload() { state::load(QDir(binary_dir()).filePath(QStringLiteral("bin"))); }

QString source_dir() { return QStringLiteral(TOLVEX_SOURCE_DIR); }
QString fixtures_dir() { return QStringLiteral(TOLVEX_FIXTURES_DIR); }
QString binary_dir() { return QStringLiteral(TOLVEX_BINARY_DIR); }
QString program_path() { return QDir(binary_dir()).filePath(QStringLiteral("bin/tolvex")); }

ProcessResult run_process(const QString& program, const QStringList& args, const QByteArray& input, int timeout_ms,
                          const QStringList& extra_env) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : extra_env) {
        int eq = kv.indexOf(u'=');
        env.insert(kv.left(eq), kv.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForStarted(10000)) return r;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    r.finished = p.waitForFinished(timeout_ms);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(2000);
    }
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProcessResult run_python(const QString& script, const QStringList& args, const QByteArray& input) {
    return run_process(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args, input);
}

}  // namespace testing_support
