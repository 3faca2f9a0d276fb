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

// The style of a check box on the dark green bar ("#2B3D2D") of the notice windows: light
// text "#FEF9E0", an 18 x 18 box drawn in "#DDA15C" (filled when ticked, "#BB6C25" under
// the pointer), so the box shows on the dark bar.
QString dark_bar_check_box_style();

}  // namespace ui_theme
