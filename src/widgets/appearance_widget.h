// Connects the look-and-feel helpers to the desktop: the installed font families for
// font_handler, the desktop's dark appearance for ui_theme, the desktop browser for
// support_links, and one Qt style (Fusion) for the whole program.
#pragma once

#include <QStringList>

namespace appearance {

// The font families installed, and the first wanted UI-font name that answers to one of
// them under another name (what FontHandler::choose_family takes).
QStringList installed_families();

// Installs the desktop sources above; safe to call more than once.
void install_desktop_sources();

// The UI font family: chosen once, by the first window that asks (font_handler holds the
// choice); every later ask reads it. Empty only when no family source answers.
QString ui_font_family();

// One consistent style for every window (set when the main table is built).
void apply_program_style();

}  // namespace appearance
