#pragma once
// The new-fighter pop-up: the first merge into a given kind and level shows
// the new fighter with its level, health and damage, once in the game's life.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/board/configs.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class MergeController;
class MergeControllerTutorial;
class UIDisabler;

struct UnitsPopUp {
  int unitLevel = 0;  // the level of the two merged fighters
  int unitType = 0;   // 1 melee, anything else shooting
  engine::Ref<engine::GameObject> unitRenderImage;

  template <class S>
  static void Describe(S& s) {
    s.Field("unitLevel", &UnitsPopUp::unitLevel)
        .Field("unitType", &UnitsPopUp::unitType)
        .Field("unitRenderImage", &UnitsPopUp::unitRenderImage);
  }
};

class UnitPopUpController : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<UnitsPopUp> popUp;
  std::shared_ptr<const UnitLevelConfig> meleeLevelConfig;
  std::shared_ptr<const UnitLevelConfig> shooterLevelConfig;
  engine::Ref<engine::GameObject> newUnitView;
  engine::Ref<engine::Text> unitMeleeTypeText;
  engine::Ref<engine::Text> unitShooterTypeText;
  engine::Ref<engine::GameObject> unitMeleeTypeTextBackground;
  engine::Ref<engine::GameObject> unitShooterTypeTextBackground;
  engine::Ref<engine::Text> unitLevelText;
  engine::Ref<engine::Text> unitHealthText;
  engine::Ref<engine::Text> unitDamageText;
  engine::Ref<engine::GameObject> collectPanel;
  engine::Ref<engine::Image> backgroundFade;
  // The collect button; bound to DisablePopUp unless content binds it.
  engine::Ref<engine::Button> collectButton;

  void OnSyncStart() override;
  void OnMerge(const ::OnMerge& data);
  void DisablePopUp();
  bool isOpen() const { return _open; }

  static void Describe(Template::Scripts::DI::Schema<UnitPopUpController>& s);

 private:
  void SetInPopUp(bool value);
  engine::Ref<UIDisabler> _uiDisabler;
  engine::Ref<MergeController> _mergeController;
  engine::Ref<MergeControllerTutorial> _mergeControllerTutorial;
  bool _open = false;
};
