/*
 * Whole-number arithmetic on digit strings: checking and leading-zero stripping, comparing by
 * length then by text, and adding one with carry.
 */
#include "core/decimal_text.h"

#include <algorithm>

namespace decimal_text {

std::optional<QString> whole_number(const QString& text) {
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    qsizetype zeros = 0;
    while (zeros + 1 < text.size() && text[zeros] == u'0') ++zeros;
    return text.mid(zeros);
}

bool greater(const QString& a, const QString& b) {
    // With no leading zeros, the longer number is larger, and equal lengths compare digit by digit
    // as text.
    return a.size() != b.size() ? a.size() > b.size() : QString::compare(a, b) > 0;
}

QString successor(const QString& n) {
    QString next = n;
    qsizetype i = next.size() - 1;
    // Carry: "199" -> "200"; "99" becomes "00" and then gets a leading "1", giving "100".
    for (; i >= 0 && next[i] == u'9'; --i) next[i] = u'0';
    if (i < 0) next.prepend(u'1');
    else next[i] = QChar(next[i].unicode() + 1);
    return next;
}

QString not_a_whole_number(const QString& text) {
    return QStringLiteral("정수가 아닌 값입니다: '") + text + u'\'';
}

}  // namespace decimal_text
