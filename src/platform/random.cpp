#include "platform/random.h"

namespace rng::detail {

Engine& engine() {
    static Engine e([] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return Engine(seq);
    }());
    return e;
}

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

}  // namespace rng::detail

namespace rng {

int uniform_int(int lo, int hi) {
    return with_engine([&](Engine& e) { return std::uniform_int_distribution<int>(lo, hi)(e); });
}

}  // namespace rng
