#include "game/units/attack_controller.h"

#include "game/building/floor_manager_player.h"
#include "game/building/section_manager_enemy.h"
#include "game/levels/game_state_controller.h"

engine::Routine AttackController::ChangeCameraDependOfDoors() { co_return; }
engine::Routine AttackController::WaitToRestartOnPlayerDies() { co_return; }

void AttackController::Describe(Template::Scripts::DI::Schema<AttackController>& s) {
  s.Field("floor1", &AttackController::floor1)
      .Field("floor2", &AttackController::floor2)
      .Field("floor3", &AttackController::floor3)
      .In(&AttackController::_signal)
      .Find(&AttackController::_gameStateController)
      .Find(&AttackController::_sectionManagerEnemy)
      .Get(&AttackController::_floorManagerPlayer)
      .Sub(&AttackController::OnStartGame)
      .Sub(&AttackController::OnUnitDie);
}
