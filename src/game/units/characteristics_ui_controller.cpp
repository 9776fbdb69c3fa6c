/*
 * Shows a fighter's health, armour and level, moving the bars by tweens and switching their images
 * on and off as game signals arrive. A health change tweens the bar, and when the hit was lethal
 * the tween's completion activates the flying text with the kill reward. The level label fades out
 * at the start of the fight, and the bars are hidden at its end or on the fighter's own death.
 */
#include "game/units/characteristics_ui_controller.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/hud/flying_text.h"
#include "game/units/unit.h"

namespace {
void Show(const engine::Ref<engine::Image>& image, bool on) {
  if (image) image->gameObject().SetActive(on);
}

engine::Tween FillTo(engine::Image& image, float to, float duration) {
  // The callbacks hold a reference that can be tested, not the bare image, because the tween may
  // outlive it. Once the image is gone they read 0 and write nothing.
  engine::Ref<engine::Image> target(&image);
  return engine::Tweens::To([target] { return target ? target->fillAmount() : 0.0f; },
                            [target](float v) {
                              if (target) target->fillAmount(v);
                            },
                            to, duration, &image)
      .SetEase(engine::Ease::Linear);
}
}  // namespace

void CharacteristicsUIController::OnSyncStart() { SetCurrentLevelText(); }

void CharacteristicsUIController::SetCurrentLevelText() {
  if (!levelText || !unit) return;
  levelText->text = "LVL " + std::to_string(unit->unitLevel);
}

// Works through alpha, apart from the active flag that ShowHpAndArmor switches, so a bar with no
// armour stays invisible even while its object is active.
void CharacteristicsUIController::HideArmor(int currentArmor) {
  if (!armorImage) return;
  armorImage->alpha(currentArmor <= 0 ? 0.0f : 1.0f);
}

void CharacteristicsUIController::DecreaseHpBar(int currentHp, int startHp) {
  // The completion may run after this component is destroyed, so it tests a reference instead of
  // using this directly.
  engine::Ref<CharacteristicsUIController> self(this);
  auto release = [self, currentHp] {
    if (self && currentHp <= 0) self->ReleaseReward();
  };
  // A starting health of 0 takes this path too, which keeps the division below valid.
  if (!hpImage || startHp == 0) {
    // Without a bar to move the reward still belongs to the kill.
    release();
    return;
  }
  // The casts matter: 30 of 120 gives 0.25, where integer division would give 0.
  const float share = static_cast<float>(currentHp) / static_cast<float>(startHp);
  // The duration scales with the current frame: fillTime 0.1 in a 0.02 s frame gives 0.002 s.
  FillTo(*hpImage, share, fillTime * engine::Time::deltaTime()).OnComplete(release);
}

void CharacteristicsUIController::DecreaseArmorBar(int currentArmor, int startArmor) {
  if (!armorImage || startArmor == 0) return;
  FillTo(*armorImage, static_cast<float>(currentArmor) / static_cast<float>(startArmor),
         fillTime * engine::Time::deltaTime());
}

void CharacteristicsUIController::ReleaseReward() {
  // Several lethal calls can arrive for one fighter; the flag lets the reward out once.
  if (_rewardReleased || !_flyingText || !unit) return;
  _rewardReleased = true;
  _flyingText->countOfMoney = unit->moneyReward;
  // Amount and zero scale are set before activation, so the text never becomes active with old
  // values or at full size.
  _flyingText->transform().localScale(engine::Vector3(0, 0, 0));
  _flyingText->gameObject().SetActive(true);
}

engine::Routine CharacteristicsUIController::ShowHpAndArmor(float time) {
  Show(hpImage, true);
  Show(hpBackgroundImage, true);
  Show(armorImage, true);
  // A time of zero or less skips the loop, so the bars are shown and hidden again within the same
  // step.
  while (time > 0) {
    time -= engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  Show(hpImage, false);
  Show(hpBackgroundImage, false);
  Show(armorImage, false);
}

void CharacteristicsUIController::OnStartGame(const ::OnStartGame&) {
  // The level label and its backing leave together as the fight starts.
  for (engine::Ref<engine::Graphic> g : {engine::Ref<engine::Graphic>(levelText), engine::Ref<engine::Graphic>(levelBackground)}) {
    // The backing is optional and either reference may be empty.
    if (!g) continue;
    engine::Tweens::To([g] { return g ? g->alpha() : 0.0f; },
                       [g](float a) {
                         if (g) g->alpha(a);
                       },
                       0, 0.2f, g.get())
        .OnComplete([g] {
          // Switched off only when the fade has ended; doing it earlier would cut the fade short.
          if (g) g->gameObject().SetActive(false);
        });
  }
}

void CharacteristicsUIController::OnEndGame(const GameStartedEnd&) {
  Show(hpImage, false);
  Show(hpBackgroundImage, false);
  Show(armorImage, false);
}

void CharacteristicsUIController::HideHP(const OnUnitDie&) {
  // The signal is not addressed to one fighter, so its own health decides whether these bars go.
  if (!unit || unit->hp > 0) return;
  Show(armorImage, false);
  Show(hpImage, false);
  Show(hpBackgroundImage, false);
}

void CharacteristicsUIController::Describe(Template::Scripts::DI::Schema<CharacteristicsUIController>& s) {
  s.Field("unit", &CharacteristicsUIController::unit)
      .Field("armorImage", &CharacteristicsUIController::armorImage)
      .Field("hpImage", &CharacteristicsUIController::hpImage)
      .Field("hpBackgroundImage", &CharacteristicsUIController::hpBackgroundImage)
      .Field("fillTime", &CharacteristicsUIController::fillTime)
      .Field("levelText", &CharacteristicsUIController::levelText)
      .Field("levelBackground", &CharacteristicsUIController::levelBackground)
      .GetChild(&CharacteristicsUIController::_flyingText)
      .Sub<&CharacteristicsUIController::OnStartGame>()
      .Sub<&CharacteristicsUIController::OnEndGame>()
      .Sub<&CharacteristicsUIController::HideHP>();
}
