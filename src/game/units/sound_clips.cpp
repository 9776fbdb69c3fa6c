/*
 * Finds the clip by file stem among the game's sounds; an unknown name leaves the source's clip
 * alone, but the volume is set either way.
 */
#include "game/units/sound_clips.h"

#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/audio/game_sounds.h"

void SetUpSource(engine::AudioSource& source, const engine::AssetPath& clip, float volume) {
  if (!clip.empty())
    if (auto c = engine::GameSounds::Get(std::filesystem::path(clip.path).stem().string())) source.clip = c;
  source.volume = volume;
}
