#include "engine/core/random.h"

#include <random>

namespace engine {
namespace {
// mt19937 is fully specified by the standard; the mapping to ranges is ours,
// so a seed gives the same sequence with any standard library.
std::mt19937& Source() {
  static std::mt19937 rng(1);
  return rng;
}
}  // namespace

void Random::InitState(std::uint32_t seed) { Source().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t r;
  do r = Source()(); while (r >= limit);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

float Random::value() { return static_cast<float>(static_cast<double>(Source()()) / 4294967295.0); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
