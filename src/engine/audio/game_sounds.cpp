#include "engine/audio/game_sounds.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kRateF = static_cast<float>(GameSounds::kRate);

// A fixed noise source, so every run makes the same samples.
struct Noise {
  std::uint32_t state;
  explicit Noise(std::uint32_t seed) : state(seed) {}
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

struct Builder {
  std::vector<float> s;
  explicit Builder(float seconds) : s(static_cast<std::size_t>(seconds * kRateF), 0.0f) {}
  std::size_t size() const { return s.size(); }
  static float T(std::size_t i) { return static_cast<float>(i) / kRateF; }

  // A sine whose frequency glides from f0 to f1, under an exponential decay.
  void Tone(float start, float length, float f0, float f1, float amp, float decay) {
    float phase = 0;
    const auto a = static_cast<std::size_t>(start * kRateF);
    const auto n = static_cast<std::size_t>(length * kRateF);
    for (std::size_t i = 0; i < n && a + i < size(); ++i) {
      const float t = T(i), u = t / length;
      const float f = f0 + (f1 - f0) * u;
      phase += kTau * f / kRateF;
      const float attack = std::min(1.0f, t * 400.0f);  // no click at the start
      s[a + i] += std::sin(phase) * amp * attack * std::exp(-decay * t);
    }
  }
  // Noise through a one-pole low-pass (cutoff 0..1 of the band), decaying.
  void Burst(float start, float length, float cutoff, float amp, float decay, std::uint32_t seed) {
    Noise noise(seed);
    float y = 0;
    const auto a = static_cast<std::size_t>(start * kRateF);
    const auto n = static_cast<std::size_t>(length * kRateF);
    for (std::size_t i = 0; i < n && a + i < size(); ++i) {
      y += cutoff * (noise.Next() - y);
      const float t = T(i);
      s[a + i] += y * amp * std::exp(-decay * t) * std::min(1.0f, t * 1000.0f);
    }
  }
  std::vector<float> Done() {
    // Normalise to a common peak so the config volumes mean the same for all.
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    if (peak > 0)
      for (float& v : s) v *= 0.8f / peak;
    // Fade the last 5 ms so a cut-off tail never clicks.
    const std::size_t fade = std::min<std::size_t>(size(), static_cast<std::size_t>(0.005f * kRateF));
    for (std::size_t i = 0; i < fade; ++i) s[size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    return std::move(s);
  }
};

std::vector<float> Hop() {
  Builder b(0.14f);
  b.Tone(0, 0.14f, 220, 520, 1, 18);
  return b.Done();
}
std::vector<float> Grab() {
  Builder b(0.08f);
  b.Tone(0, 0.08f, 640, 900, 1, 30);
  b.Burst(0, 0.02f, 0.5f, 0.2f, 200, 7);
  return b.Done();
}
std::vector<float> Merge() {
  Builder b(0.45f);
  b.Tone(0.00f, 0.45f, 523, 523, 0.6f, 6);
  b.Tone(0.08f, 0.37f, 659, 659, 0.6f, 6);
  b.Tone(0.16f, 0.29f, 784, 784, 0.7f, 6);
  b.Tone(0.16f, 0.29f, 1568, 1568, 0.15f, 10);
  return b.Done();
}
std::vector<float> MeleeHit() {
  Builder b(0.18f);
  b.Tone(0, 0.18f, 140, 60, 1, 22);
  b.Burst(0, 0.1f, 0.25f, 0.9f, 45, 11);
  return b.Done();
}
std::vector<float> BulletHit() {
  Builder b(0.1f);
  b.Burst(0, 0.1f, 0.6f, 1, 50, 13);
  b.Tone(0, 0.06f, 300, 120, 0.5f, 50);
  return b.Done();
}
std::vector<float> Shot() {
  Builder b(0.25f);
  b.Burst(0, 0.25f, 0.9f, 1, 28, 17);
  b.Tone(0, 0.12f, 180, 70, 0.8f, 30);
  return b.Done();
}
std::vector<float> Glass() {
  Builder b(0.6f);
  b.Burst(0, 0.3f, 0.95f, 0.7f, 14, 19);
  const float partials[] = {2350, 3170, 4120, 5230, 6070};
  float at = 0;
  for (float f : partials) {
    b.Tone(at, 0.6f - at, f, f * 0.98f, 0.25f, 9);
    at += 0.03f;
  }
  return b.Done();
}
std::vector<float> DoorKick() {
  Builder b(0.35f);
  b.Tone(0, 0.35f, 95, 45, 1, 12);
  b.Burst(0, 0.15f, 0.15f, 0.8f, 30, 23);
  b.Burst(0.05f, 0.2f, 0.4f, 0.3f, 25, 29);  // the wood rattling
  return b.Done();
}
std::vector<float> Coin() {
  Builder b(0.3f);
  b.Tone(0, 0.07f, 988, 988, 0.7f, 4);
  b.Tone(0.07f, 0.23f, 1319, 1319, 0.7f, 12);
  return b.Done();
}
std::vector<float> Click() {
  Builder b(0.04f);
  b.Tone(0, 0.04f, 2000, 1500, 1, 120);
  b.Burst(0, 0.005f, 0.9f, 0.5f, 600, 31);
  return b.Done();
}
std::vector<float> Rescue() {
  Builder b(0.6f);
  b.Tone(0.0f, 0.2f, 587, 587, 0.7f, 8);
  b.Tone(0.15f, 0.2f, 740, 740, 0.7f, 8);
  b.Tone(0.3f, 0.3f, 880, 880, 0.8f, 6);
  return b.Done();
}

const std::vector<std::pair<std::string, std::vector<float> (*)()>>& Recipes() {
  static const std::vector<std::pair<std::string, std::vector<float> (*)()>> r = {
      {"hop", &Hop},       {"grab", &Grab},   {"merge", &Merge},       {"meleeHit", &MeleeHit},
      {"bulletHit", &BulletHit}, {"shot", &Shot}, {"glass", &Glass}, {"doorKick", &DoorKick},
      {"coin", &Coin},     {"click", &Click}, {"rescue", &Rescue},
  };
  return r;
}

std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> c;
  return c;
}

}  // namespace

const std::vector<std::string>& GameSounds::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, fn] : Recipes()) n.push_back(name);
    return n;
  }();
  return names;
}

std::shared_ptr<AudioClip> GameSounds::Get(std::string_view name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  for (const auto& [n, fn] : Recipes())
    if (n == name) {
      auto clip = AudioClip::Create(n, fn(), 1, kRate);
      cache.emplace(n, clip);
      return clip;
    }
  Log::Error("No game sound named \"{}\"", name);
  return nullptr;
}

void GameSounds::Prepare() {
  for (const auto& n : Names()) Get(n);
}

}  // namespace engine
