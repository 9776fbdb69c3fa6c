/*
 * Handles the end-of-level buttons and the reward text. GameStateController takes winHUD from here
 * and calls ShowRewardMoney with the sum it has paid out.
 */
#include "game/levels/finish_level_handler.h"

#include <string>

#include "engine/platform/player_prefs.h"
#include "engine/ui/text.h"
#include "game/levels/finish_view.h"
#include "game/levels/scene_progression.h"
#include "game/levels/win_hud.h"

void FinishLevelHandler::OnPressNext() {
  // Removes RESCUE0 to RESCUE2 and TAKE_STATUS0 to TAKE_STATUS9. This comes before the load, so
  // the next level doesn't start with this one's marks; a key with a higher number would survive.
  for (int i = 0; i < 3; ++i) engine::PlayerPrefs::DeleteKey("RESCUE" + std::to_string(i));
  for (int i = 0; i < 10; ++i) engine::PlayerPrefs::DeleteKey("TAKE_STATUS" + std::to_string(i));
  if (_sceneProgression) _sceneProgression->LoadNextScene(true);
}

void FinishLevelHandler::OnPressReplay() {
  if (_sceneProgression) _sceneProgression->ReloadScene();
}

void FinishLevelHandler::ShowRewardMoney(int reward) {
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
