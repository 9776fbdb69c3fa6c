/*
 * Turns mouse or touch input into picking, dragging and dropping fighters, and decides what each
 * drop does. Update sends a press to MouseDown, a held pointer to MouseUpdate and a release to
 * MouseUp; the three share _unit and _drag, which Cast fills and the next press clears. A drop
 * merges, moves onto an empty point, swaps two fighters or sends the dragged one back. The
 * highlight uses the same tests as the drop. Saving is put off until the fighters involved have
 * stopped travelling.
 */
#include "game/board/merge_controller.h"

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "framework/signals/signals.h"
#include "framework/time/wait_system.h"
#include "game/board/drag.h"
#include "game/board/merge.h"
#include "game/board/spawn_point.h"
#include "game/board/unit_spawn_controller.h"
#include "game/levels/game_state_controller.h"
#include "game/units/unit.h"

using Project::Scripts::Floor::SpawnPoint;

void MergeController::OnSyncStart() {
  // The flag is only ever cleared here, so an Android build whose content leaves it off keeps
  // using the mouse branch.
  if (engine::Input::platform() != engine::RuntimePlatform::Android) isAndroid = false;
}

void MergeController::SaveIfSettled() {
  if (!_saveWhenSettled) return;
  // An empty or destroyed entry counts as settled, so a fighter used up by a merge cannot hold
  // back the save.
  for (const auto& d : _settling)
    if (d && d->IsTravelling()) return;
  // Drops gathered while something was still travelling share this one flag and list, so they end
  // in a single SaveData.
  _saveWhenSettled = false;
  _settling.clear();
  if (_signalBus) _signalBus->Fire(SaveData{});
}

void MergeController::Update() {
  // Comes before the fight check, so a save still pending when the fight begins is not lost.
  SaveIfSettled();
  if (_gameStateController && _gameStateController->isAttack) {
    SetHighlight(nullptr);
    return;
  }
  if (isAndroid) {
    if (engine::Input::touchCount() == 0) return;
    switch (engine::Input::GetTouch(0).phase) {
      case engine::TouchPhase::Began: MouseDown(); break;
      case engine::TouchPhase::Ended: MouseUp(); break;
      case engine::TouchPhase::Moved: MouseUpdate(); break;
      default: break;
    }
    return;
  }
  // One branch runs per frame: the press frame only picks, and the fighter starts following on a
  // later one.
  if (engine::Input::GetMouseButtonDown(0))
    MouseDown();
  else if (engine::Input::GetMouseButtonUp(0))
    MouseUp();
  else if (engine::Input::GetMouseButton(0))
    MouseUpdate();
}

engine::Vector3 MergeController::PointerPosition() const {
  if (isAndroid && engine::Input::touchCount() > 0) {
    const engine::Vector2 p = engine::Input::GetTouch(0).position;
    return {p.x, p.y, 0};
  }
  return engine::Input::mousePosition();
}

bool MergeController::Cast() {
  _unit = {};
  _drag = {};
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  const engine::Ray ray = cam->ScreenPointToRay(PointerPosition());
  engine::RaycastHit hit;
  // The radius forgives a press slightly beside a fighter. Only the hit returned counts, so
  // another collider in front blocks the pick.
  if (!engine::Physics::SphereCast(ray, _sphereCastR, hit)) return false;
  if (!hit.collider) return false;
  // A fighter is picked by any of its parts (the shipped one's shove trigger lies over its body).
  ::Unit* unit = hit.collider->GetComponentInParent<::Unit>();
  if (!unit) return false;
  _unit = engine::Ref<::Unit>(unit);
  _drag = engine::Ref<Drag>(unit->GetComponent<Drag>());
  // True means a fighter was hit, even one without a Drag, which is why MouseDown tests _drag as
  // well.
  return true;
}

void MergeController::MouseDown() {
  // A press forgets the last pick, so a release after a press that picked
  // nothing (over the interface, under a pop-up) drops nothing.
  _unit = {};
  _drag = {};
  if (isInPopUp) return;
  const engine::Vector3 p = PointerPosition();
  if (engine::EventSystem::current().IsPointerOverUI(engine::Vector2(p.x, p.y))) return;
  if (Cast() && _drag) _drag->StartDrag();
}

void MergeController::MouseUpdate() {
  if (!_drag) return;
  _drag->UpdateDrag();
  if (!_drag->IsActive() || !_unitSpawnController) return;
  SetHighlight(_unitSpawnController->GetSpawnPoint(_drag->transform().position()));
}

void MergeController::SetHighlight(SpawnPoint* point) {
  // Only a point where the drop would do something lights up; an equal
  // fighter to merge with lights its point in the merge colour.
  if (point && !CanMerge(point) && !CanReplaceEmptyPoint(point) && !CanReplaceOccupiedPoint(point)) point = nullptr;
  // The old point is switched off before the new one lights, so at most one is lit by this
  // controller.
  if (_highlighted && _highlighted.get() != point) _highlighted->Highlight(false);
  _highlighted = engine::Ref<SpawnPoint>(point);
  if (point) point->Highlight(true, CanMerge(point));
}

bool MergeController::CanMerge(SpawnPoint* point) const {
  if (!point || !point->IsOccupied() || !_unit) return false;
  ::Unit* other = point->Unit();
  return other != _unit.get() && other->unitType == _unit->unitType && other->unitLevel == _unit->unitLevel &&
         _unit->CanUpgrade();
}

bool MergeController::CanReplaceEmptyPoint(SpawnPoint* point) const { return point && !point->IsOccupied(); }

bool MergeController::CanReplaceOccupiedPoint(SpawnPoint* point) const {
  if (!point || !point->IsOccupied() || !_unit) return false;
  ::Unit* other = point->Unit();
  // The fighter's own point fails both halves, so dropping it at home is no swap. Two of the same
  // type at levels 2 and 3 swap; two equal ones that cannot upgrade do neither, and the dragged
  // one goes back.
  return (other != _unit.get() && other->unitType != _unit->unitType) || other->unitLevel != _unit->unitLevel;
}

void MergeController::MouseUp() {
  if (!_drag || !_drag->IsActive() || !_unit) return;
  SetHighlight(nullptr);
  SpawnPoint* point = _unitSpawnController ? _unitSpawnController->GetSpawnPoint(_unit->transform().position()) : nullptr;
  engine::Ref<Drag> other;
  if (CanMerge(point)) {
    ::Unit* target = point->Unit();
    // No drop sound: the merge has its own, and the dragged fighter goes.
    if (auto* merge = target->GetComponent<Merge>()) merge->Upgrade();
    engine::Tweens::Scale(_unit->transform(), 0.0f, 0.2f);
    if (_signalBus) _signalBus->Fire(OnMerge{.UnitType = target->characterType, .UnitLevel = target->unitLevel});
    // The delay equals the shrink time, so the object lives until the tween has played out.
    if (_unit) engine::Destroy(&_unit->gameObject(), 0.2f);
    _unit = {};
    _drag = {};
  } else if (CanReplaceEmptyPoint(point)) {
    // The old point is vacated only if it still holds this fighter; otherwise another occupant
    // would be thrown out.
    if (SpawnPoint* own = _unit->SpawnPoint(); own && own->Unit() == _unit.get()) own->RemoveUnit();
    _drag->StopDrag();
    _drag->MoveToSpawnPoint(point);
  } else if (CanReplaceOccupiedPoint(point)) {
    ::Unit* otherUnit = point->Unit();
    // The other fighter takes over the dragged one's home before that one is sent to the target.
    // With A from point 1 dropped on B at point 2, B returns to 1 and A travels to 2.
    otherUnit->SpawnPoint(_unit->SpawnPoint());
    point->RemoveUnit();
    other = engine::Ref<Drag>(otherUnit->GetComponent<Drag>());
    if (other) other->ReturnToSpawnPoint();
    _drag->StopDrag();
    _drag->MoveToSpawnPoint(point);
  } else {
    _drag->StopDrag();
    _drag->ReturnToSpawnPoint();
  }
  SaveWhenSettled(_drag, other);
}

void MergeController::SaveWhenSettled(engine::Ref<Drag> first, engine::Ref<Drag> second) {
  engine::Ref<MergeController> self(this);
  auto fire = [self, first, second] {
    // The wait runs on the service's object, so this controller may be gone when the callback
    // arrives.
    if (!self) return;
    self->_settling.push_back(first);
    self->_settling.push_back(second);
    self->_saveWhenSettled = true;
    self->SaveIfSettled();
  };
  if (_waitSystem)
    _waitSystem->WaitRoutine(0.3f, engine::Action<>(this, fire));
  else
    fire();
}

void MergeController::Describe(Template::Scripts::DI::Schema<MergeController>& s) {
  s.Field("_sphereCastR", &MergeController::_sphereCastR)
      .Field("isAndroid", &MergeController::isAndroid)
      .In(&MergeController::_waitSystem)
      .In(&MergeController::_signalBus)
      .Find(&MergeController::_gameStateController)
      .Find(&MergeController::_unitSpawnController);
}

// Until isTutorialDisabled is set, a drop on an empty point is refused; merging and swapping keep
// the base rules.
bool MergeControllerTutorial::CanReplaceEmptyPoint(SpawnPoint* point) const {
  return isTutorialDisabled && MergeController::CanReplaceEmptyPoint(point);
}

void MergeControllerTutorial::Describe(Template::Scripts::DI::Schema<MergeControllerTutorial>& s) {
  s.Base<MergeController>();
}
