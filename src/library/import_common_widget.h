// What the exam-library import dialogs share: their look (buttons, menus, radio buttons,
// the dark strips under the lists) and the wait off the UI thread.
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <memory>
#include <thread>
#include <vector>

class QLineEdit;
class QPushButton;
class QWidget;

namespace library::look {

QString button_style();  // #FEF9E0, hover #DDA15C, black
QString menu_style();    // white, black text, a #DDA15C arrow part (hover #BB6C25)
QString check_style();   // #CA7900 indicators, hover #DDA15C
// A #2B3D2D strip holding the buttons side by side.
QWidget* dark_strip(QWidget* parent, const std::vector<QPushButton*>& buttons);
// A #2B3D2D bar with a row layout, for the strips lifted out of the columns that scroll on a small
// screen (window_placement::lift_when_small).
QWidget* strips_bar(QWidget* parent);
// Shows `prefix` and `name` in the read-only `line`, the name shortened in its middle where the line
// is too narrow for both, so that the start is always read; once the line is laid out (before, the
// whole text).
void show_start_whole(QLineEdit* line, const QString& prefix, const QString& name);
// The gap between the three columns and between the headings over them: the first
// heading's text fills its 200 pixels, so a narrower gap runs the headings together.
inline constexpr int kColumnGap = 20;

}  // namespace library::look

namespace library {

// Runs `work` on a worker thread and then `done(result)` on the UI thread, unless `owner`
// has gone by then.
template <class Owner, class Work, class Done>
void run_off_ui(Owner* owner, Work work, Done done) {
    QPointer<Owner> self(owner);
    std::thread([work = std::move(work), done = std::move(done), self]() mutable {
        using R = decltype(work());
        auto result = std::make_shared<R>(work());
        QMetaObject::invokeMethod(
            qApp,
            [self, done, result]() mutable {
                if (self) done(std::move(*result));
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace library
