#pragma once
// The sound device through SDL2's audio: installs the opener the engine's
// device back end uses.
namespace engine {

// From now on, engines preferring the device back end open SDL's default
// audio device (SDL_AUDIODRIVER picks the driver).
void UseSdlAudioDevice();

}  // namespace engine
