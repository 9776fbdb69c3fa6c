/*
 * Drives the animator's attack flag from the fight's state. Door and window signals record opened
 * rooms and lift the block for a fighter standing in one; a cleared section sets the block again
 * during an attack. Each Update then clears the flag when combat stops and raises it only when the
 * block, the layer, the game state and the combat system all allow it.
 */
#include "game/units/unit_animation_controller.h"

#include "engine/animation/animator.h"
#include "engine/core/layers.h"
#include "game/levels/game_state_controller.h"
#include "game/units/combat_system.h"
#include "game/units/unit.h"

int UnitAnimationController::IsAttacking = engine::Animator::StringToHash("isAttacking");

void UnitAnimationController::Start() { block = true; }

void UnitAnimationController::Update() {
  // Only a player fighter moves on from room to room; an enemy stays in its own.
  if (block && _unit && _unit->isPlayerUnit && _opened.count({_unit->floorID, _unit->sectionOfUnit})) block = false;
  if (!animator) return;
  const bool fighting = _combatSystem && _combatSystem->isFighting;
  // Clearing comes before the block test, so a blocked fighter still leaves its attack pose once
  // it stops fighting. The block itself only prevents raising the flag.
  if (!fighting) animator->SetBool(IsAttacking, false);
  if (block) return;
  static const int ignoreRaycast = engine::LayerMask::NameToLayer("Ignore Raycast");
  if (gameObject().layer() != ignoreRaycast && _gameStateController && _gameStateController->isAttack && fighting)
    animator->SetBool(IsAttacking, true);
}

bool UnitAnimationController::InRoom(int floor, int section) const {
  return _unit && _unit->floorID == floor && _unit->sectionOfUnit == section;
}

// The room is recorded even when the fighter is elsewhere. If room (1, 2) opens while a player is
// in (1, 1), Update lifts the block once its section becomes 2.
void UnitAnimationController::OnDoorOpen(const OnOpenDoor& signal) {
  _opened.insert({signal.DoorFloor, signal.DoorSector});
  if (InRoom(signal.DoorFloor, signal.DoorSector)) block = false;
}

void UnitAnimationController::IsWindow(const ::IsWindow& signal) {
  _opened.insert({signal.WindowID, signal.SectorID});
  if (InRoom(signal.WindowID, signal.SectorID)) block = false;
}

// Applies to every fighter whatever its section; a player already in an opened room is unblocked
// again by its next Update.
void UnitAnimationController::OnFinishClearSection(const ::OnFinishClearSection&) {
  if (_gameStateController && _gameStateController->isAttack) block = true;
}

void UnitAnimationController::Describe(Template::Scripts::DI::Schema<UnitAnimationController>& s) {
  s.Find(&UnitAnimationController::_gameStateController)
      .Get(&UnitAnimationController::_unit)
      .Get(&UnitAnimationController::_combatSystem)
      .Sub<&UnitAnimationController::OnDoorOpen>()
      .Sub<&UnitAnimationController::OnFinishClearSection>()
      .Sub<&UnitAnimationController::IsWindow>();
}
