// The rules behind the composer's passage picker and its passage edit dialog, without
// widgets: the face's text (placeholder, " (수정됨)", shortened to fit), the list's height,
// the wheel's scroll step, and the edit dialog's word-count check.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mocktest {

// The width of a text in the picker's font; none when the text cannot be measured.
using MeasureFn = std::function<int(const QString&)>;

// The text shortened to `width` less 40 pixels: whole when it fits, else the longest
// beginning that fits with "..." appended, else "..." alone. Without a measure the room is
// (width - 40) / 8 characters and a longer text keeps its first (room - 3) characters.
QString shorten_to_width(const QString& text, int width, const MeasureFn& measure);

// The face's text before shortening: the value, or the placeholder for an empty value,
// with " (수정됨)" when the row's edit was made for this value.
QString picker_display_text(const QString& value, const QString& placeholder, bool edited);

// The list's scroll area height: 15 items when there are more than 15, else items + 4.
int picker_list_height(int values, int item_height);

// Units the list scrolls for one wheel event: -(delta / 120) when |delta| > 100, else
// -delta.
int picker_wheel_units(int delta);

// The passage edit dialog's check of a text: the words (split at white space), the count
// label, the warning and whether "저장" may save.
struct PassageEditCheck {
    int words = 0;
    QString count_label;  // "단어 수: {n}/2000 (최소 50)"
    QString warning;      // " 최소 50 단어 필요", " 최대 2000 단어 초과" or empty
    bool can_save = false;
};
PassageEditCheck check_passage_edit(const QString& text);

}  // namespace mocktest
