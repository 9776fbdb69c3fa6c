#pragma once
// The audio output of the running engine. Two back ends: the sound device
// (through the driver installed with SetAudioDeviceOpener), mixed in
// software, and a silent one that plays nothing but keeps time, so "unless it is still playing" holds headless. The back end is
// chosen when the engine first needs sound: the preferred one, and the silent
// one (with one warning line) when no sound device opens. Headless runs and
// tests keep the default, silent.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

// One start of a clip, as the record of what played keeps it.
struct PlayedSound {
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  long long frame = 0;  // the engine's frame count when it started
  std::string source;   // the playing object's path of names from its root ("Building/Door/Sound")
};

enum class AudioBackend { Silent, Device };

class Audio {
 public:
  static constexpr int kOutputRate = 44100;
  static constexpr int kOutputChannels = 2;

  // For engines that have not started sound yet.
  static void PreferBackend(AudioBackend backend);
  static AudioBackend preferredBackend();
  // The running engine's back end (starts sound if needed).
  static AudioBackend backend();
  static int playingVoices();
  // While paused (the window lost its focus) nothing sounds and no voice
  // moves on; sources keep their place and go on when unpaused. Process-wide.
  static bool pause();
  static void pause(bool paused);

  // Silent back end only: mixes the next `frames` stereo frames into `out`
  // (interleaved) and moves playback on by as much, as the device would.
  // Returns false on the device back end.
  static bool Render(std::vector<float>& out, int frames);

  // While on, every clip started (by either back end) is written down, so a
  // test can tell which sounds a scene played and when. Off by default: a
  // long run keeps nothing. Process-wide, main thread only.
  static void RecordPlayed(bool on);
  static std::vector<PlayedSound> TakePlayed();
};

}  // namespace engine
