/*
 * Builds the fonts and buttons of the preset dialogs in the palette's colours. palette_button does
 * the work: it makes a fixed-size, pointing-hand button styled by one style sheet with hover and
 * disabled states. accent_button and white_button only pick its colours from preset_colors().
 * fill_window paints a widget's background through its palette.
 */
#include "samples/preset_look_widget.h"

#include <QPushButton>
#include <QWidget>

namespace samples {

// font_family_or_default chooses the family. Sizes below 1 are raised to 1 because a point size
// must be positive.
QFont preset_font(const QString& family, int points, bool bold) {
    QFont f(font_family_or_default(family));
    f.setPointSize(std::max(1, points));
    f.setBold(bold);
    return f;
}

QPushButton* palette_button(const QString& text, const QString& fill, const QString& hover, const QString& text_color,
                            int width, int height, QWidget* parent, bool bold, const QString& border) {
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(width, height);
    b->setCursor(Qt::PointingHandCursor);
    // The font starts from the parent's so the family follows the window, and then 11 pt is
    // forced. Without a parent, the application's default font is used.
    QFont f = parent ? parent->font() : QFont();
    f.setPointSize(11);
    f.setBold(bold);
    b->setFont(f);
    // An empty border gives "none"; a colour value c gives "1px solid c".
    const QString edge = border.isEmpty() ? QStringLiteral("none") : QStringLiteral("1px solid %1").arg(border);
    // The disabled colours are fixed greys that override the given fill, so a disabled button
    // looks the same whatever colours it was made with.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 4px; "
                                    "font-weight: %4; padding: 0px; }"
                                    "QPushButton:hover { background: %5; }"
                                    "QPushButton:disabled { background: #E6E6E6; color: #A0A0A0; }")
                         .arg(fill, text_color, edge, bold ? QStringLiteral("bold") : QStringLiteral("normal"), hover));
    return b;
}

QPushButton* accent_button(const QString& text, int width, int height, QWidget* parent, bool bold) {
    const PresetColors& c = preset_colors();
    return palette_button(text, c.accent, c.accent_hover, c.text_inverse, width, height, parent, bold);
}

// An empty border falls back to the palette's light border, so a white button always gets a
// 1-pixel edge.
QPushButton* white_button(const QString& text, int width, int height, QWidget* parent, bool bold, const QString& border) {
    const PresetColors& c = preset_colors();
    return palette_button(text, c.bg_card, QStringLiteral("#F0F0F0"), c.text_primary, width, height, parent, bold,
                          border.isEmpty() ? c.border_light : border);
}

void fill_window(QWidget* w, const QString& color) {
    // An existing object name is kept; only an unnamed widget is called presetWindow.
    w->setObjectName(w->objectName().isEmpty() ? QStringLiteral("presetWindow") : w->objectName());
    // Without auto-fill, the palette's Window colour would not be painted behind the child
    // widgets.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(color));
    w->setPalette(pal);
}

}  // namespace samples
