// Light and dark appearance, and the colours of text boxes in each.
#pragma once

#include <QString>
#include <functional>

namespace ui_theme {

// "Light", "Dark" or "System" (the default: follows the desktop).
void set_appearance_mode(const QString& mode);
QString get_appearance_mode();
// The appearance now in effect: "Light" or "Dark" ("System" asks the desktop probe).
QString current_appearance();

// Tells whether the desktop is dark; installed by the window layer (appearance_widget.h).
void set_system_dark_probe(std::function<bool()> probe);

struct TextWidgetColors {
    QString fg_color;    // background of the text box
    QString text_color;  // its text
};

// "#2b2b2b" / "white" in dark appearance, otherwise "white" / "black".
TextWidgetColors get_text_widget_colors();

}  // namespace ui_theme
