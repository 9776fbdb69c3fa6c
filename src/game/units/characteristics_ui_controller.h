#pragma once
// The fighter's level text and its health and armour bars.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class Unit;
class FlyingText;

class CharacteristicsUIController : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<Unit> unit;
  engine::Ref<engine::Image> armorImage;
  engine::Ref<engine::Image> hpImage;
  engine::Ref<engine::Image> hpBackgroundImage;
  float fillTime = 0.1f;  // a factor of the bars' tween duration
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Image> levelBackground;  // optional backing of the label

  void OnSyncStart() override;
  void SetCurrentLevelText();
  void HideArmor(int currentArmor);
  // A lethal hit releases the kill reward once the bar has moved (or at once
  // when there is no bar to move).
  void DecreaseHpBar(int currentHp, int startHp);
  void DecreaseArmorBar(int currentArmor, int startArmor);
  engine::Routine ShowHpAndArmor(float time);

  static void Describe(Template::Scripts::DI::Schema<CharacteristicsUIController>& s);

 protected:
  void OnStartGame(const ::OnStartGame& signal);
  void OnEndGame(const GameStartedEnd& signal);
  void HideHP(const OnUnitDie& signal);
  void ReleaseReward();

  engine::Ref<FlyingText> _flyingText;
  bool _rewardReleased = false;
};
