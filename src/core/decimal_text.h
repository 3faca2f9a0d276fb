// Whole numbers kept as their decimal digits: a number of any length read from a sheet name
// ("실전모의고사 12회", "동형문제 3회") is compared and counted on without a machine integer
// that could overflow.
#pragma once

#include <QString>
#include <optional>

namespace decimal_text {

// The number `text` spells in ASCII digits, without leading zeros ("007" -> "7"); none for
// anything else (signs, blanks, other characters, an empty text).
std::optional<QString> whole_number(const QString& text);

// a > b, for two numbers from whole_number().
bool greater(const QString& a, const QString& b);

// n + 1, for a number from whole_number().
QString successor(const QString& n);

// The error text for a value that should have been a whole number and is not.
QString not_a_whole_number(const QString& text);

}  // namespace decimal_text
