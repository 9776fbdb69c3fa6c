#pragma once
// Hit points of a fighter or a breakable obstacle: the one way damage enters.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "game/board/configs.h"

namespace Template::Scripts {
class WaitSystem;
}
namespace engine {
class Rigidbody;
class AudioSource;
}  // namespace engine
class Unit;
class CharacteristicsUIController;
class UnitPhysicsController;

class HealthSystem : public Template::Scripts::DI::InjectedMono {
 public:
  bool isObstacle = false;
  int unitHp = 0;  // copy of the fighter's hp, refreshed every frame
  int hp = 0;      // an obstacle's own hit points
  std::shared_ptr<const SoundsConfig> soundsConfig;
  engine::Ref<engine::AudioSource> audioSourceMelee;
  engine::Ref<engine::AudioSource> audioSourceBullet;

  void OnSyncStart() override;
  void Update() override;
  // A negative armour counts as none: it never adds to a hit.
  void DecreaseHP(int takenDamage, bool isBullet);
  void DecreaseHPObstacle(int takenDamage, bool isBullet);
  // Once per death: a fighter dies one time, whatever hits it afterwards.
  void CheckIfDead();
  // A living fighter that falls out of the world: counted as a death (the
  // signal, "Dead", hp 0) without the ragdoll, so the fight can still end.
  void LeaveTheWorld();

  static void Describe(Template::Scripts::DI::Schema<HealthSystem>& s);

 protected:
  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<Template::Scripts::WaitSystem> _waitSystem;
  engine::Ref<Unit> _unit;
  engine::Ref<CharacteristicsUIController> _characteristicsUIController;
  engine::Ref<engine::Rigidbody> _rb;
  engine::Ref<UnitPhysicsController> _unitPhysicsController;

 private:
  void FireDeath();
  engine::Routine SettleRagdoll(std::vector<engine::Ref<engine::Rigidbody>> parts);
  bool _dead = false;
};
