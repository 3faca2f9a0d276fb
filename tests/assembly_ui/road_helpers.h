// Shared steps of the end-to-end tests of the whole program (offscreen): the program started
// against the stand-in, a workbook of passages, screenshots for a look by eye, signing in on
// the stand-in and the make-questions window's start button.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "support_ui/login_fixture_helpers.h"
#include "support_ui/main_frame_fixture.h"

class MainApp;
class MainFrame;
class QPushButton;
class QWidget;
namespace make_questions {
class MakeQuestionsWindow;
}

namespace road {

// The whole program as the end-to-end tests start it: the assembly installed, the start-up
// fixture (home and stand-in) with a policy that lets the program go on, and the prompts
// seam recording the boxes as "kind|title|text" lines. With `korean_shots`, Qt's own texts
// are Korean when screenshots are taken (TOLVEX_SHOTS_DIR), as the teacher sees them.
struct ProgramRoad {
    explicit ProgramRoad(bool korean_shots = true);

    StartupFixture f;
    QStringList boxes;
    testing_support::MainFrameSeams seams;
};

// `n` words drawn from 97 readings by `seed`, a passage the stand-in answers.
QString readings(int n, int seed);
// A workbook at `path` whose sheet `sheet` holds one passage a row: its id in A, its text in B.
void write_passages(const QString& path, const QString& sheet, const std::vector<std::pair<QString, QString>>& rows);

// With TOLVEX_SHOTS_DIR set, the widget is saved there as `name`.png, for a look by eye (run
// under xvfb-run with QT_QPA_PLATFORM=xcb for the whole screen too, `name`_screen.png).
void shot(QWidget* w, const QString& name);

// Signs in as the stand-in's demo user through the sign-in frame; the main frame once the
// session is signed in, else null.
MainFrame* sign_in(MainApp& app);

// The "출제 시작" button of the window's current tab, or null.
QPushButton* start_button(make_questions::MakeQuestionsWindow& window);

}  // namespace road
