// The one palette of the same-form sample dialogs (the preset manager hands it to its small
// dialogs as COLORS).
#pragma once

#include <QString>

namespace samples {

struct PresetColors {
    QString bg_window = QStringLiteral("#F7F8FA");
    QString bg_card = QStringLiteral("#FFFFFF");
    QString text_primary = QStringLiteral("#2C3E50");
    QString border_light = QStringLiteral("#E0E0E0");
    QString border_medium = QStringLiteral("#D0D0D0");
    QString accent = QStringLiteral("#DDA15C");
    QString accent_hover = QStringLiteral("#BB6C25");
    QString selected = QStringLiteral("#FEF9E0");
    QString hover_category = QStringLiteral("#E8F5E9");
    QString bg_transparent = QStringLiteral("transparent");
    QString text_inverse = QStringLiteral("#FFFFFF");
};

const PresetColors& preset_colors();

// A font argument given as a family name (empty: "Arial").
QString font_family_or_default(const QString& family);

}  // namespace samples
