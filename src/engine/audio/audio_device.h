#pragma once
// The sound device behind the engine's device back end. The engine's audio
// never names a device library: a driver (engine/audio_sdl) installs an
// opener, and with none installed the device back end falls back to silence.
#include <functional>
#include <memory>
#include <string>

namespace engine {

// Fills `frames` interleaved stereo frames at Audio::kOutputRate; called on
// the device's own thread.
using AudioPull = std::function<void(float* out, int frames)>;

class AudioDevice {
 public:
  // No pull runs once the destructor has returned.
  virtual ~AudioDevice() = default;
};

// Opens and starts a device that pulls from `pull`; null (with `error` set)
// when there is no device.
using AudioDeviceOpener = std::function<std::unique_ptr<AudioDevice>(AudioPull pull, std::string* error)>;

// Installs the opener the next engines use for the device back end (an empty
// one removes it).
void SetAudioDeviceOpener(AudioDeviceOpener opener);

}  // namespace engine
