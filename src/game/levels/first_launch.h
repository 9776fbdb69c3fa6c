#pragma once
// Reloads its scene once, on the very first launch of the game.
#include "engine/core/mono_behaviour.h"

class FirstLaunch : public engine::MonoBehaviour {
 public:
  static constexpr const char* kKey = "FIRST_LAUNCH";

  void Awake() override;
  int firstLaunchState() const { return _firstLaunchState; }

  static void Describe(engine::Schema<FirstLaunch>&) {}

 private:
  int _firstLaunchState = 0;
};
