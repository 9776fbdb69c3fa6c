#include "game/units/combat_system.h"

#include "engine/animation/animator.h"
#include "engine/physics/physics.h"
#include "game/levels/game_state_controller.h"
#include "game/units/health_system.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/move_controller_enemy_unit.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/unit.h"
#include "game/units/unit_animation_controller.h"

int CombatSystem::AnimationSpeed = engine::Animator::StringToHash("animationSpeed");
int CombatSystem::AttackIndex = engine::Animator::StringToHash("attackIndex");

engine::Routine CombatSystem::OnSyncLastCallRoutine() { co_return; }
engine::Routine CombatSystem::ShowDialogue() { co_return; }
int CombatSystem::GetRandomExcept(int min, int, int) { return min; }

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
