/*
 * Keeps the game's sound effects as short recipes in a static table and synthesises them into mono
 * clips on demand. Get looks in the cache first, then in the table, and stores what it makes, so
 * callers asking for one name share one clip. Prepare runs Get over all names ahead of time.
 */
#include "engine/audio/game_sounds.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include "engine/core/log.h"
#include "engine/audio/sound_recipe.h"

namespace engine {
namespace {

using Kind = SoundPartKind;

// The noise fields, cutoff and seed, keep their SoundPart defaults.
SoundPart Tone(float start, float length, float f0, float f1, float amp, float decay) {
  SoundPart p;
  p.kind = Kind::Tone;
  p.start = start;
  p.length = length;
  p.from = f0;
  p.to = f1;
  p.amp = amp;
  p.decay = decay;
  return p;
}
// Each burst in the table passes its own seed.
SoundPart Burst(float start, float length, float cutoff, float amp, float decay, int seed) {
  SoundPart p;
  p.kind = Kind::Noise;
  p.start = start;
  p.length = length;
  p.cutoff = cutoff;
  p.amp = amp;
  p.decay = decay;
  p.seed = seed;
  return p;
}

// A burst, then five glassy partials, each a little later and shorter.
SoundRecipe Glass() {
  // Start and length of each partial add up to 0.6, as in 0.03 + 0.57, so all end with the recipe.
  // Each second frequency is 0.98 of the first: 2350 * 0.98 = 2303.
  return {0.6f,
          {Burst(0, 0.3f, 0.95f, 0.7f, 14, 19), Tone(0.0f, 0.6f, 2350, 2303.0f, 0.25f, 9),
           Tone(0.03f, 0.57f, 3170, 3106.6f, 0.25f, 9), Tone(0.06f, 0.54f, 4120, 4037.6f, 0.25f, 9),
           Tone(0.09f, 0.51f, 5230, 5125.4f, 0.25f, 9), Tone(0.12f, 0.48f, 6070, 5948.6f, 0.25f, 9)}};
}

// The game's own sounds; content/sounds/ holds the same recipes as files.
const std::vector<std::pair<std::string, SoundRecipe>>& Recipes() {
  // The first number of a recipe is the end that no part runs past: in merge, 0.16 + 0.29 = 0.45.
  // Row order is also the order of Names.
  static const std::vector<std::pair<std::string, SoundRecipe>> r = {
      {"hop", {0.14f, {Tone(0, 0.14f, 220, 520, 1, 18)}}},
      {"grab", {0.08f, {Tone(0, 0.08f, 640, 900, 1, 30), Burst(0, 0.02f, 0.5f, 0.2f, 200, 7)}}},
      {"merge",
       {0.45f,
        {Tone(0.00f, 0.45f, 523, 523, 0.6f, 6), Tone(0.08f, 0.37f, 659, 659, 0.6f, 6),
         Tone(0.16f, 0.29f, 784, 784, 0.7f, 6), Tone(0.16f, 0.29f, 1568, 1568, 0.15f, 10)}}},
      {"meleeHit", {0.18f, {Tone(0, 0.18f, 140, 60, 1, 22), Burst(0, 0.1f, 0.25f, 0.9f, 45, 11)}}},
      {"bulletHit", {0.1f, {Burst(0, 0.1f, 0.6f, 1, 50, 13), Tone(0, 0.06f, 300, 120, 0.5f, 50)}}},
      {"shot", {0.25f, {Burst(0, 0.25f, 0.9f, 1, 28, 17), Tone(0, 0.12f, 180, 70, 0.8f, 30)}}},
      {"glass", Glass()},
      {"doorKick",
       {0.35f,
        {Tone(0, 0.35f, 95, 45, 1, 12), Burst(0, 0.15f, 0.15f, 0.8f, 30, 23),
         Burst(0.05f, 0.2f, 0.4f, 0.3f, 25, 29)}}},  // the wood rattling
      {"coin", {0.3f, {Tone(0, 0.07f, 988, 988, 0.7f, 4), Tone(0.07f, 0.23f, 1319, 1319, 0.7f, 12)}}},
      {"click", {0.04f, {Tone(0, 0.04f, 2000, 1500, 1, 120), Burst(0, 0.005f, 0.9f, 0.5f, 600, 31)}}},
      {"rescue",
       {0.6f,
        {Tone(0.0f, 0.2f, 587, 587, 0.7f, 8), Tone(0.15f, 0.2f, 740, 740, 0.7f, 8),
         Tone(0.3f, 0.3f, 880, 880, 0.8f, 6)}}},
  };
  return r;
}

// The transparent std::less<> lets Get search with a string_view without building a string.
std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> c;
  return c;
}

}  // namespace

const std::vector<std::string>& GameSounds::Names() {
  // Built once from the table, so a new row reaches Names and Prepare by itself.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, recipe] : Recipes()) n.push_back(name);
    return n;
  }();
  return names;
}

const SoundRecipe* GameSounds::Recipe(std::string_view name) {
  // The pointer handed out leads into the static table, so callers need not own or copy the
  // recipe.
  for (const auto& [n, recipe] : Recipes())
    if (n == name) return &recipe;
  return nullptr;
}

std::shared_ptr<AudioClip> GameSounds::Get(std::string_view name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  for (const auto& [n, recipe] : Recipes())
    if (n == name) {
      // Synthesis and clip must use the same rate, or the sound would play at the wrong pitch and
      // length.
      auto clip = AudioClip::Create(n, recipe.Synthesise(kRate), 1, kRate);
      cache.emplace(n, clip);
      return clip;
    }
  // Nothing is cached for an unknown name, so each such call logs again. AudioSystem::Start
  // accepts the null clip and plays nothing.
  Log::Error("No game sound named \"{}\"", name);
  return nullptr;
}

void GameSounds::Prepare() {
  for (const auto& n : Names()) Get(n);
}

}  // namespace engine
