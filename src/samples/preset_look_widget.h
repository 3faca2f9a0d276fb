// Buttons, fonts and frames in the palette of the same-form sample dialogs.
#pragma once

#include <QFont>
#include <QString>

#include "samples/preset_palette.h"

class QPushButton;
class QWidget;

namespace samples {

QFont preset_font(const QString& family, int points, bool bold = false);
// A push button of a fixed size, filled `fill` ("hover" under the pointer), with its text colour.
QPushButton* palette_button(const QString& text, const QString& fill, const QString& hover, const QString& text_color,
                            int width, int height, QWidget* parent, bool bold = false,
                            const QString& border = QString());
QPushButton* accent_button(const QString& text, int width, int height, QWidget* parent, bool bold = false);
// White with a 1-pixel border, "#F0F0F0" under the pointer.
QPushButton* white_button(const QString& text, int width, int height, QWidget* parent, bool bold = false,
                          const QString& border = QString());
// Fills a window with the palette's window colour.
void fill_window(QWidget* w, const QString& color);

}  // namespace samples
