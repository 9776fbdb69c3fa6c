#include "game/units/unit.h"

#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "framework/time/wait_system.h"
#include "game/board/save_units.h"
#include "game/board/skin_manager.h"
#include "game/units/characteristics_ui_controller.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/unit_physics_controller.h"

bool Unit::CanUpgrade() const { return unitLevelConfig && unitLevel < unitLevelConfig->MaximumLevel(); }

engine::Routine Unit::WaitToChangeLayer() { co_return; }

void Unit::Describe(Template::Scripts::DI::Schema<Unit>& s) {
  s.Field("unitLevelConfig", &Unit::unitLevelConfig)
      .Field("spawnConfig", &Unit::spawnConfig)
      .Field("unitType", &Unit::unitType)
      .Field("unitLevel", &Unit::unitLevel)
      .Field("model", &Unit::model)
      .Field("trail", &Unit::trail)
      .Field("isStartUnit", &Unit::isStartUnit)
      .Field("blockConfig", &Unit::blockConfig)
      .Field("hp", &Unit::hp)
      .Field("armor", &Unit::armor)
      .Field("damage", &Unit::damage)
      .Field("attackRange", &Unit::attackRange)
      .Field("attackSpeed", &Unit::attackSpeed)
      .Field("moneyReward", &Unit::moneyReward)
      .Field("id", &Unit::id)
      .Field("currentSpawnPointIndex", &Unit::currentSpawnPointIndex)
      .Field("characterType", &Unit::characterType)
      .Field("spawnParticle", &Unit::spawnParticle)
      .Field("weaponCollider", &Unit::weaponCollider)
      .Field("bone1Collider", &Unit::bone1Collider)
      .Field("bone2Collider", &Unit::bone2Collider)
      .Field("bone3Collider", &Unit::bone3Collider)
      .Field("bone4Collider", &Unit::bone4Collider)
      .Field("objectsToChangeLayer", &Unit::objectsToChangeLayer)
      .Field("_spawnConfig", &Unit::_spawnConfig)
      .Field("sectionOfUnit", &Unit::sectionOfUnit)
      .Field("floorID", &Unit::floorID)
      .In(&Unit::_signal)
      .In(&Unit::_waitSystem)
      .In(&Unit::_saveUnits)
      .Get(&Unit::_moveControllerPlayerUnit)
      .Sub(&Unit::OnStartFight)
      .Sub(&Unit::OnSectionClear)
      .Sub(&Unit::OnDoorOpen)
      .Sub(&Unit::OnWindowBroke);
}
