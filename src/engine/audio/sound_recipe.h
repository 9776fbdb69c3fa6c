#pragma once
// A sound described as data: a length and a list of parts (gliding sine tones
// and filtered noise bursts) mixed and normalised to a common peak. The game's
// sounds are such recipes; content keeps them as files under sounds/.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

enum class SoundPartKind { Tone, Noise };

struct SoundPart {
  SoundPartKind kind = SoundPartKind::Tone;
  float start = 0;   // seconds into the sound
  float length = 0;  // seconds
  float from = 440;  // a tone's frequency glides from..to (Hz)
  float to = 440;
  float cutoff = 0.5f;  // a noise burst's one-pole low-pass, 0..1 of the band
  float amp = 1;
  float decay = 10;  // exponential decay per second
  int seed = 1;      // a noise burst's fixed random source

  template <class S>
  static void Describe(S& s) {
    s.Field("kind", &SoundPart::kind)
        .Field("start", &SoundPart::start)
        .Field("length", &SoundPart::length)
        .Field("from", &SoundPart::from)
        .Field("to", &SoundPart::to)
        .Field("cutoff", &SoundPart::cutoff)
        .Field("amp", &SoundPart::amp)
        .Field("decay", &SoundPart::decay)
        .Field("seed", &SoundPart::seed);
  }
};

struct SoundRecipe {
  float length = 0.1f;  // seconds
  std::vector<SoundPart> parts;

  template <class S>
  static void Describe(S& s) {
    s.Field("length", &SoundRecipe::length).Field("parts", &SoundRecipe::parts);
  }

  // Why the recipe cannot make a sound, or "" when it can.
  std::string Problem() const;
  // The mono samples at `rate`, peak 0.8, the last 5 ms faded out.
  std::vector<float> Synthesise(int rate) const;
};

}  // namespace engine
