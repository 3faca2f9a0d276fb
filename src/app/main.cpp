// Start-up order: the program's end first (what every end waits for, in one list), then
// tables, components, output redirection, paths, loggers, values, per-user folder, key file,
// then the application window and its event loop. The English NLP model loads on a worker
// once the window is idle; a model that cannot be loaded still ends the program with
// status 1.
#include <QApplication>
#include <QTimer>

#include "generation/nlp_utils.h"
#include "core/app_state.h"
#include "platform/end_signals.h"
#include "platform/program_end.h"
#include "platform/qt_translations.h"
#include "shell/main_window.h"
#include "assembly/program_assembly_frame.h"

int main(int argc, char* argv[]) {
    // Made before anything else: whichever way the program ends (the return below, exit(),
    // the application object going), its list runs once, all of it within one bound.
    ProgramEnd end;
    add_program_end_steps(end);

    QApplication app(argc, argv);
    // the display gone: the end runs before the toolkit's exit(1), everything it uses alive
    end_signals::end_when_the_display_goes();
    qt_translations::install_korean(app);  // standard buttons and dialogs in Korean
    state::load(QCoreApplication::applicationDirPath());
    quit_on_end_signals();

    assemble_program();
    MainApp window;
    ProgramEnd::arm();  // the last resort, any other exit(), runs before what the start made is destroyed
    if (!window.ending()) window.show();
    nlp_utils::load_nlp_when_idle(qEnvironmentVariable("TOLVEX_TAGGER_DIR"), qEnvironmentVariable("TOLVEX_WORDNET_DIR"));

    // Diagnostic switch for the start-up check: close the window after this many ms.
    bool ok = false;
    const int quit_after = qEnvironmentVariableIntValue("TOLVEX_QUIT_AFTER_MS", &ok);
    if (ok && quit_after >= 0) QTimer::singleShot(quit_after, &window, &QWidget::close);

    const int status = app.exec();
    end.run(status);  // while the window still stands: its held edit is kept there
    return status;
}
