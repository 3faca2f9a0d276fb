// The message boxes and the colour dialog of the layout window and its option dialogs, with
// seams through which tests answer them.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace layout_boxes {

enum class BoxKind { Info, Warning, Error, Question };

// Shows a box (Korean standard buttons); true for "예" on a question, else true.
bool show_box(QWidget* parent, BoxKind kind, const QString& title, const QString& text);
using BoxFn = std::function<bool(QWidget* parent, BoxKind kind, const QString& title, const QString& text)>;
void set_box_for_tests(BoxFn fn);  // an empty fn puts the real boxes back

// The system colour dialog titled "Choose a color" at `current`: the chosen colour as
// "#rrggbb", or none when the user cancels.
std::optional<QString> choose_color(QWidget* parent, const QString& current);
using ColorFn = std::function<std::optional<QString>(QWidget* parent, const QString& current, const QString& title)>;
void set_color_dialog_for_tests(ColorFn fn);

// The system file dialog for opening one file, titled `title`, with one filter such as
// "Word Documents (*.docx)": the chosen path, or none when the user cancels.
std::optional<QString> choose_open_file(QWidget* parent, const QString& title, const QString& filter);
using OpenFileFn = std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& filter)>;
void set_open_file_for_tests(OpenFileFn fn);

}  // namespace layout_boxes
