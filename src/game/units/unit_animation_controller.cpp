#include "game/units/unit_animation_controller.h"

#include "engine/animation/animator.h"
#include "game/levels/game_state_controller.h"
#include "game/units/combat_system.h"
#include "game/units/unit.h"

int UnitAnimationController::IsAttacking = engine::Animator::StringToHash("isAttacking");

void UnitAnimationController::Describe(Template::Scripts::DI::Schema<UnitAnimationController>& s) {
  s.Find(&UnitAnimationController::_gameStateController)
      .Get(&UnitAnimationController::_unit)
      .Get(&UnitAnimationController::_combatSystem)
      .Sub(&UnitAnimationController::OnDoorOpen)
      .Sub(&UnitAnimationController::OnFinishClearSection)
      .Sub(&UnitAnimationController::IsWindow);
}
