#include "game/units/unit_physics_controller.h"

#include "engine/physics/physics.h"
#include "framework/time/wait_system.h"
#include "game/units/combat_system.h"
#include "game/units/unit.h"

engine::Routine UnitPhysicsController::WaitToDisableTrail() { co_return; }

void UnitPhysicsController::Describe(Template::Scripts::DI::Schema<UnitPhysicsController>& s) {
  s.Field("weapon", &UnitPhysicsController::weapon)
      .Field("weaponTrail", &UnitPhysicsController::weaponTrail)
      .In(&UnitPhysicsController::_waitSystem)
      .Get(&UnitPhysicsController::_combatSystem)
      .GetChild(&UnitPhysicsController::_childRb)
      .Sub(&UnitPhysicsController::OnStopPhysics);
}
