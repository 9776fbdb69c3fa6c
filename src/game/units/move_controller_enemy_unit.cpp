#include "game/units/move_controller_enemy_unit.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/unit.h"

std::vector<engine::Collider*> MoveControllerEnemyUnit::JumpCollider() const { return {}; }
engine::Vector3 MoveControllerEnemyUnit::MoveVector() const {
  return moveControllerConfig ? moveControllerConfig->EnemyMove() : engine::Vector3{};
}
engine::Routine MoveControllerEnemyUnit::MoveRoutine() { co_return; }
engine::Routine MoveControllerEnemyUnit::WaitToEnableMove() { co_return; }

void MoveControllerEnemyUnit::Describe(Template::Scripts::DI::Schema<MoveControllerEnemyUnit>& s) {
  s.Field("moveControllerConfig", &MoveControllerEnemyUnit::moveControllerConfig)
      .Field("soundsConfig", &MoveControllerEnemyUnit::soundsConfig)
      .GetChild(&MoveControllerEnemyUnit::_rb)
      .Get(&MoveControllerEnemyUnit::_interactZoneController)
      .Get(&MoveControllerEnemyUnit::_unit)
      .Get(&MoveControllerEnemyUnit::_audioSource)
      .Sub(&MoveControllerEnemyUnit::StartFight)
      .Sub(&MoveControllerEnemyUnit::OnDoorOpen)
      .Sub(&MoveControllerEnemyUnit::OnWindowBroke);
}
