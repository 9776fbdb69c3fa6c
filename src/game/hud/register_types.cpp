#include "engine/assets/registry.h"
#include "game/hud/flying_text.h"
#include "game/hud/money_system.h"
#include "game/hud/money_text.h"
#include "game/register_types.h"

void RegisterHudTypes() {
  using engine::assets::RegisterComponent;
  RegisterBoardTypes();
  RegisterComponent<MoneySystem>();
  RegisterComponent<MoneyText>();
  RegisterComponent<FlyingText>();
}
