/*
 * Opens a section's door once the attack has reached it. A polling routine copies the current
 * section, Update arms the door when all three floors hold a unit, and OnTriggerStay starts
 * OpenDoor for a fighter in front of it. A window signal for the same sector replaces the arming,
 * but not the trigger's other checks. The first fighter accepted is remembered as the kicker and
 * stays flagged as near an interactable until released.
 */
#include "game/building/door_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "game/building/building_sounds.h"
#include "game/levels/game_state_controller.h"
#include "game/units/attack_controller.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/unit_physics_controller.h"

namespace {
// The swing a kick gives the door: after the push, a quarter turn and more.
constexpr float kSwingDelay = 0.1f;
constexpr float kSwingYaw = -105.0f;
constexpr float kSwingDuration = 0.5f;
}  // namespace

void DoorController::OnSyncStart() {
  if (_audioSource && soundsConfig)
    SetUpBuildingSound(*_audioSource, soundsConfig->doorOpen, soundsConfig->doorOpenVolume, "doorKick");
  else if (_audioSource)
    SetUpBuildingSound(*_audioSource, {}, _audioSource->volume, "doorKick");
  // A kinematic body is not moved by forces or contacts, so fighters pressing against the door do
  // not push it.
  if (_rb) _rb->isKinematic(true);
  StartCoroutine(SlowUpdateGlobalSection());
}

// The local copy can trail the controller by about 0.2 seconds. When the section goes from 1 to 2,
// the direct check in OnTriggerStay rejects door 1 at once, while door 2 is armed only after its
// copy catches up.
engine::Routine DoorController::SlowUpdateGlobalSection() {
  for (;;) {
    if (_attackController) _localCurrentSection = _attackController->globalCurrentSection;
    co_await engine::WaitForSeconds(0.2f);
  }
}

void DoorController::Update() {
  if (!_attackController || _isInRoutine || doorSector != _localCurrentSection) return;
  const AttackController& a = *_attackController;
  if (a.interactableBottomHasUnit && a.interactableMiddleHasUnit && a.interactableTopHasUnit) {
    canBeOpened = true;
    // Latches the arming: the door stays openable even if a floor empties again, until OnStartGame
    // clears both flags.
    _isInRoutine = true;
  }
}

// False when no fighter is remembered or the remembered one is tagged "Dead"; either component is
// enough to find the object that carries the tag.
bool DoorController::KickerStands() const {
  if (!_moveControllerPlayerUnit && !_unitPhysicsController) return false;
  const engine::Component* c = _unitPhysicsController ? static_cast<const engine::Component*>(_unitPhysicsController.get())
                                                      : _moveControllerPlayerUnit.get();
  return !c->gameObject().CompareTag("Dead");
}

// Only the flag is cleared. The references stay, because OpenDoor releases the kicker first and
// then still uses it for the kick.
void DoorController::ReleaseKicker() {
  if (_moveControllerPlayerUnit) _moveControllerPlayerUnit->isNearOfInteractable = false;
}

void DoorController::OnTriggerStay(engine::Collider& other) {
  if (!_gameStateController || _doorIsInteracted || !_gameStateController->isAttack) return;
  if (!other.CompareTag("PlayerUnit") || !_attackController) return;
  if (_attackController->globalCurrentSection != doorSector) return;
  unitIsInTrigger = true;
  // A fighter that died or fell out in front of the door leaves its place to
  // the next one, so the door never waits on a body.
  if (!KickerStands()) {
    _moveControllerPlayerUnit = other.GetComponentInParent<MoveControllerPlayerUnit>();
    _unitPhysicsController = other.GetComponentInParent<UnitPhysicsController>();
    if (_moveControllerPlayerUnit) _moveControllerPlayerUnit->isNearOfInteractable = true;
  }
  if ((doorSector == _localCurrentSection && canBeOpened) || _doorInteractableAfterWindowOpen) {
    // Trigger stay is reported again and again while OpenDoor waits, so without this flag set
    // first each report would start another opening.
    _doorIsInteracted = true;
    StartCoroutine(OpenDoor(_moveControllerPlayerUnit));
  }
}

void DoorController::OnTriggerExit(engine::Collider& other) {
  // The remembered fighter is released whichever fighter left.
  if (other.CompareTag("PlayerUnit")) ReleaseKicker();
}

engine::Routine DoorController::OpenDoor(engine::Ref<MoveControllerPlayerUnit> moveController) {
  co_await engine::WaitForSeconds(waitToOpen);
  ReleaseKicker();
  // Judged after the wait, since the kicker may have died during waitToOpen.
  const bool kicked = KickerStands() && _unitPhysicsController;
  if (kicked) _unitPhysicsController->KickDoor(kickPower, &gameObject());
  if (_audioSource) _audioSource->Play();
  co_await engine::WaitForSeconds(kSwingDelay);
  // Without a fighter left to kick it, the door swings open by itself.
  if (!kicked) engine::Tweens::Rotate(transform(), engine::Vector3(0, kSwingYaw, 0), kSwingDuration);
  if (doorOpenParticle) doorOpenParticle->Play();
  _doorOpened = true;
  // Sent after both waits: with waitToOpen at 0.5, listeners hear of the opening about 0.6 seconds
  // after the routine began.
  if (_signal) _signal->Fire(OnOpenDoor{.DoorSector = doorSector, .DoorFloor = doorFloor});
  if (_boxCollider) _boxCollider->enabled(false);
}

// Both flags must be cleared together; with _isInRoutine left set, Update would return early and
// never arm the door again. A permission given by a window is kept.
void DoorController::OnStartGame(const ::OnStartGame&) {
  _isInRoutine = false;
  canBeOpened = false;
}

void DoorController::OnOpenWindow(const IsWindow& signal) {
  if (signal.SectorID == doorSector) _doorInteractableAfterWindowOpen = true;
}

void DoorController::Describe(Template::Scripts::DI::Schema<DoorController>& s) {
  s.Field("waitToOpen", &DoorController::waitToOpen)
      .Field("kickPower", &DoorController::kickPower)
      .Field("doorOpenParticle", &DoorController::doorOpenParticle)
      .Field("soundsConfig", &DoorController::soundsConfig)
      .In(&DoorController::_signal)
      .Find(&DoorController::_gameStateController)
      .Find(&DoorController::_attackController)
      .Get(&DoorController::_rb)
      .Get(&DoorController::_boxCollider)
      .Get(&DoorController::_audioSource)
      .Sub<&DoorController::OnStartGame>()
      .Sub<&DoorController::OnOpenWindow>();
}
