#pragma once
// Internal: the voices of one engine and the back end that plays them.
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"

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

  unsigned long long Start(const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop,
                           std::shared_ptr<AudioMixerGroup> group);
  void Stop(unsigned long long voice);
  bool Playing(unsigned long long voice) const;
  float Time(unsigned long long voice) const;
  int VoiceCount() const;

  // Mixes stereo frames and moves the voices on.
  void Mix(float* out, int frames);
  // Moves the voices on without output (the silent back end's clock).
  void Advance(double seconds);

 private:
  struct Voice {
    unsigned long long id;
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> group;
    double position = 0;  // in clip frames
    float volume, pitch;
    bool loop;
    bool done = false;
  };
  void Step(Voice& v, double clipFrames);
  bool OpenDevice();

  Engine* engine_;
  AudioBackend backend_ = AudioBackend::Silent;
  mutable std::mutex mutex_;  // the device mixes on its own thread
  std::vector<Voice> voices_;
  unsigned long long nextId_ = 1;
  unsigned device_ = 0;
};

}  // namespace engine
