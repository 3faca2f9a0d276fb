// Start-up order: tables, components (the English NLP model), output redirection, paths,
// loggers, values, per-user folder, key file, then the application window and its event
// loop.
#include <QApplication>
#include <QTimer>

#include "generation/nlp_utils.h"
#include "core/app_state.h"
#include "shell/main_window.h"
#include "assembly/program_assembly_frame.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // a model that cannot be loaded ends the start with status 1, before any window
    nlp_utils::load_nlp_or_exit(qEnvironmentVariable("TOLVEX_TAGGER_DIR"), qEnvironmentVariable("TOLVEX_WORDNET_DIR"));
    state::load(QCoreApplication::applicationDirPath());

    assemble_program();
    MainApp window;
    if (!window.ending()) window.show();

    // Diagnostic switch for the start-up check: close the window after this many ms.
    bool ok = false;
    const int quit_after = qEnvironmentVariableIntValue("TOLVEX_QUIT_AFTER_MS", &ok);
    if (ok && quit_after >= 0) QTimer::singleShot(quit_after, &window, &QWidget::close);

    return app.exec();
}
