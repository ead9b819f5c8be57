/*
 * Draws grid placements from a random source; each placement takes two draws, so a seeded source
 * repeats the same sequence.
 */
#include "core/watermark/random_placement.h"

#include <chrono>

namespace marquetta {

SeededRandom::SeededRandom(std::uint64_t seed) : engine_(seed) {}

SeededRandom::SeededRandom()
    : engine_(static_cast<std::uint64_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

int SeededRandom::NextBelow(int bound) {
    // A bound of 0 or 1 gives 0 without using the engine.
    if (bound <= 1) return 0;
    return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
}

Placement DrawRandomPlacement(RandomSource& random) {
    Placement placement;
    placement.Horz = random.NextBelow(3);
    placement.Vert = random.NextBelow(3);
    return placement;
}

}  // namespace marquetta
