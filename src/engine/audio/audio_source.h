#pragma once
// A sound player on an object. Play starts the clip from its beginning (again,
// if it was playing); a source stops when its object goes inactive or away.
// Changes of volume, pitch, mute, loop and group reach a playing sound at the
// next frame.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/mono_behaviour.h"

namespace engine {

class AudioSource : public BuiltinBehaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

  static void Describe(Schema<AudioSource>& s) {
    s.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
  }

  void Play();
  void Stop();
  // An extra, overlapping play of `clip` (the source's own clip is untouched).
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
  // The source's own play (not one-shots) is still sounding.
  bool isPlaying() const;
  // Seconds into the clip of the source's own play.
  float time() const;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnRemove() override;

 private:
  friend class AudioSystem;
  unsigned long long voice_ = 0;
};

}  // namespace engine
