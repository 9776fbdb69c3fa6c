#include "game/units/characteristics_ui_controller.h"

#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/hud/flying_text.h"
#include "game/units/unit.h"

engine::Routine CharacteristicsUIController::ShowHpAndArmor(float) { co_return; }

void CharacteristicsUIController::Describe(Template::Scripts::DI::Schema<CharacteristicsUIController>& s) {
  s.Field("unit", &CharacteristicsUIController::unit)
      .Field("armorImage", &CharacteristicsUIController::armorImage)
      .Field("hpImage", &CharacteristicsUIController::hpImage)
      .Field("hpBackgroundImage", &CharacteristicsUIController::hpBackgroundImage)
      .Field("fillTime", &CharacteristicsUIController::fillTime)
      .Field("levelText", &CharacteristicsUIController::levelText)
      .GetChild(&CharacteristicsUIController::_flyingText)
      .Sub(&CharacteristicsUIController::OnStartGame)
      .Sub(&CharacteristicsUIController::OnEndGame)
      .Sub(&CharacteristicsUIController::HideHP);
}
