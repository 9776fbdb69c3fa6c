#pragma once
namespace engine {
// Sound clips (synthesiser recipes under sounds/), the game's mixer
// (mixers/game.json) and audio sources as content names them. Idempotent.
void RegisterAudioTypes();
}  // namespace engine
