// The SDL sound device (on SDL's dummy driver), its fallback to silence, and
// the SDL rumble device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/game_sounds.h"
#include "engine/audio_sdl/sdl_audio_device.h"
#include "engine/audio_sdl/sdl_haptics.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

TEST(AudioBackendTest, DeviceThroughSdlsDummyDriver) {
  UseSdlAudioDevice();
  // Has to be set before the Engine is built, since SDL reads the variable when its audio starts
  // up.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Audio::PreferBackend(AudioBackend::Device);
  LogCapture log;
  {
    Engine e;
    EXPECT_EQ(Audio::backend(), AudioBackend::Device);
    GameObject* go = GameObject::Create("s");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = GameSounds::Get("merge");
    src->loop = true;
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    std::vector<float> out;
    EXPECT_FALSE(Audio::Render(out, 16));  // the device pulls its own samples
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  // The preference and the environment variable belong to the whole process, so both are restored
  // for later tests.
  Audio::PreferBackend(AudioBackend::Silent);
  unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioBackendTest, NoSoundDeviceFallsBackToSilenceWithOneWarning) {
  UseSdlAudioDevice();
  // SDL cannot start a driver of this name, which forces the fallback on any machine.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Audio::PreferBackend(AudioBackend::Device);
  LogCapture log;
  for (int i = 0; i < 2; ++i) {
    Engine e;
    EXPECT_EQ(Audio::backend(), AudioBackend::Silent);
    GameObject* go = GameObject::Create("s");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = GameSounds::Get("click");
    src->Play();
    EXPECT_TRUE(src->isPlaying());  // the game plays on
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "No sound device"), 1);
  // Together with the line above, this shows that the missing device is the sole warning.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  Audio::PreferBackend(AudioBackend::Silent);
  unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlHapticsTest, TheRecorderStaysUnlessARumbleDeviceIsFound) {
  auto recorder = Haptics::UseRecorder();
  const bool found = UseSystemHaptics();
  // Holds with or without rumble hardware: the recorder must remain exactly when no device was
  // found.
  EXPECT_EQ(Haptics::device() == recorder, !found);
  // Puts a recorder back in case a real device was installed above.
  Haptics::UseRecorder();
}

}  // namespace
