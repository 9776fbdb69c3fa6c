#pragma once
// The fighter's three zones in front of it: attack, stop and (enemies only)
// move-to-enemy. Each collider list is a fresh physics query when read, in the
// order the physics world answers; nothing is sorted or remembered.
#include <memory>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/transform.h"
#include "game/units/configs.h"

namespace engine {
class Collider;
}

class InteractZoneController : public engine::MonoBehaviour {
 public:
  std::shared_ptr<const ::GizmosConfig> gizmosConfig;
  bool isShooting = false;
  engine::LayerMask layerToAttack;  // content names the layers
  engine::LayerMask layerToStop;

  // Before the first frame: the zone offsets for the fighter's side.
  void Start() override;

  std::vector<engine::Collider*> AttackColliders() const;
  std::vector<engine::Collider*> StopColliders() const;
  std::vector<engine::Collider*> MoveToEnemyColliders() const;

  float AddOffsetToAttackGizmos() const { return gizmosConfig ? gizmosConfig->attackOffset : 0; }
  engine::Vector3 AddOffsetToMoveGizmos() const { return gizmosConfig ? gizmosConfig->moveToEnemyOffset : engine::Vector3{}; }
  engine::Vector3 GizmosRangeToAttack() const { return gizmosConfig ? gizmosConfig->attackRange : engine::Vector3{}; }
  float GizmosRangeToStop() const { return gizmosConfig ? gizmosConfig->stopRange : 0; }
  engine::Vector3 GizmosRangeToMoveToEnemy() const {
    return gizmosConfig ? gizmosConfig->moveToEnemyRange : engine::Vector3{};
  }

  // Player fighters face +x, enemies -x; y and z are never mirrored.
  engine::Vector3 GizmosOffsetPlayerAttack() const { return {1 + AddOffsetToAttackGizmos(), 0, 0}; }
  engine::Vector3 GizmosOffsetEnemyAttack() const { return {-1 - AddOffsetToAttackGizmos(), 0, 0}; }
  engine::Vector3 GizmosOffsetPlayerStop() const;
  engine::Vector3 GizmosOffsetEnemyStop() const;
  engine::Vector3 GizmosOffsetMoveToEnemy_Player() const;
  engine::Vector3 GizmosOffsetMoveToEnemy_Enemy() const;

  // The offsets in use (zero until the first frame, and for other tags).
  engine::Vector3 AttackOffset() const { return _gizmosOffsetAttack; }
  engine::Vector3 StopOffset() const { return _gizmosOffsetStop; }
  engine::Vector3 MoveOffset() const { return _gizmosOffsetMove; }

  static void Describe(engine::Schema<InteractZoneController>& s) {
    s.Field("gizmosConfig", &InteractZoneController::gizmosConfig)
        .Field("isShooting", &InteractZoneController::isShooting)
        .Field("layerToAttack", &InteractZoneController::layerToAttack)
        .Field("layerToStop", &InteractZoneController::layerToStop);
  }

 protected:
  engine::Vector3 _gizmosOffsetAttack{};
  engine::Vector3 _gizmosOffsetStop{};
  engine::Vector3 _gizmosOffsetMove{};
};
