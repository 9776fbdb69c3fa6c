#pragma once
// Short vibration pulses. A device plays them (the phone's motor, a game
// pad's rumble); without one, a recorder keeps them so tests can read what
// would have been felt.
#include <memory>
#include <vector>

namespace engine {

enum class HapticImpact { Light, Medium, Heavy };

class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  // strength 0..1, length in seconds.
  virtual void Pulse(HapticImpact impact, float strength, float seconds) = 0;
};

class HapticRecorder : public HapticDevice {
 public:
  struct Entry {
    HapticImpact impact;
    float strength;
    float seconds;
  };
  void Pulse(HapticImpact impact, float strength, float seconds) override {
    pulses.push_back({impact, strength, seconds});
  }
  int Count(HapticImpact impact) const {
    int n = 0;
    for (const Entry& e : pulses) n += e.impact == impact ? 1 : 0;
    return n;
  }
  std::vector<Entry> pulses;
};

class Haptics {
 public:
  static void LightImpact() { Play(HapticImpact::Light); }
  static void MediumImpact() { Play(HapticImpact::Medium); }
  static void Play(HapticImpact impact);
  // A pulse started less than its length ago (on the running engine's real
  // time, or the wall clock without one).
  static bool isPlaying();

  static float Strength(HapticImpact impact);
  static float Seconds(HapticImpact impact);

  // The device that plays pulses; none puts a fresh recorder in place.
  static void SetDevice(std::shared_ptr<HapticDevice> device);
  static std::shared_ptr<HapticDevice> device();
  // Puts a fresh recorder in place and returns it.
  static std::shared_ptr<HapticRecorder> UseRecorder();
};

}  // namespace engine
