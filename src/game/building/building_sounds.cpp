/*
 * Looks a clip up by file stem, so "sfx/door.wav" is sought as "door"; if no lookup succeeds the
 * source keeps its clip, but the volume is still set.
 */
#include "game/building/building_sounds.h"

#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/audio/game_sounds.h"

void SetUpBuildingSound(engine::AudioSource& source, const engine::AssetPath& clip, float volume,
                        std::string_view fallbackSound) {
  std::shared_ptr<engine::AudioClip> c;
  if (!clip.empty()) c = engine::GameSounds::Get(std::filesystem::path(clip.path).stem().string());
  if (!c && !fallbackSound.empty()) c = engine::GameSounds::Get(fallbackSound);
  if (c) source.clip = c;
  source.volume = volume;
}
