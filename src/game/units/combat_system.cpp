/*
 * Decides every frame whether a fighter is fighting, from the colliders in its attack zone, and
 * sets its body's drag to match. The animation's strike enters through StartAttack, which passes
 * to AttackProcess and then to the virtual Attack only if the fight is on, the animation is not
 * blocked and Update has set isFighting. A separate pair of methods holds the bodies kinematic
 * during a swing and frees them, with Update as the fallback when the animator leaves the held
 * state.
 */
#include "game/units/combat_system.h"

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "game/building/dialogue_controller.h"
#include "game/levels/game_state_controller.h"
#include "game/units/health_system.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/move_controller_enemy_unit.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/unit.h"
#include "game/units/unit_animation_controller.h"

int CombatSystem::AnimationSpeed = engine::Animator::StringToHash("animationSpeed");
int CombatSystem::AttackIndex = engine::Animator::StringToHash("attackIndex");

// The tags are read once here and kept; later branches rely on these two flags rather than on the
// tag.
engine::Routine CombatSystem::OnSyncLastCallRoutine() {
  if (auto* a = GetComponentInChildren<engine::Animator>(true)) Animator = a;
  IsPlayerUnit = CompareTag("PlayerUnit");
  IsEnemyUnit = CompareTag("EnemyUnit");
  co_await engine::WaitForSeconds(0.1f);
  ApplyAnimationSpeed();
}

void CombatSystem::ApplyAnimationSpeed() {
  if (Animator && Unit) Animator->SetFloat(AnimationSpeed, Unit->attackSpeed);
}

bool CombatSystem::FightIsOn() const { return GameStateController && GameStateController->isAttack; }

bool CombatSystem::AnimationBlocked() const { return _unitAnimationController && _unitAnimationController->block; }

// The enemy move controller is asked first, then the player's; a fighter with neither counts as
// airborne.
bool CombatSystem::Grounded() const {
  if (_moveControllerEnemyUnit) return !_moveControllerEnemyUnit->JumpCollider().empty();
  if (MoveControllerPlayerUnit) return !MoveControllerPlayerUnit->JumpCollider().empty();
  return false;
}

HealthSystem* CombatSystem::HealthOf(engine::Collider& c) {
  if (auto* h = c.GetComponent<HealthSystem>()) return h;
  return c.GetComponentInParent<HealthSystem>();
}

void CombatSystem::Update() {
  // Frees the bodies when the animator is gone or has moved to another state than the one recorded
  // at the hold, in case the releasing event never came.
  if (_heldByAttack && (!Animator || Animator->GetCurrentAnimatorStateInfo().shortNameHash != _heldState))
    MakeRBnonKinematic();
  std::vector<engine::Collider*> zone;
  if (InteractZoneController) zone = InteractZoneController->AttackColliders();

  // The last enemy-tagged collider of the zone: the one that speaks after a total loss.
  for (engine::Collider* c : zone) {
    if (c->CompareTag("EnemyUnit") && _enemyCollider.get() != c) {
      // Kept after the zone empties, so an enemy met earlier can still speak once the last player
      // fighter is gone.
      _enemyCollider = c;
      _enemyColliderHp = HealthOf(*c);
    }
  }

  if (GameStateController && GameStateController->remainingPlayerUnits <= 0 && _enemyColliderHp &&
      _enemyColliderHp->unitHp > 0 && !_dialogShowed && FightIsOn()) {
    _dialogShowed = true;
    StartCoroutine(ShowDialogue());
  }

  const bool alive = Unit && Unit->hp > 0;
  if (!zone.empty() && alive) {
    // With a target in the zone but no fight on, isFighting and the drag stay as they were.
    if (!FightIsOn()) return;
    isFighting = true;
    if (!Rb) return;
    if (IsEnemyUnit) {
      // High drag plants a grounded enemy while it strikes; in the air or with its animation
      // blocked, low drag leaves it free to move.
      Rb->drag(Grounded() && !AnimationBlocked() ? 100.0f : 1.0f);
    } else if (!Grounded() || AnimationBlocked()) {
      Rb->drag(1);
    } else if (engine::Time::deltaTime() > 0.2f) {
      // A long frame would let the fighter slide off its target.
      Rb->drag(100);
    }
    return;
  }

  // A dead fighter comes here even with targets in its zone, so its remaining strike events do
  // nothing.
  isFighting = false;
  if (!Rb) return;
  if (!isEnd) {
    Rb->drag(0.3f);
  } else if (IsPlayerUnit && Unit && Unit->floorID == rescuedCitizenFloor && Grounded()) {
    // The time on the ground adds up and is not reset by leaving it: 1 s, a hop and another 0.5 s
    // are enough to brake the fighter.
    _time += engine::Time::deltaTime();
    if (_time >= 1.5f) Rb->drag(100);
  }
}

void CombatSystem::StartAttack() {
  if (!FightIsOn()) return;
  if (IsEnemyUnit) {
    // An enemy needs one more condition than a player: its move controller must exist and have
    // enableMoveByInteractable set.
    if (_moveControllerEnemyUnit && _moveControllerEnemyUnit->enableMoveByInteractable && !AnimationBlocked())
      AttackProcess();
  } else if (!AnimationBlocked()) {
    AttackProcess();
  }
}

void CombatSystem::AttackProcess() {
  if (!isFighting) return;
  // The last index goes in as the one to avoid. If it was 0 and the draw is 0 again, the result
  // becomes max - 1, which is 1.
  _exceptionValue = GetRandomExcept(0, 2, _exceptionValue);
  // Written before Attack, so the animator already has the new index when the override runs.
  if (Animator) Animator->SetInteger(AttackIndex, _exceptionValue);
  Attack();
}

int CombatSystem::GetRandomExcept(int min, int max, int exceptValue) {
  const int r = engine::Random::Range(min, max - 1);
  return r == exceptValue ? max - 1 : r;
}

void CombatSystem::MakeRBKinematic() {
  _heldByAttack = true;
  // Without an animator the state is 0, and the next Update releases the hold.
  _heldState = Animator ? Animator->GetCurrentAnimatorStateInfo().shortNameHash : 0;
  _heldDepth.assign(_allRb.size(), 0.0f);
  for (std::size_t i = 0; i < _allRb.size(); ++i) {
    // An empty slot keeps depth 0, so indexes in _heldDepth still match those in _allRb.
    if (!_allRb[i]) continue;
    _heldDepth[i] = _allRb[i]->transform().position().z;
    _allRb[i]->isKinematic(true);
  }
}

// Also works without an earlier hold: the depth is restored only where one was recorded. Comparing
// i + 1 with the size keeps the loop right for an empty list, where size - 1 would wrap around.
void CombatSystem::MakeRBnonKinematic() {
  _heldByAttack = false;
  // The last body keeps its state, as the physics controller's switch does.
  for (std::size_t i = 0; i + 1 < _allRb.size(); ++i) {
    engine::Rigidbody* rb = _allRb[i].get();
    if (!rb) continue;
    // A swing left half-way leaves a limb out of the fighter's plane; held to
    // that plane, its joint could never pull it back and would tear the body
    // along for good. It goes back to the depth it was held at, still.
    if ((rb->constraints() & engine::kFreezePositionZ) && i < _heldDepth.size()) {
      engine::Vector3 p = rb->transform().position();
      p.z = _heldDepth[i];
      rb->transform().position(p);
    }
    rb->isKinematic(false);
    // Speeds are cleared once the body is dynamic again, so it starts from rest.
    rb->velocity(engine::Vector3(0, 0, 0));
    rb->angularVelocity(engine::Vector3(0, 0, 0));
  }
}

engine::Routine CombatSystem::ShowDialogue() {
  // The enemy may be destroyed during this wait, so the reference is tested afterwards.
  co_await engine::WaitForSeconds(0.2f);
  // Window panes are targets too, and they have no speech bubble.
  if (!_enemyCollider) co_return;
  if (auto* bubble = _enemyCollider->GetComponent<DialogueController>()) bubble->ShowDialogue();
}

void CombatSystem::Describe(Template::Scripts::DI::Schema<CombatSystem>& s) {
  s.Find(&CombatSystem::GameStateController)
      .Get(&CombatSystem::InteractZoneController)
      .Get(&CombatSystem::Unit)
      .Get(&CombatSystem::Rb)
      .Get(&CombatSystem::_moveControllerEnemyUnit)
      .Get(&CombatSystem::MoveControllerPlayerUnit)
      .Get(&CombatSystem::_unitAnimationController)
      .GetChild(&CombatSystem::_allRb);
}
