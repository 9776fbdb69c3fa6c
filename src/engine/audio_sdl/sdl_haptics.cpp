/*
 * Finds the first SDL haptic device that can rumble and plays pulses on it. The object owns the
 * open device and one init of the haptic subsystem, and its destructor gives both back.
 */
#include "engine/audio_sdl/sdl_haptics.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

std::shared_ptr<SdlHapticDevice> SdlHapticDevice::TryOpen() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
      return std::shared_ptr<SdlHapticDevice>(new SdlHapticDevice(h));
    SDL_HapticClose(h);
  }
  // Balances the init above when no device was kept.
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  return nullptr;
}

SdlHapticDevice::~SdlHapticDevice() {
  SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHapticDevice::Pulse(HapticImpact, float strength, float seconds) {
  // Lasts at least 1 ms: 0.0004 seconds would otherwise be cut to 0. The kind of impact makes no
  // difference here.
  const auto ms = static_cast<Uint32>(std::max(1.0f, seconds * 1000.0f));
  SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), std::clamp(strength, 0.0f, 1.0f), ms);
}

bool UseSystemHaptics() {
  auto d = SdlHapticDevice::TryOpen();
  if (!d) return false;
  Haptics::SetDevice(std::move(d));
  return true;
}

}  // namespace engine
