#pragma once
// The clip and volume of a building piece's audio source: the configured clip,
// or the game's own sound of that event when the config names none.
#include <string_view>

#include "engine/assets/asset_ref.h"

namespace engine {
class AudioSource;
}

void SetUpBuildingSound(engine::AudioSource& source, const engine::AssetPath& clip, float volume,
                        std::string_view fallbackSound);
