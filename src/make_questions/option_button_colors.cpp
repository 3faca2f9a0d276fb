/*
 * Keeps painter callbacks in a map keyed by handle and, when a type is to be recoloured, picks one
 * style from whether that type's options differ from their defaults and hands it to each painter
 * in handle order. Handles come from a counter starting at 1 that only grows, so removing one
 * painter leaves the other handles valid.
 */
#include "make_questions/option_button_colors.h"

#include <exception>

#include "platform/log.h"

namespace make_questions {

namespace {

logging::Logger& diag() { return logging::get(QStringLiteral("options")); }

}  // namespace

OptionButtonStyle option_button_style(bool modified) {
    if (modified) return {QStringLiteral("#DDA15C"), QStringLiteral("white"), QStringLiteral("#CA7900")};
    return {QStringLiteral("white"), QStringLiteral("black"), QStringLiteral("#DDA15E")};
}

int OptionButtonColors::add_painter(Painter painter) {
    const int h = next_++;
    painters_.emplace(h, std::move(painter));
    return h;
}

void OptionButtonColors::remove_painter(int handle) { painters_.erase(handle); }

void OptionButtonColors::update_option_button_color(const QString& type, const QString& options_file) const {
    // An empty type returns before has_modified_options runs, so nothing is tested or painted.
    if (type.isEmpty()) return;
    if (!painters_.empty()) {
        const OptionButtonStyle style = option_button_style(has_modified_options(type, options_file));
        // a painter may remove itself (its window closing): walk a copy
        const auto painters = painters_;
        for (const auto& [h, paint] : painters) {
            try {
                paint(type, style);
            } catch (const std::exception& e) {
                diag().warning(QStringLiteral("option button colour of %1: %2").arg(type, QString::fromUtf8(e.what())));
            }
        }
    }
}

}  // namespace make_questions
