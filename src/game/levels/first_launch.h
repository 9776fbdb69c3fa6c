#pragma once
// Reloads its scene once, on the very first launch of the game.
#include "engine/core/mono_behaviour.h"

namespace engine {
class Scene;
}

class FirstLaunch : public engine::MonoBehaviour {
 public:
  static constexpr const char* kKey = "FIRST_LAUNCH";

  void Awake() override;
  // The scene holds a first launch that has yet to act and will reload it.
  static bool WillReload(const engine::Scene& scene);
  int firstLaunchState() const { return _firstLaunchState; }

  static void Describe(engine::Schema<FirstLaunch>&) {}

 private:
  int _firstLaunchState = 0;
};
