#pragma once
// The game's sounds, made from oscillators and noise at start-up rather than
// shipped as sample files (content/sounds/ holds the same recipes as data). Each clip is built once per run and shared; the same name
// always gives the same samples.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_recipe.h"

namespace engine {

class GameSounds {
 public:
  static constexpr int kRate = 22050;
  // "hop", "grab", "merge", "meleeHit", "bulletHit", "shot", "glass",
  // "doorKick", "coin", "click", "rescue".
  static const std::vector<std::string>& Names();
  // The clip of that name, or none (with an error line) for an unknown name.
  static std::shared_ptr<AudioClip> Get(std::string_view name);
  // The recipe of that name, or null.
  static const SoundRecipe* Recipe(std::string_view name);
  // Builds every clip now (at start-up, so no frame pays for it later).
  static void Prepare();
};

}  // namespace engine
