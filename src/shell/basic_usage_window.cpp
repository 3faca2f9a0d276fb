#include "shell/basic_usage_window.h"

#include "account/version_policy.h"
#include "widgets/notice_window_widget.h"
#include "widgets/window_placement_widget.h"

namespace basic_usage {

NoticeWindow* open_window(QWidget* parent, const QString& text) {
    auto* w = new NoticeWindow(parent, NoticeWindow::Kind::BasicUsage, text, true, version_policy::basic_usage_dismissed());
    w->on_confirm = [](bool dont) { version_policy::save_notice_preferences_mainframe(dont); };
    // its text sends the teacher to the main window's left panel ("Open File", "Make Questions"):
    // the panel stays in sight beside it
    if (parent) {
        const QWidget* panel = parent->window()->findChild<QWidget*>(QStringLiteral("LeftPanel"));
        window_placement::place_over_owner_clear_of(w, panel);
    }
    w->show();
    w->raise();
    return w;
}

}  // namespace basic_usage
