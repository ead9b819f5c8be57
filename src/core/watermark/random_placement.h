#pragma once

#include <cstdint>
#include <random>

namespace marquetta {

// Where random placements come from; the window uses a clock-seeded source and
// tests and repeatable command-line runs use a seeded one.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // A uniformly distributed whole number in 0 .. bound - 1.
    virtual int NextBelow(int bound) = 0;
};

class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed);
    // Seeded once from the clock.
    SeededRandom();
    int NextBelow(int bound) override;

  private:
    std::mt19937_64 engine_;
};

struct Placement {
    int Horz = 1;
    int Vert = 1;
};

// One random placement: horizontal drawn first, vertical second.
Placement DrawRandomPlacement(RandomSource& random);

}  // namespace marquetta
