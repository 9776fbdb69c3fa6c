#include "game/hud/flying_text.h"

#include "engine/ui/text.h"
#include "game/building/ui_disabler.h"
#include "game/hud/money_system.h"

void FlyingText::Describe(Template::Scripts::DI::Schema<FlyingText>& s) {
  s.Field("height", &FlyingText::height)
      .Field("scaleSize", &FlyingText::scaleSize)
      .Field("timeToScale", &FlyingText::timeToScale)
      .Field("timeToFade", &FlyingText::timeToFade)
      .In(&FlyingText::_moneySystem)
      .Find(&FlyingText::_uiDisabler)
      .GetChild(&FlyingText::_moneyText);
}
