#pragma once
// A sound as PCM samples in memory: floats in [-1, 1], interleaved by channel.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                           int frequency);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames (one sample per channel each).
  std::size_t samples() const { return data_.size() / static_cast<std::size_t>(channels_); }
  float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
  const std::vector<float>& data() const { return data_; }

 private:
  AudioClip() = default;
  std::string name_;
  std::vector<float> data_;
  int channels_ = 1;
  int frequency_ = 44100;
};

}  // namespace engine
