/*
 * Gives the one shared palette, and turns a blank font family argument into "Arial".
 */
#include "samples/preset_palette.h"

namespace samples {

const PresetColors& preset_colors() {
    static const auto& colors = *new PresetColors();
    return colors;
}

QString font_family_or_default(const QString& family) {
    return family.trimmed().isEmpty() ? QStringLiteral("Arial") : family;
}

}  // namespace samples
