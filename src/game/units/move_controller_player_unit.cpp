/*
 * Drives a player unit forward in hops from a coroutine that starts in OnSyncStart. StartFight
 * passes the start flag on after a short delay; each pass then turns the body upright if it is
 * blocked or near an interactable, or hops if the probe finds ground. LateUpdate works out
 * blockMovement and the drag, while Update and FixedUpdate restrain tilt and speed.
 */
#include "game/units/move_controller_player_unit.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "framework/time/wait_system.h"
#include "game/units/hop_rules.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/sound_clips.h"
#include "game/units/shooting_combat.h"
#include "game/units/unit.h"

void MoveControllerPlayerUnit::OnSyncStart() {
  if (audioSource && soundsConfig) SetUpSource(*audioSource, soundsConfig->unitJump, soundsConfig->unitJumpVolume);
  _interactZoneController = GetComponent<InteractZoneController>();
  // MoveRoutine ends on a null _unit, so this lookup belongs ahead of its start.
  _unit = GetComponent<Unit>();
  _unitStartYHeight = transform().localPosition().y;
  _isShooter = GetComponent<ShootingCombat>() != nullptr;
  StartCoroutine(MoveRoutine());
}

std::vector<engine::Collider*> MoveControllerPlayerUnit::JumpCollider() const {
  return hop_rules::Ground(transform(), moveControllerConfig.get());
}

engine::Vector3 MoveControllerPlayerUnit::MoveVector() const {
  return moveControllerConfig ? moveControllerConfig->PlayerMove() : engine::Vector3{};
}

void MoveControllerPlayerUnit::StartFight(const OnStartGame& signal) {
  // Copied by value, because the signal is a reference and the callback runs 0.4 s later. Without
  // a wait system the flag is not passed on and no hop begins.
  const bool started = signal.IsGameStarted;
  // The model turns and the bodies wake first; the hops follow.
  if (_waitSystem)
    _waitSystem->WaitRoutine(0.4f, engine::Action<>(this, [this, started] { gameStarted = started; }));
}

engine::Routine MoveControllerPlayerUnit::MoveRoutine() {
  for (;;) {
    co_await engine::WaitUntil([this] { return gameStarted; });
    // Either flag holds the unit in place, so a clear stop zone alone does not release one that is
    // still near an interactable.
    if (blockMovement || isNearOfInteractable) {
      if (_rb) engine::Tweens::Rotate(_rb->transform(), engine::Vector3(0, 0, 0), 0.4f);
    } else if (_rb && !JumpCollider().empty()) {
      _rb->AddForce(MoveVector(), engine::ForceMode::VelocityChange);
      if (audioSource) {
        // The pitch varies by up to 5 percent either way, so repeated hops differ in sound.
        audioSource->pitch = engine::Random::Range(0.95f, 1.05f);
        audioSource->Play();
      }
    }
    co_await engine::WaitForSeconds(moveControllerConfig ? moveControllerConfig->delay : 0.4f);
    if (!_unit || _unit->hp <= 0) co_return;
  }
}

void MoveControllerPlayerUnit::Update() {
  if (!_unit || _unit->hp <= 0 || !moveControllerConfig) return;
  hop_rules::LimitTilt(transform(), *moveControllerConfig);
}

void MoveControllerPlayerUnit::FixedUpdate() {
  if (!_unit || _unit->hp <= 0 || !moveControllerConfig || !_rb) return;
  hop_rules::CapSpeed(*_rb, moveControllerConfig->maxSpeed);
}

void MoveControllerPlayerUnit::LateUpdate() {
  // Shooters fire over the heads in front: their stop zone never holds them.
  if (_isShooter) return;
  hitColliders.clear();
  if (_interactZoneController)
    for (engine::Collider* c : _interactZoneController->StopColliders()) hitColliders.emplace_back(c);
  blockMovement = !hitColliders.empty();
  if (!isNearOfInteractable || !_rb) return;
  // Counts only frames spent near an interactable: from zero, with frames of 0.25 s, the grounded
  // drag becomes 30 on the fourth. In the air, a drag of 5 applies at once.
  _time += engine::Time::deltaTime();
  if (!JumpCollider().empty()) {
    if (_time >= 1) _rb->drag(30);
  } else {
    _rb->drag(5);
  }
}

void MoveControllerPlayerUnit::Describe(Template::Scripts::DI::Schema<MoveControllerPlayerUnit>& s) {
  s.Field("moveControllerConfig", &MoveControllerPlayerUnit::moveControllerConfig)
      .Field("soundsConfig", &MoveControllerPlayerUnit::soundsConfig)
      .Field("audioSource", &MoveControllerPlayerUnit::audioSource)
      .In(&MoveControllerPlayerUnit::_waitSystem)
      .GetChild(&MoveControllerPlayerUnit::_rb)
      .Sub<&MoveControllerPlayerUnit::StartFight>();
}
