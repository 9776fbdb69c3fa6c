#include "engine/audio/sound_recipe.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kTau = 6.28318530718f;
// Longer sounds belong in a sample file, not a recipe; this also bounds what
// a content file can make the game allocate.
constexpr float kMaxSeconds = 10;

// A fixed noise source, so every run makes the same samples.
struct Noise {
  std::uint32_t state;
  explicit Noise(std::uint32_t seed) : state(seed) {}
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

}  // namespace

std::string SoundRecipe::Problem() const {
  if (!(length > 0) || length > kMaxSeconds) return "a sound's length must be above 0 and at most 10 seconds";
  for (const auto& p : parts) {
    if (!(p.start >= 0) || !(p.length >= 0) || p.start > kMaxSeconds || p.length > kMaxSeconds)
      return "a part's start and length must be from 0 to 10 seconds";
    if (p.kind == SoundPartKind::Noise && !(p.cutoff >= 0 && p.cutoff <= 1)) return "a noise cutoff must be from 0 to 1";
  }
  return "";
}

std::vector<float> SoundRecipe::Synthesise(int rate) const {
  if (!Problem().empty() || rate <= 0) return {};
  const float rateF = static_cast<float>(rate);
  std::vector<float> s(static_cast<std::size_t>(length * rateF), 0.0f);
  const std::size_t size = s.size();
  for (const SoundPart& p : parts) {
    const auto a = static_cast<std::size_t>(p.start * rateF);
    const auto n = static_cast<std::size_t>(p.length * rateF);
    if (p.kind == SoundPartKind::Tone) {
      // A sine whose frequency glides from..to, under an exponential decay.
      float phase = 0;
      for (std::size_t i = 0; i < n && a + i < size; ++i) {
        const float t = static_cast<float>(i) / rateF, u = t / p.length;
        const float f = p.from + (p.to - p.from) * u;
        phase += kTau * f / rateF;
        const float attack = std::min(1.0f, t * 400.0f);  // no click at the start
        s[a + i] += std::sin(phase) * p.amp * attack * std::exp(-p.decay * t);
      }
    } else {
      Noise noise(static_cast<std::uint32_t>(p.seed));
      float y = 0;
      for (std::size_t i = 0; i < n && a + i < size; ++i) {
        y += p.cutoff * (noise.Next() - y);
        const float t = static_cast<float>(i) / rateF;
        s[a + i] += y * p.amp * std::exp(-p.decay * t) * std::min(1.0f, t * 1000.0f);
      }
    }
  }
  // Normalise to a common peak so the config volumes mean the same for all.
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::abs(v));
  if (peak > 0 && std::isfinite(peak))
    for (float& v : s) v *= 0.8f / peak;
  // Fade the last 5 ms so a cut-off tail never clicks.
  const std::size_t fade = std::min<std::size_t>(size, static_cast<std::size_t>(0.005f * rateF));
  for (std::size_t i = 0; i < fade; ++i) s[size - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  return s;
}

}  // namespace engine
