#pragma once
// The win screen's buttons: on to the next level, or the same level again.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"

namespace engine {
class Text;
}
namespace Template::Scripts::Levels {
class SceneProgression;
}
class WinHUD;
class LooseHUD;

class FinishLevelHandler : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<engine::Text> rewardText;
  engine::Ref<WinHUD> winHUD;
  engine::Ref<LooseHUD> looseHUD;  // held, never shown: a lost level reloads

  // Clears the level's rescue and pick-up keys, then moves on.
  void OnPressNext();
  // Keeps those keys: what was rescued or taken stays so.
  void OnPressReplay();
  // Counts `rewardText` up to the reward over kRewardCountSeconds.
  void ShowRewardMoney(int reward);
  static constexpr float kRewardCountSeconds = 0.8f;

  static void Describe(Template::Scripts::DI::Schema<FinishLevelHandler>& s);

 private:
  engine::Routine CountReward(int reward);

  engine::Ref<Template::Scripts::Levels::SceneProgression> _sceneProgression;
};
