/*
 * Builds the seams the window tests share and, in MainFrameFixture, a window around a MainFrame.
 * The seams constructor sets the "app" logger's level before the capture attaches, records each
 * box and counts file dialogs. MainFrameFixture applies its options in order: size, frame, menus,
 * login, the before_show hook, then show.
 */
#include "support_ui/main_frame_fixture.h"

#include <QCoreApplication>
#include <QEvent>

#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "shell/main_frame.h"

namespace testing_support {

namespace {
// The logger to capture, its level set first when the options name one.
QString app_logger_at(const MainFrameOptions& options) {
    const QString name = QStringLiteral("app");
    if (options.log_level) logging::get(name).set_level(*options.log_level);
    return name;
}
}  // namespace

MainFrameSeams::MainFrameSeams(const MainFrameOptions& options)
    : log(app_logger_at(options)), box_answer(answers.yes), file_answer(answers.path), box_lines_(options.box_lines) {
    answers.on_asked = [this](const prompts::Prompt& p) {
        if (p.is_file_dialog()) ++file_dialogs_asked;
        if (!p.is_box()) return;
        boxes.push_back({p.kind_name(), p.title, p.text});
        // When box_lines is given, each box is appended at the moment it is asked, in the same
        // order as `boxes`.
        if (box_lines_) *box_lines_ << boxes.back().line();
    };
    // The flag is cleared on entry and again in the destructor, so a test that ends mid-processing
    // does not leave the next one busy.
    state::processing_flag = false;
}

MainFrameSeams::~MainFrameSeams() {
    state::processing_flag = false;
}

bool MainFrameSeams::has_box(const QString& title, const QString& text) const {
    for (const RecordedBox& b : boxes)
        if (b.title == title && (text.isEmpty() || b.text == text)) return true;
    return false;
}

MainFrameFixture::MainFrameFixture(const MainFrameOptions& options) : MainFrameSeams(options) {
    window = std::make_unique<QMainWindow>();
    if (!options.size.isEmpty()) window->resize(options.size);
    frame = new MainFrame(window.get(), false);
    window->setCentralWidget(frame);
    if (options.menu_bar) frame->build_menu_bar(window->menuBar());
    if (options.logged_in) {
        frame->account().set_logged_in(true);
        if (!options.username.isEmpty()) frame->account().set_username_value(options.username);
    }
    if (options.before_show) options.before_show(*frame);
    if (options.show) window->show();
}

MainFrameFixture::~MainFrameFixture() {
    // The window goes first and takes the frame, its central widget, with it, leaving `frame`
    // dangling until it is nulled. Flushing DeferredDelete then runs anything queued with
    // deleteLater before the seams are torn down.
    window.reset();
    frame = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace testing_support
