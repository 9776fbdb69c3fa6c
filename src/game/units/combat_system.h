#pragma once
// The fighting of a fighter, shared by both kinds: whether its attack zone
// holds an enemy, the attack animation's strike, and the end-of-level stop.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

namespace engine {
class Animator;
class Collider;
class Rigidbody;
}  // namespace engine
class GameStateController;
class InteractZoneController;
class Unit;
class MoveControllerEnemyUnit;
class MoveControllerPlayerUnit;
class UnitAnimationController;
class HealthSystem;

class CombatSystem : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<::GameStateController> GameStateController;
  engine::Ref<engine::Animator> Animator;
  engine::Ref<::InteractZoneController> InteractZoneController;
  engine::Ref<::Unit> Unit;
  engine::Ref<engine::Rigidbody> Rb;
  engine::Ref<::MoveControllerEnemyUnit> _moveControllerEnemyUnit;
  engine::Ref<::MoveControllerPlayerUnit> MoveControllerPlayerUnit;
  engine::Ref<::UnitAnimationController> _unitAnimationController;
  std::vector<engine::Ref<engine::Rigidbody>> _allRb;
  bool IsEnemyUnit = false;
  bool IsPlayerUnit = false;
  bool isFighting = false;
  static int AnimationSpeed;  // animator id of "animationSpeed"
  static int AttackIndex;     // animator id of "attackIndex"
  bool isEnd = false;         // the level is over (set on OnStopPhysics)
  int rescuedCitizenFloor = 0;

  engine::Routine OnSyncLastCallRoutine() override;
  // The fighting check, every frame.
  void Update() override;
  // The strike event of the attack animation.
  void StartAttack();
  void AttackProcess();
  virtual void Attack() {}
  int GetRandomExcept(int min, int max, int exceptValue);
  void MakeRBKinematic();
  void MakeRBnonKinematic();
  engine::Routine ShowDialogue();

  static void Describe(Template::Scripts::DI::Schema<CombatSystem>& s);

 protected:
  // The fight is on (the outcome's isAttack).
  bool FightIsOn() const;
  bool AnimationBlocked() const;
  bool Grounded() const;
  void ApplyAnimationSpeed();
  // The health of a struck collider: on its own object, else on the fighter
  // it belongs to; null for anything that cannot be hurt.
  static HealthSystem* HealthOf(engine::Collider& c);

  bool _dialogShowed = false;
  // The attack clip holds the bodies still between its two events; a state
  // left before the second one would leave them held for good.
  bool _heldByAttack = false;
  int _heldState = 0;
  std::vector<float> _heldDepth;  // each body's z when the attack took hold of it
  engine::Ref<engine::Collider> _enemyCollider;
  engine::Ref<HealthSystem> _enemyColliderHp;
  int _exceptionValue = 0;
  float _time = 0;
};
