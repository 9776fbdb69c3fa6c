#include "game/units/interact_zone_controller.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "game/units/health_system.h"

namespace {
// Fighters and panes share the mask with the building itself (walls, slabs,
// door panels): only what can take damage is someone to fight or approach,
// else a fighter beside a wall would strike it for good.
std::vector<engine::Collider*> Damageable(std::vector<engine::Collider*> found) {
  // (The search up the parents starts at the collider's own object.)
  std::erase_if(found, [](engine::Collider* c) { return !c->GetComponentInParent<HealthSystem>(); });
  return found;
}

engine::Vector3 Ahead(const engine::Vector3& offset, float side) {
  return {side * (1 + offset.x), offset.y, offset.z};
}
}  // namespace

engine::Vector3 InteractZoneController::GizmosOffsetPlayerStop() const {
  return Ahead(gizmosConfig ? gizmosConfig->stopOffset : engine::Vector3{}, 1);
}
engine::Vector3 InteractZoneController::GizmosOffsetEnemyStop() const {
  return Ahead(gizmosConfig ? gizmosConfig->stopOffset : engine::Vector3{}, -1);
}
engine::Vector3 InteractZoneController::GizmosOffsetMoveToEnemy_Player() const {
  return Ahead(AddOffsetToMoveGizmos(), 1);
}
engine::Vector3 InteractZoneController::GizmosOffsetMoveToEnemy_Enemy() const {
  return Ahead(AddOffsetToMoveGizmos(), -1);
}

void InteractZoneController::Start() {
  if (CompareTag("PlayerUnit")) {
    // A shooter's box stays on itself: it sees whatever its bullets can reach.
    if (!isShooting) _gizmosOffsetAttack = GizmosOffsetPlayerAttack();
    _gizmosOffsetStop = GizmosOffsetPlayerStop();
    _gizmosOffsetMove = GizmosOffsetMoveToEnemy_Player();
  } else if (CompareTag("EnemyUnit")) {
    _gizmosOffsetAttack = GizmosOffsetEnemyAttack();
    _gizmosOffsetStop = GizmosOffsetEnemyStop();
    _gizmosOffsetMove = GizmosOffsetMoveToEnemy_Enemy();
  }
}

std::vector<engine::Collider*> InteractZoneController::AttackColliders() const {
  return Damageable(engine::Physics::OverlapBox(transform().position() + _gizmosOffsetAttack, GizmosRangeToAttack(),
                                                engine::Quaternion(1, 0, 0, 0), layerToAttack));
}

std::vector<engine::Collider*> InteractZoneController::StopColliders() const {
  return engine::Physics::OverlapSphere(transform().position() + _gizmosOffsetStop, GizmosRangeToStop(), layerToStop);
}

std::vector<engine::Collider*> InteractZoneController::MoveToEnemyColliders() const {
  return Damageable(engine::Physics::OverlapBox(transform().position() + _gizmosOffsetMove, GizmosRangeToMoveToEnemy(),
                                                engine::Quaternion(1, 0, 0, 0), layerToAttack));
}
