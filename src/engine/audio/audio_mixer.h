#pragma once
// A mixer: a tree of groups under "Master", each with a volume in decibels,
// and parameters exposed by name that drive a group's volume. A source sent
// to a group is heard at the product of the gains up to the master; at
// -80 dB or below a group is silent.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
      : name_(std::move(name)), parent_(std::move(parent)) {}
  const std::string& name() const { return name_; }
  const AudioMixerGroup* parent() const { return parent_.get(); }
  float volumeDb() const { return volumeDb_.load(std::memory_order_relaxed); }
  void volumeDb(float db) { volumeDb_.store(db, std::memory_order_relaxed); }
  // Linear gain of this group and all above it; read by the mixing thread.
  float Gain() const;

 private:
  std::string name_;
  std::shared_ptr<AudioMixerGroup> parent_;
  std::atomic<float> volumeDb_{0};
};

class AudioMixer {
 public:
  static constexpr float kSilentDb = -80;
  static float DecibelsToGain(float db);

  explicit AudioMixer(std::string name = "Mixer");
  const std::string& name() const { return name_; }

  const std::shared_ptr<AudioMixerGroup>& master() const { return groups_.front(); }
  // A group under `parent` (the master when none).
  std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, const std::shared_ptr<AudioMixerGroup>& parent = nullptr);
  std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;

  // Where sources that name no group play (the master when none is set).
  std::shared_ptr<AudioMixerGroup> defaultGroup;

  // The content file of the game's mixer.
  static constexpr const char* kGameFile = "mixers/game.json";
  // The game's one mixer, so one exposed parameter reaches every sound.
  // Sources without a group of their own play through its default group.
  static void SetShared(std::shared_ptr<AudioMixer> mixer);
  static const std::shared_ptr<AudioMixer>& Shared();
  // The shared mixer's default group, or none.
  static std::shared_ptr<AudioMixerGroup> SharedDefaultGroup();

  // Exposes the group's volume under `parameter`.
  void ExposeVolume(std::string parameter, std::shared_ptr<AudioMixerGroup> group);
  // False for a name that is not exposed (nothing changes).
  bool SetFloat(std::string_view parameter, float value);
  bool GetFloat(std::string_view parameter, float& value) const;
  bool ClearFloat(std::string_view parameter);

 private:
  struct Exposed {
    std::string name;
    std::shared_ptr<AudioMixerGroup> group;
  };
  const Exposed* Find(std::string_view parameter) const;
  std::string name_;
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::vector<Exposed> exposed_;
};

}  // namespace engine
