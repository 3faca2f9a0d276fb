/*
 * Widget-free helpers behind the passage picker and the edit dialog: text shortening, the face
 * text, the list height, the wheel step and the 50 to 2000 word check.
 */
#include "mocktest/passage_picker.h"

#include <cstdlib>

#include "core/word_count.h"

namespace mocktest {

QString shorten_to_width(const QString& text, int width, const MeasureFn& measure) {
    const int room = width - 40;
    const QString dots = QStringLiteral("...");
    if (!measure) {
        // Each character is taken as 8 pixels. Width 200 gives 20 characters, so a 25-character
        // text keeps 17 plus "...".
        const int chars = room / 8;
        if (text.size() <= chars) return text;
        return text.left(std::max(0, chars - 3)) + dots;
    }
    if (measure(text) <= room) return text;
    // Drops one character at a time and takes the first candidate that fits. If even one character
    // does not fit, "..." alone is returned.
    for (int n = static_cast<int>(text.size()) - 1; n > 0; --n) {
        const QString candidate = text.left(n) + dots;
        if (measure(candidate) <= room) return candidate;
    }
    return dots;
}

QString picker_display_text(const QString& value, const QString& placeholder, bool edited) {
    if (value.isEmpty()) return placeholder;
    return edited ? value + QStringLiteral(" (수정됨)") : value;
}

int picker_list_height(int values, int item_height) {
    if (values > 15) return 15 * item_height;
    return values * item_height + 4;
}

int picker_wheel_units(int delta) {
    if (std::abs(delta) > 100) return -(delta / 120);
    return -delta;
}

PassageEditCheck check_passage_edit(const QString& text) {
    PassageEditCheck c;
    c.words = wordcount::count_words(text);
    c.count_label = QStringLiteral("단어 수: %1/2000 (최소 50)").arg(c.words);
    if (c.words < 50)
        c.warning = QStringLiteral(" 최소 50 단어 필요");
    else if (c.words > 2000)
        c.warning = QStringLiteral(" 최대 2000 단어 초과");
    c.can_save = c.warning.isEmpty();
    return c;
}

}  // namespace mocktest
