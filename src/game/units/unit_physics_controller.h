#pragma once
// The fighter's bodies: kinematic on the board, loose in the fight and at death.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

namespace Template::Scripts {
class WaitSystem;
}
namespace engine {
class BoxCollider;
class Rigidbody;
}  // namespace engine
class CombatSystem;
class Unit;

class UnitPhysicsController : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<engine::GameObject> weapon;
  std::vector<engine::Ref<engine::Rigidbody>> allChilds;
  engine::Ref<engine::GameObject> weaponTrail;

  void OnSyncStart() override;
  // Sets the kinematic switch of the fighter's bodies.
  void PhysicsState(bool enableState);
  void DisableConstraints();
  // The held weapon's body: it flies off on its own at a death.
  engine::Rigidbody* weaponBody() const { return _weaponRb.get(); }
  void DisableWeaponPhysics();
  // Seconds a thrown weapon lasts.
  static constexpr float kThrownWeaponLife = 3.0f;
  // A push of kickPower along +x, then the door swings open 0.1 s later.
  void KickDoor(float kickPower, engine::GameObject* door);

  static void Describe(Template::Scripts::DI::Schema<UnitPhysicsController>& s);

 protected:
  engine::Routine WaitToDisableTrail();
  void OnStopPhysics(const ::OnStopPhysics& signal);

  engine::Ref<Template::Scripts::WaitSystem> _waitSystem;
  engine::Ref<CombatSystem> _combatSystem;
  engine::Ref<Unit> _unit;
  engine::Ref<engine::Rigidbody> _rb;
  std::vector<engine::Ref<engine::Rigidbody>> _childRb;
  engine::Ref<engine::Rigidbody> _weaponRb;
  engine::Ref<engine::BoxCollider> _weaponCollider;
};
