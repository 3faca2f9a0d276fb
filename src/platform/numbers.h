// Numbers from outside (files, server replies, entries) turned into the integers the program
// computes with. A cast of a double outside the target's range is undefined, and so is an
// addition past a signed integer's bounds: these helpers say "does not fit" instead.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <utility>

namespace numbers {

// d cut toward zero, when that whole number fits T (what a cast of an in-range value gives).
template <std::integral T>
std::optional<T> truncated(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    const double t = std::trunc(d);
    // 2^digits is exact in a double: T holds [-2^digits, 2^digits) (signed) or [0, 2^digits)
    const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double lower = std::numeric_limits<T>::is_signed ? -upper : 0.0;
    if (t < lower || t >= upper) return std::nullopt;
    return static_cast<T>(t);
}

// d rounded to the nearest whole number, an exact half to the even neighbour, when it fits T.
template <std::integral T>
std::optional<T> rounded(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    return truncated<T>(std::nearbyint(d));
}

// v when T holds it.
template <std::integral T, std::integral U>
std::optional<T> narrowed(U v) {
    if (!std::in_range<T>(v)) return std::nullopt;
    return static_cast<T>(v);
}

// v held inside T's range (the nearest bound for a value beyond it).
template <std::integral T, std::integral U>
T clamped(U v) {
    if (std::cmp_less(v, std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (std::cmp_greater(v, std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// d cut toward zero and held inside T's range; `otherwise` for a value that is not a number.
template <std::integral T>
T clamped(double d, T otherwise) {
    if (std::isnan(d)) return otherwise;
    if (const auto t = truncated<T>(d)) return *t;
    return d < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// a + b, held at T's bounds instead of overflowing.
template <std::integral T>
T saturating_add(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace numbers
