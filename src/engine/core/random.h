#pragma once
// The seeded random source. Range of ints excludes the maximum; range of
// floats includes it, as the game's code expects.
#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(std::uint32_t seed);
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float value();  // [0, 1]
};

}  // namespace engine
