/*
 * Handles the win screen's two buttons and animates the reward figure. Both buttons end in a scene
 * load through the progression object, and do no loading if it is absent. The figure is display
 * only: no money is added here.
 */
#include "game/levels/finish_level_handler.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/text.h"
#include "game/levels/finish_view.h"
#include "game/levels/scene_progression.h"
#include "game/levels/win_hud.h"

void FinishLevelHandler::OnPressNext() {
  // Covers RESCUE0 to RESCUE2 and TAKE_STATUS0 to TAKE_STATUS9, cleared before the load so that
  // the next level does not start with this one's marks.
  for (int i = 0; i < 3; ++i) engine::PlayerPrefs::DeleteKey("RESCUE" + std::to_string(i));
  for (int i = 0; i < 10; ++i) engine::PlayerPrefs::DeleteKey("TAKE_STATUS" + std::to_string(i));
  if (_sceneProgression) _sceneProgression->LoadNextScene(true);
}

void FinishLevelHandler::OnPressReplay() {
  if (_sceneProgression) _sceneProgression->ReloadScene();
}

// The reward counts up from 0 while the panel bounces in, fast at first and
// settling on the amount, which it shows as a plain whole number.
void FinishLevelHandler::ShowRewardMoney(int reward) {
  // Ends a count still running, which would otherwise keep overwriting the new figure.
  StopAllCoroutines();
  if (!rewardText) return;
  // A zero or negative reward appears at once as it is; a positive one starts from 0.
  rewardText->text = std::to_string(std::min(reward, 0));
  if (reward > 0) StartCoroutine(CountReward(reward));
}

engine::Routine FinishLevelHandler::CountReward(int reward) {
  for (float t = 0; t < kRewardCountSeconds; t += engine::Time::deltaTime()) {
    // Quadratic ease-out: halfway, at 0.4 s, p is 0.75, so a reward of 200 reads 150.
    const float p = 1 - (1 - t / kRewardCountSeconds) * (1 - t / kRewardCountSeconds);
    if (rewardText) rewardText->text = std::to_string(static_cast<int>(static_cast<double>(reward) * p));
    co_await engine::NextFrame{};
  }
  // The loop stops short of p = 1, so the exact amount is written here.
  if (rewardText) rewardText->text = std::to_string(reward);
}

void FinishLevelHandler::Describe(Template::Scripts::DI::Schema<FinishLevelHandler>& s) {
  s.Field("rewardText", &FinishLevelHandler::rewardText)
      .Field("winHUD", &FinishLevelHandler::winHUD)
      .Field("looseHUD", &FinishLevelHandler::looseHUD)
      .In(&FinishLevelHandler::_sceneProgression)
      .Method("OnPressNext", &FinishLevelHandler::OnPressNext)
      .Method("OnPressReplay", &FinishLevelHandler::OnPressReplay);
}
