#include "platform/random.h"

#include <type_traits>

namespace rng::detail {

// nothing to destroy: kept as it is at exit()
static_assert(std::is_trivially_destructible_v<Engine>);

Engine& engine() {
    static Engine e([] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return Engine(seq);
    }());
    return e;
}

std::mutex& mutex() {
    static auto& m = *new std::mutex;
    return m;
}

}  // namespace rng::detail

namespace rng {

int uniform_int(int lo, int hi) {
    return with_engine([&](Engine& e) { return std::uniform_int_distribution<int>(lo, hi)(e); });
}

}  // namespace rng
