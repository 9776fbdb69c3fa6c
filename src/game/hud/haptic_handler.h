#pragma once
// One light pulse, unless the player switched haptics off.
class HapticHandler {
 public:
  static void SmallHaptic();
};
