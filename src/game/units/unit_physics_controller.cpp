/*
 * Switches a fighter's rigid bodies between kinematic and simulated, throws its weapon and pushes
 * it at a door. Start-up caches the unit, its own body and the weapon's parts, and the later
 * methods test those references before using them. The bodies that get switched come from the
 * injected child list, not from the public list filled at start.
 */
#include "game/units/unit_physics_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "framework/time/wait_system.h"
#include "game/units/combat_system.h"
#include "game/units/unit.h"

void UnitPhysicsController::OnSyncStart() {
  _unit = GetComponent<Unit>();
  _rb = GetComponent<engine::Rigidbody>();
  PhysicsState(true);
  allChilds.clear();
  for (engine::Rigidbody* rb : GetComponentsInChildren<engine::Rigidbody>()) allChilds.emplace_back(rb);
  if (_unit && weapon) {
    _weaponCollider = weapon->GetComponent<engine::BoxCollider>();
    _weaponRb = weapon->GetComponent<engine::Rigidbody>();
  }
}

void UnitPhysicsController::PhysicsState(bool enableState) {
  // The last body in hierarchy order (the held weapon) keeps its state.
  for (std::size_t i = 0; i + 1 < _childRb.size(); ++i)
    if (_childRb[i]) _childRb[i]->isKinematic(enableState);
}

void UnitPhysicsController::DisableConstraints() {
  // Unlike PhysicsState, this covers the last body too.
  for (const auto& rb : _childRb)
    if (rb) rb->constraints(engine::kConstraintsNone);
}

void UnitPhysicsController::DisableWeaponPhysics() {
  if (!_unit || !weapon) return;
  if (_weaponCollider) _weaponCollider->size(engine::Vector3(1, 1, 1));
  // Must come before the push below, since a kinematic body does not respond to forces.
  if (_weaponRb) _weaponRb->isKinematic(false);
  weapon->transform().SetParent(nullptr, true);
  if (weaponTrail) StartCoroutine(WaitToDisableTrail());
  if (_weaponRb) _weaponRb->AddForce(engine::Vector3(0, 0, -20), engine::ForceMode::VelocityChange);
  // Thrown past the camera it falls for ever: gone once long out of sight.
  engine::Destroy(weapon.get(), kThrownWeaponLife);
}

engine::Routine UnitPhysicsController::WaitToDisableTrail() {
  co_await engine::WaitForSeconds(0.5f);
  if (weaponTrail) weaponTrail->SetActive(false);
}

void UnitPhysicsController::KickDoor(float kickPower, engine::GameObject* door) {
  // Without a body of its own the fighter leaves the door shut too.
  if (!_rb) return;
  // A push along the fighter's advance; adding its world position to a
  // velocity would throw it by where it stands.
  _rb->AddForce(engine::Vector3(kickPower, 0, 0), engine::ForceMode::VelocityChange);
  engine::Ref<engine::GameObject> target(door);
  if (!_waitSystem || !target) return;
  _waitSystem->WaitRoutine(0.1f, engine::Action<>(this, [target] {
                             // Tested again because the door may be destroyed during the 0.1 s
                             // wait.
                             if (target) engine::Tweens::Rotate(target->transform(), engine::Vector3(0, -105, 0), 0.5f);
                           }));
}

void UnitPhysicsController::OnStopPhysics(const ::OnStopPhysics&) {
  // Only flags the combat component; no body changes state here.
  if (_combatSystem) _combatSystem->isEnd = true;
}

void UnitPhysicsController::Describe(Template::Scripts::DI::Schema<UnitPhysicsController>& s) {
  s.Field("weapon", &UnitPhysicsController::weapon)
      .Field("weaponTrail", &UnitPhysicsController::weaponTrail)
      .In(&UnitPhysicsController::_waitSystem)
      .Get(&UnitPhysicsController::_combatSystem)
      .GetChild(&UnitPhysicsController::_childRb)
      .Sub<&UnitPhysicsController::OnStopPhysics>();
}
