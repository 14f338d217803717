/*
 * Draws all numbers from one mt19937 kept in the current engine's state, so the same seed and call
 * order repeat them.
 */
#include "platform/services/random.hpp"

#include <random>

#include "platform/engine/engine.hpp"

namespace tillmark {

namespace {
struct Generator {
    std::mt19937 e{0};
};
std::mt19937& engine() { return Engine::current().state<Generator>().e; }
}  // namespace

void Random::seed(std::uint32_t s) { engine().seed(s); }

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine()); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::range(int min, int maxExclusive) {
    // range(3, 3) would ask the distribution for 3 to 2, which it forbids.
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine());
}

}  // namespace tillmark
