// Shared steps of the end-to-end tests of the whole program (offscreen): screenshots for a
// look by eye, signing in on the stand-in and the make-questions window's start button.
#pragma once

#include <QString>
#include <QStringList>

class MainApp;
class MainFrame;
class QPushButton;
class QWidget;
namespace make_questions {
class MakeQuestionsWindow;
}

namespace road {

// With TOLVEX_SHOTS_DIR set, the widget is saved there as `name`.png, for a look by eye (run
// under xvfb-run with QT_QPA_PLATFORM=xcb for the whole screen too, `name`_screen.png).
void shot(QWidget* w, const QString& name);

// Signs in as the stand-in's demo user through the sign-in frame; the main frame once the
// session is signed in, else null.
MainFrame* sign_in(MainApp& app);

// The "출제 시작" button of the window's current tab, or null.
QPushButton* start_button(make_questions::MakeQuestionsWindow& window);

}  // namespace road
