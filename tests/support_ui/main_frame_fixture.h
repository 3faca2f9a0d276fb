// The main-frame set-up the window tests share: the one test answerer of the prompts
// seam (its boxes recorded in `boxes`, questions answered with `box_answer`, file dialogs
// with `file_answer`, anything else through `answers`), the "app" log captured, the busy
// flag cleared; MainFrameFixture adds a QMainWindow with a MainFrame as its central
// widget. The destructor undoes all of it.
//
//   std::unique_ptr<testing_support::MainFrameFixture> fx;
//   void SetUp() override { fx = std::make_unique<testing_support::MainFrameFixture>(); }
//   void TearDown() override { fx.reset(); }
#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/prompts_dialog.h"
#include "platform/log.h"
#include "support/log_capture.h"

class MainFrame;

namespace testing_support {

struct RecordedBox {
    QString kind, title, text;
    QString line() const { return kind + u'|' + title + u'|' + text; }  // "kind|title|text"
};

struct MainFrameOptions {
    // where each box is also written as "kind|title|text" (for tests that compare lines)
    QStringList* box_lines = nullptr;
    std::optional<logging::Level> log_level{};  // set on the "app" logger before capturing
    // the frame only:
    QSize size{1400, 900};                        // an empty size leaves the window's own
    bool logged_in = true;
    QString username = QStringLiteral("teacher");  // with logged_in; empty leaves it unset
    bool menu_bar = false;                        // the frame's menus in the window's menu bar
    std::function<void(MainFrame&)> before_show{};  // openers and the like
    bool show = true;
};

// The seams alone, for tests whose main frame the program builds itself.
class MainFrameSeams {
public:
    explicit MainFrameSeams(const MainFrameOptions& options = {});
    ~MainFrameSeams();
    MainFrameSeams(const MainFrameSeams&) = delete;
    MainFrameSeams& operator=(const MainFrameSeams&) = delete;

    bool has_box(const QString& title, const QString& text = {}) const;

    LogCapture log;
    prompts::TestAnswerer answers;  // queue answers here; `asked` holds every prompt
    std::vector<RecordedBox> boxes; // the boxes asked, in order
    bool& box_answer;               // the yes/no question's answer (answers.yes)
    QString& file_answer;           // what every file dialog answers (answers.path)
    int file_dialogs_asked = 0;

private:
    QStringList* box_lines_;
};

class MainFrameFixture : public MainFrameSeams {
public:
    explicit MainFrameFixture(const MainFrameOptions& options = {});
    ~MainFrameFixture();

    std::unique_ptr<QMainWindow> window;
    MainFrame* frame = nullptr;
};

}  // namespace testing_support
