#pragma once
// On the fighter's animated model: receives the animation events (strike,
// body switches, weapon trail) and passes them to the fighter's components.
#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
}
class Unit;
class CombatSystem;
class UnitAnimationController;

class AnimatorController : public engine::MonoBehaviour {
 public:
  engine::Ref<Unit> unit;
  engine::Ref<CombatSystem> combatSystem;  // searched for in the parents when empty
  engine::Ref<UnitAnimationController> unitAnimationController;

  void Awake() override;
  void Start() override;

  // Animation events, called by name.
  void DamageUnit();
  void KinematicOn();
  void KinematicOff();
  void EnableTrail();
  void DisableTrail();
  engine::Routine DisableTrailRoutine();

  engine::Animator* animator() const { return _animator.get(); }

  static void Describe(engine::Schema<AnimatorController>& s) {
    s.Field("unit", &AnimatorController::unit)
        .Field("combatSystem", &AnimatorController::combatSystem)
        .Field("unitAnimationController", &AnimatorController::unitAnimationController)
        .Method("DamageUnit", &AnimatorController::DamageUnit)
        .Method("KinematicOn", &AnimatorController::KinematicOn)
        .Method("KinematicOff", &AnimatorController::KinematicOff)
        .Method("EnableTrail", &AnimatorController::EnableTrail)
        .Method("DisableTrail", &AnimatorController::DisableTrail);
  }

 private:
  engine::Ref<engine::Animator> _animator;
};
