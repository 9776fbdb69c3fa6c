#pragma once
// Rumble through SDL2's haptic devices (game pads, phones' motors).
#include <memory>

#include "engine/platform/haptics.h"

namespace engine {

class SdlHapticDevice : public HapticDevice {
 public:
  // The first device that can rumble, or none.
  static std::shared_ptr<SdlHapticDevice> TryOpen();
  ~SdlHapticDevice() override;
  void Pulse(HapticImpact impact, float strength, float seconds) override;

 private:
  explicit SdlHapticDevice(void* haptic) : haptic_(haptic) {}
  void* haptic_;
};

// Puts the system's rumble device in place when there is one; otherwise the
// recorder stays. Returns whether a device was found.
bool UseSystemHaptics();

}  // namespace engine
