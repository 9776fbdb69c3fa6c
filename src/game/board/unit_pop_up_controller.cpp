/*
 * Shows a panel the first time a merge yields a fighter listed in popUp, and closes it from the
 * collect button. MergeController::MouseUp fires the signal that reaches OnMerge, which finds the
 * entry, opens the panel, fills its texts and stores a flag for that entry. While the panel is
 * open, isInPopUp keeps the merge controller from picking fighters. _open guards against a
 * repeated close and against a closing callback that arrives after a new opening.
 */
#include "game/board/unit_pop_up_controller.h"

#include <string>

#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/board/merge_controller.h"
#include "game/building/ui_disabler.h"
#include "persistence/pref_keys.h"

namespace {
engine::Tween FadeImage(engine::Image& image, float to, float time) {
  // The tween may outlive the image, so both lambdas go through a Ref; with the image gone the
  // getter gives 0 and the setter does nothing.
  engine::Ref<engine::Image> target(&image);
  return engine::Tweens::To([target] { return target ? target->alpha() : 0.0f; },
                            [target](float a) {
                              if (target) target->alpha(a);
                            },
                            to, time, &image);
}
}  // namespace

void UnitPopUpController::OnSyncStart() {
  if (collectPanel) collectPanel->transform().localScale(engine::Vector3(0));
  if (collectButton) {
    // The button may already carry an authored call to DisablePopUp on this object. A listener is
    // added only when it does not, so one tap closes once.
    bool bound = false;
    for (const auto& call : collectButton->onClick.persistentCalls)
      if (call.method == "DisablePopUp" && call.target.get() == this) bound = true;
    if (!bound) collectButton->onClick.AddListener(engine::Action<>(this, &UnitPopUpController::DisablePopUp));
  }
}

// The tutorial controller is used only when no plain one was found; with neither, the call has no
// effect.
void UnitPopUpController::SetInPopUp(bool value) {
  if (_mergeController)
    _mergeController->isInPopUp = value;
  else if (_mergeControllerTutorial)
    _mergeControllerTutorial->isInPopUp = value;
}

void UnitPopUpController::OnMerge(const ::OnMerge& data) {
  // Returns before any flag is stored, so a merge made while the pop-up is disabled does not use
  // up the entry's first showing.
  if (_uiDisabler && _uiDisabler->disableNewUnitUI) return;
  for (std::size_t i = 0; i < popUp.size(); ++i) {
    const UnitsPopUp& entry = popUp[i];
    // The stored flag belongs to the position in popUp, not to the fighter. Inserting or
    // reordering entries would attach flags already saved to other fighters.
    const auto key = PrefKeys::NewUnitProgressPopup(static_cast<int>(i));
    if (key.Has()) continue;
    // Entries count levels from 0 and fighters from 1: a merge that reaches level 3 matches an
    // entry with unitLevel 2 of the same type.
    if (data.UnitLevel - 1 != entry.unitLevel || data.UnitType != entry.unitType) continue;
    SetInPopUp(true);
    _open = true;
    if (newUnitView) newUnitView->SetActive(true);
    if (backgroundFade) FadeImage(*backgroundFade, 1, 0.8f);
    if (collectPanel) {
      // A closing that is still running would scale the same panel towards 0, so it is ended
      // before the opening starts.
      engine::Tweens::Kill(collectPanel->transform());
      engine::Tweens::Scale(collectPanel->transform(), 1.0f, 0.8f).SetEase(engine::Ease::OutBack);
    }
    if (entry.unitRenderImage) entry.unitRenderImage->SetActive(true);
    // Type 1 is treated as melee, and every other value takes the shooter's label and level
    // config.
    const bool melee = entry.unitType == 1;
    if (unitMeleeTypeTextBackground) unitMeleeTypeTextBackground->SetActive(melee);
    if (unitShooterTypeTextBackground) unitShooterTypeTextBackground->SetActive(!melee);
    const UnitLevelConfig* config = melee ? meleeLevelConfig.get() : shooterLevelConfig.get();
    // With no config, or no characteristics for this level, the pointer is null and health and
    // damage are shown as 0.
    const UnitCharacteristics* c = config ? config->ForLevel(data.UnitLevel) : nullptr;
    if (unitLevelText) unitLevelText->text = "LEVEL " + std::to_string(data.UnitLevel);
    if (unitHealthText) unitHealthText->text = "HEALTH - " + std::to_string(c ? c->hp : 0);
    if (unitDamageText) unitDamageText->text = "DAMAGE - " + std::to_string(c ? c->damage : 0);
    // Stored on opening rather than on closing, so the entry counts as seen even if the player
    // never presses the button.
    key.Set(1);
  }
}

void UnitPopUpController::DisablePopUp() {
  // A second tap while the panel closes would restart the closing from its
  // overshoot and grow the panel each time.
  if (!_open) return;
  // Picking is allowed again at once, while the panel still needs 0.8 s to shrink.
  SetInPopUp(false);
  _open = false;
  if (backgroundFade) FadeImage(*backgroundFade, 0, 0.8f);
  if (!collectPanel) return;
  engine::Ref<UnitPopUpController> self(this);
  engine::Tweens::Kill(collectPanel->transform());
  engine::Tweens::Scale(collectPanel->transform(), 0.0f, 0.8f).SetEase(engine::Ease::InBack).OnComplete([self] {
    // A merge during the shrink can open the panel again; hiding the view then would blank the new
    // pop-up.
    if (!self || self->_open) return;
    if (self->newUnitView) self->newUnitView->SetActive(false);
    // The callback does not know which entry was shown, so it switches off the images of all of
    // them.
    for (const auto& entry : self->popUp)
      if (entry.unitRenderImage) entry.unitRenderImage->SetActive(false);
    if (self->unitMeleeTypeTextBackground) self->unitMeleeTypeTextBackground->SetActive(false);
    if (self->unitShooterTypeTextBackground) self->unitShooterTypeTextBackground->SetActive(false);
  });
}

void UnitPopUpController::Describe(Template::Scripts::DI::Schema<UnitPopUpController>& s) {
  s.Field("popUp", &UnitPopUpController::popUp)
      .Field("meleeLevelConfig", &UnitPopUpController::meleeLevelConfig)
      .Field("shooterLevelConfig", &UnitPopUpController::shooterLevelConfig)
      .Field("newUnitView", &UnitPopUpController::newUnitView)
      .Field("unitMeleeTypeText", &UnitPopUpController::unitMeleeTypeText)
      .Field("unitShooterTypeText", &UnitPopUpController::unitShooterTypeText)
      .Field("unitMeleeTypeTextBackground", &UnitPopUpController::unitMeleeTypeTextBackground)
      .Field("unitShooterTypeTextBackground", &UnitPopUpController::unitShooterTypeTextBackground)
      .Field("unitLevelText", &UnitPopUpController::unitLevelText)
      .Field("unitHealthText", &UnitPopUpController::unitHealthText)
      .Field("unitDamageText", &UnitPopUpController::unitDamageText)
      .Field("collectPanel", &UnitPopUpController::collectPanel)
      .Field("backgroundFade", &UnitPopUpController::backgroundFade)
      .Field("collectButton", &UnitPopUpController::collectButton)
      .Method("DisablePopUp", &UnitPopUpController::DisablePopUp)
      .Find(&UnitPopUpController::_uiDisabler)
      .Find(&UnitPopUpController::_mergeController)
      .Find(&UnitPopUpController::_mergeControllerTutorial)
      .Sub<&UnitPopUpController::OnMerge>();
}
