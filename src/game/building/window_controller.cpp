/*
 * Takes a window from closed to open to broken, driven by trigger contacts, signals and coroutines
 * that wait on flags. During the attack, a player unit in the trigger starts a one-second timer
 * once its section is ready, and its end fires IsWindow. Separate waits then turn the glass into a
 * target, and another plays the break when its health runs out. The glass is the object that
 * carries _health, so tag and layer changes go there and not to this object.
 */
#include "game/building/window_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/layers.h"
#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "game/building/building_sounds.h"
#include "game/levels/game_state_controller.h"
#include "game/units/attack_controller.h"
#include "game/units/health_system.h"
#include "game/units/move_controller_player_unit.h"

namespace {
// The layers by name: the target one is searched by the player fighters'
// attack zones, the other is not.
int TargetLayer() {
  // An unknown name gives a negative index, which is replaced by 0 here and by 1 below; the two
  // fallbacks differ so that target and non-target glass stay distinguishable.
  const int l = engine::LayerMask::NameToLayer("Enemy");
  return l < 0 ? 0 : l;
}
int NoTargetLayer() {
  const int l = engine::LayerMask::NameToLayer("TransparentFX");
  return l < 0 ? 1 : l;
}
}  // namespace

void WindowController::OnSyncStart() {
  if (_audioSource)
    SetUpBuildingSound(*_audioSource, soundsConfig ? soundsConfig->windowOpen : engine::AssetPath{},
                       soundsConfig ? soundsConfig->windowOpenVolume : _audioSource->volume, "glass");
  StartCoroutine(GoThroughWindow());
  StartCoroutine(WaitToChangeLayerAfterWindowBroke());
}

// Until this runs, the glass keeps the tag the level gave it, and DecreaseWindowFromEnemy reads
// that tag. A shorter delay could change whether the pane is taken off the enemy count.
engine::Routine WindowController::OnSyncLastCallRoutine() {
  co_await engine::WaitForSeconds(0.1f);
  SetGlassTarget(false);
}

engine::Routine WindowController::GoThroughWindow() {
  // A window without glass has nothing to break.
  if (!_health) co_return;
  // The wait also ends when the glass object is gone, so the lambda tests _health before reading
  // hp.
  co_await engine::WaitUntil([this] { return !_health || _health->hp <= 0; });
  _broken = true;
  if (_moveControllerPlayerUnit) _moveControllerPlayerUnit->isNearOfInteractable = false;
  if (_audioSource) _audioSource->Play();
  for (const auto& p : windowDestroyParticles)
    if (p) p->Play();
}

engine::Routine WindowController::WaitToChangeLayerAfterWindowBroke() {
  // The flag is not reset in this class, so this runs through once, whichever door or window of
  // the sector set it.
  co_await engine::WaitUntil([this] { return _windowIsBreakableAfterDoorOpen; });
  co_await engine::WaitForSeconds(0.2f);
  SetGlassTarget(true);
}

void WindowController::SetGlassTarget(bool target) {
  if (!_health) return;
  engine::GameObject& glass = _health->gameObject();
  // Tag and layer change together because GlassIsTarget requires both.
  glass.tag(target ? "EnemyUnit" : "Untagged");
  glass.layer(target ? TargetLayer() : NoTargetLayer());
}

int WindowController::GlassHp() const { return _health ? _health->hp : 0; }

bool WindowController::GlassIsTarget() const {
  if (!_health) return false;
  const engine::GameObject& glass = _health->gameObject();
  return glass.CompareTag("EnemyUnit") && glass.layer() == TargetLayer();
}

bool WindowController::AllFloorsReady() const {
  if (!_attackController) return false;
  const AttackController& a = *_attackController;
  return a.interactableBottomHasUnit && a.interactableMiddleHasUnit && a.interactableTopHasUnit;
}

void WindowController::OnTriggerStay(engine::Collider& other) {
  if (!_gameStateController || !_gameStateController->isAttack) return;
  // Contacts that still arrive after opening must not mark the unit as near again.
  if (_signalSend) {
    unitIsInTrigger = false;
    return;
  }
  if (!other.CompareTag("PlayerUnit") || !_attackController || _attackController->globalCurrentSection != sectorId)
    return;
  unitIsInTrigger = true;
  if (auto* move = other.GetComponentInParent<MoveControllerPlayerUnit>()) {
    // Remembers the latest unit only; the other methods clear the near flag on this one.
    _moveControllerPlayerUnit = move;
    move->isNearOfInteractable = true;
  }
  // Stay calls repeat while a unit stands here, so _timerStarted keeps them from starting a second
  // countdown.
  if ((AllFloorsReady() || _windowIsBreakableAfterDoorOpen) && !_timerStarted) {
    _timerStarted = true;
    StartCoroutine(OpenWindowRoutine());
  }
}

void WindowController::OnTriggerExit(engine::Collider&) {
  // Any collider that leaves clears the flag; a unit still inside gets it back on its next stay
  // call.
  if (_moveControllerPlayerUnit) _moveControllerPlayerUnit->isNearOfInteractable = false;
}

engine::Routine WindowController::OpenWindowRoutine() {
  co_await engine::WaitForSeconds(1);
  OpenWindow();
}

void WindowController::OpenWindow() {
  if (_signalSend) return;
  // Set before firing, so a handler that calls back into OpenWindow returns at once.
  _signalSend = true;
  if (_signal) _signal->Fire(IsWindow{.WindowID = windowId, .SectorID = sectorId});
  if (_boxCollider) _boxCollider->enabled(false);
  if (_moveControllerPlayerUnit) _moveControllerPlayerUnit->isNearOfInteractable = false;
  // Tested after Fire, since a handler may have deactivated this object.
  if (gameObject().activeInHierarchy()) StartCoroutine(WaitToChangeLayer());
}

engine::Routine WindowController::WaitToChangeLayer() {
  // Both conditions must hold in the same check: three occupied floors do not count while another
  // section is current.
  co_await engine::WaitUntil(
      [this] { return AllFloorsReady() && _attackController && _attackController->globalCurrentSection == sectorId; });
  co_await engine::WaitForSeconds(0.2f);
  SetGlassTarget(true);
}

void WindowController::IfDoorWasOpened(const OnOpenDoor& signal) {
  // Done for a door of any sector; only the breakable flag depends on the sector matching.
  if (_moveControllerPlayerUnit) _moveControllerPlayerUnit->isNearOfInteractable = false;
  if (signal.DoorSector == sectorId) _windowIsBreakableAfterDoorOpen = true;
}

void WindowController::IfWindowWasOpened(const IsWindow& signal) {
  if (signal.SectorID == sectorId) _windowIsBreakableAfterDoorOpen = true;
}

void WindowController::DecreaseWindowFromEnemy(const OnGameStateControllerStart&) {
  // Only a pane the count saw as an enemy is taken off it again: a pane that
  // is no target by then was never counted, and lowering the count for it
  // would end the fight with enemies still standing. Once per level.
  if (_enemyCountLowered || !_gameStateController || !_health) return;
  const engine::GameObject& glass = _health->gameObject();
  if (!glass.activeInHierarchy() || !glass.CompareTag("EnemyUnit")) return;
  // Set only after the checks pass, so a signal that found the pane inactive or untagged does not
  // use up the one decrement.
  _enemyCountLowered = true;
  _gameStateController->remainingEnemies -= 1;
}

void WindowController::Describe(Template::Scripts::DI::Schema<WindowController>& s) {
  s.Field("windowDestroyParticles", &WindowController::windowDestroyParticles)
      .Field("windowId", &WindowController::windowId)
      .Field("sectorId", &WindowController::sectorId)
      .Field("soundsConfig", &WindowController::soundsConfig)
      .In(&WindowController::_signal)
      .Find(&WindowController::_attackController)
      .Find(&WindowController::_gameStateController)
      .Get(&WindowController::_boxCollider)
      .GetChild(&WindowController::_health)
      .Get(&WindowController::_audioSource)
      .Sub<&WindowController::IfDoorWasOpened>()
      .Sub<&WindowController::IfWindowWasOpened>()
      .Sub<&WindowController::DecreaseWindowFromEnemy>();
}
