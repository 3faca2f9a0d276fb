// The process's one pseudo-random generator, seeded by the system at first use. Several
// worker threads draw from it, so every draw takes its lock.
#pragma once

#include <algorithm>
#include <mutex>
#include <random>

namespace rng {

using Engine = std::mt19937_64;

namespace detail {
Engine& engine();
std::mutex& mutex();
}  // namespace detail

// Runs `fn(engine)` with the generator's lock held.
template <class F>
auto with_engine(F&& fn) {
    std::lock_guard lock(detail::mutex());
    return fn(detail::engine());
}

// A uniformly drawn integer in [lo, hi].
int uniform_int(int lo, int hi);

// Shuffles a range uniformly.
template <class It>
void shuffle(It first, It last) {
    with_engine([&](Engine& e) { std::shuffle(first, last, e); });
}

// Draws k distinct elements of `from` in random order (all of them when k >= size).
template <class C>
C sample(const C& from, std::size_t k) {
    C copy = from;
    shuffle(copy.begin(), copy.end());
    if (static_cast<std::size_t>(copy.size()) > k) copy.erase(copy.begin() + k, copy.end());
    return copy;
}

}  // namespace rng
