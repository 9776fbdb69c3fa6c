/*
 * Plays the engine's sound through SDL's default audio device. UseSdlAudioDevice installs an
 * opener that wraps the engine's pull function in an SdlAudioDevice. Once that is open, SDL calls
 * Callback whenever it needs samples, and the pull function writes them straight into SDL's
 * buffer. This happens on SDL's audio thread, so the pull function runs alongside the game's own
 * code.
 */
#include "engine/audio_sdl/sdl_audio_device.h"

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_device.h"

namespace engine {
namespace {

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(AudioPull pull) : pull_(std::move(pull)) {}
  ~SdlAudioDevice() override {
    if (device_) SDL_CloseAudioDevice(device_);  // no callback runs after this
    // The flag is set only after a successful init, so an Open that failed partway undoes just
    // what it had done.
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(std::string* error) {
    auto fail = [error](const char* what) {
      if (error) *error = std::string(what) + ": " + SDL_GetError();
      return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("audio init");
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = Audio::kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = Audio::kOutputChannels;
    want.samples = 1024;
    want.callback = &Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device takes
    if (!device_) return fail("open device");
    // SDL opens a device paused; without this call the callback would not start.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  static void Callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // A frame is one float for each channel, so the byte count is divided by the size of a whole
    // frame.
    const int frames = bytes / static_cast<int>(sizeof(float) * Audio::kOutputChannels);
    self->pull_(reinterpret_cast<float*>(stream), frames);
  }

  AudioPull pull_;
  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
};

}  // namespace

void UseSdlAudioDevice() {
  SetAudioDeviceOpener([](AudioPull pull, std::string* error) -> std::unique_ptr<AudioDevice> {
    auto device = std::make_unique<SdlAudioDevice>(std::move(pull));
    if (!device->Open(error)) return nullptr;
    return device;
  });
}

}  // namespace engine
