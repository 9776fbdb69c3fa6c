/*
 * Registers the HUD's components with the asset registry, one explicit call per type. The board
 * types go in first, then converters for text references, then the components themselves.
 */
#include "engine/assets/registry.h"
#include "engine/ui/text.h"
#include "engine/assets/value_converter.h"
#include "game/hud/flying_text.h"
#include "game/hud/money_system.h"
#include "game/hud/money_text.h"
#include "game/hud/tutorials.h"
#include "game/hud/money_view.h"
#include "game/hud/level_text.h"
#include "game/hud/progress_bar.h"
#include "game/hud/settings_handler.h"
#include "game/hud/ui_progress_view.h"
#include "game/hud/vibration.h"
#include "game/register_types.h"

void RegisterHudTypes() {
  using engine::assets::RegisterComponent;
  RegisterBoardTypes();
  // Engine components our fields point at, whether or not content can create them yet.
  engine::assets::Converters::Ensure<engine::Ref<engine::Text>>();
  // The vector is a separate type from the single reference, so it gets a converter of its own.
  engine::assets::Converters::Ensure<std::vector<engine::Ref<engine::Text>>>();
  RegisterComponent<MoneySystem>();
  // This names the global MoneyText; the class of that name in Template::Scripts::UI::Helpers is a
  // different type, which this call does not cover.
  RegisterComponent<MoneyText>();
  RegisterComponent<FlyingText>();
  RegisterComponent<TutorialFirstLevel>();
  RegisterComponent<TutorialSecondLevel>();
  RegisterComponent<TutorialHand>();
  RegisterComponent<ClickTutoralUi>();
  RegisterComponent<ClickerHandHUD>();
  RegisterComponent<MoneyView>();
  RegisterComponent<MoneyHUD>();
  RegisterComponent<ProgressBar>();
  RegisterComponent<LevelText>();
  RegisterComponent<UiProgressViewBar>();
  RegisterComponent<UiProgressView>();
  RegisterComponent<SettingsHandler>();
  RegisterComponent<Vibration>();
}
