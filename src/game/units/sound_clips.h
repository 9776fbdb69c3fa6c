#pragma once
// Gives an audio source a clip and volume of the sounds config.
#include "engine/assets/asset_ref.h"

namespace engine {
class AudioSource;
}

// A clip is named by its file; the game's synthesised sounds answer to the
// file's stem ("sounds/meleeHit.json" is "meleeHit"). An empty path keeps the
// source's own clip.
void SetUpSource(engine::AudioSource& source, const engine::AssetPath& clip, float volume);
