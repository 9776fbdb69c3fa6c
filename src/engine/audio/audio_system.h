#pragma once
// Internal: the voices of one engine and the back end that plays them.
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/ref.h"

namespace engine {

class Engine;
class AudioSource;

class AudioSystem {
 public:
  static AudioSystem& Of(Engine& e);
  static AudioSystem* Find(Engine* e);
  AudioSystem(Engine& e, AudioBackend preferred);
  ~AudioSystem();

  AudioBackend backend() const { return backend_; }

  // A voice of `source` (its volume, pitch, mute and loop then follow the
  // source's fields every frame); a one-shot keeps its clip and never loops.
  unsigned long long Start(AudioSource& source, const std::shared_ptr<AudioClip>& clip, float volumeScale,
                           bool oneShot);
  void Stop(unsigned long long voice);
  void StopAll(const AudioSource& source);
  bool Playing(unsigned long long voice) const;
  float Time(unsigned long long voice) const;
  int VoiceCount() const;

  // Mixes stereo frames and moves the voices on.
  void Mix(float* out, int frames);
  // Moves the voices on without output (the silent back end's clock).
  void Advance(double seconds);
  // Takes over changes of the sources' fields.
  void Sync();

 private:
  struct Voice {
    unsigned long long id;
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> group;
    double position = 0;  // in clip frames
    Ref<AudioSource> source;  // read on the main thread only
    float scale = 1;
    bool oneShot = false;
    float volume = 1, pitch = 1;
    bool loop = false;
    bool done = false;
  };
  void Step(Voice& v, double clipFrames);
  static void Take(Voice& v, const AudioSource& s);
  bool OpenDevice();

  Engine* engine_;
  AudioBackend backend_ = AudioBackend::Silent;
  mutable std::mutex mutex_;  // the device mixes on its own thread
  std::vector<Voice> voices_;
  unsigned long long nextId_ = 1;
  std::unique_ptr<AudioDevice> device_;  // last member: ends first, so no pull outlives the voices
};

}  // namespace engine
