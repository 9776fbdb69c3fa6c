/*
 * Passes animation events from the fighter's model on to its CombatSystem and weapon trail. Awake
 * caches the Animator, and Start hands it to the UnitAnimationController, so the cache must be
 * filled first. Each event checks its target and does nothing when the target is missing.
 */
#include "game/units/animator_controller.h"

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "game/units/combat_system.h"
#include "game/units/unit.h"
#include "game/units/unit_animation_controller.h"

void AnimatorController::Awake() { _animator = GetComponent<engine::Animator>(); }

void AnimatorController::Start() {
  if (!unitAnimationController) return;
  unitAnimationController->animator = _animator;
  if (!combatSystem) combatSystem = GetComponentInParent<CombatSystem>();
}

void AnimatorController::DamageUnit() {
  if (combatSystem) combatSystem->StartAttack();
}

void AnimatorController::KinematicOn() {
  if (combatSystem) combatSystem->MakeRBKinematic();
}

void AnimatorController::KinematicOff() {
  if (combatSystem) combatSystem->MakeRBnonKinematic();
}

void AnimatorController::EnableTrail() {
  if (unit && unit->trail) unit->trail->SetActive(true);
}

void AnimatorController::DisableTrail() {
  if (!unit || !unit->trail) return;
  unit->trail->SetActive(false);
  // The routine switches the trail off once more three seconds later; it is started only while
  // this object is active in the hierarchy.
  if (gameObject().activeInHierarchy()) StartCoroutine(DisableTrailRoutine());
}

engine::Routine AnimatorController::DisableTrailRoutine() {
  co_await engine::WaitForSeconds(3);
  if (unit && unit->trail) unit->trail->SetActive(false);
}
