// What the exam-library import dialogs share: their look (buttons, menus, radio buttons,
// the dark strips under the lists), the scroll area their three columns stand in, and the wait
// off the UI thread (on workers the dialog owns).
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/owned_thread.h"

class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace library::look {

QString button_style();  // #FEF9E0, hover #DDA15C, black
QString menu_style();    // white, black text, a #DDA15C arrow part (hover #BB6C25)
QString check_style();   // #CA7900 indicators, hover #DDA15C
// A #2B3D2D strip holding the buttons side by side.
QWidget* dark_strip(QWidget* parent, const std::vector<QPushButton*>& buttons);
// Puts the three `columns` in `grid` (the content of `body`) at `row`, the second and third taking
// the room beyond their least widths, and adds `body` to `outer` in a scroll area (up and down and
// sideways, on a screen too small for the columns) over a #2B3D2D bar into which the columns'
// `strips` of action buttons move in a window too small for them (window_placement::lift_when_small).
void hold_columns(QBoxLayout* outer, QWidget* body, QGridLayout* grid, int row, const std::array<QWidget*, 3>& columns,
                  const std::vector<QWidget*>& strips);
// Shows `prefix` and `name` in the read-only `line`, the name shortened in its middle where the line
// is too narrow for both, so that the start is always read; once the line is laid out (before, the
// whole text).
void show_start_whole(QLineEdit* line, const QString& prefix, const QString& name);
// The gap between the three columns and between the headings over them: the first
// heading's text fills its 200 pixels, so a narrower gap runs the headings together.
inline constexpr int kColumnGap = 20;

}  // namespace library::look

namespace library {

// Runs `work` on a worker thread, one of `workers` (the owner's: asked to stop and joined
// as the owner goes, so a download in flight ends with it), and then `done(result)` on the
// UI thread, unless `owner` has gone by then. With no thread to be had, here and now.
template <class Owner, class Work, class Done>
void run_off_ui(OwnedThreads& workers, Owner* owner, Work work, Done done) {
    QPointer<Owner> self(owner);
    try {
        workers.start(QStringLiteral("a library import's download"),
                      [work, done, self](std::stop_token) mutable {
                          using R = decltype(work());
                          auto result = std::make_shared<R>(work());
                          QMetaObject::invokeMethod(
                              qApp,
                              [self, done, result]() mutable {
                                  if (self) done(std::move(*result));
                              },
                              Qt::QueuedConnection);
                      });
    } catch (const std::system_error&) {
        done(work());
    }
}

}  // namespace library
