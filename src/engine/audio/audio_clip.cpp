#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = std::move(name);
  c->channels_ = std::clamp(channels, 1, 2);
  c->frequency_ = std::max(1, frequency);
  // A partial last frame cannot be played; drop it. Keep the samples sane.
  samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(c->channels_));
  for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
  c->data_ = std::move(samples);
  return c;
}

}  // namespace engine
