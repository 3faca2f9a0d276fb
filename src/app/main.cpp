// Start-up order: tables, components, output redirection, paths, loggers, values, per-user
// folder, key file, then the application window and its event loop.
#include <QApplication>
#include <QTimer>

#include "shell/app_state.h"
#include "shell/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    state::load(QCoreApplication::applicationDirPath());

    MainApp window;
    if (!window.ending()) window.show();

    // Diagnostic switch for the start-up check: close the window after this many ms.
    bool ok = false;
    const int quit_after = qEnvironmentVariableIntValue("TOLVEX_QUIT_AFTER_MS", &ok);
    if (ok && quit_after >= 0) QTimer::singleShot(quit_after, &window, &QWidget::close);

    return app.exec();
}
