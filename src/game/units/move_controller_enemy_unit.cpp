/*
 * Drives an enemy forward in hops from a coroutine that starts in OnSyncStart. Signals set
 * gameStarted and enableMoveByInteractable, and a hop needs both flags plus a collider in the move
 * zone. LateUpdate refreshes blockMovement, which makes the routine turn the body upright instead
 * of hopping, while Update and FixedUpdate restrain tilt and speed.
 */
#include "game/units/move_controller_enemy_unit.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "game/units/hop_rules.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/sound_clips.h"
#include "game/units/unit.h"

void MoveControllerEnemyUnit::OnSyncStart() {
  enableMoveByInteractable = false;
  _unitStartYHeight = transform().localPosition().y;
  StartCoroutine(MoveRoutine());
}

std::vector<engine::Collider*> MoveControllerEnemyUnit::JumpCollider() const {
  return hop_rules::Ground(transform(), moveControllerConfig.get());
}

engine::Vector3 MoveControllerEnemyUnit::MoveVector() const {
  return moveControllerConfig ? moveControllerConfig->EnemyMove() : engine::Vector3{};
}

void MoveControllerEnemyUnit::StartFight(const OnStartGame& signal) {
  if (_audioSource && soundsConfig) SetUpSource(*_audioSource, soundsConfig->unitJump, soundsConfig->unitJumpVolume);
  // A door opened before this signal no longer counts: the room has to open after the start.
  enableMoveByInteractable = false;
  gameStarted = signal.IsGameStarted;
}

void MoveControllerEnemyUnit::OnDoorOpen(const OnOpenDoor& signal) {
  // Floor and section must both match: a door on floor 2, sector 1 leaves a unit on floor 2,
  // section 2 waiting.
  if (_unit && _unit->floorID == signal.DoorFloor && _unit->sectionOfUnit == signal.DoorSector)
    enableMoveByInteractable = true;
}

void MoveControllerEnemyUnit::OnWindowBroke(const IsWindow& signal) {
  if (_unit && _unit->floorID == signal.WindowID && _unit->sectionOfUnit == signal.SectorID)
    StartCoroutine(WaitToEnableMove());
}

engine::Routine MoveControllerEnemyUnit::WaitToEnableMove() {
  // Through a window the room opens slowly: the glass goes first.
  co_await engine::WaitForSeconds(1.5f);
  enableMoveByInteractable = true;
}

engine::Routine MoveControllerEnemyUnit::MoveRoutine() {
  for (;;) {
    // The flags first: the zone query is the costly part.
    co_await engine::WaitUntil([this] {
      // The pointer test stays ahead of the query, because && stops at the first false operand.
      return gameStarted && enableMoveByInteractable && _interactZoneController &&
             !_interactZoneController->MoveToEnemyColliders().empty();
    });
    // A blocked unit turns back to zero rotation; a free one hops only if the probe finds ground.
    // In the air it does neither and waits out the delay.
    if (blockMovement) {
      if (_rb) engine::Tweens::Rotate(_rb->transform(), engine::Vector3(0, 0, 0), 0.4f);
    } else if (_rb && !JumpCollider().empty()) {
      if (_audioSource) _audioSource->Play();
      _rb->AddForce(MoveVector(), engine::ForceMode::VelocityChange);
    }
    co_await engine::WaitForSeconds(moveControllerConfig ? moveControllerConfig->delay : 0.4f);
    // This ends the routine for good, as only OnSyncStart starts it.
    if (!_unit || _unit->hp <= 0) co_return;
  }
}

void MoveControllerEnemyUnit::Update() {
  // At zero hp the tilt limit stops, leaving the body to the physics.
  if (!_unit || _unit->hp <= 0 || !moveControllerConfig) return;
  hop_rules::LimitTilt(transform(), *moveControllerConfig);
}

void MoveControllerEnemyUnit::FixedUpdate() {
  if (!_unit || _unit->hp <= 0 || !moveControllerConfig || !_rb) return;
  hop_rules::CapSpeed(*_rb, moveControllerConfig->maxSpeed);
}

void MoveControllerEnemyUnit::LateUpdate() {
  // The list is rebuilt each frame, so a collider that has left the stop zone releases the unit
  // and its drag returns to 0.
  hitColliders.clear();
  if (_interactZoneController)
    for (engine::Collider* c : _interactZoneController->StopColliders()) hitColliders.emplace_back(c);
  blockMovement = !hitColliders.empty();
  if (_rb) _rb->drag(blockMovement ? 1.0f : 0.0f);
}

void MoveControllerEnemyUnit::Describe(Template::Scripts::DI::Schema<MoveControllerEnemyUnit>& s) {
  s.Field("moveControllerConfig", &MoveControllerEnemyUnit::moveControllerConfig)
      .Field("soundsConfig", &MoveControllerEnemyUnit::soundsConfig)
      .GetChild(&MoveControllerEnemyUnit::_rb)
      .Get(&MoveControllerEnemyUnit::_interactZoneController)
      .Get(&MoveControllerEnemyUnit::_unit)
      .Get(&MoveControllerEnemyUnit::_audioSource)
      .Sub<&MoveControllerEnemyUnit::StartFight>()
      .Sub<&MoveControllerEnemyUnit::OnDoorOpen>()
      .Sub<&MoveControllerEnemyUnit::OnWindowBroke>();
}
