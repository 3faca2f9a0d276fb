/*
 * Builds the steps the end-to-end tests share: the assembled program with its start-up policy,
 * workbooks of generated passages, screenshots taken only when a folder is named, a sign-in typed
 * into the sign-in frame, and a search for a tab's start button. A ProgramRoad has to exist before
 * its fixture starts the program, because its constructor installs the assembly and the policy
 * that start reads.
 */
#include "road_helpers.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "account/loginwindowapp.h"
#include "assembly/program_assembly_frame.h"
#include "platform/qt_translations.h"
#include "platform/xlsx/workbook.h"
#include "make_questions/make_questions_window.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "support_ui/login_fixture_helpers.h"

namespace road {

// `seams` is given a pointer to `boxes`, which is safe only because `boxes` is declared before
// `seams` and so is built first. Korean translations are installed only when screenshots will be
// taken.
ProgramRoad::ProgramRoad(bool korean_shots) : seams({.box_lines = &boxes}) {
    assemble_program();
    f.policy(go_on_policy());
    if (korean_shots && !qEnvironmentVariableIsEmpty("TOLVEX_SHOTS_DIR")) qt_translations::install_korean(*qApp);
}

// Word i is "reading" followed by (i*7 + seed) % 97; with seed 1 the passage starts "reading1
// reading8 reading15".
QString readings(int n, int seed) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("reading%1").arg((i * 7 + seed) % 97);
    return w.join(u' ');
}

void write_passages(const QString& path, const QString& sheet, const std::vector<std::pair<QString, QString>>& rows) {
    auto wb = xlsx::Workbook::create(sheet);
    // Rows are 1-based in the workbook, so pair r lands on row r+1, with its id in column 1 and
    // its text in column 2.
    for (int r = 0; r < int(rows.size()); ++r) {
        wb->sheet(sheet).set_text(r + 1, 1, rows[r].first);
        wb->sheet(sheet).set_text(r + 1, 2, rows[r].second);
    }
    wb->save_as(path);
}

void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR");
    if (dir.isEmpty() || !w) return;
    QDir().mkpath(dir);
    // Pending paints are handled before the grab, so the picture shows the widget's latest state.
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    // the whole screen too, where the window system can show it: where each window stands
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        QApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral("_screen.png")));
}

MainFrame* sign_in(MainApp& app) {
    LoginWindowApp* login = app.login_frame();
    if (!login) return nullptr;
    login->login_entry()->setText(QStringLiteral("demo"));
    login->pw_entry()->setText(QStringLiteral("demo1234"));
    login->login_button()->click();
    // A sign-in that never completes within wait_until's patience returns null, not a half-built
    // frame.
    if (!wait_until([&] { return app.session()->is_logged_in(); })) return nullptr;
    return dynamic_cast<MainFrame*>(app.main_frame());
}

QPushButton* start_button(make_questions::MakeQuestionsWindow& window) {
    // Only the current tab's descendants are searched, and the first button whose text matches
    // exactly is returned.
    for (QPushButton* b : window.tabs()->currentWidget()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("출제 시작")) return b;
    return nullptr;
}

}  // namespace road
