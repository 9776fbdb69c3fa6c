#pragma once
// The start-up sequence of the first scene: device settings, the analytics
// client, the frame rate, then the level the player has reached.
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "game/levels/scene_progression.h"

namespace Template::Scripts::Levels {

class FirstScene : public DI::InjectedMono {
 public:
  static void Describe(DI::Schema<FirstScene>& s) { s.In(&FirstScene::_sceneProgression); }
  void Start() override;
  // Initialises the progression analytics client.
  void Init();

 private:
  engine::Routine StartUp();
  engine::Ref<SceneProgression> _sceneProgression;
};

}  // namespace Template::Scripts::Levels
