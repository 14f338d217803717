#pragma once
// The game's one random source, seeded by the host (--seed) so headless runs
// repeat exactly.
#include <cstdint>

namespace tillmark {

namespace Random {
void seed(std::uint32_t s);
float value();                    // [0, 1)
float range(float min, float max);  // [min, max)
int range(int min, int maxExclusive);  // min when the range is empty
}  // namespace Random

}  // namespace tillmark
